/*
 * Swaps an edge's curve for a B-spline in place. edge_to_spline checks its argument and reports
 * errors raised by convert through its outcome; convert does its fitting before it changes
 * anything, so a failed fit leaves the edge untouched.
 */
#include "outside/buildkit/edge_spline.h"

#include <memory>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs3_curve_make_str.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "outside/buildkit/buildkit_errmod.h"

namespace {

// Close enough that every old parameter keeps its point for any later use of the edge.
constexpr double fit_tolerance = 1e-10;

bool exact_spline(curve const &c) {
    intcurve const *ic = dynamic_cast<intcurve const *>(&c);
    return ic != nullptr && !ic->undefined() && dynamic_cast<exact_int_cur const *>(&ic->get_int_cur()) != nullptr;
}

void convert(EDGE *edge) {
    CURVE *old = edge->geometry();
    if (old == nullptr)
        return;
    curve const &c = old->equation();
    if (exact_spline(c))
        return;
    // A reversed edge negates the curve's parameters: edge range [2, 5] is curve range [-5, -2].
    interval const er = edge->param_range();
    // The range in the curve's own parameters.
    interval const cr = edge->sense() == 0 ? er : interval(-er.end_pt(), -er.start_pt());
    // An unbounded or empty range cannot be fitted.
    if (!cr.finite() || !(cr.length() > 0.0))
        sys_error(BK_NO_SPLINE);
    double achieved = 0.0;
    straight const *line = dynamic_cast<straight const *>(&c);
    bs3_owner fit(line ? bs3_curve_make_str(*line, cr.start_pt(), cr.end_pt(), 0.0, achieved)
                       : bs3_curve_make_cur(c, cr.start_pt(), cr.end_pt(), fit_tolerance, achieved));
    if (fit.get() == nullptr)
        sys_error(BK_NO_SPLINE);
    // release hands the fitted curve over to the intcurve, so the owner no longer deletes it.
    intcurve const spline_curve(fit.release(), 0.0);
    // Parameter curves taken from the old curve become the coedges' own first.
    COEDGE *const c0 = edge->coedge();
    // Stops at a null partner as well as on returning to the first coedge. It must run before
    // set_geometry, while the edge still holds the old curve.
    for (COEDGE *k = c0; k;) {
        PCURVE *p = k->geometry();
        if (p && p->index() != 0 && p->ref_curve() == old)
            p->set_def(p->equation());
        k = k->partner();
        if (k == c0)
            break;
    }
    edge->set_geometry(make_curve(spline_curve));
    edge->set_param_range(er);
}

}  // namespace

outcome edge_to_spline(EDGE *edge, EDGE *&made) {
    // A frame of its own without traces: the caller's api frame traces the call.
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(0)
        ENTITY const *e = edge;
        if (e == nullptr)
            sys_error(NULL_EDGE);
        if (!is_EDGE(e))
            sys_error(NOT_EDGE);
        convert(edge);
        // Set only after convert has succeeded, so a failure leaves the caller's pointer alone.
        made = edge;
    API_FRAME_CATCH_(0)
    api_bb_end(result, 1);
    error_end();
    return result;
}
