/*
 * Solves slices of a blend whose ball is tangent to one face's surface at a contact curve, while
 * on the free side only the distance from centre to contact is imposed, not tangency. In solve the
 * slicing plane fixes the curve contact, hence the centre, and the free contact moves along its
 * surface until it is at the right distance. In search one contact follows a given curve, and the
 * slicing plane moves with it. Both use circle_point_step for the next contact point and work in
 * the base's save_slice, which radii also reads.
 */
#include "kernel/zk_husk/vrbln/sfcv_free_bl_spl_sur.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/spring_deriv_curve_kinds.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_blend_curve_side.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

int sfcv_free_type = 0;

restore_subtype_def const sfcvfreeblndsur_def("sfcvfreeblndsur", restore_sfcv_free_bl_spl_sur);

}  // namespace

void sfcv_free_bl_spl_sur_anchor() {}

// One Newton-like step towards a point at distance r from c. The ball is replaced by its tangent
// plane in the direction of A, which is met with the planes (A, a) and (P3, n3). With c at the
// origin, r = 5, A = (3,0,0), a along y and n3 along z through the origin, the tangent plane is x
// = 5 and X = (5,0,0).
int circle_point_step(position const &c, double r, position const &A, vector const &a, position const &P3,
                      vector const &n3, position const &Pc, vector const &Nc, position *X) {
    vector const D = A - c;
    double const len = D.len();
    position Y = Pc;
    vector n = Nc;
    // With A on the centre there is no direction to take, so the plane (Pc, Nc) stands in.
    if (len > resabs) {
        Y = c + (r / len) * D;
        n = D;
    }
    return three_plane_point(Y, n, A, a, P3, n3, X);
}

// ---- construction and identity

sfcv_free_bl_spl_sur::sfcv_free_bl_spl_sur() = default;

sfcv_free_bl_spl_sur::sfcv_free_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve,
                                           int convex, curve *def, interval v_range, var_radius *left_rad,
                                           var_radius *right_rad, var_cross_section *section, curve *slicing)
    : var_blend_spl_sur(left, left_curve, right, right_curve, convex, def, v_range, left_rad, right_rad, section,
                        slicing) {}

sfcv_free_bl_spl_sur::sfcv_free_bl_spl_sur(sfcv_free_bl_spl_sur const &other) = default;

int sfcv_free_bl_spl_sur::id() {
    if (sfcv_free_type == 0)
        sfcv_free_type = assign_subtype_number();
    return sfcv_free_type;
}

int sfcv_free_bl_spl_sur::type() const { return id(); }

char const *sfcv_free_bl_spl_sur::type_name() const { return "sfcvfreeblndsur"; }

subtrans_object *sfcv_free_bl_spl_sur::copy() const { return new sfcv_free_bl_spl_sur(*this); }

// ---- slices

int sfcv_free_bl_spl_sur::radii(double *rc, double *rs) const {
    // The loops lay rc off along the surface normal with no convexity sign of their own and
    // compare rs with a length, so rc has to arrive signed and rs positive.
    return var_blend_curve_side_radii(this, save_slice, 1, rc, rs);
}

int sfcv_free_bl_spl_sur::set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    return var_blend_curve_side_slice(this, save_slice, v, nderiv, guess,
                                      [this](double w, int n, v_bl_contacts *g) { return solve(w, n, g); });
}

// 1 solved; 0 a failed start; -1 a failed iteration.
int sfcv_free_bl_spl_sur::solve(double v, int nderiv, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    if (!var_blend_begin_curve_side_slice(def_curve, s, v))
        return 0;
    curve_side_contacts const k(s);
    position const Q = s->plane_pt;
    vector const T = s->plane_norm;
    if (guess == nullptr) {
        // The free side starts on its spring's parameter curve, else on the approximation's
        // u = 1 edge (whichever side it is), else at the foot of the plane point.
        blend_support const *sup = k.curve_left ? right_sup() : left_sup();
        bs3_surface const approx = sur();
        // The sources are tried in order of preference; the approximation counts only if its v
        // range contains v.
        if (sup != nullptr && sup->bs2_cur() != nullptr) {
            k.Ss->overwrite(bs2_curve_position(v, sup->bs2_cur()), 99, 99);
        } else if (approx != nullptr && (bs3_surface_range_v(approx) >> v)) {
            if (!relax_svec_to_point(k.Ss, bs3_surface_position(par_pos(1.0, v), approx)))
                return 0;
        } else if (!relax_svec_to_point(k.Ss, Q)) {
            return 0;
        }
        (k.curve_left ? s->right_set : s->left_set) = 1;
    } else {
        var_blend_curve_sides_from(s, guess, k);
    }
    double rc = 0.0, rs = 0.0;
    if (!implicit_radius())
        radii(&rc, &rs);
    // The curve contact starts from the plane point's parameter, guess or not.
    curve const *cu = k.K->cu();
    if (cu == nullptr)
        return 0;
    k.K->overwrite((double)cu->param(Q));
    // The curve contact is settled here for the whole solve: it lies where the curve meets the
    // slicing plane. k.Sc is then relaxed to that point, so its normal gives the direction to the
    // centre.
    if (!k.K->relax_to_plane(Q, normalise(T)) || !relax_svec_to_point(k.Sc, k.K->P()))
        return 0;
    (k.curve_left ? s->left_set : s->right_set) = 1;
    double const tol = resabs * 0.01;
    int ok = 0;
    position c;
    for (int iter = 0; iter < 40; ++iter) {
        // Implicit radii may change as the free contact moves, which also shifts c.
        if (implicit_radius() && !radii(&rc, &rs))
            return 0;
        vector const Nc = k.Sc->N();
        c = k.Sc->P() + rc * Nc;
        position const Ps = k.Ss->P();
        // The free surface's normal is not tested, since only the plane and the distance define
        // this contact.
        if (s->in_plane(Ps, tol) && fabs((c - Ps).len() - rs) <= tol) {
            ok = 1;
            break;
        }
        position X;
        // The step stays in the surface's tangent plane at Ps and in the slicing plane; relaxing
        // to X then brings the contact back onto the curved surface.
        if (!circle_point_step(c, rs, Ps, k.Ss->N(), Q, T, k.Sc->P(), Nc, &X) || !relax_svec_to_point(k.Ss, X))
            break;
    }
    if (!ok)
        return -1;
    s->off_pt = c;
    if (!check_new_slice(s, k.Sc, k.K->P(), k.Ss->P(), c))
        return -1;
    // The new positions make derivatives held from an earlier slice stale, so the count is cleared
    // before slice_derivs fills them.
    s->num_derivs = 0;
    slice_derivs(nderiv, s);
    return 1;
}

void sfcv_free_bl_spl_sur::slice_derivs(int nderiv, v_bl_contacts *slice) const {
    spring_deriv_calculator_sfcv_free calc;
    var_blend_calc_slice_derivs(calc, this, nderiv, slice);
}

// ---- the slice whose contact lies on a curve

v_bl_contacts *sfcv_free_bl_spl_sur::eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
                                                      int) const {
    return var_blend_curve_side_springs(this, save_slice, nderiv, guess,
                                        [&](v_bl_contacts *g) { return search(cu, left, g); });
}

// 1 found; 0 a failed start; -1 a failed search.
int sfcv_free_bl_spl_sur::search(curve const &cu, int left, v_bl_contacts *guess) const {
    // The loop moves only M on the surface side, so a result there has to be written back to k.Ss
    // before the slice is checked.
    curve_side_search q(save_slice, def_curve, left);
    if (!q.start(this, cu, left, guess))
        return 0;
    v_bl_contacts *const s = q.s;
    curve_side_contacts const &k = q.k;
    // A copy of the asked side's contact followed along the curve; freed on every path.
    SVEC M(*q.asked);
    M.overwrite(M.sf().param(q.Pcu), 99, 99);
    double const tol = resabs * 0.005;
    int off_curve = 0, ok = 0;
    for (int iter = 0; iter < 40; ++iter) {
        double rc = 0.0, rs = 0.0;
        if (!radii(&rc, &rs))
            return 0;
        vector const Nc = k.Sc->N();
        position const c = k.Sc->P() + rc * Nc;
        s->off_pt = c;
        position const PM = M.P();
        // Both contacts must lie in the same slicing plane, because the plane and the followed
        // point are updated in turn and agree only at convergence.
        if (s->in_plane(k.K->P(), tol) && s->in_plane(PM, tol) && fabs((c - PM).len() - rs) <= tol) {
            ok = 1;
            break;
        }
        vector const NM = M.N();
        position X;
        // The tangent plane at M meets the plane through M holding the normal and the tangent of
        // cu in that tangent line. X is thus a step along cu, and a contact point rather than a
        // centre.
        if (!circle_point_step(c, rs, PM, NM, PM, NM * q.Tcu, k.Sc->P(), Nc, &X))
            break;
        if (!var_blend_spine_to(q.ext, def_curve, s, X))
            break;
        vector const T = s->plane_norm;
        // Written as a negated comparison so that a NaN length fails too; a vanishing normal could
        // not be normalised below.
        if (!(T.len() >= resnor))
            break;
        // The plane has just moved, so the curve contact is found again in it, and it must stay
        // within the curve's range.
        if (!k.K->relax_to_plane(s->plane_pt, normalise(T)) ||
            !var_blend_curve_contact_in_range(k.K))
            break;
        if (!relax_svec_to_point(k.Sc, k.K->P()))
            break;
        // Runs last, so that M and the point and tangent of cu match the slice the next pass
        // tests.
        if (!var_blend_follow_curve(cu, X, M, &off_curve, &q.tcu, &q.Pcu, &q.Tcu))
            break;
    }
    if (!ok)
        return -1;
    // The contact found on the curve is the slice's own on the asked side.
    if (q.asked == k.Ss)
        k.Ss->overwrite(M.uv(), 99, 99);
    if (!check_new_slice(s, k.Sc, k.K->P(), k.Ss->P(), s->off_pt))
        return -1;
    return 1;
}

// ---- restore

subtype_object *restore_sfcv_free_bl_spl_sur() {
    // The lambda makes an empty object through the private default constructor, which the friend
    // declaration opens to this function.
    return restore_subtype_kind([] { return new sfcv_free_bl_spl_sur; });
}
