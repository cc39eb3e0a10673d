// Extension of an exact B-spline curve: the B-spline itself grows; where a new part joins the
// range the curve had before its first extension, the join is a discontinuity of order 2.

#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
intcur_extend_calculator const exact_entry(exact_int_cur::id(), exact_int_cur_extender);
}  // namespace

void exact_int_cur_extend_anchor() {}

interval exact_int_cur_extender(int_cur &ic, interval const &request, int, extension_info &ext) {
    exact_int_cur &ec = static_cast<exact_int_cur &>(ic);
    interval const N = ec.param_range();
    if (!ec.extended())
        ec.extension_range = N;
    interval const O = ec.extension_range;
    bs3_curve &c = int_cur_extension::cur(ic);
    interval const E = bs3_curve_extend(c, request, O);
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
