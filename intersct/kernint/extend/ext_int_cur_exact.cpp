// Extension of an exact B-spline curve: the B-spline itself grows; where a new part joins the
// range the curve had before its first extension, the join is a discontinuity of order 2.
// A polynomial curve continues its end spans; a rational one continues along its end tangents,
// as an exact rational surface continues beyond its original box, so that a boundary of such a
// surface, extended by the same amount, stays on it.

#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
intcur_extend_calculator const exact_entry(exact_int_cur::id(), exact_int_cur_extender);

// The straight piece from the end (at_end) or the start of c to the parameter t, at the speed
// of c there, joined to c; c is kept when the join fails.
void join_tangent(bs3_curve &c, double t, bool at_end) {
    interval const r = bs3_curve_range(c);
    double const t0 = at_end ? r.end_pt() : r.start_pt();
    position P;
    vector D;
    vector *slots[1] = {&D};
    bs3_curve_evaluate(t0, c, P, slots, 1, at_end ? -1 : 1);
    position const Q = P + (t - t0) * D;
    bs3_curve line = at_end ? bs3_curve_make_line(P, Q, t0, t) : bs3_curve_make_line(Q, P, t, t0);
    bs3_curve joined = at_end ? bs3_curve_join(c, line) : bs3_curve_join(line, c);
    if (joined == nullptr) {
        bs3_curve_delete(line);
        return;
    }
    c = joined;
}

// As bs3_curve_extend, but along the end tangents.
interval extend_along_tangents(bs3_curve &c, interval const &R) {
    if (c == nullptr)
        return interval();
    if (!is_null_ref(R) && R.finite() && !bs3_curve_periodic(c)) {
        double const k = bs3_curve_knottol();
        if (R.end_pt() > bs3_curve_range(c).end_pt() + k)
            join_tangent(c, R.end_pt(), true);
        if (R.start_pt() < bs3_curve_range(c).start_pt() - k)
            join_tangent(c, R.start_pt(), false);
    }
    return bs3_curve_range(c);
}

}  // namespace

void exact_int_cur_extend_anchor() {}

interval exact_int_cur_extender(int_cur &ic, interval const &request, int, extension_info &ext) {
    exact_int_cur &ec = static_cast<exact_int_cur &>(ic);
    interval const N = ec.param_range();
    if (!ec.extended())
        ec.extension_range = N;
    interval const O = ec.extension_range;
    bs3_curve &c = int_cur_extension::cur(ic);
    interval const E = bs3_curve_rational(c) ? extend_along_tangents(c, request) : bs3_curve_extend(c, request, O);
    discontinuity_info &own = int_cur_extension::disc(ic);
    if (O.start_pt() == N.start_pt() && O.start_pt() > E.start_pt()) {
        own.add_discontinuity(O.start_pt(), 2);
        if (!is_null_ref(ext))
            ext.discontinuities().add_discontinuity(O.start_pt(), 2);
    }
    if (O.end_pt() == N.end_pt() && O.end_pt() < E.end_pt()) {
        own.add_discontinuity(O.end_pt(), 2);
        if (!is_null_ref(ext))
            ext.discontinuities().add_discontinuity(O.end_pt(), 2);
    }
    bool const lo_short = !request.unbounded_below() && request.start_pt() < E.start_pt();
    bool const hi_short = !request.unbounded_above() && request.end_pt() > E.end_pt();
    set_extension_statuses(ext, lo_short ? 1 : 0, hi_short ? 1 : 0);
    return E;
}
