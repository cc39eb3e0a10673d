/*
 * Solving works in the object's one save_slice, so a new solve overwrites the contacts of the one
 * before. A request for a v goes through the cache test, then an iteration that moves both
 * contacts until the two offset centres agree, then the derivative calculator, with extrapolation
 * for the orders it could not deliver. A request for a contact on a curve iterates over v and the
 * curve parameter together, then hands the slice found to the base class for its derivatives. Both
 * fall back once to a start without a guess. The remaining code deals with identity, saving names
 * and restoring.
 */
#include "kernel/zk_husk/vrbln/srf_srf_v_bl_spl_sur.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"

int srf_srf_v_bl_verbosity = 0;

namespace {

// 0 means not assigned yet; id() takes a number at the first request and keeps it from then on.
int srf_srf_type = 0;
// Keeps the extrapolated derivatives' probes from extrapolating in turn.
int extrapolating = 0;

restore_subtype_def const srfsrfblndsur_def("srfsrfblndsur", restore_srf_srf_v_bl_spl_sur);
restore_subtype_def const varblndsur_def("varblndsur", restore_old_var_rad_spl);

// The spine's closure carries over only when v_range covers the whole curve, with resnor of slack.
// On a periodic curve over 0 to 6, a range of 0 to 6 gives periodic and 0 to 3 gives open.
closed_forms closure_of_spine(curve const &def, interval const &vr) {
    interval const whole = def.param_range();
    if (whole.finite() && vr.finite() && vr.length() + resnor >= whole.length())
        return def.periodic() ? CLOSURE_PERIODIC : def.closed() ? CLOSURE_CLOSED : CLOSURE_OPEN;
    return CLOSURE_OPEN;
}

position midpoint(position const &a, position const &b) { return a + 0.5 * (b - a); }

// A restored file may pair any two radius forms. Both sides must be fixed widths, or both
// explicit: a side's implicit radius would be asked of the slice being solved, which asks it
// again.
bool radii_solvable(var_blend_spl_sur const &b) {
    // A missing radius counts as not solvable, so callers may use both radii without a null test
    // once this returns true.
    var_radius const *l = b.left_rad(), *r = b.right_rad();
    if (l == nullptr || r == nullptr)
        return false;
    if (b.implicit_radius())
        return dynamic_cast<var_rad_fixed_width const *>(l) != nullptr &&
               dynamic_cast<var_rad_fixed_width const *>(r) != nullptr;
    return l->explicit_var_radius() && r->explicit_var_radius();
}

// The cast is unchecked. Callers must have passed radii_solvable with an implicit radius, which
// proves both sides to be fixed widths.
double width_of(var_radius const *f) { return static_cast<var_rad_fixed_width const *>(f)->width(); }

}  // namespace

void srf_srf_v_bl_spl_sur_anchor() {}

// ---- construction and identity

srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur() = default;

srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur(FACE *left, FACE *right, int convex, curve *def, interval v_range,
                                           var_radius *left_rad, var_radius *right_rad, var_cross_section *section,
                                           curve *slicing)
    : var_blend_spl_sur(left, nullptr, right, nullptr, convex, def, v_range, left_rad, right_rad, section, slicing) {}

srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur(srf_srf_v_bl_spl_sur const &other) = default;

srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur(blend_support *left, blend_support *right, int convex, curve const &def,
                                           interval const &v_range, var_radius *left_rad, var_radius *right_rad,
                                           var_cross_section const *section, curve *slicing)
    : var_blend_spl_sur(left, right, def, v_range, 0.0, 0.0, left_rad, right_rad, section, CLOSURE_OPEN,
                        closure_of_spine(def, v_range), convex, slicing) {}

int srf_srf_v_bl_spl_sur::id() {
    if (srf_srf_type == 0)
        srf_srf_type = assign_subtype_number();
    return srf_srf_type;
}

int srf_srf_v_bl_spl_sur::type() const { return id(); }

char const *srf_srf_v_bl_spl_sur::type_name() const {
    // A version of 0 gives the newer name, as 108 does; 107 gives the older one.
    return save_version_number != 0 && save_version_number <= 107 ? "varblndsur" : "srfsrfblndsur";
}

subtrans_object *srf_srf_v_bl_spl_sur::copy() const { return new srf_srf_v_bl_spl_sur(*this); }

// ---- the slice solve

int srf_srf_v_bl_spl_sur::set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    // A result of 0 or more is the final answer; a negative one means the slice must be solved.
    // nderiv goes by address, so solve may receive a different count from the one the caller asked
    // for.
    int const cached = var_blend_cached_slice(this, save_slice, v, &nderiv);
    if (cached >= 0)
        return cached;
    return solve(v, nderiv, guess);
}

// Fixed-point iteration at constant v: offset each contact by its radius, compare the two centres,
// aim both contacts at a common centre X and repeat. Returns 0 on failure. The result is left in
// save_slice, not in the guess.
int srf_srf_v_bl_spl_sur::solve(double v, int nderiv, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    SVEC *const L = s->left_svec;
    SVEC *const R = s->right_svec;
    var_blend_begin_slice(this, s, v);
    if (L == nullptr || R == nullptr || !radii_solvable(*this))
        return 0;
    // Three kinds of start: the save slice as its own guess keeps its contacts, a foreign guess is
    // copied in below, and a null guess builds both contacts from a point on or near the spine.
    if (guess != s)
        var_blend_unset_contacts(s);
    int const with_slicing = slicing_curve != nullptr;
    if (guess == nullptr) {
        position const X = with_slicing ? def_curve->eval_position(v) : s->plane_pt;
        if (!var_blend_start_contact(this, L, 1, v, X))
            return 0;
        // Each flag is raised only after its own side has started, so a failure on the right
        // leaves the left marked alone.
        s->left_set = 1;
        if (!var_blend_start_contact(this, R, 0, v, X))
            return 0;
        s->right_set = 1;
    } else if (guess != s) {
        var_blend_contacts_from(s, guess);
    }
    // The sign puts the centres on the proper side of the supports. The slice keeps the unsigned
    // radii: a convex blend of radius 2 stores 2 and iterates with -2.
    double const sign = convex() ? -1.0 : 1.0;
    double rL = 0.0, rR = 0.0;
    // Explicit radii depend on v alone, so one evaluation serves all passes. Implicit ones depend
    // on the contact normals and are found anew in each pass.
    if (explicit_radius()) {
        double a = 0.0, b = 0.0;
        left_radius(v, &a);
        right_radius(v, &b);
        s->left_rad = a;
        s->right_rad = b;
        rL = sign * a;
        rR = sign * b;
    }
    // The tight tolerance ends the loop at once. The loose one must be met three times, not
    // necessarily in a row, which accepts a solve that stalls just short of the tight limit.
    double const tol_a = resabs * 1e-5, tol_b = resabs * 0.01;
    int near = 0, iter = 0, ok = 0;
    position cL, cR;
    vector nL, nR;
    for (iter = 0; iter < 40; ++iter) {
        if (implicit_radius()) {
            // d is the squared length of the difference of the unit normals, and width over its
            // root is the radius of the ball whose contacts lie that width apart. Perpendicular
            // normals give d = 2, so a width of 3 needs a radius of about 2.12. Nearly equal
            // normals would divide by almost zero, hence the refusal.
            double d = 2.0 * (1.0 - L->N() % R->N());
            if (d < resnor)
                return 0;
            d = sqrt(d);
            s->left_rad = width_of(left_rad()) / d;
            s->right_rad = width_of(right_rad()) / d;
            rL = sign * s->left_rad;
            rR = sign * s->right_rad;
        }
        var_blend_offset_centres(s, with_slicing, rL, rR, &nL, &nR, &cL, &cR);
        // Tested before the contacts are stepped, so on success cL and cR belong to the contacts
        // that stay in the slice.
        if (var_blend_centres_converged(s, with_slicing, cL, cR, tol_a)) {
            ok = 1;
            break;
        }
        if (var_blend_centres_converged(s, with_slicing, cL, cR, tol_b) && ++near >= 3) {
            ok = 1;
            break;
        }
        position X;
        // X is the common point of the slicing plane and the planes through the two centres across
        // their normals. When those planes have no single common point, the parallel case supplies
        // X instead; if that fails too, the solve has failed.
        if (!three_plane_point(s->plane_pt, s->plane_norm, cL, nL, cR, nR, &X) &&
            !parallel_offset_centre(s, cL, cR, &X))
            break;
        if (!var_blend_contact_step(L, X, s, with_slicing) || !var_blend_contact_step(R, X, s, with_slicing))
            break;
    }
    // The two centres agree only within tolerance, so their midpoint stands for both. It is needed
    // before the check, which takes it as an argument.
    s->off_pt = midpoint(cL, cR);
    if (ok && !with_slicing)
        ok = check_new_slice(s, L, cL, cR, s->off_pt);
    if (!ok) {
        // The retry passes a null guess, so it cannot come here again and the recursion is one
        // level deep.
        if (guess != nullptr) {
            if (srf_srf_v_bl_verbosity > 0)
                obri_printf("WARNING: set_save_slice() FAILED (iter = %d), trying without guess\n", iter);
            return set_save_slice(v, nderiv, nullptr, 0, 0);
        }
        if (srf_srf_v_bl_verbosity > 0)
            obri_printf("WARNING: set_save_slice() FAILED (iter = %d).\n", iter);
        return 0;
    }
    // Must precede slice_derivs, which turns away a slice whose level is negative.
    s->num_derivs = 0;
    var_blend_place_on_seams(this, s, L);
    var_blend_place_on_seams(this, s, R);
    slice_derivs(nderiv, s);
    // The calculator may stop early, for example at level 1 of 3. The extrapolation then decides
    // the return value.
    if (s->num_derivs < nderiv)
        return var_blend_extrapolate_derivs(this, s, v, nderiv, guess, extrapolating);
    return 1;
}

void srf_srf_v_bl_spl_sur::slice_derivs(int nderiv, v_bl_contacts *slice) const {
    // A negative level marks a slice without solved contacts, from which no rates can be formed.
    if (slice == nullptr || slice->num_derivs < 0)
        return;
    if (nderiv >= 1) {
        // The calculator is made afresh for each call, so nothing it stores for one slice reaches
        // the next.
        spring_deriv_calculator_srf_srf calc;
        if (implicit_radius())
            calc.slice_derivs_FW(this, nderiv, slice);
        else
            calc.slice_derivs(this, nderiv, slice);
    }
    if (srf_srf_v_bl_verbosity != 0 && slice->num_derivs < nderiv)
        obri_printf("WARNING: slice_derivs(): %d derivs requested, %d returned\n", nderiv, slice->num_derivs);
}

// ---- the slice whose contact lies on a curve

v_bl_contacts *srf_srf_v_bl_spl_sur::eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
                                                  int) const {
    if (save_slice == nullptr)
        return nullptr;
    // The search settles v and the contacts but no derivatives. The base evaluation at that v,
    // with the save slice as its own guess, supplies them.
    if (search_springs(cu, left, guess))
        return var_blend_spl_sur::eval_springs(save_slice->v, nderiv, save_slice, 0, 0);
    // A poor guess gets one more try from sampled starts; with a null guess the failure is final.
    if (guess != nullptr)
        return eval_springs(cu, left, nderiv, nullptr, 0, 0);
    return nullptr;
}

// Two unknowns move together, v and the curve parameter in cv. Each pass finds a centre X, takes v
// from X, steps the free contact towards X and slides the other along the curve. Success leaves v,
// plane, contacts and off_pt in save_slice with num_derivs at -1.
int srf_srf_v_bl_spl_sur::search_springs(curve const &cu, int left, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    interval const crange = cu.param_range();
    BOUNDED_CURVE bc(&cu, crange);
    CVEC cv(&bc, null);
    interval const V = param_range_v();
    bool const bounded = crange.finite();
    double const clen = bc.range().finite() ? bc.range().length() : -1.0;
    // A bounded curve's parameter moved off its ends to a fraction of its range.
    auto inward = [&](double t, double lo_frac, double hi_frac) {
        // On a range of 0 to 10 with fractions 0.1 and 0.9, t = 0 becomes 1, t = 12 becomes 9 and
        // t = 4 stays.
        if (t <= crange.start_pt())
            return crange.interpolate(lo_frac);
        if (t >= crange.end_pt())
            return crange.interpolate(hi_frac);
        return t;
    };
    if (guess == nullptr) {
        // Four spine points are tried and the one nearest to the curve wins. For V from 0 to 100
        // they lie at -5, 17, 39 and 61; the first is outside the range, hence the extended curve.
        extended_curve ext(def_curve);
        double best = 1e33, best_v = V.start_pt(), best_t = null;
        double const len = V.length();
        for (int k = 0; k < 4; ++k) {
            double const t = V.start_pt() - 0.05 * len + 0.22 * len * k;
            position P;
            ext.eval(t, 0, P, nullptr);
            cv.estimate_and_relax(P);
            double const d = (cv.P() - P).len();
            if (d < best) {
                best = d;
                best_v = t;
                best_t = cv.t();
            }
        }
        if (best_t == null)
            return 0;
        // cv still stands at the last sample, so it is put back to the best one.
        cv.overwrite(best_t);
        int found = set_save_slice(best_v, 0, nullptr, 0, 0);
        // If the best v cannot be solved, five equal steps lead to the middle of V: from 17 with
        // the middle at 50 they are 23.6, 30.2, 36.8, 43.4 and 50.
        double const step = (V.mid_pt() - best_v) / 5.0;
        double v = best_v;
        for (int k = 0; k < 5 && !found; ++k) {
            v += step;
            found = set_save_slice(v, 0, nullptr, 0, 0);
        }
        if (!found)
            return 0;
    } else {
        if (guess != s) {
            s->v = guess->v;
            s->plane_pt = guess->plane_pt;
            s->plane_norm = guess->plane_norm;
            var_blend_contacts_from(s, guess);
        }
        // The guess's contact on the requested side gives the start on the curve.
        if (!cv.estimate_and_relax(left ? guess->left_pt() : guess->right_pt()))
            return 0;
    }
    if (bounded)
        cv.overwrite(inward(cv.t(), 0.1, 0.9));
    s->v_set = 1;
    // The contacts are about to move, so derivatives left from an earlier solve no longer apply.
    s->num_derivs = -1;
    s->left_set = s->right_set = 1;
    get_slicing_plane(s->v, &s->plane_pt, &s->plane_norm, nullptr);
    s->plane_set = 1;
    SVEC *const L = s->left_svec;
    SVEC *const R = s->right_svec;
    if (L == nullptr || R == nullptr || !radii_solvable(*this))
        return 0;
    SVEC *const mine = left ? L : R;
    SVEC *const other = left ? R : L;
    // The contact on this side is dictated by the curve: its surface parameters are refitted here
    // and again after each move of cv.
    if (!relax_svec_to_point(mine, cv.P()))
        return 0;
    int const with_slicing = slicing_curve != nullptr;
    double const sign = convex() ? -1.0 : 1.0;
    double const tol = resfit / 10.0;
    int outside = 0, iter = 0, ok = 0;
    position cL, cR;
    for (iter = 0; iter < 150; ++iter) {
        double rL = 0.0, rR = 0.0;
        if (explicit_radius()) {
            left_radius(s->v, &rL);
            right_radius(s->v, &rR);
        } else if (implicit_radius()) {
            double d = 2.0 * (1.0 - L->N() % R->N());
            if (d < resnor)
                return 0;
            d = sqrt(d);
            rL = width_of(left_rad()) / d;
            rR = width_of(right_rad()) / d;
        }
        rL *= sign;
        rR *= sign;
        vector nL, nR;
        var_blend_offset_centres(s, with_slicing, rL, rR, &nL, &nR, &cL, &cR);
        // Agreement of the centres is not enough here, because v moves as well; the centre must
        // also lie in the plane belonging to the current v.
        if (same_point(cL, cR, tol) && s->in_plane(cL, resabs)) {
            ok = 1;
            break;
        }
        // The plane is moved to the contact or its centre instead of standing at plane_pt. X may
        // therefore leave the plane of the present v, and that is what lets v change.
        position const through = with_slicing ? mine->P() : (left ? cL : cR);
        position X;
        if (!three_plane_point(through, s->plane_norm, cL, nL, cR, nR, &X) && !parallel_offset_centre(s, cL, cR, &X)) {
            if (!bounded)
                break;
            double const t = cv.t();
            // No centre could be found, so a bounded curve is tried elsewhere. A parameter at an
            // end moves inward; in the first two passes an inner one moves a tenth of the way to
            // the middle, so 2 on 0 to 10 becomes 2.3. If nothing moves, the search ends.
            double moved = inward(t, 0.1, 0.9);
            if (moved == t && iter < 2)
                moved = 0.9 * t + 0.1 * crange.mid_pt();
            if (moved == t)
                break;
            cv.overwrite(moved);
            X = cv.P();
        }
        double nv = s->v;
        param_from_plane_point(X, s->v, &nv);
        // A v that is not finite stops here, before the slicing plane is evaluated with it.
        if (!value_is_finite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &nv))
            break;
        s->v = nv;
        // Refreshed at once, since the step of the other contact reads the plane from the slice.
        get_slicing_plane(s->v, &s->plane_pt, &s->plane_norm, nullptr);
        if (!var_blend_contact_step(other, X, s, with_slicing))
            break;
        double dt = 0.0;
        if (!var_blend_curve_step(cv, X, clen, &dt))
            break;
        double t_new = cv.t() + dt;
        if (!(crange >> t_new)) {
            // One overshoot is pulled back just inside the end, so 12 on 0 to 10 becomes 9.9. A
            // second in a row is left as it is, a third ends the search, and a step that lands
            // inside clears the count.
            if (++outside > 2)
                break;
            if (outside == 1 && bounded)
                t_new = crange.interpolate(t_new >= crange.end_pt() ? 0.99 : 0.01);
        } else {
            outside = 0;
        }
        cv.overwrite(t_new);
        if (!relax_svec_to_point(mine, cv.P()))
            break;
    }
    // A curve parameter outside the range is refused even when the centres met.
    if (!ok || !(crange >> cv.t()))
        return 0;
    s->off_pt = midpoint(cL, cR);
    if (!with_slicing && !check_new_slice(s, L, cL, cR, s->off_pt))
        return 0;
    return 1;
}

// ---- the older record

void srf_srf_v_bl_spl_sur::restore_old_var_spl() {
    // The reads follow the order of the record, and each consumes its field. Moving one would
    // shift every value after it.
    spl_sur::restore_data();
    {
        std::unique_ptr<surface> ls(restore_surface());
        std::unique_ptr<surface> rs(restore_surface());
        if (ls == nullptr || rs == nullptr)
            sys_error(UNIMPLEMENTED_SURFACE);
        left_support = new blend_support_surface(*ls, nullptr);
        right_support = new blend_support_surface(*rs, nullptr);
    }
    convex_flag = read_int() != 0 ? 1 : 0;
    // The contacts' parameter curves of the older record are read and dropped.
    for (int side = 0; side < 2; ++side)
        if (read_int() == 1) {
            pcurve dropped;
            dropped.restore_data();
        }
    def_curve = restore_curve();
    if (def_curve == nullptr)
        sys_error(UNIMPLEMENTED_SURFACE);
    // The qualified name is the data member; plain left_radius in this class is the evaluation
    // used by the solve.
    blend_spl_sur::left_radius = restore_radius();
    if (blend_spl_sur::left_radius == nullptr)
        sys_error(UNRECOGNIZED_RADIUS_FORM);
    blend_spl_sur::radius = blend_spl_sur::left_radius;
    if (read_int() != 0) {
        // One radius then serves both sides, so the members point at the same object; code that
        // frees or replaces one must allow for that.
        blend_spl_sur::right_radius = blend_spl_sur::left_radius;
    } else {
        blend_spl_sur::right_radius = restore_radius();
        if (blend_spl_sur::right_radius == nullptr)
            sys_error(UNRECOGNIZED_RADIUS_FORM);
    }
    cross_section = new var_cross_section(CIRCULAR);
    cross_section->restore_data();
    double const u0 = read_real(), u1 = read_real();
    double const v0 = read_real(), v1 = read_real();
    u_range = interval(u0, u1);
    // Not taken from the record: the section range is fixed at 0 to 1.
    section_range = interval(0.0, 1.0);
    v_range = interval(v0, v1);
    // Codes 0, 1 and 2 pass through and anything else becomes 3.
    auto closure = [](int c) { return c == 0 || c == 1 || c == 2 ? c : 3; };
    u_closure = closure(read_int());
    v_closure = closure(read_int());
    make_cursor();
    reset_section_cache();
    // Comes after the supports, because the slice copies their surface and curve evaluators when
    // it is built.
    save_slice = new v_bl_contacts(this);
}

// ---- restore functions

subtype_object *restore_srf_srf_v_bl_spl_sur() {
    // The constructor is private; the lambda may call it because this function is a friend.
    return restore_subtype_kind([] { return new srf_srf_v_bl_spl_sur; });
}

subtype_object *restore_old_var_rad_spl() {
    // Starts null so that the catch branch can delete it even if construction failed, and volatile
    // so that the branch reads the value last assigned.
    srf_srf_v_bl_spl_sur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new srf_srf_v_bl_spl_sur;
        made->restore_old_var_spl();
    EXCEPTION_CATCH(false)
        delete made;
        made = nullptr;
    EXCEPTION_END
    return made;
}
