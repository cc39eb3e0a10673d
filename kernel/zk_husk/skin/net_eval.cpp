// The evaluation of net surfaces: in the cell of spans (i, j) the loft across the u curves plus
// the loft across the v curves minus the bicubic Hermite patch of the four corners. F is the u
// basis of span i, G the v basis of span j; both are computed once per evaluation, derivative
// rows only when derivatives are asked.

#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/zk_husk/skin/net_errmod.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "kernel/zk_husk/skin/skin_vknots.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

vector const zero(0.0, 0.0, 0.0);

// f[0] q0 + f[1] q1 + f[2] q2 + f[3] q3.
vector blend(double const *f, vector const &q0, vector const &q1, vector const &q2, vector const &q3) {
    return f[0] * q0 + f[1] * q1 + f[2] * q2 + f[3] * q3;
}

double blend(double const *f, double q0, double q1, double q2, double q3) {
    return f[0] * q0 + f[1] * q1 + f[2] * q2 + f[3] * q3;
}

// p moved by whole periods into range; unchanged for no positive period.
double reduce_periodic(double p, interval const &range, double period) {
    if (!(period > 0.0) || !isfinite(period))
        return p;
    double const a = range.start_pt();
    if (fabs(p - a) > 4.0 * period)
        p -= floor((p - a) / period) * period;
    for (int turns = 0; turns < 8 && !(range >> p); ++turns)
        p += p < a ? period : -period;
    return p;
}

}  // namespace

void net_spl_sur::compute_cubic_blend_vectors(int first, int second, int direction, int j, int i,
                                              double const *vk, double const *uk, bernstien_basis const &b,
                                              vector &c0, vector &c1, vector &c0_d, vector &c1_d, vector &c0_dd,
                                              vector &c1_dd) const {
    vector *const value[2] = {&c0, &c1}, *const d1[2] = {&c0_d, &c1_d}, *const d2[2] = {&c0_dd, &c1_dd};
    for (int e = 0; e < 2; ++e) {
        vector q0, q1, q2, q3;
        if (direction == 1) {
            // d/du along u curve k: the v curves' tangents at the crossings times their secant rates.
            int const k = i + e;
            corner const &lo = corners[k][j], &hi = corners[k][j + 1];
            double const h = uk[i + 1] - uk[i];
            double const r_lo = (corners[i + 1][j].t_par() - corners[i][j].t_par()) / h;
            double const r_hi = (corners[i + 1][j + 1].t_par() - corners[i][j + 1].t_par()) / h;
            q0 = lo.du() * r_lo;
            q1 = lo.twist();
            q2 = hi.twist();
            q3 = hi.du() * r_hi;
        } else {
            // d/dv along v curve l: the u curves' tangents at the crossings times their secant rates.
            int const l = j + e;
            corner const &lo = corners[i][l], &hi = corners[i + 1][l];
            double const h = vk[j + 1] - vk[j];
            double const q_lo = (corners[i][j + 1].s_par() - corners[i][j].s_par()) / h;
            double const q_hi = (corners[i + 1][j + 1].s_par() - corners[i + 1][j].s_par()) / h;
            q0 = lo.dv() * q_lo;
            q1 = lo.twist();
            q2 = hi.twist();
            q3 = hi.dv() * q_hi;
        }
        *value[e] = blend(b.rows[0], q0, q1, q2, q3);
        if (first)
            *d1[e] = blend(b.rows[1], q0, q1, q2, q3);
        if (second)
            *d2[e] = blend(b.rows[2], q0, q1, q2, q3);
    }
}

void net_spl_sur::eval_loft(int j, int i, int direction, par_pos const &uv, bernstien_basis &G, bernstien_basis &F,
                            vector &p, vector *first, vector *second) const {
    (void)uv;
    bool const need1 = first != nullptr || second != nullptr;
    bool const need2 = second != nullptr;
    // Along the two bounding curves: position-level terms Q, their derivatives along the
    // curves R and second derivatives W, in the order (value, cross, cross, value).
    vector Q[4], R[4] = {zero, zero, zero, zero}, W[4] = {zero, zero, zero, zero};
    bernstien_basis const &along = direction == 1 ? G : F;
    for (int e = 0; e < 2; ++e) {
        corner const &lo = direction == 1 ? corners[i + e][j] : corners[i][j + e];
        corner const &hi = direction == 1 ? corners[i + e][j + 1] : corners[i + 1][j + e];
        double const q0 = direction == 1 ? lo.s_par() : lo.t_par();
        double const q1 = direction == 1 ? lo.ds_par() : lo.dt_par();
        double const q2 = direction == 1 ? hi.ds_par() : hi.dt_par();
        double const q3 = direction == 1 ? hi.s_par() : hi.t_par();
        double const x = blend(along.rows[0], q0, q1, q2, q3);
        curve const *c = direction == 1 ? u_curve(i + e) : v_curve(j + e);
        position C;
        vector C1(0.0, 0.0, 0.0), C2(0.0, 0.0, 0.0);
        remap_and_eval(c, x, C, need1 ? C1 : NULL_REF, need2 ? C2 : NULL_REF, NULL_REF);
        int const slot = e == 0 ? 0 : 3;
        Q[slot] = C - position(0.0, 0.0, 0.0);
        if (need1) {
            double const x1 = blend(along.rows[1], q0, q1, q2, q3);
            R[slot] = C1 * x1;
            if (need2) {
                double const x2 = blend(along.rows[2], q0, q1, q2, q3);
                W[slot] = C2 * (x1 * x1) + C1 * x2;
            }
        }
    }
    compute_cubic_blend_vectors(need1, need2, direction, j, i, v_knots.data(), u_knots.data(), along, Q[1], Q[2],
                                R[1], R[2], W[1], W[2]);
    if (direction == 1) {
        // Across the u curves: F blends, v derivatives run along the curves.
        if (!is_null_ref(p))
            p = blend(F.rows[0], Q[0], Q[1], Q[2], Q[3]);
        if (first) {
            first[0] = blend(F.rows[1], Q[0], Q[1], Q[2], Q[3]);
            first[1] = blend(F.rows[0], R[0], R[1], R[2], R[3]);
        }
        if (second) {
            second[0] = blend(F.rows[2], Q[0], Q[1], Q[2], Q[3]);
            second[1] = blend(F.rows[1], R[0], R[1], R[2], R[3]);
            second[2] = blend(F.rows[0], W[0], W[1], W[2], W[3]);
        }
    } else {
        // Across the v curves: G blends, u derivatives run along the curves.
        if (!is_null_ref(p))
            p = blend(G.rows[0], Q[0], Q[1], Q[2], Q[3]);
        if (first) {
            first[0] = blend(G.rows[0], R[0], R[1], R[2], R[3]);
            first[1] = blend(G.rows[1], Q[0], Q[1], Q[2], Q[3]);
        }
        if (second) {
            second[0] = blend(G.rows[0], W[0], W[1], W[2], W[3]);
            second[1] = blend(G.rows[1], R[0], R[1], R[2], R[3]);
            second[2] = blend(G.rows[2], Q[0], Q[1], Q[2], Q[3]);
        }
    }
}

void net_spl_sur::eval_tensor(int j, int i, par_pos const &uv, bernstien_basis &G, bernstien_basis &F, vector &p,
                              vector *first, vector *second) const {
    (void)uv;
    double const hu = u_knots[i + 1] - u_knots[i], hv = v_knots[j + 1] - v_knots[j];
    double r[2], q[2];
    for (int e = 0; e < 2; ++e) {
        r[e] = (corners[i + 1][j + e].t_par() - corners[i][j + e].t_par()) / hu;
        q[e] = (corners[i + e][j + 1].s_par() - corners[i + e][j].s_par()) / hv;
    }
    // M[a][b]: a over (X_i, Y_i, Y_i+1, X_i+1), b over (value, cross, cross, value) in v.
    vector M[4][4];
    for (int e = 0; e < 2; ++e) {
        int const k = i + e;
        corner const &lo = corners[k][j], &hi = corners[k][j + 1];
        vector *X = M[e == 0 ? 0 : 3], *Y = M[e == 0 ? 1 : 2];
        X[0] = lo.pos();
        X[1] = lo.dv() * q[e];
        X[2] = hi.dv() * q[e];
        X[3] = hi.pos();
        Y[0] = lo.du() * r[0];
        Y[1] = lo.twist();
        Y[2] = hi.twist();
        Y[3] = hi.du() * r[1];
    }
    auto term = [&](int m, int n) {
        vector s = zero;
        for (int a = 0; a < 4; ++a)
            s += F.rows[m][a] * blend(G.rows[n], M[a][0], M[a][1], M[a][2], M[a][3]);
        return s;
    };
    if (!is_null_ref(p))
        p = term(0, 0);
    if (first) {
        first[0] = term(1, 0);
        first[1] = term(0, 1);
    }
    if (second) {
        second[0] = term(2, 0);
        second[1] = term(1, 1);
        second[2] = term(0, 2);
    }
}

void net_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (surface_module_header.level >= 10 && debug_file_ptr != nullptr)
        obri_fprintf(debug_file_ptr, "net_spl_sur::eval for par_pos %f %f\n", uv.u, uv.v);
    double u = uv.u, v = uv.v;
    if (!isfinite(u) || !isfinite(v))
        sys_error(BAD_UV_VALUE_NET);
    if (sur_data != nullptr) {
        if (periodic_u())
            u = reduce_periodic(u, bs3_surface_range_u(sur_data), param_period_u());
        if (periodic_v())
            v = reduce_periodic(v, bs3_surface_range_v(sur_data), param_period_v());
    }
    int const j = zk_find_vind(v, v_knots.data(), num_v_curves);
    int const i = zk_find_vind(u, u_knots.data(), num_u_curves);
    if (j < 0 || i < 0 || corners == nullptr || u_curves.count() < num_u_curves || v_curves.count() < num_v_curves)
        sys_error(BAD_UV_VALUE_NET);
    bool const need1 = first != nullptr || second != nullptr;
    bool const need2 = second != nullptr;
    bernstien_basis F, G;
    zk_eval_basis(need1, need2, i, u, u_knots.data(), F);
    zk_eval_basis(need1, need2, j, v, v_knots.data(), G);
    par_pos const at(u, v);
    vector pv, pu, pt;
    vector fv[2], fu[2], ft[2];
    vector sv[3], su[3], st[3];
    // Internally first derivatives go with second ones; only what was asked is written.
    vector *f_v = need1 ? fv : nullptr, *f_u = need1 ? fu : nullptr, *f_t = need1 ? ft : nullptr;
    vector *s_v = need2 ? sv : nullptr, *s_u = need2 ? su : nullptr, *s_t = need2 ? st : nullptr;
    eval_loft(j, i, 0, at, G, F, pv, f_v, s_v);
    eval_loft(j, i, 1, at, G, F, pu, f_u, s_u);
    eval_tensor(j, i, at, G, F, pt, f_t, s_t);
    if (!is_null_ref(P))
        P = position(0.0, 0.0, 0.0) + (pu + pv - pt);
    if (first)
        for (int k = 0; k < 2; ++k)
            first[k] = fu[k] + fv[k] - ft[k];
    if (second)
        for (int k = 0; k < 3; ++k)
            second[k] = su[k] + sv[k] - st[k];
}
