/*
 * Extends a sum surface in place by treating its two curves independently, the first along u and
 * the second along v. The helper writes each new range straight into the surface through a
 * reference, and the surface is rebuilt once after both directions are done.
 */
#include "intersct/kernint/extend/ext_sum.h"

#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_support.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

struct sum_fields : sum_spl_sur {
    static curve *&a(sum_spl_sur &s) { return s.*(&sum_fields::a_data); }
    static curve *&b(sum_spl_sur &s) { return s.*(&sum_fields::b_data); }
    static interval &u_range(sum_spl_sur &s) { return s.*(&sum_fields::u_range_data); }
    static interval &v_range(sum_spl_sur &s) { return s.*(&sum_fields::v_range_data); }
    static void add_discs(sum_spl_sur &s) { (s.*(&sum_fields::add_discontinuities))(); }
    // The surface's own datum is handed back to it, so extending does not choose a new one.
    static void remake(sum_spl_sur &s) { (s.*(&sum_fields::rebuild))(s.datum()); }
};

// One direction: the curve is extended when the request passes the range by more than resnor;
// the record is written only then.
void extend_direction(curve *c, interval &range, interval const &want, int flag, extension_info &ext) {
    if (c == nullptr || !(reaches_below(want, range, resnor) || reaches_above(want, range, resnor)))
        return;
    interval const E = extend_curve(*c, want, flag, ext);
    if (!E.finite() || E.empty()) {
        // A curve without bounds of its own reaches any finite request.
        range = range | finite_request(want, range);
        // This replaces what extend_curve recorded: a finite side counts as reached, an unbounded
        // one gets status 1.
        set_extension_statuses(ext, want.unbounded_below(), want.unbounded_above());
    } else {
        range = E;
    }
}

splsur_extend_calculator const sum_entry(sum_spl_sur::id(), sum_spl_sur_extender);

}  // namespace

void sum_spl_sur_extend_anchor() {}

par_box sum_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext) {
    sum_spl_sur &sum = static_cast<sum_spl_sur &>(def);
    interval &U = sum_fields::u_range(sum);
    interval &V = sum_fields::v_range(sum);
    extend_direction(sum_fields::a(sum), U, request_u(request), flag, u_ext);
    extend_direction(sum_fields::b(sum), V, request_v(request), flag, v_ext);
    // Both steps run even if neither range grew, and they must follow both extensions so that they
    // see the final curves and ranges.
    sum_fields::add_discs(sum);
    sum_fields::remake(sum);
    return par_box(U, V);
}
