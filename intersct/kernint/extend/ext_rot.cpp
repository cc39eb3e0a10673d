/*
 * Extends a surface of revolution in place. The profile curve is carried on first and the new u
 * range is cut where the profile meets the axis; then the angle range v grows to at most one turn.
 * U and V are references into the surface, so both must be final before its discontinuities are
 * added and it is rebuilt.
 */
#include "intersct/kernint/extend/ext_rot.h"

#include "intersct/kernint/cucu/cci.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_support.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

double const full_turn = 6.2831853071796;

// No object of this type is made here. Naming the members through a derived struct gives access to
// protected ones, and the pointer to member still applies to a plain rot_spl_sur.
struct rot_fields : rot_spl_sur {
    static curve *&profile(rot_spl_sur &r) { return r.*(&rot_fields::profile_data); }
    static interval &u_range(rot_spl_sur &r) { return r.*(&rot_fields::u_range_data); }
    static interval &v_range(rot_spl_sur &r) { return r.*(&rot_fields::v_range_data); }
    static void add_discs(rot_spl_sur &r) { (r.*(&rot_fields::add_profile_discontinuities))(); }
    static void remake(rot_spl_sur &r) { (r.*(&rot_fields::rebuild))(); }
};

// Owns a list of curve-curve records.
struct cci_list {
    curve_curve_int *head;
    explicit cci_list(curve_curve_int *h) : head(h) {}
    ~cci_list() { zk_delete_cci(head); }
    // A copy would delete the same records a second time.
    cci_list(cci_list const &) = delete;
    cci_list &operator=(cci_list const &) = delete;
};

void set_start_status(extension_info &ext, int s) {
    if (!is_null_ref(ext))
        ext.set_start_status(s);
}
void set_end_status(extension_info &ext, int s) {
    if (!is_null_ref(ext))
        ext.set_end_status(s);
}

splsur_extend_calculator const rot_entry(rot_spl_sur::id(), rot_spl_sur_extender);

}  // namespace

void rot_spl_sur_extend_anchor() {}

par_box rot_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext) {
    rot_spl_sur &rot = static_cast<rot_spl_sur &>(def);
    curve *profile = rot_fields::profile(rot);
    interval &U = rot_fields::u_range(rot);
    interval &V = rot_fields::v_range(rot);
    interval const want_u = request_u(request);
    interval const want_v = request_v(request);

    if (profile != nullptr && (reaches_below(want_u, U, resnor) || reaches_above(want_u, U, resnor))) {
        interval E = extend_curve(*profile, want_u, flag, u_ext);
        if (!E.finite() || E.empty()) {
            // A profile without bounds of its own (a straight) reaches anything: what the
            // surface needs of it is the old range and the request, and the axis may cut that.
            E = U | finite_request(want_u, U);
            set_extension_statuses(u_ext, want_u.unbounded_below(), want_u.unbounded_above());
        }
        straight const axis(rot.root(), rot.axis(), 1.0);
        interval const axis_range = axis.param_range(profile->bound(E));
        cci_list hits(d3_cu_cu_int(*profile, E, axis, axis_range, rot.fitol()));
        double const mid = U.mid_pt();
        interval reached = E;
        // The loop counts on ascending param1: below the middle the last hit wins, above it the
        // first ends the search, so the nearest on each side remains. The old range is never
        // shortened: with U [2, 4], a hit at 1 moves the start to 1, one at 2.5 leaves it at 2.
        for (curve_curve_int *c = hits.head; c != nullptr; c = c->next) {
            double const t = c->param1;
            if (t < mid) {
                reached = interval(U.start_pt() < t ? U.start_pt() : t, reached.end_pt());
                set_start_status(u_ext, 1);
            } else {
                reached = interval(reached.start_pt(), U.end_pt() > t ? U.end_pt() : t);
                set_end_status(u_ext, 1);
                break;
            }
        }
        U = reached;
    } else {
        set_extension_statuses(u_ext, 0, 0);
    }

    interval turned = V;
    if (want_v.unbounded_below() || want_v.unbounded_above())
        turned = interval(V.start_pt(), V.start_pt() + full_turn + 1.0);
    else if (!want_v.empty())
        turned |= want_v;
    // An unbounded request was made longer than a turn above so that it is cut here. With V [0,
    // 3], a request of [-1, 5] is kept whole, but [-2, 5] has length 7 and gives [0, 6.283],
    // counted from the old start.
    if (turned.length() > full_turn)
        turned = interval(V.start_pt(), V.start_pt() + full_turn);
    V = turned;
    int const whole = V.length() >= full_turn - resnor;
    set_extension_statuses(v_ext, whole, whole);

    rot_fields::add_discs(rot);
    rot_fields::remake(rot);
    return par_box(U, V);
}
