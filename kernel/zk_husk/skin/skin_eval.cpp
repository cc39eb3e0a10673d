// The evaluation of skin surfaces: section sampling, cross tangents, blend weights and sums, in
// the current modes and by the 2.1 rules. Quantities that vary along u are carried as jets
// (value, d/du, d2/du2), so that every u-derivative is the exact total derivative of its value.

#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "kernel/zk_husk/skin/skin_vknots.h"

namespace {

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

vector const zero_vec(0.0, 0.0, 0.0);

struct sj {
    double v = 0.0, d = 0.0, dd = 0.0;
};

struct vj {
    vector v = zero_vec, d = zero_vec, dd = zero_vec;
};

vj operator+(vj const &a, vj const &b) { return {a.v + b.v, a.d + b.d, a.dd + b.dd}; }
vj operator-(vj const &a, vj const &b) { return {a.v - b.v, a.d - b.d, a.dd - b.dd}; }
vj operator*(double f, vj const &a) { return {f * a.v, f * a.d, f * a.dd}; }
sj operator-(sj const &a, sj const &b) { return {a.v - b.v, a.d - b.d, a.dd - b.dd}; }
sj operator+(sj const &a, sj const &b) { return {a.v + b.v, a.d + b.d, a.dd + b.dd}; }
sj operator*(sj const &a, sj const &b) { return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2.0 * a.d * b.d + a.v * b.dd}; }
vj operator*(sj const &a, vj const &b) {
    return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2.0 * a.d * b.d + a.v * b.dd};
}
sj dot(vj const &a, vj const &b) {
    return {a.v % b.v, a.d % b.v + a.v % b.d, a.dd % b.v + 2.0 * (a.d % b.d) + a.v % b.dd};
}
vj cross(vj const &a, vj const &b) {
    return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2.0 * (a.d * b.d) + a.v * b.dd};
}
// 1/a for a non-zero a.
sj inv(sj const &a) {
    double const r = 1.0 / a.v;
    return {r, -a.d * r * r, 2.0 * a.d * a.d * r * r * r - a.dd * r * r};
}
// sqrt(a) for a positive a.
sj root(sj const &a) {
    double const s = sqrt(a.v);
    return {s, a.d / (2.0 * s), a.dd / (2.0 * s) - a.d * a.d / (4.0 * s * s * s)};
}
sj constant(double x) { return {x, 0.0, 0.0}; }
vj constant(vector const &x) { return {x, zero_vec, zero_vec}; }

// a / |a| with its derivatives; zero below resnor, what normalise gives.
vj unit(vj const &a) {
    double const c = a.v.len();
    if (c < resnor)
        return vj();
    return inv(root(dot(a, a))) * a;
}

// The tangent at section j of the parabola through sections j - 1, j, j + 1.
vj three_point(sj const &k0, sj const &k1, sj const &k2, vj const &p0, vj const &p1, vj const &p2) {
    sj const da = k1 - k0;
    sj const db = k2 - k1;
    sj const alpha = da * inv(da + db);
    sj const one_less = constant(1.0) - alpha;
    return (one_less * inv(da)) * (p1 - p0) + (alpha * inv(db)) * (p2 - p1);
}

// An estimate n (jet) turned into the tangent plane of normal N, on the side of w1 x N, keeping
// its length times f. Zero where it has no direction in the plane.
vj turn_into_plane(vj const &n, vj const &N, vector const &w1, double f) {
    double const s = ((w1 * N.v) % n.v) >= 0.0 ? 1.0 : -1.0;
    vj const O = s * n;
    if (O.v.len() < resnor)
        return vj();
    sj const r = root(dot(O, O));
    vj const U = inv(r) * O;
    vj const Q = dot(N, N) * U - dot(U, N) * N;
    if (Q.v.len() < resnor)
        return vj();
    sj const q = root(dot(Q, Q));
    return constant(f) * ((r * inv(q)) * Q);
}

void trace_vec(char const *label, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", label);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

void trace_pos(char const *label, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", label);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

// The blend's sums into the outputs: X, Xu and Xuu hold c0, n0, n1, c1 and their first and
// second u-derivatives; w the weight sets in the order of compute_bernstein_polynomials (w,
// wu, wuu, wv, wvv, wuv). var is the part of du that comes from knots moving with u.
struct blend_result {
    position P;
    vector du, var, dv, duu, duv, dvv;
};

vector dot4(double const *wt, vector const *x) { return wt[0] * x[0] + wt[1] * x[1] + wt[2] * x[2] + wt[3] * x[3]; }

// The same sum for the weights of a derivative, whose weights of c0 and c1 cancel (those of the
// position add to 1 everywhere): taken over c1 - c0, so that the rounding of the sections' own
// coordinates, far larger than the derivative on a large skin, stays out of it.
vector dot4_derived(double const *wt, vector const *x) { return wt[1] * x[1] + wt[2] * x[2] + wt[3] * (x[3] - x[0]); }

void blend_sums(double const w[6][4], vector const X[4], vector const Xu[4], vector const Xuu[4], int need1,
                int need2, blend_result &out) {
    double const *W = w[0], *Wu = w[1], *Wuu = w[2], *Wv = w[3], *Wvv = w[4], *Wuv = w[5];
    vector const pos = dot4(W, X);
    out.P = position(pos.x(), pos.y(), pos.z());
    if (!need1)
        return;
    // The knot terms are added in either mode (zeros when the knots stay put).
    out.var = dot4_derived(Wu, X);
    out.du = dot4(W, Xu) + out.var;
    out.dv = dot4_derived(Wv, X);
    if (!need2)
        return;
    out.duu = dot4(W, Xuu) + 2.0 * dot4_derived(Wu, Xu) + dot4_derived(Wuu, X);
    out.duv = dot4_derived(Wv, Xu) + dot4_derived(Wuv, X);
    out.dvv = dot4_derived(Wvv, X);
}

void write_results(blend_result const &r, position &P, vector *first, vector *second, bool with_var) {
    if (!is_null_ref(P))
        P = r.P;
    if (tracing(30))
        trace_pos("Position computed is : ", r.P);
    if (first != nullptr) {
        first[0] = r.du;
        first[1] = r.dv;
    }
    if (second != nullptr) {
        second[0] = r.duu;
        second[1] = r.duv;
        second[2] = r.dvv;
    }
    if (tracing(30) && (first != nullptr || second != nullptr)) {
        obri_fprintf(debug_file_ptr, "First partials computed are : \n");
        trace_vec("\t du\t: ", r.du);
        if (with_var)
            trace_vec("\t var\t: ", r.var);
        trace_vec("\t dv\t: ", r.dv);
    }
    if (tracing(30) && second != nullptr) {
        obri_fprintf(debug_file_ptr, "Second partials computed are : \n");
        trace_vec("\t duu\t: ", r.duu);
        trace_vec("\t duv\t: ", r.duv);
        trace_vec("\t dvv\t: ", r.dvv);
    }
}

void trace_sections(vector const &c0, vector const &n0, vector const &c1, vector const &n1) {
    if (!tracing(30))
        return;
    trace_vec("\tc0\t:\t", c0);
    trace_vec("\tn0\t:\t", n0);
    trace_vec("\n\tc1\t:\t", c1);
    trace_vec("\tn1\t:\t", n1);
    obri_fprintf(debug_file_ptr, "\n");
}

}  // namespace

// ---- section sampling

void skin_spl_sur::remap_and_eval(int i, curve const *c, double u, position &P, vector &d1, vector &d2,
                                  vector &d3) const {
    interval const r = c->param_range();
    double const s = r.start_pt();
    double const L = r.length();
    bool matched = false;
    double A0 = 0.0, A1 = 0.0, B0 = 0.0, B1 = 0.0;
    if (!natural_derivs.empty() && !matching_derivs.empty()) {
        A0 = natural_derivs[2 * i];
        A1 = natural_derivs[2 * i + 1];
        B0 = matching_derivs[2 * i];
        B1 = matching_derivs[2 * i + 1];
        matched = fabs(A0 - B0) >= resnor || fabs(A1 - B1) >= resnor;
    }
    bool const want1 = !is_null_ref(d1), want2 = !is_null_ref(d2), want3 = !is_null_ref(d3);
    if (!matched) {
        vector *derivs[3] = {want1 ? &d1 : nullptr, want2 ? &d2 : nullptr, want3 ? &d3 : nullptr};
        c->evaluate(s + u * L, P, derivs, 3, evaluate_curve_unknown);
        if (want1)
            d1 *= L;
        if (want2)
            d2 *= L * L;
        if (want3)
            d3 *= L * L * L;
        return;
    }
    // A zero natural end length makes the derivative there zero whatever the slope: take 1.
    double const m0 = A0 != 0.0 ? (A0 + B0) / (2.0 * A0) : 1.0;
    double const m1 = A1 != 0.0 ? (A1 + B1) / (2.0 * A1) : 1.0;
    double const w = 1.0 - u;
    double const beta1 = 3.0 * u * w * w, beta2 = 3.0 * u * u * w, beta3 = u * u * u;
    double const beta1p = 3.0 * w * w - 6.0 * u * w, beta2p = 6.0 * u * w - 3.0 * u * u, beta3p = 3.0 * u * u;
    double const beta1pp = 6.0 * u - 12.0 * w, beta2pp = 6.0 * w - 12.0 * u, beta3pp = 6.0 * u;
    double const sigma = (m0 / 3.0) * beta1 + (beta2 + beta3) - (m1 / 3.0) * beta2;
    double const sp = (m0 / 3.0) * beta1p + (beta2p + beta3p) - (m1 / 3.0) * beta2p;
    double const spp = (m0 / 3.0) * beta1pp + (beta2pp + beta3pp) - (m1 / 3.0) * beta2pp;
    double const sppp = 6.0 * m0 + 6.0 * m1 - 12.0;
    vector D1 = zero_vec, D2 = zero_vec, D3 = zero_vec;
    vector *derivs[3] = {(want1 || want2 || want3) ? &D1 : nullptr, (want2 || want3) ? &D2 : nullptr,
                         want3 ? &D3 : nullptr};
    c->evaluate(s + sigma * L, P, derivs, 3, evaluate_curve_unknown);
    D1 *= L;
    D2 *= L * L;
    D3 *= L * L * L;
    if (want1)
        d1 = sp * D1;
    if (want2)
        d2 = spp * D1 + sp * sp * D2;
    if (want3)
        d3 = sppp * D1 + 3.0 * sp * spp * D2 + sp * sp * sp * D3;
}

void skin_spl_sur::zk_calculate_surface_normal_dervs(par_pos const &uv, int need1, int need2, position P,
                                                     curve const *c, surface const *s, vector *out) const {
    double h = 0.0001;
    double const u = uv.u;
    interval const r = c->param_range();
    double const st = r.start_pt(), L = r.length();
    auto normal_at = [&](double x) { return vector(s->eval_normal(s->param(c->eval_position(st + x * L)))); };
    vector const N = s->eval_normal(s->param(P));
    out[0] = N;
    if (!need1 && !need2)
        return;
    if (u - h >= 0.0 && u + h <= 1.0) {
        vector const Nm = normal_at(u - h), Np = normal_at(u + h);
        if (need1)
            out[1] = (Np - Nm) / (2.0 * h);
        if (need2)
            out[2] = (Np + Nm - 2.0 * N) / (h * h);
        return;
    }
    if (u + h > 1.0)
        h = -h;
    vector Nm[5] = {N, zero_vec, zero_vec, zero_vec, zero_vec};
    Nm[1] = normal_at(u + h);
    Nm[2] = normal_at(u + 2.0 * h);
    if (need2) {
        Nm[3] = normal_at(u + 3.0 * h);
        Nm[4] = normal_at(u + 4.0 * h);
    }
    vector g[3];
    for (int m = 0; m < 3; ++m)
        g[m] = (-3.0 * Nm[m] + 4.0 * Nm[m + 1] - Nm[m + 2]) / (2.0 * h);
    if (need1)
        out[1] = g[0];
    if (need2)
        out[2] = (-3.0 * g[0] + 4.0 * g[1] - g[2]) / (2.0 * h);
}

namespace {

// One section sampled at u into a jet, with the third derivative beside it.
struct section_sample {
    vj c;
    vector third = zero_vec;
};

// Jets of the knots k - 1 .. k + 2 of n (index offset 1), zero where there is no knot.
void knot_jets(double const *knots, int k, int n, sj kj[4]) {
    for (int j = 0; j < 4; ++j) {
        int const idx = k - 1 + j;
        if (idx >= 0 && idx < n)
            kj[j] = constant(knots[idx]);
    }
}

// The span's two sections' tangent surfaces (null where none) and tangent factors (1 where none).
void span_tangent_surfaces(std::vector<surface *> const &surfaces, std::vector<double> const &factors, int k,
                           surface const *S[2], double f[2]) {
    S[0] = S[1] = nullptr;
    f[0] = f[1] = 1.0;
    if (!surfaces.empty()) {
        S[0] = surfaces[k];
        S[1] = surfaces[k + 1];
        if (tracing(10))
            obri_fprintf(debug_file_ptr, "skin_spl_sur::eval a Loft surface\n");
    }
    if (!factors.empty()) {
        f[0] = factors[k];
        f[1] = factors[k + 1];
    }
}

// The span's two sections sampled by eval(side, P, d1, d2, d3): the derivatives the outputs
// need, and those a side with a tangent surface needs for its normal.
template <class Eval>
void sample_span(Eval const &eval, surface const *const S[2], int need1, int need2, section_sample cs[2],
                 position pos[2]) {
    for (int side = 0; side < 2; ++side) {
        bool const has = S[side] != nullptr;
        bool const w1 = need1 || has, w2 = need2 || (has && need1), w3 = has && need2;
        eval(side, pos[side], w1 ? cs[side].c.d : NULL_REF, w2 ? cs[side].c.dd : NULL_REF,
             w3 ? cs[side].third : NULL_REF);
        cs[side].c.v = pos[side] - position(0.0, 0.0, 0.0);
    }
}

// The cross tangents of the sides marked in estimate, from the parabolas through the
// neighbouring sections (n > 2; at an end of the sections the chord's complement). eval(idx, P,
// d1, d2) samples section idx with the derivatives the outputs need.
template <class Eval>
void neighbour_tangents(Eval const &eval, sj const kj[4], int k, int n, int need1, int need2,
                        section_sample const cs[2], bool const estimate[2], vj nt[2]) {
    vj neighbour[2];
    for (int side = 0; side < 2; ++side) {
        int const idx = side == 0 ? k - 1 : k + 2;
        if (idx < 0 || idx >= n)
            continue;
        position q;
        eval(idx, q, need1 ? neighbour[side].d : NULL_REF, need2 ? neighbour[side].dd : NULL_REF);
        neighbour[side].v = q - position(0.0, 0.0, 0.0);
    }
    // T(k) and T(k + 1) where they exist.
    vj Tk, Tk1;
    if (k > 0)
        Tk = three_point(kj[0], kj[1], kj[2], neighbour[0], cs[0].c, cs[1].c);
    if (k + 2 < n)
        Tk1 = three_point(kj[1], kj[2], kj[3], cs[0].c, cs[1].c, neighbour[1]);
    sj const span_inv = inv(kj[2] - kj[1]);
    vj const chord2 = (constant(2.0) * span_inv) * (cs[1].c - cs[0].c);
    if (estimate[0])
        nt[0] = k == 0 ? chord2 - Tk1 : Tk;
    if (estimate[1])
        nt[1] = k + 2 == n ? chord2 - Tk : Tk1;
}

}  // namespace

// ---- the current evaluation

void skin_spl_sur::span_section_data(par_pos const &uv, int need1, int need2, int k, double const kdu[4][2],
                                     vector *const out[12]) const {
    int const n = num_curves;
    double const u = uv.u;
    sj kj[4];
    knot_jets(v_knots.data(), k, n, kj);
    for (int j = 0; j < 4; ++j) {
        kj[j].d = kdu[j][0];
        kj[j].dd = kdu[j][1];
    }
    surface const *S[2];
    double f[2];
    span_tangent_surfaces(tangent_surfaces, tangent_factors, k, S, f);
    section_sample cs[2];
    position pos[2];
    sample_span([&](int side, position &Q, vector &d1, vector &d2,
                    vector &d3) { remap_and_eval(k + side, section(k + side), u, Q, d1, d2, d3); },
                S, need1, need2, cs, pos);
    vj nt[2];
    bool estimate[2] = {false, false};
    if (!tangents.empty()) {
        nt[0] = constant(tangents[k]);
        nt[1] = constant(tangents[k + 1]);
    } else {
        for (int side = 0; side < 2; ++side) {
            if (S[side] != nullptr && perpendicular) {
                vector N[3] = {zero_vec, zero_vec, zero_vec};
                zk_calculate_surface_normal_dervs(uv, need1, need2, pos[side], section(k + side), S[side], N);
                vj const w = {cs[side].c.d, cs[side].c.dd, cs[side].third};
                vj const T = unit(w);
                nt[side] = constant(f[side] / 3.0) * cross(T, vj{N[0], N[1], N[2]});
            } else {
                estimate[side] = true;
            }
        }
        if (estimate[0] || estimate[1]) {
            if (n == 2) {
                vj const chord = cs[1].c - cs[0].c;
                for (int side = 0; side < 2; ++side)
                    if (estimate[side])
                        nt[side] = chord;
            } else {
                neighbour_tangents([&](int idx, position &Q, vector &d1,
                                       vector &d2) { remap_and_eval(idx, section(idx), u, Q, d1, d2); },
                                   kj, k, n, need1, need2, cs, estimate, nt);
            }
        }
    }
    if (!tangent_surfaces.empty() && !perpendicular) {
        for (int side = 0; side < 2; ++side) {
            if (S[side] == nullptr)
                continue;
            vector N[3] = {zero_vec, zero_vec, zero_vec};
            zk_calculate_surface_normal_dervs(uv, need1, need2, pos[side], section(k + side), S[side], N);
            nt[side] = turn_into_plane(nt[side], vj{N[0], N[1], N[2]}, cs[side].c.d, f[side]);
        }
    }
    vj const *const data[4] = {&cs[0].c, &cs[1].c, &nt[0], &nt[1]};
    for (int i = 0; i < 4; ++i) {
        *out[3 * i] = data[i]->v;
        *out[3 * i + 1] = data[i]->d;
        *out[3 * i + 2] = data[i]->dd;
    }
}

void skin_spl_sur::calculate_iso_data(par_pos const &uv, int need1, int need2, vector &c0, vector &c0_u,
                                      vector &c0_uu, vector &c1, vector &c1_u, vector &c1_uu, vector &n0,
                                      vector &n0_u, vector &n0_uu, vector &n1, vector &n1_u, vector &n1_uu,
                                      int &span) const {
    int const n = num_curves;
    if (n < 2)
        sys_error(BAD_UV_VALUE);
    int const k = zk_find_vind(uv.v, v_knots.data(), n);
    if (k < 0)
        sys_error(BAD_UV_VALUE);
    double const fixed[4][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    vector *const out[12] = {&c0, &c0_u, &c0_uu, &c1, &c1_u, &c1_uu, &n0, &n0_u, &n0_uu, &n1, &n1_u, &n1_uu};
    span_section_data(uv, need1, need2, k, fixed, out);
    span = k;
}

void skin_spl_sur::calculate_arcwise_data(par_pos const &uv, int need1, int need2, double *kd0, double *kd1,
                                          vector &c0, vector &c0_u, vector &c0_uu, vector &c1, vector &c1_u,
                                          vector &c1_uu, vector &n0, vector &n0_u, vector &n0_uu, vector &n1,
                                          vector &n1_u, vector &n1_uu, int &span) const {
    int const n = num_curves;
    double const u = uv.u;
    if (n < 2)
        sys_error(BAD_UV_VALUE);
    zk_recalculate_vknots(u, curves, n, v_knots[0], v_knots[n - 1], v_knots.data());
    int const k = zk_find_vind(uv.v, v_knots.data(), n);
    if (k < 0)
        sys_error(BAD_UV_VALUE);
    // t0 and t1: knots k and k + 1; for the tangent estimates t2 is knot k - 1 (knot k + 2 in
    // the first span) and t3 knot k + 2 where the span has both neighbours.
    double t0[3] = {0, 0, 0}, t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0}, t3[3] = {0, 0, 0};
    if (need1 && n > 2)
        zk_calculate_vknots_dervs(u, curves, n, k, v_knots[0], v_knots[n - 1], t0, t1, t2, t3);
    double kdu[4][2] = {{0.0, 0.0}, {t0[1], t0[2]}, {t1[1], t1[2]}, {0.0, 0.0}};
    if (k == 0) {
        kdu[3][0] = t2[1], kdu[3][1] = t2[2];
    } else {
        kdu[0][0] = t2[1], kdu[0][1] = t2[2];
        if (k + 2 < n)
            kdu[3][0] = t3[1], kdu[3][1] = t3[2];
    }
    for (int i = 0; i < 3; ++i) {
        kd0[i] = t0[i];
        kd1[i] = t1[i];
    }
    vector *const out[12] = {&c0, &c0_u, &c0_uu, &c1, &c1_u, &c1_uu, &n0, &n0_u, &n0_uu, &n1, &n1_u, &n1_uu};
    span_section_data(uv, need1, need2, k, kdu, out);
    span = k;
}

void skin_spl_sur::compute_bernstein_polynomials(int need1, int need2, int span, par_pos const &uv, double *kd0,
                                                 double *kd1, int arcwise, double &w_c0, double &w_n0,
                                                 double &w_n1, double &w_c1, double &wu_c0, double &wu_n0,
                                                 double &wu_n1, double &wu_c1, double &wuu_c0, double &wuu_n0,
                                                 double &wuu_n1, double &wuu_c1, double &wv_c0, double &wv_n0,
                                                 double &wv_n1, double &wv_c1, double &wvv_c0, double &wvv_n0,
                                                 double &wvv_n1, double &wvv_c1, double &wuv_c0, double &wuv_n0,
                                                 double &wuv_n1, double &wuv_c1) const {
    double const v = uv.v;
    // The span's knots a and e with their u-derivatives.
    double const a = v_knots[span], e = v_knots[span + 1];
    double const a1 = arcwise ? kd0[1] : 0.0, a2 = arcwise ? kd0[2] : 0.0;
    double const e1 = arcwise ? kd1[1] : 0.0, e2 = arcwise ? kd1[2] : 0.0;
    double const D = e - a;
    // Not clamped: outside the knots the end span's cubic is extrapolated.
    double const t = (v - a) / D;
    double const s = 1.0 - t;
    double const b0 = s * s * s, b1 = 3.0 * t * s * s, b2 = 3.0 * t * t * s, b3 = t * t * t;
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "\tt : %f, Bernstein : %f,%f,%f,%f\n", t, b0, b1, b2, b3);
    // The tangents' weights carry D: the cross tangents are rates per unit of v.
    w_c0 = b0 + b1;
    w_n0 = D * b1 / 3.0;
    w_n1 = -D * b2 / 3.0;
    w_c1 = b2 + b3;
    if (!need1)
        return;
    double const b0p = -3.0 * s * s, b1p = 3.0 * s * s - 6.0 * t * s, b2p = 6.0 * t * s - 3.0 * t * t,
                 b3p = 3.0 * t * t;
    double const Dp = e1 - a1;
    double const w = v - a;
    double const tu = ((v - e) * a1 - w * e1) / (D * D);
    wv_c0 = (b0p + b1p) / D;
    wv_n0 = b1p / 3.0;
    wv_n1 = -b2p / 3.0;
    wv_c1 = (b2p + b3p) / D;
    wu_c0 = (b0p + b1p) * tu;
    wu_n0 = (D * b1p * tu + b1 * Dp) / 3.0;
    wu_n1 = -(D * b2p * tu + b2 * Dp) / 3.0;
    wu_c1 = (b2p + b3p) * tu;
    if (!need2)
        return;
    double const b0pp = 6.0 * s, b1pp = 6.0 * t - 12.0 * s, b2pp = 6.0 * s - 12.0 * t, b3pp = 6.0 * t;
    double const Dpp = e2 - a2;
    double const tuu = -a2 / D + 2.0 * a1 * Dp / (D * D) - w * Dpp / (D * D) + 2.0 * w * Dp * Dp / (D * D * D);
    double const tuv = -Dp / (D * D);
    wvv_c0 = (b0pp + b1pp) / (D * D);
    wvv_n0 = b1pp / (3.0 * D);
    wvv_n1 = -b2pp / (3.0 * D);
    wvv_c1 = (b2pp + b3pp) / (D * D);
    wuu_c0 = (b0pp + b1pp) * tu * tu + (b0p + b1p) * tuu;
    wuu_n0 = (D * b1pp * tu * tu + 2.0 * b1p * tu * Dp + D * b1p * tuu + b1 * Dpp) / 3.0;
    wuu_n1 = -(D * b2pp * tu * tu + 2.0 * b2p * tu * Dp + D * b2p * tuu + b2 * Dpp) / 3.0;
    wuu_c1 = (b2pp + b3pp) * tu * tu + (b2p + b3p) * tuu;
    wuv_c0 = (b0pp + b1pp) * tu / D + (b0p + b1p) * tuv;
    wuv_n0 = (b1pp * tu + D * b1p * tuv + b1p * Dp / D) / 3.0;
    wuv_n1 = -(b2pp * tu + D * b2p * tuv + b2p * Dp / D) / 3.0;
    wuv_c1 = (b2pp + b3pp) * tu / D + (b2p + b3p) * tuv;
}

namespace {

// The weights of skin's span at uv, in the sets of blend_sums.
void span_weights(skin_spl_sur const &skin, int need1, int need2, int span, par_pos const &uv, double *kd0,
                  double *kd1, int arcwise, double w[6][4]) {
    skin.compute_bernstein_polynomials(need1, need2, span, uv, kd0, kd1, arcwise, w[0][0], w[0][1], w[0][2],
                                       w[0][3], w[1][0], w[1][1], w[1][2], w[1][3], w[2][0], w[2][1], w[2][2],
                                       w[2][3], w[3][0], w[3][1], w[3][2], w[3][3], w[4][0], w[4][1], w[4][2],
                                       w[4][3], w[5][0], w[5][1], w[5][2], w[5][3]);
}

}  // namespace

void skin_spl_sur::eval_skin(par_pos const &uv, position &P, vector *first, vector *second) const {
    int const need1 = first != nullptr || second != nullptr;
    int const need2 = second != nullptr;
    int const n = num_curves;
    // Two sections without tangent surfaces have no interior knot to move: ISO.
    int const arcwise = arc_param && (n > 2 || !tangent_surfaces.empty());
    // c0, n0, n1, c1 and their first and second u-derivatives.
    vector X[4] = {zero_vec, zero_vec, zero_vec, zero_vec};
    vector Xu[4] = {zero_vec, zero_vec, zero_vec, zero_vec};
    vector Xuu[4] = {zero_vec, zero_vec, zero_vec, zero_vec};
    double kd0[3] = {0, 0, 0}, kd1[3] = {0, 0, 0};
    int span = 0;
    if (arcwise)
        calculate_arcwise_data(uv, need1, need2, kd0, kd1, X[0], Xu[0], Xuu[0], X[3], Xu[3], Xuu[3], X[1], Xu[1],
                               Xuu[1], X[2], Xu[2], Xuu[2], span);
    else
        calculate_iso_data(uv, need1, need2, X[0], Xu[0], Xuu[0], X[3], Xu[3], Xuu[3], X[1], Xu[1], Xuu[1], X[2],
                           Xu[2], Xuu[2], span);
    trace_sections(X[0], X[1], X[3], X[2]);
    double w[6][4];
    span_weights(*this, need1, need2, span, uv, kd0, kd1, arcwise, w);
    blend_result r;
    blend_sums(w, X, Xu, Xuu, need1, need2, r);
    write_results(r, P, first, second, true);
}

// ---- the 2.1 evaluation

void skin_spl_sur::eval_2p1_skin(par_pos const &uv, position &P, vector *first, vector *second) const {
    int const need1 = first != nullptr || second != nullptr;
    int const need2 = second != nullptr;
    int const n = num_curves;
    double const u = uv.u;
    if (n < 2)
        sys_error(BAD_UV_VALUE);
    int const k = zk_find_vind(uv.v, v_knots.data(), n);
    if (k < 0)
        sys_error(BAD_UV_VALUE);
    sj kj[4];
    knot_jets(v_knots.data(), k, n, kj);
    surface const *S[2];
    double f[2];
    span_tangent_surfaces(tangent_surfaces, tangent_factors, k, S, f);
    f[0] /= 3.0;
    f[1] /= 3.0;
    section_sample cs[2];
    position pos[2];
    sample_span([&](int side, position &Q, vector &d1, vector &d2,
                    vector &d3) { remap_and_eval(k + side, section(k + side), u, Q, d1, d2, d3); },
                S, need1, need2, cs, pos);
    vj nt[2];
    if (!tangents.empty()) {
        nt[0] = constant(tangents[k]);
        nt[1] = constant(tangents[k + 1]);
    } else {
        bool estimate[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            // A side with a tangent surface takes its tangent from it, with its normal taken,
            // whatever the option (the normal would otherwise be missing with one surface).
            if (S[side] != nullptr) {
                vector N[3] = {zero_vec, zero_vec, zero_vec};
                zk_calculate_surface_normal_dervs(uv, need1, need2, pos[side], section(k + side), S[side], N);
                vj const w = {cs[side].c.d, cs[side].c.dd, cs[side].third};
                nt[side] = constant(f[side]) * cross(w, vj{N[0], N[1], N[2]});
            } else {
                estimate[side] = true;
            }
        }
        if (estimate[0] || estimate[1]) {
            if (n == 2) {
                vj const chord = (1.0 / 3.0) * (cs[1].c - cs[0].c);
                for (int side = 0; side < 2; ++side)
                    if (estimate[side])
                        nt[side] = chord;
            } else {
                neighbour_tangents([&](int idx, position &Q, vector &d1,
                                       vector &d2) { remap_and_eval(idx, section(idx), u, Q, d1, d2); },
                                   kj, k, n, need1, need2, cs, estimate, nt);
            }
        }
    }
    trace_sections(cs[0].c.v, nt[0].v, cs[1].c.v, nt[1].v);
    vector X[4], Xu[4], Xuu[4];
    vj const *const data[4] = {&cs[0].c, &nt[0], &nt[1], &cs[1].c};
    for (int i = 0; i < 4; ++i) {
        X[i] = data[i]->v;
        Xu[i] = data[i]->d;
        Xuu[i] = data[i]->dd;
    }
    double w[6][4];
    span_weights(*this, need1, need2, k, uv, nullptr, nullptr, 0, w);
    blend_result r;
    blend_sums(w, X, Xu, Xuu, need1, need2, r);
    write_results(r, P, first, second, false);
}
