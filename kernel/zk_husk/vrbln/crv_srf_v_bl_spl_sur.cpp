/*
 * Solves slices of a blend whose ball touches a curve on one side and a surface on the other, by
 * iterating on the ball's centre. set_save_slice runs solve, which holds v and moves both
 * contacts; eval_springs runs search, which makes one contact lie on a given curve and lets v
 * move. Both work in the base's save_slice, so their contacts, plane and centre are shared state
 * there. Each pass takes a new centre from tube_candidates and nearer_candidate, then drops the
 * contacts from it onto the surface and the curve.
 */
#include "kernel/zk_husk/vrbln/crv_srf_v_bl_spl_sur.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/spring_deriv_curve_kinds.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_blend_curve_side.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

namespace {

int crv_srf_type = 0;

// The name here has to match type_name(), since it ties saved data to the restore function.
restore_subtype_def const crvsrfblndsur_def("crvsrfblndsur", restore_crv_srf_v_bl_spl_sur);

}  // namespace

void crv_srf_v_bl_spl_sur_anchor() {}

// Writes the line as X0 + s w and solves a quadratic in s for its distance from the axis. With
// both planes through the origin, a = (0,0,1), b = (0,1,0), K = (3,0,0), k along z and r = 5, w is
// (-1,0,0) and the quadratic s*s + 6s - 16 has roots 2 and -8, giving X1 = (-2,0,0) and X2 =
// (8,0,0). Only r squared enters, so the sign of r has no effect. Outputs beyond the returned
// count are left unset.
int tube_candidates(position const &A, vector const &a, position const &B, vector const &b, position const &K,
                    vector const &k, double r, position *X1, position *X2) {
    vector const w = a * b;
    if (w.len() < resabs)
        return 0;
    position X0;
    if (!three_plane_point(A, a, B, b, A, w, &X0))
        return 0;
    double const kl = k.len();
    if (!(kl > 0.0))
        return 0;
    vector const kh = k / kl;
    vector const d = X0 - K;
    // Removing the parts along the axis turns distance from a line into plain vector length.
    vector const wp = w - (w % kh) * kh, dp = d - (d % kh) * kh;
    double const al = wp % wp, be = 2.0 * (dp % wp), ga = dp % dp - r * r;
    // The line runs almost along the axis, so its distance hardly changes and dividing by al would
    // blow up.
    if (fabs(al) < resmch) {
        if (fabs(be) < resmch)
            return 0;
        *X1 = X0 + (-ga / be) * w;
        return 1;
    }
    double const de = be * be - 4.0 * al * ga;
    if (de < -resmch)
        return 0;
    // A discriminant within resmch of zero counts as a tangency, so rounding noise neither loses
    // the point nor splits it in two.
    if (de >= resmch) {
        double const q = sqrt(de);
        *X1 = X0 + ((q - be) / (2.0 * al)) * w;
        *X2 = X0 + ((-be - q) / (2.0 * al)) * w;
        return 2;
    }
    *X1 = X0 + (-be / (2.0 * al)) * w;
    return 1;
}

// X2 is read only when n is 2, because one root leaves it unset. A tie keeps X1.
position nearer_candidate(int n, position const &X1, position const &X2, position const &R) {
    if (n == 2 && (X2 - R).len() < (X1 - R).len())
        return X2;
    return X1;
}

// ---- construction and identity

crv_srf_v_bl_spl_sur::crv_srf_v_bl_spl_sur() = default;

crv_srf_v_bl_spl_sur::crv_srf_v_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve,
                                           int convex, curve *def, interval v_range, var_radius *left_rad,
                                           var_radius *right_rad, var_cross_section *section, curve *slicing)
    : var_blend_spl_sur(left, left_curve, right, right_curve, convex, def, v_range, left_rad, right_rad, section,
                        slicing) {}

crv_srf_v_bl_spl_sur::crv_srf_v_bl_spl_sur(crv_srf_v_bl_spl_sur const &other) = default;

int crv_srf_v_bl_spl_sur::id() {
    // Zero means no number has been assigned yet; the first call takes one and later calls return
    // the same.
    if (crv_srf_type == 0)
        crv_srf_type = assign_subtype_number();
    return crv_srf_type;
}

int crv_srf_v_bl_spl_sur::type() const { return id(); }

char const *crv_srf_v_bl_spl_sur::type_name() const { return "crvsrfblndsur"; }

subtrans_object *crv_srf_v_bl_spl_sur::copy() const { return new crv_srf_v_bl_spl_sur(*this); }

// ---- slices

int crv_srf_v_bl_spl_sur::radii(double *rc, double *rs) const {
    return var_blend_curve_side_radii(this, save_slice, 0, rc, rs);
}

int crv_srf_v_bl_spl_sur::set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    return var_blend_curve_side_slice(this, save_slice, v, nderiv, guess,
                                      [this](double w, int n, v_bl_contacts *g) { return solve(w, n, g); });
}

// 1 solved; 0 a failed start; -1 a failed iteration.
int crv_srf_v_bl_spl_sur::solve(double v, int nderiv, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    if (!var_blend_begin_curve_side_slice(def_curve, s, v))
        return 0;
    curve_side_contacts const k(s);
    if (guess != nullptr) {
        var_blend_curve_sides_from(s, guess, k);
    } else {
        // The order matters: the left side starts from the plane point, the curve parameter then
        // moves to that point's foot on the curve, and the right side starts from the resulting
        // curve point.
        if (!var_blend_start_contact(this, s->left_svec, 1, v, s->plane_pt))
            return 0;
        s->left_set = 1;
        curve const *cu = k.K->cu();
        if (cu == nullptr)
            return 0;
        position foot;
        parameter t;
        cu->point_perp(s->plane_pt, foot, NULL_REF, t);
        k.K->overwrite((double)t);
        if (!var_blend_start_contact(this, s->right_svec, 0, v, k.K->P()))
            return 0;
        s->right_set = 1;
    }
    double rc = 0.0, rs = 0.0;
    // Explicit radii are read once because v is fixed here. Implicit ones are read again on every
    // pass.
    if (!implicit_radius())
        radii(&rc, &rs);
    if (!k.Sc->relax(k.K->P()))
        return 0;
    double const tol = resabs * 0.01;
    double const sc = convex() ? -1.0 : 1.0;
    int ok = 0;
    for (int iter = 0; iter < 40; ++iter) {
        if (implicit_radius() && !radii(&rc, &rs))
            return 0;
        position const P = k.K->P();
        vector const Kt = k.K->Pt();
        // A rough centre on the ball's side of the curve's surface. It serves only to choose
        // between two roots; the iteration does not converge to it.
        position const cK = P + (sc * rc) * vector(k.Sc->N());
        vector const Ns = k.Ss->N();
        position const c = k.Ss->P() + rs * Ns;
        s->off_pt = c;
        vector const d = c - P;
        // The centre is built at rs along the surface normal, so that contact holds by
        // construction. What remains to test is that it lies in the slicing plane, square to the
        // curve, at distance rc from it.
        if (s->in_plane(c, tol) && fabs(d % Kt) < tol && fabs(d.len() - rc) <= tol) {
            ok = 1;
            break;
        }
        position X1, X2;
        // The offset surface is replaced by its tangent plane at c and the curve by its tangent
        // line at P, so the new centre is exact only for flat and straight supports and the loop
        // repeats.
        int const n = tube_candidates(c, Ns, s->plane_pt, s->plane_norm, P, Kt, rc, &X1, &X2);
        if (n == 0)
            break;
        position const X = nearer_candidate(n, X1, X2, cK);
        // The curve contact must move before k.Sc, which is then relaxed to the new curve point.
        if (!relax_svec_to_point(k.Ss, X) || !k.K->relax(X) || !relax_svec_to_point(k.Sc, k.K->P()))
            break;
    }
    if (!ok)
        return -1;
    if (!check_new_slice(s, k.Ss, k.K->P(), k.Ss->P(), s->off_pt))
        return -1;
    s->num_derivs = 0;
    slice_derivs(nderiv, s);
    return 1;
}

void crv_srf_v_bl_spl_sur::slice_derivs(int nderiv, v_bl_contacts *slice) const {
    spring_deriv_calculator_crv_srf calc;
    var_blend_calc_slice_derivs(calc, this, nderiv, slice);
}

// ---- the slice whose contact lies on a curve

v_bl_contacts *crv_srf_v_bl_spl_sur::eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
                                                      int) const {
    return var_blend_curve_side_springs(this, save_slice, nderiv, guess,
                                        [&](v_bl_contacts *g) { return search(cu, left, g); });
}

// 1 found; 0 a failed start; -1 a failed search.
int crv_srf_v_bl_spl_sur::search(curve const &cu, int left, v_bl_contacts *guess) const {
    curve_side_search q(save_slice, def_curve, left);
    if (!q.start(this, cu, left, guess))
        return 0;
    v_bl_contacts *const s = q.s;
    curve_side_contacts const &k = q.k;
    // The slice's own contact on the asked side, which has to come together with M before the
    // search ends.
    SVEC *const on_side = left == k.curve_left ? k.Sc : k.Ss;
    // A copy of the asked side's contact followed onto the curve; freed on every path.
    SVEC M(*q.asked);
    if (!relax_svec_to_point(&M, q.Pcu))
        return 0;
    double const tol = resabs * 0.005;
    if (!k.Sc->relax(k.K->P()))
        return 0;
    double const sc = convex() ? -1.0 : 1.0;
    // A fixed reference point off the curve's surface on the ball's side, taken before any radius
    // is known, so that successive passes choose roots by the same measure.
    position const R = k.Sc->P() + sc * vector(k.Sc->N());
    int off_curve = 0, ok = 0;
    for (int iter = 0; iter < 40; ++iter) {
        double rc = 0.0, rs = 0.0;
        // Unlike in solve, v changes between passes, so even explicit radii have to be read each
        // time.
        if (!radii(&rc, &rs))
            return 0;
        position const P = k.K->P();
        vector const Kt = k.K->Pt();
        vector const Ns = k.Ss->N();
        position const c = k.Ss->P() + rs * Ns;
        s->off_pt = c;
        vector const d = c - P;
        if (fabs(d % Kt) < tol && fabs(d.len() - rc) <= tol && (M.P() - on_side->P()).len() <= tol) {
            ok = 1;
            break;
        }
        position X1, X2;
        // The cross product is square to both the surface normal at M and the tangent of cu. The
        // second plane therefore holds the normal line through M, where the centre of a ball
        // touching at M must lie.
        int const n = tube_candidates(c, Ns, M.P(), vector(M.N()) * q.Tcu, P, Kt, rc, &X1, &X2);
        if (n == 0)
            break;
        position const X = nearer_candidate(n, X1, X2, R);
        // The slice moves along the defining curve to suit X before the contacts are relaxed and
        // the next radii are read.
        if (!var_blend_spine_to(q.ext, def_curve, s, X))
            break;
        if (!relax_svec_to_point(k.Ss, X))
            break;
        if (!k.K->relax(X) || !var_blend_curve_contact_in_range(k.K))
            break;
        if (!relax_svec_to_point(k.Sc, k.K->P()))
            break;
        // Following cu from the fresh contact updates M together with the curve's parameter, point
        // and tangent, which the next pass uses as one set.
        position const on = left ? s->left_pt() : s->right_pt();
        if (!var_blend_follow_curve(cu, on, M, &off_curve, &q.tcu, &q.Pcu, &q.Tcu))
            break;
    }
    if (!ok)
        return -1;
    if (!check_new_slice(s, k.Ss, k.K->P(), k.Ss->P(), s->off_pt))
        return -1;
    return 1;
}

// ---- restore

subtype_object *restore_crv_srf_v_bl_spl_sur() {
    return restore_subtype_kind([] { return new crv_srf_v_bl_spl_sur; });
}
