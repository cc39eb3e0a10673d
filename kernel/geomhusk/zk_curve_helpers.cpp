/*
 * Derives curves, parameter ranges and B-splines from the geometry under a coedge or edge. Two
 * senses govern the results: a curve is turned when the coedge's sense differs from its edge's,
 * and parameters change sign with a reversal, since a reversed curve runs over the negated range.
 * The curves and B-splines handed back are new objects for the caller to free.
 */
#include "kernel/geomhusk/zk_curve_helpers.h"

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"

module_debug zk_curdef_module_header("zk_curdef");

namespace {
// The value type() is compared with before the trace casts a curve to intcurve.
constexpr int intcurve_kind = 11;
}  // namespace

curve *zk_wcs_curve(COEDGE *coedge, transf const &btrans, parameter &start, parameter &end) {
    if (coedge == nullptr)
        return nullptr;
    EDGE *edge = coedge->edge();
    CURVE *geometry = edge ? edge->geometry() : nullptr;
    // Traced before the test for missing geometry, so that such a coedge shows up as well; hence
    // the null checks on edge and curve in here.
    if (zk_curdef_module_header.level >= DEBUG_DETAILS && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "zk_wcs_curve(coedge=%p, Btrans=%p)\n", (void const *)coedge,
                     is_null_ref(btrans) ? nullptr : (void const *)&btrans);
        curve const *c = geometry ? &geometry->equation() : nullptr;
        bool const reversed_intcurve = c && !is_null_ref(*c) && c->type() == intcurve_kind &&
                                       static_cast<intcurve const *>(c)->reversed();
        obri_fprintf(debug_file_ptr, "coedge=%c edge=%c curve=%c\n", coedge->sense() ? 'R' : 'F',
                     edge && edge->sense() ? 'R' : 'F', reversed_intcurve ? 'R' : 'F');
    }
    if (geometry == nullptr)
        return nullptr;
    // Two reversals cancel, so a reversed coedge on a reversed edge gets the curve unturned. The
    // edge cannot be null here, as geometry came from it.
    curve *made = geometry->trans_curve(btrans, coedge->sense() != edge->sense());
    double const s = edge->start_param(), e = edge->end_param();
    // Negating and swapping keeps the range ascending: an edge from 2 to 5 gives -5 to -2 for a
    // reversed coedge.
    if (coedge->sense()) {
        start = -e;
        end = -s;
    } else {
        start = s;
        end = e;
    }
    return made;
}

double curve_set_fitol(curve const &c, double t0, double t1) {
    option_header const *opt = find_option("fitol_curve_interp");
    double const value = opt ? opt->value() : 0.0;
    double const least = 10.0 * resabs;
    if (value < 0.0)
        return resfit;
    if (value > 0.0)
        return value < least ? least : value;
    // The tolerance grows with the curve, a length of 20 giving 20 times resfit; the floor keeps a
    // very short stretch from asking for a tolerance near 0.
    double const fit = resfit * c.length(t0, t1);
    return fit < least ? least : fit;
}

curve *zk_coedge_curve(COEDGE *coedge) {
    EDGE *edge = coedge ? coedge->edge() : nullptr;
    CURVE *geometry = edge ? edge->geometry() : nullptr;
    if (geometry == nullptr)
        return nullptr;
    // Declared outside the trap so that the catch part can delete a copy whose negate has raised.
    curve *copy = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy = geometry->equation().make_copy();
        if (copy && coedge->sense() != edge->sense())
            copy->negate();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete copy;
            copy = nullptr;
        }
    EXCEPTION_END
    return copy;
}

// The values are negated but not swapped: 2 and 5 become -2 and -5 on a reversed edge, so t0 is
// then the larger.
void zk_get_params(EDGE *edge, double &t0, double &t1) {
    t0 = edge->start_param();
    t1 = edge->end_param();
    if (edge->sense()) {
        t0 = -t0;
        t1 = -t1;
    }
}

bs3_curve bs3c_from_coedge(COEDGE const *coedge) {
    EDGE *edge = coedge ? coedge->edge() : nullptr;
    CURVE *geometry = edge ? edge->geometry() : nullptr;
    if (geometry == nullptr)
        return nullptr;
    double first = 0.0, second = 0.0;
    zk_get_params(edge, first, second);
    // Puts a reversed edge's range back in ascending order, -2 and -5 becoming -5 and -2, before
    // the spline is made along the curve.
    if (edge->sense()) {
        double const t = first;
        first = second;
        second = t;
    }
    bs3_curve made = bs3_curve_make_cur(geometry->equation(), first, second, 0.0, NULL_REF);
    if (made && coedge->sense() != edge->sense())
        bs3_curve_reverse(made);
    return made;
}
