/*
 * Solves the cross-sections of a blend that runs along a curve on both sides. For a given v it
 * seeks a centre in the slicing plane that lies at the left radius from one curve and at the right
 * radius from the other. set_save_slice takes the answer from the cache or has solve work it out;
 * solve writes into the shared save_slice although the methods are const, then has the slice
 * checked and its derivatives filled. Within solve the order is fixed: curve contacts first, then
 * the surface contacts found from them, then any radii that depend on the surface normals.
 * eval_springs turns a curve crossing into a v and hands over to the base class.
 */
#include "kernel/zk_husk/vrbln/crv_crv_v_bl_spl_sur.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

// Zero means no number has been assigned yet; id() fills it on first use.
int crv_crv_type = 0;

// Built during static initialisation, this ties the saved name to the restore function. The string
// must stay equal to the one type_name() returns.
restore_subtype_def const crvcrvblndsur_def("crvcrvblndsur", restore_crv_crv_v_bl_spl_sur);

position midpoint(position const &a, position const &b) { return a + 0.5 * (b - a); }

// The radius function's value at v, not through the blend: with an implicit radius the blend's
// own would solve this slice to answer.
double radius_value(var_radius const *f, double v, int left) {
    double r = 0.0;
    if (f == nullptr)
        return r;
    // Only the elliptical form depends on the side, so left is ignored for the other forms.
    if (f->form() == VAR_RAD_ELLIPTICAL)
        static_cast<var_rad_rot_ellipse const *>(f)->eval(v, left, &r, nullptr, nullptr, nullptr);
    else
        f->eval(v, &r);
    return r;
}

// Without a guess a surface contact starts on the support's parameter-space curve at v, else
// where the last solve left it; then it goes to the foot of its curve contact's point.
int start_surface_contact(blend_support const *sup, SVEC *S, CVEC *K, double v, SVEC *from_guess) {
    if (from_guess != nullptr) {
        S->overwrite(from_guess->uv());
    } else if (sup != nullptr && sup->bs2_cur() != nullptr) {
        S->overwrite(bs2_curve_position(v, sup->bs2_cur()));
    }
    // K must already be in place, because its point is the target of the relaxation.
    return relax_svec_to_point(S, K->P());
}

// The curve contact onto the foot of X: relaxed from where it is, else from the foot found
// without a guess.
int curve_contact_to(CVEC *K, position const &X) {
    if (K->relax(X))
        return 1;
    curve const *cu = K->cu();
    if (cu == nullptr)
        return 0;
    position foot;
    parameter t;
    cu->point_perp(X, foot, NULL_REF, t);
    K->overwrite((double)t);
    return K->relax(X);
}

}  // namespace

// Empty on purpose: a reference to it makes the linker take in this object file, and with it the
// static registration above.
void crv_crv_v_bl_spl_sur_anchor() {}

// Meets two circles, radius a about A and radius b about B, in the plane normal to T, and returns
// the number of points. With a = b = 5 and centres 6 apart, g = 36 / 12 = 3 and m = sqrt(25 - 9) =
// 4, so the points lie 4 either side of the midpoint. T need not be a unit vector, but B - A
// should be perpendicular to it for both circles to share the plane.
int two_circle_points(position const &A, double a, position const &B, double b, vector const &T, position *X1,
                      position *X2) {
    vector const D = B - A;
    double const e = D.len();
    if (e < resabs)
        return 0;
    double const g = (e * e + a * a - b * b) / (2.0 * e);
    position const M = A + (g / e) * D;
    double const l = a * a - g * g;
    // The circles do not reach each other, or one lies inside the other: a = 1, b = 5, e = 2 gives
    // g = -5 and l = -24.
    if (l < 0.0)
        return 0;
    double const m = sqrt(l);
    vector const W = D * T;
    double const wl = W.len();
    // Touching circles give one point: a = 2, b = 3, e = 5 gives g = 2 and m = 0. Centres in line
    // with T give no sideways direction, so M is returned there too.
    if (m < resabs || !(wl > 0.0)) {
        *X1 = *X2 = M;
        return 1;
    }
    vector const w = W / wl;
    *X1 = M + m * w;
    *X2 = M - m * w;
    return 2;
}

// ---- construction and identity

crv_crv_v_bl_spl_sur::crv_crv_v_bl_spl_sur() = default;

crv_crv_v_bl_spl_sur::crv_crv_v_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve,
                                           int convex, curve *def, interval v_range, var_radius *left_rad,
                                           var_radius *right_rad, var_cross_section *section, curve *slicing)
    : var_blend_spl_sur(left, left_curve, right, right_curve, convex, def, v_range, left_rad, right_rad, section,
                        slicing) {}

crv_crv_v_bl_spl_sur::crv_crv_v_bl_spl_sur(crv_crv_v_bl_spl_sur const &other) = default;

int crv_crv_v_bl_spl_sur::id() {
    if (crv_crv_type == 0)
        crv_crv_type = assign_subtype_number();
    return crv_crv_type;
}

int crv_crv_v_bl_spl_sur::type() const { return id(); }

char const *crv_crv_v_bl_spl_sur::type_name() const { return "crvcrvblndsur"; }

subtrans_object *crv_crv_v_bl_spl_sur::copy() const { return new crv_crv_v_bl_spl_sur(*this); }

// ---- the slice solve

int crv_crv_v_bl_spl_sur::set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    // A negative result means the cache has no answer; zero or more is returned as it is. nderiv
    // goes by address, so solve works with whatever value this call leaves in it.
    int const cached = var_blend_cached_slice(this, save_slice, v, &nderiv);
    if (cached >= 0)
        return cached;
    // A failure with a guess is final: no retry without it.
    return solve(v, nderiv, guess);
}

int crv_crv_v_bl_spl_sur::solve(double v, int nderiv, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    var_blend_begin_slice(this, s, v);
    CVEC *const KL = s->left_cvec, *const KR = s->right_cvec;
    SVEC *const SL = s->left_svec, *const SR = s->right_svec;
    if (KL == nullptr || KR == nullptr || SL == nullptr || SR == nullptr)
        return 0;
    position const Q = s->plane_pt;
    vector const T = s->plane_norm;
    CVEC *const K[2] = {KL, KR};
    CVEC const *const G[2] = {guess != nullptr ? guess->left_cvec : nullptr,
                              guess != nullptr ? guess->right_cvec : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (guess != nullptr) {
            // A guess may be the saved slice itself; its contacts are then these same objects and
            // need no overwriting.
            if (G[i] != nullptr && G[i] != K[i])
                K[i]->overwrite((double)G[i]->t());
        } else if (K[i]->bcu() != nullptr && K[i]->bcu()->range().finite()) {
            K[i]->overwrite(K[i]->bcu()->range().mid_pt());
        }
    }
    double rL = radius_value(left_rad(), v, 1);
    // Without a right radius function the left one serves both sides, still evaluated as the right
    // side.
    double rR = radius_value(right_rad() != nullptr ? right_rad() : left_rad(), v, 0);
    s->left_rad = rL;
    s->right_rad = rR;
    // When the guess is the saved slice, no surface guess is passed, so start_surface_contact
    // prefers the support's parameter-space curve.
    SVEC *const GS[2] = {guess != nullptr && guess != s ? guess->left_svec : nullptr,
                               guess != nullptr && guess != s ? guess->right_svec : nullptr};
    blend_support const *const sup[2] = {left_sup(), right_sup()};
    SVEC *const S[2] = {SL, SR};
    double r[2] = {rL, rR};
    // A fixed width has no radius of its own to give: the radii follow from the width and the
    // angle between the faces' normals under the curve contacts, as in the other kinds.
    auto fixed_width_radii = [&]() {
        if (!implicit_radius())
            return 1;
        // This is the squared length of NL - NR for unit normals. Perpendicular normals give d =
        // 2, so a width of 10 gives a radius of 10 / 1.414, about 7.07. Nearly equal normals would
        // send the radius to infinity, hence the failure below.
        double d = 2.0 * (1.0 - vector(SL->N()) % vector(SR->N()));
        if (d < resnor)
            return 0;
        d = sqrt(d);
        var_radius const *l = left_rad(), *rr = right_rad() != nullptr ? right_rad() : left_rad();
        // The radius is held in three places, the local, r[] and the slice; all must change
        // together, since the two branches below read different ones.
        rL = r[0] = s->left_rad = static_cast<var_rad_fixed_width const *>(l)->width() / d;
        rR = r[1] = s->right_rad = static_cast<var_rad_fixed_width const *>(rr)->width() / d;
        return 1;
    };
    if (slicing_curve == nullptr) {
        for (int i = 0; i < 2; ++i)
            if (!start_surface_contact(sup[i], S[i], K[i], v, GS[i]))
                return 0;
        if (!fixed_width_radii())
            return 0;
        // The start: each side's offset centre, taken into the slicing plane.
        double const sign = convex() ? -1.0 : 1.0;
        // The centre is offset along the surface normal when concave and against it when convex.
        position c[2];
        for (int i = 0; i < 2; ++i)
            c[i] = S[i]->P() + (sign * r[i]) * vector(S[i]->N());
        double const TT = T % T;
        // A vanishing plane normal has no projection: the two estimates as they stand.
        if (TT >= resnor * resnor)
            for (int i = 0; i < 2; ++i)
                c[i] = c[i] - (((c[i] - Q) % T) / TT) * T;
        position X = midpoint(c[0], c[1]);
        double const Tlen = sqrt(TT);
        int ok = 0;
        for (int iter = 0; iter < 80; ++iter) {
            // T is not normalised, so the plane distance is compared with resabs scaled by its
            // length.
            int conv = fabs((X - Q) % T) <= Tlen * resabs;
            for (int i = 0; i < 2 && conv; ++i) {
                // The test uses the contacts as the last step left them: X must be square to each
                // curve and at its radius. It runs before any step, so a good start is accepted
                // unchanged.
                vector const d = X - K[i]->P();
                conv = fabs(d % K[i]->Pt()) <= resabs && fabs(d.len() - r[i]) <= resabs;
            }
            if (conv) {
                ok = 1;
                break;
            }
            position cc[2];
            vector e[2];
            int step = 1;
            for (int i = 0; i < 2 && step; ++i) {
                if (!curve_contact_to(K[i], X)) {
                    step = 0;
                    break;
                }
                vector const d = X - K[i]->P();
                double const dl = d.len();
                // X lies on the curve itself, so there is no direction in which to set the radius.
                if (!(dl > 0.0)) {
                    step = 0;
                    break;
                }
                e[i] = d / dl;
                // The point at distance r from the curve towards X, with e as its normal, gives a
                // plane touching the tube round that curve. The next X is where the two such
                // planes meet the slicing plane.
                cc[i] = K[i]->P() + r[i] * e[i];
            }
            if (!step || !three_plane_point(cc[0], e[0], cc[1], e[1], Q, T, &X))
                break;
        }
        if (!ok)
            return 0;
        s->off_pt = X;
        // The surface contacts were set for the starting curve points, so they are moved to the
        // feet of the final ones.
        for (int i = 0; i < 2; ++i)
            if (!relax_svec_to_point(S[i], K[i]->P()))
                return 0;
    } else {
        // The plane alone fixes the curve contacts here, so no iteration on the centre is needed,
        // but T must be long enough to normalise.
        double const Tlen = T.len();
        if (!(Tlen >= resnor))
            return 0;
        unit_vector const Tn = normalise(T);
        for (int i = 0; i < 2; ++i)
            if (!K[i]->relax_to_plane(Q, Tn))
                return 0;
        for (int i = 0; i < 2; ++i)
            if (!start_surface_contact(sup[i], S[i], K[i], v, GS[i]))
                return 0;
        if (!fixed_width_radii())
            return 0;
        position X1, X2;
        int const n = two_circle_points(KL->P(), rL, KR->P(), rR, T, &X1, &X2);
        if (n == 0)
            return 0;
        if (n == 1) {
            s->off_pt = X1;
        } else {
            // The signed distances from the left surface contact: concave the larger, convex
            // the smaller, the second when they are equal.
            position const PL = SL->P();
            vector const NL = SL->N();
            // For d1 = 4 and d2 = -4 the concave case takes X1 and the convex case X2, the same
            // sides as the signed offset in the other branch.
            double const d1 = (X1 - PL) % NL, d2 = (X2 - PL) % NL;
            bool const first = convex() ? d1 < d2 : d1 > d2;
            s->off_pt = first ? X1 : X2;
        }
    }
    if (!check_new_slice(s, SL, KL->P(), KR->P(), s->off_pt))
        return 0;
    // The contacts have just been solved afresh, so the derivative count restarts from none before
    // the calculator runs.
    s->num_derivs = 0;
    slice_derivs(nderiv, s);
    return 1;
}

void crv_crv_v_bl_spl_sur::slice_derivs(int nderiv, v_bl_contacts *slice) const {
    spring_deriv_calculator_crv_crv calc;
    var_blend_calc_slice_derivs(calc, this, nderiv, slice);
}

// ---- the slice whose contact lies on a curve

v_bl_contacts *crv_crv_v_bl_spl_sur::eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
                                                  int) const {
    // The intersector is reached through a callback; with none installed there is no answer, just
    // as when the support has no curve.
    cur_cur_int_function const intersect = get_cur_cur_int_cb();
    blend_support const *const sup = left ? left_sup() : right_sup();
    if (intersect == nullptr || sup == nullptr || sup->support_cur() == nullptr)
        return nullptr;
    curve_curve_int *list = intersect(cu, *sup->support_cur(), NULL_REF, 0.0);
    if (list == nullptr)
        return nullptr;
    // Only the first crossing is used. Its point is copied out before the list is deleted.
    position const X = list->point;
    zk_delete_cci(list);
    double v = 0.0;
    param_from_plane_point(X, NULL_REF, &v);
    // The qualified call runs the base version, which takes v instead of a curve.
    return var_blend_spl_sur::eval_springs(v, nderiv, guess, 0, 0);
}

// ---- restore

subtype_object *restore_crv_crv_v_bl_spl_sur() {
    // The lambda supplies only an empty surface, made with the default constructor.
    return restore_subtype_kind([] { return new crv_crv_v_bl_spl_sur; });
}
