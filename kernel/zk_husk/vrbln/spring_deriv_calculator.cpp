// The calculator base's entry and the curve-curve calculator. Notation: P, N the slicing
// plane's point and normal (N = P'), c the centre, L and R the contacts, s and t the curves'
// parameters at them, T = dX/ds, X2, X3, X4 the curves' higher derivatives; a prime is d/dv.

#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"

#include <math.h>

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

double contact_angle_tolerance(v_bl_contacts *slice) {
    // A missing normal counts as parallel normals: the most cautious threshold.
    double const phi = (slice->left_norm() * slice->right_norm()).len();
    if (phi > 0.02)
        return 1e-5;
    if (phi > 1e-4)
        return 1e-3;
    return 0.1;
}

spring_deriv_calculator::spring_deriv_calculator() : ball_contacts(1), done_level(0) {}

int spring_deriv_calculator::begin(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    done_level = 0;
    if (nderiv < 1 || sur == nullptr || slice == nullptr || slice->num_derivs < 0)
        return 0;
    if (nderiv > max_derivs())
        nderiv = max_derivs();
    vector const zero(0, 0, 0);
    slice->plane_norm = plane_norm_dv = plane_norm_dvv = plane_norm_dvvv = zero;
    // The receivers live here: nothing to free should the plane or the radii raise.
    vector *plane[4] = {&slice->plane_norm, &plane_norm_dv, &plane_norm_dvv, &plane_norm_dvvv};
    sur->get_slicing_plane(slice->v, nderiv + 1, &slice->plane_pt, plane);
    double *lr[4] = {&slice->left_rad, &slice->left_rad_v, &slice->left_rad_vv, &slice->left_rad_vvv};
    double *rr[4] = {&slice->right_rad, &slice->right_rad_v, &slice->right_rad_vv, &slice->right_rad_vvv};
    for (int k = nderiv + 1; k < 4; ++k)
        lr[k] = rr[k] = nullptr;
    sur->left_radius(slice->v, lr[0], lr[1], lr[2], lr[3]);
    sur->right_radius(slice->v, rr[0], rr[1], rr[2], rr[3]);
    return nderiv;
}

// ---- curve-curve

void spring_deriv_calculator_crv_crv::slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    done_level = 0;
    if (sur == nullptr || slice == nullptr || nderiv < 1 || slice->num_derivs < 0)
        return;
    ball_contacts = sur->slicing() == nullptr ? 1 : 0;
    int const n = begin(sur, nderiv, slice);
    if (n < 1)
        return;
    for (int i = 0; i < 8; ++i)
        radii[i] = 0.0;
    radii[0] = slice->left_rad;
    radii[1] = slice->right_rad;
    double const lv[3] = {slice->left_rad_v, slice->left_rad_vv, slice->left_rad_vvv};
    double const rv[3] = {slice->right_rad_v, slice->right_rad_vv, slice->right_rad_vvv};
    for (int k = 1; k <= n; ++k) {
        radii[2 * k] = lv[k - 1];
        radii[2 * k + 1] = rv[k - 1];
    }
    off_pt = slice->off_pt;
    first_dir = off_pt - slice->left_pt();
    second_dir = off_pt - slice->right_pt();
    slice_1st_derivs(slice);
    if (n >= 2)
        slice_2nd_derivs(slice);
    if (n >= 3)
        slice_3rd_derivs(slice);
}

void spring_deriv_calculator_crv_crv::solve(double const b[3], double const e[2], vector *c, double *s,
                                            double *t) const {
    if (ball_contacts) {
        vector const K0(cofactors[0], cofactors[1], cofactors[2]);
        vector const K1(cofactors[3], cofactors[4], cofactors[5]);
        vector const K2(cofactors[6], cofactors[7], cofactors[8]);
        *c = (b[0] * K0 + b[1] * K1 + b[2] * K2) / det;
        *s = (e[0] * cofactors[15] + b[0] * cofactors[9] + b[1] * cofactors[10] + b[2] * cofactors[11]) / det;
        *t = (e[1] * cofactors[16] + b[0] * cofactors[12] + b[1] * cofactors[13] + b[2] * cofactors[14]) / det;
        return;
    }
    *c = (b[0] * sys_cols[0] + b[1] * sys_cols[1] + b[2] * sys_cols[2]) / det;
}

void spring_deriv_calculator_crv_crv::write(v_bl_contacts *slice, int level, vector const &L, vector const &R,
                                            vector const &c) {
    vector *out[3][5] = {
        {&slice->left_dv, &slice->right_dv, &slice->left_norm_dv, &slice->right_norm_dv, &slice->off_pt_dv},
        {&slice->left_dvv, &slice->right_dvv, &slice->left_norm_dvv, &slice->right_norm_dvv, &slice->off_pt_dvv},
        {&slice->left_dvvv, &slice->right_dvvv, &slice->left_norm_dvvv, &slice->right_norm_dvvv,
         &slice->off_pt_dvvv}};
    vector **o = out[level - 1];
    *o[0] = L;
    *o[1] = R;
    *o[2] = c - L;
    *o[3] = c - R;
    *o[4] = c;
    slice->num_derivs = level;
    done_level = level;
}

void spring_deriv_calculator_crv_crv::slice_1st_derivs(v_bl_contacts *slice) {
    if (done_level != 0 || slice->num_derivs < 0 || slice->left_cvec == nullptr || slice->right_cvec == nullptr)
        return;
    CVEC &lc = *slice->left_cvec;
    CVEC &rc = *slice->right_cvec;
    vector const N = slice->plane_norm;
    vector const cP = off_pt - slice->plane_pt;
    vector const TL = lc.Pt(), TR = rc.Pt();
    vector const &u1 = first_dir, &u2 = second_dir;
    double const rL = radii[0], rR = radii[1], rL1 = radii[2], rR1 = radii[3];
    double const plane_rhs = N % N - plane_norm_dv % cP;
    vector const x0 = u1 * u2, x1 = u2 * N, x2 = N * u1;
    double const det3 = N % x0;
    double s1, t1;
    vector c1;
    if (ball_contacts) {
        vector const XL2 = lc.Ptt(), XR2 = rc.Ptt();
        double const aL = XL2 % u1 - TL % TL;
        double const aR = XR2 % u2 - TR % TR;
        double const D = aL * aR * det3;
        if (!(fabs(D) >= contact_angle_tolerance(slice)))
            return;
        curv_terms[0] = aL;
        curv_terms[1] = aR;
        vector const xs[3] = {x0, x1, x2};
        for (int i = 0; i < 3; ++i) {
            vector const K = aL * aR * xs[i];
            cofactors[3 * i] = K.x();
            cofactors[3 * i + 1] = K.y();
            cofactors[3 * i + 2] = K.z();
            cofactors[9 + i] = -aR * (TL % xs[i]);
            cofactors[12 + i] = -aL * (TR % xs[i]);
        }
        cofactors[15] = aR * det3;
        cofactors[16] = aL * det3;
        det = D;
        double const b[3] = {plane_rhs, rL * rL1, rR * rR1};
        double const e[2] = {0.0, 0.0};
        solve(b, e, &c1, &s1, &t1);
    } else {
        double const gL = TL % N, gR = TR % N;
        if (fabs(gL) < resnor || fabs(gR) < resnor || fabs(det3) < resnor)
            return;
        g[0] = gL;
        g[1] = gR;
        s1 = (N % N - plane_norm_dv % (slice->left_pt() - slice->plane_pt)) / gL;
        t1 = (N % N - plane_norm_dv % (slice->right_pt() - slice->plane_pt)) / gR;
        sys_cols[0] = x0;
        sys_cols[1] = x1;
        sys_cols[2] = x2;
        det = det3;
        double const b[3] = {plane_rhs, s1 * (TL % u1) + rL * rL1, t1 * (TR % u2) + rR * rR1};
        solve(b, nullptr, &c1, nullptr, nullptr);
    }
    param_v[0] = s1;
    param_v[2] = t1;
    first_contact_dv = s1 * TL;
    second_contact_dv = t1 * TR;
    off_pt_dv = c1;
    first_dir_dv = c1 - first_contact_dv;
    second_dir_dv = c1 - second_contact_dv;
    write(slice, 1, first_contact_dv, second_contact_dv, off_pt_dv);
}

void spring_deriv_calculator_crv_crv::slice_2nd_derivs(v_bl_contacts *slice) {
    if (done_level != 1 || slice->num_derivs < 1)
        return;
    CVEC &lc = *slice->left_cvec;
    CVEC &rc = *slice->right_cvec;
    vector const N = slice->plane_norm, &N1 = plane_norm_dv, &N2 = plane_norm_dvv;
    vector const cP = off_pt - slice->plane_pt;
    vector const TL = lc.Pt(), TR = rc.Pt(), XL2 = lc.Ptt(), XR2 = rc.Ptt(), XL3 = lc.Pttt(), XR3 = rc.Pttt();
    double const s1 = param_v[0], t1 = param_v[2];
    vector const &c1 = off_pt_dv, &L1 = first_contact_dv, &R1 = second_contact_dv;
    vector const &u1 = first_dir, &u2 = second_dir, &d1L = first_dir_dv, &d1R = second_dir_dv;
    double const rL = radii[0], rR = radii[1], rL1 = radii[2], rR1 = radii[3], rL2 = radii[4], rR2 = radii[5];
    double const plane_rhs = 3.0 * (N % N1) - 2.0 * (N1 % c1) - N2 % cP;
    vector c2;
    double s2, t2;
    if (ball_contacts) {
        double const aL1 = (XL3 % u1 - 2.0 * (TL % XL2)) * s1 + XL2 % d1L;
        double const aR1 = (XR3 % u2 - 2.0 * (TR % XR2)) * t1 + XR2 % d1R;
        curv_terms[2] = aL1;
        curv_terms[3] = aR1;
        double const b[3] = {plane_rhs, rL1 * rL1 + rL * rL2 - d1L % c1, rR1 * rR1 + rR * rR2 - d1R % c1};
        double const e[2] = {-s1 * (XL2 % c1 + aL1), -t1 * (XR2 % c1 + aR1)};
        solve(b, e, &c2, &s2, &t2);
    } else {
        double const gL1 = TL % N1 + s1 * (XL2 % N), gR1 = TR % N1 + t1 * (XR2 % N);
        g[2] = gL1;
        g[3] = gR1;
        double const hL1 = 3.0 * (N % N1) - N1 % L1 - N2 % (slice->left_pt() - slice->plane_pt);
        double const hR1 = 3.0 * (N % N1) - N1 % R1 - N2 % (slice->right_pt() - slice->plane_pt);
        s2 = (hL1 - gL1 * s1) / g[0];
        t2 = (hR1 - gR1 * t1) / g[1];
        vector const L2 = s2 * TL + s1 * s1 * XL2, R2 = t2 * TR + t1 * t1 * XR2;
        sys_cols_dv[0] = N1;
        sys_cols_dv[1] = d1L;
        sys_cols_dv[2] = d1R;
        double const b[3] = {plane_rhs, rL1 * rL1 + rL * rL2 + L2 % u1 - d1L % d1L,
                             rR1 * rR1 + rR * rR2 + R2 % u2 - d1R % d1R};
        solve(b, nullptr, &c2, nullptr, nullptr);
    }
    param_vv[2] = s2;
    param_vv[4] = t2;
    first_contact_dvv = s2 * TL + s1 * s1 * XL2;
    second_contact_dvv = t2 * TR + t1 * t1 * XR2;
    off_pt_dvv = c2;
    first_dir_dvv = c2 - first_contact_dvv;
    second_dir_dvv = c2 - second_contact_dvv;
    write(slice, 2, first_contact_dvv, second_contact_dvv, off_pt_dvv);
}

void spring_deriv_calculator_crv_crv::slice_3rd_derivs(v_bl_contacts *slice) {
    if (done_level != 2 || slice->num_derivs < 2)
        return;
    CVEC &lc = *slice->left_cvec;
    CVEC &rc = *slice->right_cvec;
    vector const N = slice->plane_norm, &N1 = plane_norm_dv, &N2 = plane_norm_dvv, &N3 = plane_norm_dvvv;
    vector const cP = off_pt - slice->plane_pt;
    vector const TL = lc.Pt(), TR = rc.Pt(), XL2 = lc.Ptt(), XR2 = rc.Ptt(), XL3 = lc.Pttt(), XR3 = rc.Pttt();
    double const s1 = param_v[0], t1 = param_v[2], s2 = param_vv[2], t2 = param_vv[4];
    vector const &c1 = off_pt_dv, &c2 = off_pt_dvv, &L1 = first_contact_dv, &R1 = second_contact_dv;
    vector const &L2 = first_contact_dvv, &R2 = second_contact_dvv;
    vector const &u1 = first_dir, &u2 = second_dir, &d1L = first_dir_dv, &d1R = second_dir_dv;
    vector const &d2L = first_dir_dvv, &d2R = second_dir_dvv;
    double const rL = radii[0], rR = radii[1], rL1 = radii[2], rR1 = radii[3], rL2 = radii[4], rR2 = radii[5],
                 rL3 = radii[6], rR3 = radii[7];
    double const plane_rhs =
        4.0 * (N % N2) + 3.0 * (N1 % N1) - 3.0 * (N1 % c2) - 3.0 * (N2 % c1) - N3 % cP;
    vector c3;
    double s3, t3;
    if (ball_contacts) {
        vector const XL4 = lc.Ptttt(), XR4 = rc.Ptttt();
        double const aL1 = curv_terms[2], aR1 = curv_terms[3];
        double const aL2 = s2 * (XL3 % u1 - 2.0 * (TL % XL2)) +
                           s1 * s1 * (XL4 % u1 - 2.0 * (XL2 % XL2) - 2.0 * (TL % XL3)) + 2.0 * s1 * (XL3 % d1L) +
                           XL2 % d2L;
        double const aR2 = t2 * (XR3 % u2 - 2.0 * (TR % XR2)) +
                           t1 * t1 * (XR4 % u2 - 2.0 * (XR2 % XR2) - 2.0 * (TR % XR3)) + 2.0 * t1 * (XR3 % d1R) +
                           XR2 % d2R;
        curv_terms[4] = aL2;
        curv_terms[5] = aR2;
        double const b[3] = {plane_rhs, 3.0 * rL1 * rL2 + rL * rL3 - 2.0 * (d1L % c2) - d2L % c1,
                             3.0 * rR1 * rR2 + rR * rR3 - 2.0 * (d1R % c2) - d2R % c1};
        double const e[2] = {-s2 * (XL2 % c1 + 2.0 * aL1) - s1 * (s1 * (XL3 % c1) + 2.0 * (XL2 % c2) + aL2),
                             -t2 * (XR2 % c1 + 2.0 * aR1) - t1 * (t1 * (XR3 % c1) + 2.0 * (XR2 % c2) + aR2)};
        solve(b, e, &c3, &s3, &t3);
    } else {
        double const gL2 = TL % N2 + 2.0 * s1 * (XL2 % N1) + s2 * (XL2 % N) + s1 * s1 * (XL3 % N);
        double const gR2 = TR % N2 + 2.0 * t1 * (XR2 % N1) + t2 * (XR2 % N) + t1 * t1 * (XR3 % N);
        g[4] = gL2;
        g[5] = gR2;
        double const base = 4.0 * (N % N2) + 3.0 * (N1 % N1);
        double const hL2 = base - 2.0 * (N2 % L1) - N1 % L2 - N3 % (slice->left_pt() - slice->plane_pt);
        double const hR2 = base - 2.0 * (N2 % R1) - N1 % R2 - N3 % (slice->right_pt() - slice->plane_pt);
        s3 = (hL2 - 2.0 * g[2] * s2 - gL2 * s1) / g[0];
        t3 = (hR2 - 2.0 * g[3] * t2 - gR2 * t1) / g[1];
        vector const L3 = s3 * TL + 3.0 * s1 * s2 * XL2 + s1 * s1 * s1 * XL3;
        vector const R3 = t3 * TR + 3.0 * t1 * t2 * XR2 + t1 * t1 * t1 * XR3;
        sys_cols_dvv[0] = N2;
        sys_cols_dvv[1] = d2L;
        sys_cols_dvv[2] = d2R;
        double const b[3] = {plane_rhs, 3.0 * rL1 * rL2 + rL * rL3 + u1 % L3 - 3.0 * (d1L % d2L),
                             3.0 * rR1 * rR2 + rR * rR3 + u2 % R3 - 3.0 * (d1R % d2R)};
        solve(b, nullptr, &c3, nullptr, nullptr);
    }
    param_vvv[2] = s3;
    param_vvv[4] = t3;
    first_contact_dvvv = s3 * TL + 3.0 * s1 * s2 * XL2 + s1 * s1 * s1 * XL3;
    second_contact_dvvv = t3 * TR + 3.0 * t1 * t2 * XR2 + t1 * t1 * t1 * XR3;
    off_pt_dvvv = c3;
    first_dir_dvvv = c3 - first_contact_dvvv;
    second_dir_dvvv = c3 - second_contact_dvvv;
    write(slice, 3, first_contact_dvvv, second_contact_dvvv, off_pt_dvvv);
}

// ---- surface-surface

void spring_deriv_calculator_srf_srf::slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    done_level = 0;
    if (sur == nullptr || slice == nullptr || nderiv < 1 || slice->num_derivs < 0)
        return;
    ball_contacts = sur->slicing() == nullptr ? 1 : 0;
    int const n = begin(sur, nderiv, slice);
    if (n < 1 || slice->left_svec == nullptr || slice->right_svec == nullptr)
        return;
    for (int i = 0; i < 8; ++i)
        radii[i] = 0.0;
    radii[0] = slice->left_rad;
    radii[1] = slice->right_rad;
    double const lv[3] = {slice->left_rad_v, slice->left_rad_vv, slice->left_rad_vvv};
    double const rv[3] = {slice->right_rad_v, slice->right_rad_vv, slice->right_rad_vvv};
    for (int k = 1; k <= n; ++k) {
        radii[2 * k] = lv[k - 1];
        radii[2 * k + 1] = rv[k - 1];
    }
    if (sur->convex())
        for (int i = 0; i < 8; ++i)
            radii[i] = -radii[i];
    SVEC &ls = *slice->left_svec, &rs = *slice->right_svec;
    first_normal = ls.Pu() * ls.Pv();
    second_normal = rs.Pu() * rs.Pv();
    first_normal_len = first_normal.len();
    second_normal_len = second_normal.len();
    // A singular contact (an apex, a pole) has no normal to differentiate: the level fails.
    if (first_normal_len < resnor || second_normal_len < resnor)
        return;
    first_dir = first_normal / first_normal_len;
    second_dir = second_normal / second_normal_len;
    if (first_dir % ls.N() < 0.0)
        for (int i = 0; i < 8; i += 2)
            radii[i] = -radii[i];
    if (second_dir % rs.N() < 0.0)
        for (int i = 1; i < 8; i += 2)
            radii[i] = -radii[i];
    slice_1st_derivs(slice);
    if (n >= 2)
        slice_2nd_derivs(slice);
    if (n >= 3)
        slice_3rd_derivs(slice);
}

namespace {

double triple(vector const &a, vector const &b, vector const &c) { return a % (b * c); }

// The part of X perpendicular to the unit vector m.
vector perp(vector const &X, vector const &m) { return X - (m % X) * m; }

}  // namespace

void spring_deriv_calculator_srf_srf::slice_1st_derivs(v_bl_contacts *slice) {
    if (done_level != 0 || slice->num_derivs < 0)
        return;
    SVEC &ls = *slice->left_svec, &rs = *slice->right_svec;
    vector const &T = slice->plane_norm, &T1 = plane_norm_dv;
    position const &Q = slice->plane_pt;
    position const PL = ls.P();
    vector const Lu = ls.Pu(), Lw = ls.Pv(), Ru = rs.Pu(), Rw = rs.Pv();
    vector const NLu = ls.Puu() * Lw + Lu * ls.Puv(), NLw = ls.Puv() * Lw + Lu * ls.Pvv();
    vector const NRu = rs.Puu() * Rw + Ru * rs.Puv(), NRw = rs.Puv() * Rw + Ru * rs.Pvv();
    vector const &nL = first_dir, &nR = second_dir;
    double const rhoL = radii[0], rhoR = radii[1], rhoL1 = radii[2], rhoR1 = radii[3];
    // The unit normals' partials: the ball rule, also what the planar formulation writes.
    vector const nLu = (NLu - (nL % NLu) * nL) / first_normal_len, nLw = (NLw - (nL % NLw) * nL) / first_normal_len;
    vector const nRu = (NRu - (nR % NRu) * nR) / second_normal_len,
                 nRw = (NRw - (nR % NRw) * nR) / second_normal_len;
    vector A1, A2, A3, A4, B;
    double a1, a2, b;
    // Planar only: the in-plane normals, their lengths and their partials.
    vector ML, MR, MLu, MLw, MRu, MRw, MLt, MRt;
    double lenML = 0, lenMR = 0;
    if (ball_contacts) {
        A1 = Lu + rhoL * nLu;
        A2 = Lw + rhoL * nLw;
        A3 = -(Ru + rhoR * nRu);
        A4 = -(Rw + rhoR * nRw);
        B = rhoR1 * nR - rhoL1 * nL;
        a1 = A1 % T;
        a2 = A2 % T;
        b = (Q - PL - rhoL * nL) % T1 + (T - rhoL1 * nL) % T;
    } else {
        vector const &NL = first_normal, &NR = second_normal;
        ML = (T * NL) * T;
        MR = (T * NR) * T;
        lenML = ML.len();
        lenMR = MR.len();
        // A surface normal along the plane normal has no in-plane direction.
        if (lenML < resnor || lenMR < resnor)
            return;
        vector const mL = ML / lenML, mR = MR / lenMR;
        double const sL = rhoL / lenML, sR = rhoR / lenMR;
        MLu = (T * NLu) * T;
        MLw = (T * NLw) * T;
        MRu = (T * NRu) * T;
        MRw = (T * NRw) * T;
        MLt = (T1 * NL) * T + (T * NL) * T1;
        MRt = (T1 * NR) * T + (T * NR) * T1;
        A1 = Lu + sL * perp(MLu, mL);
        A2 = Lw + sL * perp(MLw, mL);
        A3 = -(Ru + sR * perp(MRu, mR));
        A4 = -(Rw + sR * perp(MRw, mR));
        B = (rhoR1 * mR + sR * perp(MRt, mR)) - (rhoL1 * mL + sL * perp(MLt, mL));
        a1 = Lu % T;
        a2 = Lw % T;
        b = T % T - (PL - Q) % T1;
    }
    double const t134 = triple(A1, A3, A4), t234 = triple(A2, A3, A4);
    double const D = a2 * t134 - a1 * t234;
    if (!(fabs(D) >= contact_angle_tolerance(slice)) || fabs(D) < resnor * fabs(a2 * t134))
        return;
    sys_cols[0] = A1;
    sys_cols[1] = A2;
    sys_cols[2] = A3;
    sys_cols[3] = A4;
    sys_scalars[0] = a1;
    sys_scalars[1] = a2;
    det = D;
    double x[4];
    if (!rates(B, b, x))
        return;
    sys_rhs = B;
    sys_scalars[2] = b;
    first_dir_u = nLu;
    first_dir_v = nLw;
    second_dir_u = nRu;
    second_dir_v = nRw;
    first_normal_u = NLu;
    first_normal_v = NLw;
    second_normal_u = NRu;
    second_normal_v = NRw;
    for (int i = 0; i < 4; ++i)
        param_v[i] = x[i];
    first_contact_dv = x[0] * Lu + x[1] * Lw;
    second_contact_dv = x[2] * Ru + x[3] * Rw;
    first_dir_dv = x[0] * nLu + x[1] * nLw;
    second_dir_dv = x[2] * nRu + x[3] * nRw;
    if (ball_contacts) {
        off_pt_dv = first_contact_dv + rhoL1 * nL + rhoL * first_dir_dv;
    } else {
        vector const NL1 = x[0] * NLu + x[1] * NLw;
        vector const ML1 = (T * NL1) * T + MLt;
        double const sL = rhoL / lenML;
        double const sL1 = (rhoL1 - sL * (ML % ML1) / lenML) / lenML;
        off_pt_dv = first_contact_dv + sL1 * ML + sL * ML1;
    }
    slice->left_dv = first_contact_dv;
    slice->right_dv = second_contact_dv;
    slice->left_norm_dv = first_dir_dv;
    slice->right_norm_dv = second_dir_dv;
    slice->off_pt_dv = off_pt_dv;
    slice->num_derivs = 1;
    done_level = 1;
}

int spring_deriv_calculator_srf_srf::rates(vector const &B, double b, double x[4]) const {
    vector const &A1 = sys_cols[0], &A2 = sys_cols[1], &A3 = sys_cols[2], &A4 = sys_cols[3];
    double const a1 = sys_scalars[0], a2 = sys_scalars[1];
    double const tB34 = triple(B, A3, A4);
    double const num[4] = {a2 * tB34 - b * triple(A2, A3, A4), b * triple(A1, A3, A4) - a1 * tB34,
                           a2 * triple(A1, B, A4) - a1 * triple(A2, B, A4) - b * triple(A1, A2, A4),
                           a2 * triple(A1, A3, B) - a1 * triple(A2, A3, B) + b * triple(A1, A2, A3)};
    for (int i = 0; i < 4; ++i) {
        // A rate of 1/resnor or more: the slice is as good as singular.
        if (fabs(num[i]) * resnor >= fabs(det))
            return 0;
        x[i] = num[i] / det;
    }
    return 1;
}

namespace {

// One contact's second derivatives along the track, less the parts linear in the new rates:
// of the point (Pk), of the unit normal (nk) and of the centre reached from it (K).
struct track_2nd {
    vector Pk, n1, nk, K;
    track_2nd(SVEC &S, double u1, double w1, vector const &n, double len, vector const &Nu, vector const &Nw,
              double rho, double rho1, double rho2) {
        vector const &Pu = S.Pu(), &Pw = S.Pv(), &Puu = S.Puu(), &Puw = S.Puv(), &Pww = S.Pvv();
        vector const Nuu = S.Puuu() * Pw + 2.0 * (Puu * Puw) + Pu * S.Puuv();
        vector const Nuw = S.Puuv() * Pw + Puu * Pww + Pu * S.Puvv();
        vector const Nww = S.Puvv() * Pw + 2.0 * (Puw * Pww) + Pu * S.Pvvv();
        Pk = u1 * u1 * Puu + 2.0 * u1 * w1 * Puw + w1 * w1 * Pww;
        vector const N1 = u1 * Nu + w1 * Nw;
        double const l1 = n % N1;
        n1 = (N1 - l1 * n) / len;
        vector const N2k = u1 * u1 * Nuu + 2.0 * u1 * w1 * Nuw + w1 * w1 * Nww;
        nk = (N2k - (n1 % N1 + n % N2k) * n - 2.0 * l1 * n1) / len;
        K = Pk + rho2 * n + 2.0 * rho1 * n1 + rho * nk;
    }
};

}  // namespace

void spring_deriv_calculator_srf_srf::slice_2nd_derivs(v_bl_contacts *slice) {
    if (done_level != 1 || slice->num_derivs < 1 || !ball_contacts)
        return;
    if (fabs(det) < contact_angle_tolerance(slice))
        return;
    SVEC &ls = *slice->left_svec, &rs = *slice->right_svec;
    vector const &T = slice->plane_norm, &T1 = plane_norm_dv, &T2 = plane_norm_dvv;
    position const &Q = slice->plane_pt;
    track_2nd const L(ls, param_v[0], param_v[1], first_dir, first_normal_len, first_normal_u, first_normal_v,
                      radii[0], radii[2], radii[4]);
    track_2nd const R(rs, param_v[2], param_v[3], second_dir, second_normal_len, second_normal_u, second_normal_v,
                      radii[1], radii[3], radii[5]);
    position const O = ls.P() + radii[0] * first_dir;
    vector const B2 = R.K - L.K;
    double const b2 = T1 % T - L.K % T - 2.0 * ((off_pt_dv - T) % T1) - (O - Q) % T2;
    double x[4];
    if (!rates(B2, b2, x))
        return;
    for (int i = 0; i < 4; ++i)
        param_vv[2 + i] = x[i];
    first_contact_dvv = x[0] * ls.Pu() + x[1] * ls.Pv() + L.Pk;
    second_contact_dvv = x[2] * rs.Pu() + x[3] * rs.Pv() + R.Pk;
    first_dir_dvv = x[0] * first_dir_u + x[1] * first_dir_v + L.nk;
    second_dir_dvv = x[2] * second_dir_u + x[3] * second_dir_v + R.nk;
    off_pt_dvv = L.K + x[0] * sys_cols[0] + x[1] * sys_cols[1];
    slice->left_dvv = first_contact_dvv;
    slice->right_dvv = second_contact_dvv;
    slice->left_norm_dvv = first_dir_dvv;
    slice->right_norm_dvv = second_dir_dvv;
    slice->off_pt_dvv = off_pt_dvv;
    slice->num_derivs = 2;
    done_level = 2;
}

namespace {

// P with i u-derivatives and j w-derivatives (i + j from 1 to 4).
vector const &partial(SVEC &S, int i, int j) { return S.derivative(i + j, j + 1); }

// The mixed partial of P_u x P_w with a u- and b w-derivatives, by Leibniz's rule.
vector normal_partial(SVEC &S, int a, int b) {
    static int const C[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    vector sum(0, 0, 0);
    for (int i = 0; i <= a; ++i)
        for (int j = 0; j <= b; ++j)
            sum += (double)(C[a][i] * C[b][j]) * (partial(S, i + 1, j) * partial(S, a - i, b - j + 1));
    return sum;
}

// One contact's third derivatives along the track, less the parts linear in the newest rates.
struct track_3rd {
    vector Pk, nk, K;
    track_3rd(SVEC &S, double const x1[2], double const x2[2], vector const &n, double len, vector const &n1,
              vector const &n2, double const rho[4]) {
        double const u1 = x1[0], w1 = x1[1], u2 = x2[0], w2 = x2[1];
        auto third = [&](auto f) {
            return u1 * u1 * u1 * f(3, 0) + 3.0 * u1 * u1 * w1 * f(2, 1) + 3.0 * u1 * w1 * w1 * f(1, 2) +
                   w1 * w1 * w1 * f(0, 3) + 3.0 * (u1 * u2 * f(2, 0) + (u1 * w2 + u2 * w1) * f(1, 1) + w1 * w2 * f(0, 2));
        };
        auto second = [&](auto f) { return u1 * u1 * f(2, 0) + 2.0 * u1 * w1 * f(1, 1) + w1 * w1 * f(0, 2); };
        auto lin = [&](auto f, double a, double b) { return a * f(1, 0) + b * f(0, 1); };
        auto P = [&](int i, int j) { return partial(S, i, j); };
        auto N = [&](int i, int j) { return normal_partial(S, i, j); };
        Pk = third(P);
        vector const N1 = lin(N, u1, w1);
        vector const N2 = second(N) + lin(N, u2, w2);
        vector const N3k = third(N);
        double const l1 = n % N1, l2 = n1 % N1 + n % N2;
        double const l3k = n2 % N1 + 2.0 * (n1 % N2) + n % N3k;
        nk = (N3k - l3k * n - 3.0 * l2 * n1 - 3.0 * l1 * n2) / len;
        K = Pk + rho[3] * n + 3.0 * rho[2] * n1 + 3.0 * rho[1] * n2 + rho[0] * nk;
    }
};

}  // namespace

void spring_deriv_calculator_srf_srf::slice_3rd_derivs(v_bl_contacts *slice) {
    if (done_level != 2 || slice->num_derivs < 2 || !ball_contacts)
        return;
    if (fabs(det) < contact_angle_tolerance(slice))
        return;
    SVEC &ls = *slice->left_svec, &rs = *slice->right_svec;
    vector const &T = slice->plane_norm, &T1 = plane_norm_dv, &T2 = plane_norm_dvv, &T3 = plane_norm_dvvv;
    position const &Q = slice->plane_pt;
    double const rl[4] = {radii[0], radii[2], radii[4], radii[6]};
    double const rr[4] = {radii[1], radii[3], radii[5], radii[7]};
    track_3rd const L(ls, &param_v[0], &param_vv[2], first_dir, first_normal_len, first_dir_dv, first_dir_dvv, rl);
    track_3rd const R(rs, &param_v[2], &param_vv[4], second_dir, second_normal_len, second_dir_dv, second_dir_dvv,
                      rr);
    position const O = ls.P() + radii[0] * first_dir;
    vector const B3 = R.K - L.K;
    double const b3 = T2 % T - L.K % T - 3.0 * ((off_pt_dvv - T1) % T1) - 3.0 * ((off_pt_dv - T) % T2) -
                      (O - Q) % T3;
    double x[4];
    if (!rates(B3, b3, x))
        return;
    for (int i = 0; i < 4; ++i)
        param_vvv[2 + i] = x[i];
    first_contact_dvvv = x[0] * ls.Pu() + x[1] * ls.Pv() + L.Pk;
    second_contact_dvvv = x[2] * rs.Pu() + x[3] * rs.Pv() + R.Pk;
    first_dir_dvvv = x[0] * first_dir_u + x[1] * first_dir_v + L.nk;
    second_dir_dvvv = x[2] * second_dir_u + x[3] * second_dir_v + R.nk;
    off_pt_dvvv = L.K + x[0] * sys_cols[0] + x[1] * sys_cols[1];
    slice->left_dvvv = first_contact_dvvv;
    slice->right_dvvv = second_contact_dvvv;
    slice->left_norm_dvvv = first_dir_dvvv;
    slice->right_norm_dvvv = second_dir_dvvv;
    slice->off_pt_dvvv = off_pt_dvvv;
    slice->num_derivs = 3;
    done_level = 3;
}
