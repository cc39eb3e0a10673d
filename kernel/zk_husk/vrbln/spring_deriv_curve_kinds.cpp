// The curve-surface and surface-curve free slice derivative calculators. Notation: P, N the
// slicing plane's point and normal (N = P'), c the centre, X the curve contact at the curve's
// parameter t with T = dX/dt, S the surface contact at (u, w), n the unit P_u x P_w there; a
// prime is d/dv. Each level differentiates the slice's conditions once more along v, with the
// rates it solves for set to 0 so that what is left is the residual, and solves the level-1
// system with that right-hand side.

#include "kernel/zk_husk/vrbln/spring_deriv_curve_kinds.h"

#include <math.h>

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/slice_track.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

using namespace slice_track;

namespace {

// The slicing plane's point and normal as jets: P' = N.
void plane_jets(v_bl_contacts const *slice, vector const &N1, vector const &N2, vector const &N3, vjet *P,
                vjet *N) {
    P->d[0] = slice->plane_pt - position(0, 0, 0);
    P->d[1] = N->d[0] = slice->plane_norm;
    P->d[2] = N->d[1] = N1;
    P->d[3] = N->d[2] = N2;
    N->d[3] = N3;
}

vjet minus(vjet const &a, vjet const &b, int k) {
    vjet r;
    for (int j = 0; j <= k; ++j)
        r.d[j] = a.d[j] - b.d[j];
    return r;
}

// One side's radius and its derivatives as the slice holds them (0 beyond the level asked).
void side_radius(v_bl_contacts const *slice, int left, int n, double out[4]) {
    double const l[4] = {slice->left_rad, slice->left_rad_v, slice->left_rad_vv, slice->left_rad_vvv};
    double const r[4] = {slice->right_rad, slice->right_rad_v, slice->right_rad_vv, slice->right_rad_vvv};
    for (int i = 0; i < 4; ++i)
        out[i] = i <= n ? (left ? l[i] : r[i]) : 0.0;
}

// The radii of the curve side and of the other as the slice holds them; for a convex blend the
// curve side's negated when negate_curve_side, else the other's.
void side_radii(v_bl_contacts const *slice, int curve_left, int n, int convex, int negate_curve_side,
                double curve[4], double other[4]) {
    side_radius(slice, curve_left, n, curve);
    side_radius(slice, !curve_left, n, other);
    double *const negated = negate_curve_side ? curve : other;
    if (convex)
        for (int i = 0; i < 4; ++i)
            negated[i] = -negated[i];
}

// A radius and its derivatives as a jet.
sjet radius_jet(double const r[4]) { return {{r[0], r[1], r[2], r[3]}}; }

// The slice's fields of order k by side: the surface contact S (direction nS) on the side
// without the curve, the curve contact X (direction nX) on the other.
void write_sides(v_bl_contacts *slice, int k, int curve_left, vector const &S, vector const &X, vector const &nS,
                 vector const &nX, vector const &c) {
    if (curve_left)
        write_slice_order(slice, k, X, S, nX, nS, c);
    else
        write_slice_order(slice, k, S, X, nS, nX, c);
}

// The normal P_u x P_w of S, its length and its direction; false at a singular point (an apex,
// a pole). The radius jet rad is negated where the evaluator's normal points the other way.
bool oriented_normal(SVEC &S, vector *normal, double *len, vector *dir, double rad[4]) {
    *normal = S.Pu() * S.Pv();
    *len = normal->len();
    if (!(*len >= resnor))
        return false;
    *dir = *normal / *len;
    if (!(*dir % S.N() >= 0.0))
        for (int i = 0; i < 4; ++i)
            rad[i] = -rad[i];
    return true;
}

bool finite3(vector const &v) { return isfinite(v.x()) && isfinite(v.y()) && isfinite(v.z()); }

}  // namespace

// ---- curve-surface

void spring_deriv_calculator_crv_srf::slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    surf = nullptr;
    curv = nullptr;
    // begin refuses what has no level to reach.
    int const n = begin(sur, nderiv, slice);
    if (n < 1)
        return;
    curve_on_left = slice->left_cvec != nullptr ? 1 : 0;
    curv = curve_on_left ? slice->left_cvec : slice->right_cvec;
    surf = curve_on_left ? slice->right_svec : slice->left_svec;
    if (curv == nullptr || surf == nullptr)
        return;
    side_radii(slice, curve_on_left, n, sur->convex(), 0, curve_rad, surf_rad);
    // A singular surface contact (an apex, a pole) has no normal to differentiate.
    if (!oriented_normal(*surf, &first_normal, &first_normal_len, &first_dir, surf_rad))
        return;
    slice_1st_derivs(slice);
    if (n >= 2)
        slice_2nd_derivs(slice);
    if (n >= 3)
        slice_3rd_derivs(slice);
}

void spring_deriv_calculator_crv_srf::slice_1st_derivs(v_bl_contacts *slice) {
    if (!level_ready(1, slice))
        return;
    vector const &N = slice->plane_norm, &n = first_dir;
    double const rs = surf_rad[0];
    unit_normal_partials(*surf, n, first_normal_len, &first_normal_u, &first_normal_v, &first_dir_u, &first_dir_v);
    vector const Au = surf->Pu() + rs * first_dir_u, Aw = surf->Pv() + rs * first_dir_v;
    position const c = surf->P() + rs * n;
    vector const T = curv->Pt(), X2 = curv->Ptt();
    vector const d = c - curv->P();
    second_dir = d;
    // Columns (plane, perpendicular, distance rows) of u', w' and t'.
    sys_cols[0] = vector(N % Au, T % Au, d % Au);
    sys_cols[1] = vector(N % Aw, T % Aw, d % Aw);
    sys_cols[3] = vector(0.0, d % X2 - T % T, 0.0);
    sys_cols[2] = Au;  // the centre's partials, kept for the writes
    minor_2x2 = sys_cols[0].z() * sys_cols[1].x() - sys_cols[0].x() * sys_cols[1].z();
    det = sys_cols[3].y() * minor_2x2;
    // The minor is the divisor of u' and w': refused like the determinant.
    if (!(fabs(det) >= resnor) || !(fabs(minor_2x2) >= resnor))
        return;
    level(slice, 1);
}

void spring_deriv_calculator_crv_srf::slice_2nd_derivs(v_bl_contacts *slice) {
    if (!level_ready(2, slice))
        return;
    level(slice, 2);
}

void spring_deriv_calculator_crv_srf::slice_3rd_derivs(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    level(slice, 3);
}

int spring_deriv_calculator_crv_srf::level(v_bl_contacts *slice, int k) {
    // The rates of each order: u, w at [0], [1], t at [3].
    double *rates[4] = {nullptr, order_rates(1), order_rates(2), order_rates(3)};
    sjet u = {{surf->u(), 0, 0, 0}}, w = {{surf->v(), 0, 0, 0}}, t = {{0, 0, 0, 0}};
    for (int j = 1; j < k; ++j) {
        u.d[j] = rates[j][0];
        w.d[j] = rates[j][1];
        t.d[j] = rates[j][3];
    }
    sjet const rs = radius_jet(surf_rad), rc = radius_jet(curve_rad);
    vjet P, N;
    plane_jets(slice, plane_norm_dv, plane_norm_dvv, plane_norm_dvvv, &P, &N);
    surface_track st;
    curve_track ct;
    vjet c, d;
    // Pass 0 reads the residuals with the new rates at 0; pass 1 forms the derivatives with them.
    for (int pass = 0; pass < 2; ++pass) {
        st.fill(*surf, u, w, first_normal_len, k);
        ct.fill(*curv, t, k);
        for (int j = 0; j <= k; ++j)
            c.d[j] = st.S.d[j] + scaled(rs, st.n, j);
        d = minus(c, ct.X, k);
        if (pass == 1)
            break;
        double const R1 = dot(N, minus(c, P, k), k);
        double const R2 = dot(d, ct.T, k);
        double const R3 = 0.5 * (dot(d, d, k) - product(rc, rc, k));
        vector const b(-R1, -R2, -R3);
        vector const &cu = sys_cols[0], &cw = sys_cols[1];
        double const uk = (b.z() * cw.x() - b.x() * cw.z()) / minor_2x2;
        double const wk = (cu.z() * b.x() - cu.x() * b.z()) / minor_2x2;
        double const tk = (cu % (cw * b)) / det;
        if (!isfinite(uk) || !isfinite(wk) || !isfinite(tk))
            return 0;
        if (k == 1)
            sys_rhs = b;
        else
            sys_cols_dv[k == 2 ? 5 : 0] = b;
        rates[k][0] = u.d[k] = uk;
        rates[k][1] = w.d[k] = wk;
        rates[k][3] = t.d[k] = tk;
    }
    vector const &Sk = st.S.d[k], &Xk = ct.X.d[k], &nk = st.n.d[k], &ck = c.d[k], &dk = d.d[k];
    if (!finite3(ck) || !finite3(Sk) || !finite3(Xk) || !finite3(nk))
        return 0;
    keep_order(k, Sk, Xk, nk, dk, ck);
    write_sides(slice, k, curve_on_left, Sk, Xk, nk, dk, ck);
    done_level = k;
    return 1;
}

// ---- surface-curve free

void spring_deriv_calculator_sfcv_free::slice_derivs(var_blend_spl_sur const *sur, int nderiv,
                                                      v_bl_contacts *slice) {
    cside = fside = nullptr;
    curv = nullptr;
    int const n = begin(sur, nderiv, slice);
    if (n < 1)
        return;
    curve_on_left = slice->left_cvec != nullptr ? 1 : 0;
    curv = curve_on_left ? slice->left_cvec : slice->right_cvec;
    cside = curve_on_left ? slice->left_svec : slice->right_svec;
    fside = curve_on_left ? slice->right_svec : slice->left_svec;
    if (curv == nullptr || cside == nullptr || fside == nullptr)
        return;
    side_radii(slice, curve_on_left, n, sur->convex(), 1, curve_rad, free_rad);
    // A curve contact at a singular point of its surface has no normal to differentiate.
    if (!oriented_normal(*cside, &second_normal, &second_normal_len, &second_dir, curve_rad))
        return;
    off_pt = cside->P() + curve_rad[0] * second_dir;
    slice_1st_derivs(slice);
    if (n >= 2)
        slice_2nd_derivs(slice);
    if (n >= 3)
        slice_3rd_derivs(slice);
}

void spring_deriv_calculator_sfcv_free::slice_1st_derivs(v_bl_contacts *slice) {
    if (!level_ready(1, slice))
        return;
    vector const &N = slice->plane_norm;
    plane_dot = N % curv->Pt();
    if (!(fabs(plane_dot) >= resmch))
        return;
    // The curve side's first fundamental form: the (u_c, w_c) rates of every level.
    vector const &Su = cside->Pu(), &Sw = cside->Pv();
    double const E = Su % Su, F = Su % Sw, G = Sw % Sw;
    if (!(E * G - F * F >= resnor))
        return;
    sys_cols[2] = vector(E, F, G);
    first_dir = off_pt - fside->P();
    vector const fu = fside->Pu(), fw = fside->Pv();
    // Columns (distance row, plane row) of u_f' and w_f'.
    // (S_f - c).S_fu, with S_f - c = -first_dir.
    sys_cols[0] = vector(-(first_dir % fu), N % fu, 0.0);
    sys_cols[1] = vector(-(first_dir % fw), N % fw, 0.0);
    det = sys_cols[0].x() * sys_cols[1].y() - sys_cols[0].y() * sys_cols[1].x();
    if (!(fabs(det) >= resmch))
        return;
    level(slice, 1);
}

void spring_deriv_calculator_sfcv_free::slice_2nd_derivs(v_bl_contacts *slice) {
    if (!level_ready(2, slice))
        return;
    level(slice, 2);
}

void spring_deriv_calculator_sfcv_free::slice_3rd_derivs(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    level(slice, 3);
}

int spring_deriv_calculator_sfcv_free::level(v_bl_contacts *slice, int k) {
    // The rates of each order: u_f, w_f, u_c, w_c.
    double *rates[4] = {nullptr, order_rates(1), order_rates(2), order_rates(3)};
    sjet uf = {{fside->u(), 0, 0, 0}}, wf = {{fside->v(), 0, 0, 0}};
    sjet uc = {{cside->u(), 0, 0, 0}}, wc = {{cside->v(), 0, 0, 0}}, t = {{0, 0, 0, 0}};
    for (int j = 1; j < k; ++j) {
        uf.d[j] = rates[j][0];
        wf.d[j] = rates[j][1];
        uc.d[j] = rates[j][2];
        wc.d[j] = rates[j][3];
        t.d[j] = curve_rate[j - 1];
    }
    sjet const rc = radius_jet(curve_rad), rf = radius_jet(free_rad);
    vjet P, N;
    plane_jets(slice, plane_norm_dv, plane_norm_dvv, plane_norm_dvvv, &P, &N);
    // The curve contact in the plane.
    curve_track ct;
    ct.fill(*curv, t, k);
    double const tk = -dot(N, minus(ct.X, P, k), k) / plane_dot;
    if (!isfinite(tk))
        return 0;
    curve_rate[k - 1] = t.d[k] = tk;
    ct.fill(*curv, t, k);
    vector const &Xk = ct.X.d[k];
    // The same point on the curve side's surface: its parameter rates.
    surface_track cs;
    cs.fill(*cside, uc, wc, second_normal_len, k);
    vector const r = Xk - cs.S.d[k];
    double ak, bk;
    if (k == 1) {
        par_vec const duv = cside->direction(r);
        ak = duv.u;
        bk = duv.v;
    } else {
        vector const &Su = cside->Pu(), &Sw = cside->Pv();
        double const E = sys_cols[2].x(), F = sys_cols[2].y(), G = sys_cols[2].z();
        double const p = r % Su, q = r % Sw, g = E * G - F * F;
        ak = (G * p - F * q) / g;
        bk = (E * q - F * p) / g;
    }
    if (!isfinite(ak) || !isfinite(bk) || fabs(ak) > 1e30 || fabs(bk) > 1e30)
        return 0;
    rates[k][2] = uc.d[k] = ak;
    rates[k][3] = wc.d[k] = bk;
    cs.fill(*cside, uc, wc, second_normal_len, k);
    vjet c;
    c.d[0] = off_pt - position(0, 0, 0);
    for (int j = 1; j <= k; ++j)
        c.d[j] = ct.X.d[j] + scaled(rc, cs.n, j);
    // The free contact: in the plane, at r_f from the centre.
    surface_track fs;
    vjet e;
    for (int pass = 0; pass < 2; ++pass) {
        fs.fill(*fside, uf, wf, 0.0, k);
        e = minus(fs.S, c, k);
        if (pass == 1)
            break;
        double const R4 = 0.5 * (dot(e, e, k) - product(rf, rf, k));
        double const R3 = dot(N, minus(fs.S, P, k), k);
        vector const &cu = sys_cols[0], &cw = sys_cols[1];
        double const b0 = -R4, b1 = -R3;
        double const fk = (b0 * cw.y() - cw.x() * b1) / det;
        double const gk = (cu.x() * b1 - cu.y() * b0) / det;
        if (!isfinite(fk) || !isfinite(gk))
            return 0;
        if (k == 1)
            sys_rhs = vector(b0, b1, 0.0);
        rates[k][0] = uf.d[k] = fk;
        rates[k][1] = wf.d[k] = gk;
    }
    vector const &Sk = fs.S.d[k], &nk = cs.n.d[k], &ck = c.d[k];
    vector const fdk = ck - Sk;
    if (!finite3(ck) || !finite3(Sk) || !finite3(nk))
        return 0;
    keep_order(k, Sk, Xk, fdk, nk, ck);
    write_sides(slice, k, curve_on_left, Sk, Xk, fdk, nk, ck);
    done_level = k;
    return 1;
}
