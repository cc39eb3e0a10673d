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

// Differentiates a blend slice in the spine parameter v, up to third order, by differentiating the
// conditions that tie its centre to its contacts. Each slice_derivs entry first refreshes the
// plane data, and the radii where these are given rather than solved for, then runs levels 1, 2
// and 3 in turn. A level is a linear system: its matrix is formed at level 1 and used again above
// it, while the right-hand side is rebuilt from the lower orders. A level that succeeds stores its
// order in the calculator and the slice and advances done_level; after a failure the later levels
// do nothing.
double contact_angle_tolerance(v_bl_contacts *slice) {
    // A missing normal counts as parallel normals: the most cautious threshold.
    double const phi = (slice->left_norm() * slice->right_norm()).len();
    // For unit normals phi is the sine of the angle between them, so 0.02 is a little over one
    // degree. The closer the normals are to parallel, the larger a determinant must be to be
    // accepted: phi = 0.01 asks for 1e-3, phi = 0.5 only for 1e-5.
    if (phi > 0.02)
        return 1e-5;
    if (phi > 1e-4)
        return 1e-3;
    return 0.1;
}

// Stores one whole order of derivatives in the slice. k must be 1 to 3: it picks the row k - 1 of
// the table and is not tested.
void write_slice_order(v_bl_contacts *slice, int k, vector const &L, vector const &R, vector const &nL,
                       vector const &nR, vector const &c) {
    vector *out[3][5] = {
        {&slice->left_dv, &slice->right_dv, &slice->left_norm_dv, &slice->right_norm_dv, &slice->off_pt_dv},
        {&slice->left_dvv, &slice->right_dvv, &slice->left_norm_dvv, &slice->right_norm_dvv, &slice->off_pt_dvv},
        {&slice->left_dvvv, &slice->right_dvvv, &slice->left_norm_dvvv, &slice->right_norm_dvvv,
         &slice->off_pt_dvvv}};
    vector **o = out[k - 1];
    *o[0] = L;
    *o[1] = R;
    *o[2] = nL;
    *o[3] = nR;
    *o[4] = c;
    // This may also lower the count: a slice that came in with three orders has one after level 1,
    // so its old higher orders no longer count until the later levels rewrite them.
    slice->num_derivs = k;
}

spring_deriv_calculator::spring_deriv_calculator() : ball_contacts(1), done_level(0) {}

// Returns the order to work to, cut to max_derivs(), or 0 with the slice untouched when there is
// nothing to do. A negative num_derivs marks a slice that is refused. Success overwrites the
// slice's plane and radii but not num_derivs.
int spring_deriv_calculator::begin(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    done_level = 0;
    if (nderiv < 1 || sur == nullptr || slice == nullptr || slice->num_derivs < 0)
        return 0;
    if (nderiv > max_derivs())
        nderiv = max_derivs();
    take_plane(sur, nderiv, slice);
    double *lr[4] = {&slice->left_rad, &slice->left_rad_v, &slice->left_rad_vv, &slice->left_rad_vvv};
    double *rr[4] = {&slice->right_rad, &slice->right_rad_v, &slice->right_rad_vv, &slice->right_rad_vvv};
    // Orders above nderiv are passed as null instead of the slice's fields. With nderiv = 1 the
    // value and first derivative have receivers, the second and third do not.
    for (int k = nderiv + 1; k < 4; ++k)
        lr[k] = rr[k] = nullptr;
    sur->left_radius(slice->v, lr[0], lr[1], lr[2], lr[3]);
    sur->right_radius(slice->v, rr[0], rr[1], rr[2], rr[3]);
    return nderiv;
}

void spring_deriv_calculator::take_plane(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    // The zeros matter when nderiv is below 3: the orders that are not fetched must not keep
    // values from an earlier slice.
    vector const zero(0, 0, 0);
    slice->plane_norm = plane_norm_dv = plane_norm_dvv = plane_norm_dvvv = zero;
    // The receivers live here: nothing to free should the plane or the radii raise.
    vector *plane[4] = {&slice->plane_norm, &plane_norm_dv, &plane_norm_dvv, &plane_norm_dvvv};
    // Level k of the plane condition needs N's k-th derivative, which is P's derivative of order k
    // + 1, hence one order more than the slice is asked for.
    sur->get_slicing_plane(slice->v, nderiv + 1, &slice->plane_pt, plane);
}

// Lays the radii out in pairs, left at 2k and right at 2k + 1 for the k-th derivative, so radii[5]
// is the right radius's second derivative. Orders above n stay 0; n = 0 takes the values alone.
void spring_deriv_calculator::take_radii(v_bl_contacts const *slice, int n) {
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
}

bool spring_deriv_calculator::level_ready(int k, v_bl_contacts const *slice) const {
    // done_level says that this run solved the level below, num_derivs that the slice holds its
    // results. Because of this test the callers can call the levels one after another without
    // looking at whether one failed.
    return done_level == k - 1 && slice->num_derivs >= k - 1;
}

// Keeps the order k results in the calculator, where the next level reads them. The two directions
// are centre minus contact for curves and unit normals for surfaces.
void spring_deriv_calculator::keep_order(int k, vector const &first_contact, vector const &second_contact,
                                         vector const &first, vector const &second, vector const &centre) {
    vector *contact[3][2] = {{&first_contact_dv, &second_contact_dv},
                             {&first_contact_dvv, &second_contact_dvv},
                             {&first_contact_dvvv, &second_contact_dvvv}};
    vector *dirs[3][3] = {{&first_dir_dv, &second_dir_dv, &off_pt_dv},
                          {&first_dir_dvv, &second_dir_dvv, &off_pt_dvv},
                          {&first_dir_dvvv, &second_dir_dvvv, &off_pt_dvvv}};
    *contact[k - 1][0] = first_contact;
    *contact[k - 1][1] = second_contact;
    *dirs[k - 1][0] = first;
    *dirs[k - 1][1] = second;
    *dirs[k - 1][2] = centre;
}

// ---- curve-curve

void spring_deriv_calculator_crv_crv::slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    done_level = 0;
    if (sur == nullptr || slice == nullptr || nderiv < 1 || slice->num_derivs < 0)
        return;
    // Without a slicing curve each contact is tangent to the ball, so centre and parameters are
    // solved together. With one, the contacts are held in the slicing plane instead, and their
    // parameters come first.
    ball_contacts = sur->slicing() == nullptr ? 1 : 0;
    int const n = begin(sur, nderiv, slice);
    if (n < 1)
        return;
    take_radii(slice, n);
    off_pt = slice->off_pt;
    // These run from contact to centre and are not normalised: their lengths are the radii. The
    // levels below rely on this when they differentiate |c - L|^2 = r^2.
    first_dir = off_pt - slice->left_pt();
    second_dir = off_pt - slice->right_pt();
    slice_1st_derivs(slice);
    if (n >= 2)
        slice_2nd_derivs(slice);
    if (n >= 3)
        slice_3rd_derivs(slice);
}

// Solves any level from the factors level 1 stored. b holds the right-hand sides of the plane and
// the two distance conditions, e those of the two tangency conditions. In the planar case e, s and
// t are not touched and may be null.
void spring_deriv_calculator_crv_crv::solve(double const b[3], double const e[2], vector *c, double *s,
                                            double *t) const {
    if (ball_contacts) {
        // cofactors holds the centre's coefficients in 0 to 8, three for each b, then those of s
        // in 9 to 11 and of t in 12 to 14. Entries 15 and 16 carry e into s and t.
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

void spring_deriv_calculator_crv_crv::write(v_bl_contacts *slice, int level, double s, double t, vector const &L,
                                            vector const &R, vector const &c) {
    double *const rates = order_rates(level);
    // A curve contact has one parameter, so only slots 0 and 2 are used. The surface calculator
    // fills all four: two for the left contact, then two for the right.
    rates[0] = s;
    rates[2] = t;
    keep_order(level, L, R, c - L, c - R, c);
    write_slice_order(slice, level, L, R, c - L, c - R, c);
    done_level = level;
}

void spring_deriv_calculator_crv_crv::slice_1st_derivs(v_bl_contacts *slice) {
    // The curve evaluators are tested only here: the higher levels cannot pass level_ready unless
    // this one has succeeded.
    if (!level_ready(1, slice) || slice->left_cvec == nullptr || slice->right_cvec == nullptr)
        return;
    CVEC &lc = *slice->left_cvec;
    CVEC &rc = *slice->right_cvec;
    vector const N = slice->plane_norm;
    vector const cP = off_pt - slice->plane_pt;
    vector const TL = lc.Pt(), TR = rc.Pt();
    vector const &u1 = first_dir, &u2 = second_dir;
    double const rL = radii[0], rR = radii[1], rL1 = radii[2], rR1 = radii[3];
    // From (c - P).N = 0 with P' = N: c'.N = N.N - N'.(c - P). The other two rows are c'.u1 and
    // c'.u2, and x0, x1, x2 below are the cross products that invert the three rows.
    double const plane_rhs = N % N - plane_norm_dv % cP;
    vector const x0 = u1 * u2, x1 = u2 * N, x2 = N * u1;
    double const det3 = N % x0;
    double s1, t1;
    vector c1;
    if (ball_contacts) {
        vector const XL2 = lc.Ptt(), XR2 = rc.Ptt();
        // Factor of s' in the differentiated tangency T.(c - L) = 0. It vanishes when the centre
        // sits at the curve's centre of curvature. For a unit-speed curve of curvature radius 5
        // with the centre 2 towards it, aL = 2/5 - 1 = -0.6.
        double const aL = XL2 % u1 - TL % TL;
        double const aR = XR2 % u2 - TR % TR;
        double const D = aL * aR * det3;
        // Written as a negated >= so that a NaN determinant fails too.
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
            // Tangency gives aL s' = -T.c'. Putting in the centre's solution and the common
            // denominator aL aR det3 leaves the other side's factor, aR, in front.
            cofactors[9 + i] = -aR * (TL % xs[i]);
            cofactors[12 + i] = -aL * (TR % xs[i]);
        }
        cofactors[15] = aR * det3;
        cofactors[16] = aL * det3;
        det = D;
        // Tangency makes L'.u1 zero, so the distance condition reduces to c'.u1 = r r', with no
        // term in s'.
        double const b[3] = {plane_rhs, rL * rL1, rR * rR1};
        double const e[2] = {0.0, 0.0};
        solve(b, e, &c1, &s1, &t1);
    } else {
        double const gL = TL % N, gR = TR % N;
        // A curve tangent lying in the slicing plane gives no crossing to follow, and det3
        // vanishes when the directions to the two contacts are parallel in the plane.
        if (fabs(gL) < resnor || fabs(gR) < resnor || fabs(det3) < resnor)
            return;
        g[0] = gL;
        g[1] = gR;
        // The contact stays in the plane: s' (T.N) = N.N - N'.(L - P). With a constant N = (0, 0,
        // 1) and T = (0, 0, 2) this gives s' = 0.5, and the contact moves by (0, 0, 1), as P does.
        s1 = (N % N - plane_norm_dv % (slice->left_pt() - slice->plane_pt)) / gL;
        t1 = (N % N - plane_norm_dv % (slice->right_pt() - slice->plane_pt)) / gR;
        sys_cols[0] = x0;
        sys_cols[1] = x1;
        sys_cols[2] = x2;
        det = det3;
        // Without tangency L'.u1 does not vanish, so the contact's own motion enters the distance
        // rows. This is why s1 and t1 must be known before the centre.
        double const b[3] = {plane_rhs, s1 * (TL % u1) + rL * rL1, t1 * (TR % u2) + rR * rR1};
        solve(b, nullptr, &c1, nullptr, nullptr);
    }
    write(slice, 1, s1, t1, s1 * TL, t1 * TR, c1);
}

void spring_deriv_calculator_crv_crv::slice_2nd_derivs(v_bl_contacts *slice) {
    if (!level_ready(2, slice))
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
    // The plane condition differentiated twice. P'' = N' adds one N.N' to the two from the product
    // rule, hence the factor 3.
    double const plane_rhs = 3.0 * (N % N1) - 2.0 * (N1 % c1) - N2 % cP;
    vector c2;
    double s2, t2;
    if (ball_contacts) {
        // The v-derivative of aL, kept in curv_terms because level 3 needs it again.
        double const aL1 = (XL3 % u1 - 2.0 * (TL % XL2)) * s1 + XL2 % d1L;
        double const aR1 = (XR3 % u2 - 2.0 * (TR % XR2)) * t1 + XR2 % d1R;
        curv_terms[2] = aL1;
        curv_terms[3] = aR1;
        double const b[3] = {plane_rhs, rL1 * rL1 + rL * rL2 - d1L % c1, rR1 * rR1 + rR * rR2 - d1R % c1};
        // Differentiating aL s' + T.c' = 0 leaves aL s'' + T.c'' on the left, the same form as
        // level 1. The known rest moves here.
        double const e[2] = {-s1 * (XL2 % c1 + aL1), -t1 * (XR2 % c1 + aR1)};
        solve(b, e, &c2, &s2, &t2);
    } else {
        double const gL1 = TL % N1 + s1 * (XL2 % N), gR1 = TR % N1 + t1 * (XR2 % N);
        g[2] = gL1;
        g[3] = gR1;
        // Derivative of N.N - N'.(L - P), with the contact moving by L' and the plane point by N.
        // The division by g[0] below reuses the level 1 crossing factor.
        double const hL1 = 3.0 * (N % N1) - N1 % L1 - N2 % (slice->left_pt() - slice->plane_pt);
        double const hR1 = 3.0 * (N % N1) - N1 % R1 - N2 % (slice->right_pt() - slice->plane_pt);
        s2 = (hL1 - gL1 * s1) / g[0];
        t2 = (hR1 - gR1 * t1) / g[1];
        vector const L2 = s2 * TL + s1 * s1 * XL2, R2 = t2 * TR + t1 * t1 * XR2;
        sys_cols_dv[0] = N1;
        sys_cols_dv[1] = d1L;
        sys_cols_dv[2] = d1R;
        // Half of |u1|^2 = r^2 differentiated twice gives u1.u1'' + u1'.u1' = r'^2 + r r''. With
        // u1'' = c'' - L'' the known L'' term moves to this side.
        double const b[3] = {plane_rhs, rL1 * rL1 + rL * rL2 + L2 % u1 - d1L % d1L,
                             rR1 * rR1 + rR * rR2 + R2 % u2 - d1R % d1R};
        solve(b, nullptr, &c2, nullptr, nullptr);
    }
    write(slice, 2, s2, t2, s2 * TL + s1 * s1 * XL2, t2 * TR + t1 * t1 * XR2, c2);
}

void spring_deriv_calculator_crv_crv::slice_3rd_derivs(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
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
    // Third derivative of the plane condition: P''' = N'' joins three N.N'' from the product rule,
    // and P'' = N' gives the three N'.N'.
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
        // The level 2 tangency equation differentiated once more. The doubled terms arise from
        // both sides of that equation, so aL1 here must be the value level 2 stored.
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
        // From g s' = h differentiated twice: g s''' + 2 g' s'' + g'' s' = h''. Entry 0 of g is
        // the crossing factor, 2 its first derivative.
        s3 = (hL2 - 2.0 * g[2] * s2 - gL2 * s1) / g[0];
        t3 = (hR2 - 2.0 * g[3] * t2 - gR2 * t1) / g[1];
        vector const L3 = s3 * TL + 3.0 * s1 * s2 * XL2 + s1 * s1 * s1 * XL3;
        vector const R3 = t3 * TR + 3.0 * t1 * t2 * XR2 + t1 * t1 * t1 * XR3;
        sys_cols_dvv[0] = N2;
        sys_cols_dvv[1] = d2L;
        sys_cols_dvv[2] = d2R;
        // The 3 before the mixed product comes from the third derivative of half of u.u, which is
        // u.u''' + 3 u'.u''.
        double const b[3] = {plane_rhs, 3.0 * rL1 * rL2 + rL * rL3 + u1 % L3 - 3.0 * (d1L % d2L),
                             3.0 * rR1 * rR2 + rR * rR3 + u2 % R3 - 3.0 * (d1R % d2R)};
        solve(b, nullptr, &c3, nullptr, nullptr);
    }
    write(slice, 3, s3, t3, s3 * TL + 3.0 * s1 * s2 * XL2 + s1 * s1 * s1 * XL3,
          t3 * TR + 3.0 * t1 * t2 * XR2 + t1 * t1 * t1 * XR3, c3);
}

// ---- surface-surface

namespace {

double triple(vector const &a, vector const &b, vector const &c) { return a % (b * c); }

// The part of X perpendicular to the unit vector m.
vector perp(vector const &X, vector const &m) { return X - (m % X) * m; }

int const binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};

// P with i u-derivatives and j w-derivatives (i + j from 1 to 4).
vector const &partial(SVEC &S, int i, int j) { return S.derivative(i + j, j + 1); }

// The mixed partial of P_u x P_w with a u- and b w-derivatives, by Leibniz's rule.
vector normal_partial(SVEC &S, int a, int b) {
    // For a = 1, b = 0 the sum is P_u x P_uw + P_uu x P_w. It uses surface derivatives of order a
    // + b + 1, so level 3 needs the fourth ones.
    vector sum(0, 0, 0);
    for (int i = 0; i <= a; ++i)
        for (int j = 0; j <= b; ++j)
            sum += (double)(binom[a][i] * binom[b][j]) * (partial(S, i + 1, j) * partial(S, a - i, b - j + 1));
    return sum;
}

// The k-th v-derivative along the track of a function with partials f(i, j) (i in u, j in w),
// by the chain rule with the parameter rates x[1..k].
template <class F>
vector along(F const &f, double const x[4][2], int k) {
    double const u1 = x[1][0], w1 = x[1][1];
    // Returning early is needed, not just quicker: the partials of higher order have not been
    // filled yet when a low level calls this.
    if (k == 1)
        return u1 * f(1, 0) + w1 * f(0, 1);
    double const u2 = x[2][0], w2 = x[2][1];
    if (k == 2)
        return u1 * u1 * f(2, 0) + 2.0 * u1 * w1 * f(1, 1) + w1 * w1 * f(0, 2) + u2 * f(1, 0) + w2 * f(0, 1);
    double const u3 = x[3][0], w3 = x[3][1];
    return u1 * u1 * u1 * f(3, 0) + 3.0 * u1 * u1 * w1 * f(2, 1) + 3.0 * u1 * w1 * w1 * f(1, 2) +
           w1 * w1 * w1 * f(0, 3) + 3.0 * (u1 * u2 * f(2, 0) + (u1 * w2 + u2 * w1) * f(1, 1) + w1 * w2 * f(0, 2)) +
           u3 * f(1, 0) + w3 * f(0, 1);
}

// The k-th derivatives of |V| and of V/|V|, from V's to order k and the lower ones of both.
void unit_derivative(vector const V[4], double len[4], vector u[4], int k) {
    // With unit u, |V|' = u.V', since u.u' = 0; this is that product differentiated k - 1 times.
    // For V = (3, 4, 0) and V' = (1, 0, 0) the length's rate is 0.6 and u' comes out as (0.128,
    // -0.096, 0). The lower orders of len and u must already be filled.
    double l = 0.0;
    for (int i = 0; i < k; ++i)
        l += binom[k - 1][i] * (u[i] % V[k - i]);
    len[k] = l;
    vector s = V[k];
    for (int i = 1; i <= k; ++i)
        s -= (binom[k][i] * len[i]) * u[k - i];
    u[k] = s / len[0];
}

// The k-th derivative of the in-plane normal M = (T x N) x T = (T.T) N - (T.N) T.
vector in_plane(vector const T[4], vector const N[4], int k) {
    vector sum(0, 0, 0);
    for (int i = 0; i <= k; ++i) {
        double tau = 0.0, kappa = 0.0;
        for (int j = 0; j <= i; ++j) {
            tau += binom[i][j] * (T[j] % T[i - j]);
            kappa += binom[i][j] * (T[j] % N[i - j]);
        }
        sum += binom[k][i] * (tau * N[k - i] - kappa * T[k - i]);
    }
    return sum;
}

}  // namespace

// Resets both tracks and sets up order 0: normals, signed radii and, in the planar case, in-plane
// directions. Needs the plane and radii taken beforehand. Returns 0 where a direction does not
// exist, and then no level may run.
int spring_deriv_calculator_srf_srf::set_normals(v_bl_contacts *slice, int convex) {
    SVEC *svs[2] = {slice->left_svec, slice->right_svec};
    T[0] = slice->plane_norm;
    T[1] = plane_norm_dv;
    T[2] = plane_norm_dvv;
    T[3] = plane_norm_dvvv;
    for (int s = 0; s < 2; ++s) {
        track &t = side[s];
        t.sv = svs[s];
        SVEC &S = *t.sv;
        for (int k = 0; k < 4; ++k) {
            t.x[k][0] = t.x[k][1] = 0.0;
            t.P[k] = t.N[k] = t.n[k] = t.M[k] = t.m[k] = t.O[k] = vector(0, 0, 0);
            t.len[k] = t.Mlen[k] = 0.0;
            t.rho[k] = radii[2 * k + s];
        }
        t.N[0] = t.Npart[0][0] = S.Pu() * S.Pv();
        t.len[0] = t.N[0].len();
        // A singular contact (an apex, a pole) has no normal to differentiate: the level fails.
        if (t.len[0] < resnor)
            return 0;
        t.n[0] = t.N[0] / t.len[0];
        // Working radius = sign x the slice's: negated for a convex blend, and where the
        // evaluator's normal points against P_u x P_w.
        int sign = convex ? -1 : 1;
        // The two reasons for a change of sign cancel: a convex blend whose evaluator normal
        // opposes P_u x P_w works with +1.
        if (t.n[0] % S.N() < 0.0)
            sign = -sign;
        // All orders take the same sign, in radii as well as in the track, so that the centre is P
        // + rho n on either side.
        for (int k = 0; k < 4; ++k)
            radii[2 * k + s] = t.rho[k] = sign * t.rho[k];
        (s == 0 ? sign_left : sign_right) = sign;
    }
    sign_product = sign_left * sign_right;
    first_normal = side[0].N[0];
    second_normal = side[1].N[0];
    first_normal_len = side[0].len[0];
    second_normal_len = side[1].len[0];
    first_dir = side[0].n[0];
    second_dir = side[1].n[0];
    if (!ball_contacts) {
        for (int s = 0; s < 2; ++s) {
            track &t = side[s];
            t.M[0] = in_plane(T, t.N, 0);
            t.Mlen[0] = t.M[0].len();
            // A surface normal along the plane normal has no in-plane direction.
            if (t.Mlen[0] < resnor)
                return 0;
            t.m[0] = t.M[0] / t.Mlen[0];
        }
    }
    return 1;
}

void spring_deriv_calculator_srf_srf::slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) {
    done_level = 0;
    if (sur == nullptr || slice == nullptr || nderiv < 1 || slice->num_derivs < 0)
        return;
    fixed_width = 0;
    ball_contacts = sur->slicing() == nullptr ? 1 : 0;
    int const n = begin(sur, nderiv, slice);
    if (n < 1 || slice->left_svec == nullptr || slice->right_svec == nullptr)
        return;
    take_radii(slice, n);
    if (!set_normals(slice, sur->convex()))
        return;
    slice_1st_derivs(slice);
    if (n >= 2)
        slice_2nd_derivs(slice);
    if (n >= 3)
        slice_3rd_derivs(slice);
}

void spring_deriv_calculator_srf_srf::slice_derivs_FW(var_blend_spl_sur const *sur, int nderiv,
                                                      v_bl_contacts *slice) {
    done_level = 0;
    if (sur == nullptr || slice == nullptr || nderiv < 1 || slice->num_derivs < 0 || slice->left_svec == nullptr ||
        slice->right_svec == nullptr)
        return;
    if (nderiv > max_derivs())
        nderiv = max_derivs();
    // Always the ball formulation, whatever the slicing-plane curve.
    fixed_width = 1;
    // Unlike begin, this leaves the radius laws alone: writing their derivatives to the slice
    // would prescribe what this variant has to solve for.
    ball_contacts = 1;
    take_plane(sur, nderiv, slice);
    // The radii are the slice's; their derivatives are unknowns of the levels.
    take_radii(slice, 0);
    if (!set_normals(slice, sur->convex()))
        return;
    slice_1st_derivs_FW(slice);
    if (nderiv >= 2)
        slice_2nd_derivs_FW(slice);
    if (nderiv >= 3)
        slice_3rd_derivs_FW(slice);
}

int spring_deriv_calculator_srf_srf::stage_tangents(int k) {
    for (track &t : side) {
        SVEC &S = *t.sv;
        // The newest rates are the unknowns: what follows is formed without them.
        t.x[k][0] = t.x[k][1] = 0.0;
        // Adds only the partials of total order k. The lower ones are still there from the earlier
        // levels, one more reason to run the levels in order.
        for (int i = 0; i <= k; ++i)
            t.Npart[i][k - i] = normal_partial(S, i, k - i);
        t.P[k] = along([&](int i, int j) { return partial(S, i, j); }, t.x, k);
        t.N[k] = along([&](int i, int j) { return t.Npart[i][j]; }, t.x, k);
    }
    return 1;
}

void spring_deriv_calculator_srf_srf::unit_normals(track &t, int k) const {
    unit_derivative(t.N, t.len, t.n, k);
    if (!ball_contacts) {
        t.M[k] = in_plane(T, t.N, k);
        unit_derivative(t.M, t.Mlen, t.m, k);
    }
}

void spring_deriv_calculator_srf_srf::centre(track &t, int k) const {
    // The centre lies along the surface normal for a ball, and along the normal's part in the
    // slicing plane for a planar section.
    vector const *dir = ball_contacts ? t.n : t.m;
    vector O = t.P[k];
    for (int i = 0; i <= k; ++i)
        O += (binom[k][i] * t.rho[k - i]) * dir[i];
    t.O[k] = O;
}

// S is sqrt(1 - sign_product nL.nR). With equal radii the distance between the contacts is sqrt(2)
// |rho| S, so keeping rho S constant keeps the width: radius 2 and perpendicular normals give S =
// 1 and a width of 2.83.
void spring_deriv_calculator_srf_srf::fw_radius_rates(int k) {
    track &L = side[0], &R = side[1];
    double D = 0.0;
    for (int i = 0; i <= k; ++i)
        D += binom[k][i] * (L.n[i] % R.n[k - i]);
    D = -sign_product * D;
    for (int i = 1; i < k; ++i)
        D -= binom[k][i] * S[i] * S[k - i];
    // S^2 = D differentiated k times: the two end terms give 2 S S_k and the loop above has
    // removed the inner ones. S[0] comes from set_matrix, which rules out a zero.
    S[k] = D / (2.0 * S[0]);
    // rho S is constant along the blend, on each side.
    for (track &t : side) {
        double sum = 0.0;
        for (int i = 1; i <= k; ++i)
            sum += binom[k][i] * t.rho[k - i] * S[i];
        t.rho[k] = -sum / S[0];
    }
}

// Right-hand side of the plane row. The track's k-th derivative is still without its newest rates
// here; their share is the row of the matrix.
double spring_deriv_calculator_srf_srf::plane_rhs(int k, position const &Q) const {
    track const &L = side[0];
    // The centre (ball) or the left contact (planar) stays in the plane: (X - Q).T = 0, Q' = T.
    position const X = ball_contacts ? L.sv->P() + L.rho[0] * L.n[0] : L.sv->P();
    vector const *Xd = ball_contacts ? L.O : L.P;
    double b = -((X - Q) % T[k]);
    for (int i = 1; i <= k; ++i)
        b -= binom[k][i] * ((Xd[i] - T[i - 1]) % T[k - i]);
    return b;
}

int spring_deriv_calculator_srf_srf::stage_centres(int k) {
    // The order counts: the radius rates read the normals of both sides, and each centre needs its
    // side's newest radius rate.
    for (track &t : side)
        unit_normals(t, k);
    if (fixed_width)
        fw_radius_rates(k);
    for (track &t : side)
        centre(t, k);
    return 1;
}

// Builds the 4 x 4 system: three rows make the two centres move alike, the fourth keeps the
// section in the plane. The unknowns are the left u and w, then the right u and w. It needs the
// first normal partials from stage_tangents(1). Returns 0 when the system is too close to
// singular.
int spring_deriv_calculator_srf_srf::set_matrix(v_bl_contacts *slice) {
    vector E[4], nd[4];
    for (int s = 0; s < 2; ++s) {
        track const &t = side[s];
        SVEC &S = *t.sv;
        vector const Pd[2] = {S.Pu(), S.Pv()};
        vector const Nd[2] = {t.Npart[1][0], t.Npart[0][1]};
        for (int j = 0; j < 2; ++j) {
            vector d;
            if (ball_contacts) {
                d = perp(Nd[j], t.n[0]) / t.len[0];
            } else {
                vector const Mj = (T[0] % T[0]) * Nd[j] - (T[0] % Nd[j]) * T[0];
                d = perp(Mj, t.m[0]) / t.Mlen[0];
            }
            // The unit normal's partial, kept also in the planar formulation.
            nd[2 * s + j] = perp(Nd[j], t.n[0]) / t.len[0];
            // How the centre moves for a unit change of this parameter: the contact's motion plus
            // rho times the change of its direction.
            E[2 * s + j] = Pd[j] + t.rho[0] * d;
        }
    }
    for (int j = 0; j < 4; ++j) {
        sys_cols[j] = j < 2 ? E[j] : -E[j];
        // The plane row names only the left side. The right contact follows because the centres
        // coincide and, in the planar case, both directions lie in the plane.
        sys_scalars[j] = j < 2 ? (ball_contacts ? E[j] : (j == 0 ? side[0].sv->Pu() : side[0].sv->Pv())) % T[0] : 0.0;
    }
    vector const &nL = side[0].n[0], &nR = side[1].n[0];
    if (fixed_width) {
        double const D = 1.0 - sign_product * (nL % nR);
        // Agreeing contact directions have no width to keep: nothing to differentiate.
        if (!(D >= resnor))
            return 0;
        S[0] = sqrt(D);
        double const g[4] = {sign_product * (nd[0] % nR), sign_product * (nd[1] % nR), sign_product * (nL % nd[2]),
                             sign_product * (nL % nd[3])};
        // With fixed width the radii change with both normals: rho' = rho (g.x) / (2 D), where x
        // holds the four rates. That moves the two centres apart along W and gives the right
        // side's columns an entry in the plane row.
        vector const W = side[1].rho[0] * nR - side[0].rho[0] * nL;
        double const t = nL % T[0];
        for (int j = 0; j < 4; ++j) {
            gcoef[j] = g[j];
            sys_cols[j] -= (g[j] / (2.0 * D)) * W;
            sys_scalars[j] += side[0].rho[0] * t * g[j] / (2.0 * D);
        }
    }
    vector const &A1 = sys_cols[0], &A2 = sys_cols[1], &A3 = sys_cols[2], &A4 = sys_cols[3];
    double const a1 = sys_scalars[0], a2 = sys_scalars[1], a3 = sys_scalars[2], a4 = sys_scalars[3];
    double const t134 = triple(A1, A3, A4);
    det = a4 * triple(A1, A2, A3) + a2 * t134 - a1 * triple(A2, A3, A4) - a3 * triple(A1, A2, A4);
    if (fixed_width)
        return fabs(det) >= resnor;
    // The second test is relative: det is a difference of products here, and one tiny beside a2
    // t134 would be mostly rounding error.
    return fabs(det) >= contact_angle_tolerance(slice) && fabs(det) >= resnor * fabs(a2 * t134);
}

int spring_deriv_calculator_srf_srf::rates(vector const &B, double b, double x[4]) const {
    vector const &A1 = sys_cols[0], &A2 = sys_cols[1], &A3 = sys_cols[2], &A4 = sys_cols[3];
    double const a1 = sys_scalars[0], a2 = sys_scalars[1], a3 = sys_scalars[2], a4 = sys_scalars[3];
    // Cramer's rule, each column in turn replaced by (B; b), expanded along the plane row.
    double const num[4] = {
        a4 * triple(B, A2, A3) + a2 * triple(B, A3, A4) - b * triple(A2, A3, A4) - a3 * triple(B, A2, A4),
        a4 * triple(A1, B, A3) + b * triple(A1, A3, A4) - a1 * triple(B, A3, A4) - a3 * triple(A1, B, A4),
        a4 * triple(A1, A2, B) + a2 * triple(A1, B, A4) - a1 * triple(A2, B, A4) - b * triple(A1, A2, A4),
        b * triple(A1, A2, A3) + a2 * triple(A1, A3, B) - a1 * triple(A2, A3, B) - a3 * triple(A1, A2, B)};
    for (int i = 0; i < 4; ++i) {
        // A rate of 1/resnor or more: the slice is as good as singular (fixed width: no guard).
        if (!fixed_width && fabs(num[i]) * resnor >= fabs(det))
            return 0;
        x[i] = num[i] / det;
    }
    return 1;
}

// Solves level k and completes everything formed with the newest rates at 0. Nothing reaches the
// slice unless the rates are accepted.
int spring_deriv_calculator_srf_srf::stage_solve(int k, v_bl_contacts *slice) {
    track &L = side[0], &R = side[1];
    vector const B = R.O[k] - L.O[k];
    double const b = plane_rhs(k, slice->plane_pt);
    double x[4];
    if (!rates(B, b, x))
        return 0;
    for (int s = 0; s < 2; ++s) {
        track &t = side[s];
        SVEC &S = *t.sv;
        double const u = x[2 * s], w = x[2 * s + 1];
        t.x[k][0] = u;
        t.x[k][1] = w;
        // The newest rates enter the k-th derivatives only through the first partials, so adding
        // these terms gives the same as forming the whole chain rule again.
        t.P[k] += u * S.Pu() + w * S.Pv();
        t.N[k] += u * t.Npart[1][0] + w * t.Npart[0][1];
        // The normals' k-th derivatives are linear in the newest rates: formed again whole.
        unit_normals(t, k);
    }
    if (fixed_width)
        fw_radius_rates(k);
    for (track &t : side)
        centre(t, k);
    double *const params = order_rates(k);
    for (int i = 0; i < 4; ++i)
        params[i] = x[i];
    if (fixed_width) {
        double *lr[3] = {&slice->left_rad_v, &slice->left_rad_vv, &slice->left_rad_vvv};
        double *rr[3] = {&slice->right_rad_v, &slice->right_rad_vv, &slice->right_rad_vvv};
        *lr[k - 1] = sign_left * L.rho[k];
        *rr[k - 1] = sign_right * R.rho[k];
        radii[2 * k] = L.rho[k];
        radii[2 * k + 1] = R.rho[k];
    }
    // The left centre stands for both: the solved rates make the two sides' k-th centre
    // derivatives agree.
    keep_order(k, L.P[k], R.P[k], L.n[k], R.n[k], L.O[k]);
    write_slice_order(slice, k, L.P[k], R.P[k], L.n[k], R.n[k], L.O[k]);
    done_level = k;
    return 1;
}

void spring_deriv_calculator_srf_srf::slice_1st_derivs(v_bl_contacts *slice) {
    if (!level_ready(1, slice))
        return;
    stage_tangents(1);
    stage_centres(1);
    // Runs after stage_tangents, which fills the normal partials it reads. Levels 2 and 3 use its
    // columns and det unchanged.
    if (!set_matrix(slice))
        return;
    sys_rhs = side[1].O[1] - side[0].O[1];
    stage_solve(1, slice);
}

void spring_deriv_calculator_srf_srf::slice_2nd_derivs(v_bl_contacts *slice) {
    if (!level_ready(2, slice))
        return;
    if (!(fabs(det) >= contact_angle_tolerance(slice)))
        return;
    stage_tangents(2);
    stage_centres(2);
    stage_solve(2, slice);
}

void spring_deriv_calculator_srf_srf::slice_3rd_derivs(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    if (!(fabs(det) >= contact_angle_tolerance(slice)))
        return;
    stage_tangents(3);
    slice_3rd_derivs_2(slice);
}

// Can test for level 3 again because done_level moves only in stage_solve, so it is still 2 here.
void spring_deriv_calculator_srf_srf::slice_3rd_derivs_2(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    stage_centres(3);
    slice_3rd_derivs_3(slice);
}

void spring_deriv_calculator_srf_srf::slice_3rd_derivs_3(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    stage_solve(3, slice);
}

void spring_deriv_calculator_srf_srf::slice_1st_derivs_FW(v_bl_contacts *slice) {
    if (!level_ready(1, slice))
        return;
    stage_tangents(1);
    // The matrix first: it sets S, which the radius rates need.
    if (!set_matrix(slice))
        return;
    stage_centres(1);
    stage_solve(1, slice);
}

// The matrix and S from level 1 still hold, so unlike there the centres can follow the tangents
// directly.
void spring_deriv_calculator_srf_srf::slice_2nd_derivs_FW(v_bl_contacts *slice) {
    if (!level_ready(2, slice))
        return;
    stage_tangents(2);
    stage_centres(2);
    stage_solve(2, slice);
}

void spring_deriv_calculator_srf_srf::slice_3rd_derivs_FW(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    stage_tangents(3);
    slice_3rd_derivs_2_FW(slice);
}

void spring_deriv_calculator_srf_srf::slice_3rd_derivs_2_FW(v_bl_contacts *slice) {
    if (!level_ready(3, slice))
        return;
    // Forms the normals, the radius rates and the centres without the newest parameter rates;
    // stage_solve then forms all three again with them.
    stage_centres(3);
    stage_solve(3, slice);
}
