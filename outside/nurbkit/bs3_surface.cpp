/*
 * Creates, compares, evaluates, edits and stores B-spline surfaces held as records behind handles.
 * A net is kept row by row with v running fastest, so point (i, j) is entry i * nv + j, and
 * weights sit beside the points rather than multiplied in. Most editing is written for u only: the
 * surface is viewed as one curve in u by as_u_curve, worked on by the curve routines and rebuilt
 * by from_u_curve. The v versions transpose, use the same u path and transpose back. New records
 * are held by owning pointers until they are wrapped or swapped into a handle, so an early return
 * frees them.
 */
#include "outside/nurbkit/bs3_surface.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_ops.h"
#include "outside/nurbkit/bs_surf_def.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

// One deleter with an overload for each record type, so that curve and surface records can share
// it in the two pointer aliases below.
struct rec_free {
    void operator()(curve_rec *c) const { free_rec(c); }
    void operator()(surf_rec *s) const { free_surf(s); }
};
using crec_ptr = std::unique_ptr<curve_rec, rec_free>;
using srec_ptr = std::unique_ptr<surf_rec, rec_free>;

// The entry check of functions that have no sensible answer for a null surface. Those that do have
// one test for null themselves and do not come here.
surf_rec *need(bs3_surface s) {
    if (s == nullptr)
        raise(NK_NULL_SURFACE);
    return s->rec;
}

position pos_of(double const *x) { return position(x[0], x[1], x[2]); }
vector vec_of(double const *x) { return vector(x[0], x[1], x[2]); }

// Replaces the handle's record (the old one freed).
void replace(bs3_surface s, surf_rec *r) {
    // The old record is gone after this, so r must be fully built from it beforehand and must not
    // point into its arrays.
    free_surf(s->rec);
    s->rec = r;
}

// Two different tests under one name. With tol 0 the records must match in structure and bit for
// bit in knots, points and weights; otherwise the surfaces are compared as maps from (u, v) to
// space. In neither case is fitol compared.
bool same_rec(surf_rec const *a, surf_rec const *b, double tol) {
    if (tol == 0.0) {
        if (a->pu != b->pu || a->pv != b->pv || a->nu != b->nu || a->nv != b->nv || a->form_u != b->form_u ||
            a->form_v != b->form_v || (a->w == nullptr) != (b->w == nullptr))
            return false;
        size_t n = (size_t)a->nu * (size_t)a->nv;
        // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as different here.
        // The sizes were found equal above, so one set of counts serves both records.
        return memcmp(a->ku, b->ku, sizeof(double) * (size_t)(a->nu + a->pu + 1)) == 0 &&
               memcmp(a->kv, b->kv, sizeof(double) * (size_t)(a->nv + a->pv + 1)) == 0 &&
               memcmp(a->cp, b->cp, sizeof(double) * n * 3) == 0 &&
               (a->w == nullptr || memcmp(a->w, b->w, sizeof(double) * n) == 0);
    }
    // The parameter ranges have to agree too, so the same shape under another parametrisation is
    // reported as different. Degrees and knots may differ, since only positions are sampled from
    // here on.
    double e = knot_tol + tol;
    if (fabs(u_start(a) - u_start(b)) > e || fabs(u_end(a) - u_end(b)) > e || fabs(v_start(a) - v_start(b)) > e ||
        fabs(v_end(a) - v_end(b)) > e)
        return false;
    // Samples: a grid over every bispan of both.
    for (surf_rec const *s : {a, b})
        for (int ku = s->pu; ku < s->nu; ++ku) {
            // Repeated knots give spans of zero length, which hold no surface and would only
            // repeat samples.
            if (!(s->ku[ku + 1] > s->ku[ku]))
                continue;
            for (int kv = s->pv; kv < s->nv; ++kv) {
                if (!(s->kv[kv + 1] > s->kv[kv]))
                    continue;
                // Five by five points per bispan, edges included. Going over the bispans of both
                // surfaces means that a knot present in only one of them still gets samples on
                // either side.
                for (int i = 0; i <= 4; ++i)
                    for (int j = 0; j <= 4; ++j) {
                        double u = s->ku[ku] + (s->ku[ku + 1] - s->ku[ku]) * i / 4.0;
                        double v = s->kv[kv] + (s->kv[kv + 1] - s->kv[kv]) * j / 4.0;
                        double pa[3], pb[3];
                        eval_surf(a, u, v, 0, 0, 0, pa);
                        eval_surf(b, u, v, 0, 0, 0, pb);
                        double d2 = 0.0;
                        for (int d = 0; d < 3; ++d)
                            d2 += (pa[d] - pb[d]) * (pa[d] - pb[d]);
                        if (d2 > tol * tol)
                            return false;
                    }
            }
        }
    return true;
}

// Full knot vector from n + p + 1 or n + p - 1 values; false when neither.
bool full_knots(int n, int p, int m, double const *K, std::vector<double> &out) {
    // Two conventions are accepted. For n = 4 and p = 3 the full vector has 8 values; a vector of
    // 6, such as 0 0 0 1 1 1, lacks the outermost knot at each end and becomes 0 0 0 0 1 1 1 1.
    if (K == nullptr)
        return false;
    if (m == n + p + 1) {
        out.assign(K, K + m);
    } else if (m == n + p - 1 && m > 0) {
        // This branch appends, unlike the assign above, so out has to come in empty.
        out.push_back(K[0]);
        out.insert(out.end(), K, K + m);
        out.push_back(K[m - 1]);
    } else {
        return false;
    }
    for (double k : out)
        if (!isfinite(k))
            return false;
    // Equal neighbours are allowed, as multiple knots need them; only a decreasing step is
    // refused. The finite test comes first because a NaN would pass this comparison.
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i + 1] < out[i])
            return false;
    return true;
}

// Clamped means that the first p + 1 knots are equal and the last p + 1 are too, which makes the
// surface start and end on its outer rows of points. K must be a full vector of n + p + 1 values.
// The comparison is exact, so ends that differ by rounding are sent through clamping.
bool clamped(int n, int p, std::vector<double> const &K) {
    for (int i = 0; i < p; ++i)
        if (K[(size_t)i] != K[(size_t)p] || K[K.size() - 1 - (size_t)i] != K[(size_t)n])
            return false;
    return true;
}

// Pole code of the u direction: 1 the row at u start collapses, 2 the one at u end.
int pole_code(surf_rec const *s) {
    // Only the points of an end row are compared, each with the first of its row. Weights do not
    // matter, because a weighted mean of coincident points is that same point. If both end rows
    // collapse, the code is 3.
    double tol = abs_tol();
    int code = 0;
    for (int side = 0; side < 2; ++side) {
        int i = side == 0 ? 0 : s->nu - 1;
        bool point = true;
        double const *P0 = s->cp + (size_t)(i * s->nv) * 3;
        for (int j = 1; j < s->nv && point; ++j) {
            double const *P = s->cp + (size_t)(i * s->nv + j) * 3;
            double d2 = 0.0;
            for (int d = 0; d < 3; ++d)
                d2 += (P[d] - P0[d]) * (P[d] - P0[d]);
            point = d2 <= tol * tol;
        }
        if (point)
            code |= side == 0 ? 1 : 2;
    }
    return code;
}

// Tells whether the weights change along u in some column, by exact comparison with the first row.
// Rows of (1, 0.7) and (1, 0.7) give false here although the surface has weights; the transposed
// surface gives true.
bool rational_in_u(surf_rec const *s) {
    if (s->w == nullptr)
        return false;
    for (int j = 0; j < s->nv; ++j)
        for (int i = 1; i < s->nu; ++i)
            if (s->w[i * s->nv + j] != s->w[j])
                return true;
    return false;
}

// The parameter line at u = t (in_v 0: the curve along v) or at v = t (in_v 1: along u):
// homogeneous combination of the rows, or of the columns, read in place.
curve_rec *param_line(surf_rec const *s, int in_v, double t) {
    curve_rec cu = knot_view(s, in_v);
    // On a periodic surface t may lie outside the base range, so it is brought back before the
    // span is looked up. The span and the basis values below must use this same t.
    t = wrap(&cu, t);
    int k = find_span(&cu, t, 0);
    int const p = in_v ? s->pv : s->pu, n = in_v ? s->nv : s->nu;
    int const q = in_v ? s->pu : s->pv, m = in_v ? s->nu : s->nv;
    // Point i across, j along the line.
    auto index = [&](int i, int j) { return in_v ? j * s->nv + i : i * s->nv + j; };
    // Basis values at t: the curve of one coefficient per row.
    double N[max_degree + 1];
    {
        // On span k only the p + 1 functions k - p to k can be nonzero. Each is read off by giving
        // its coefficient the value 1 and the rest 0: with p = 2 and k = 4, coefficients 2, 3 and
        // 4 take their turn. The unit vector is reset after each probe.
        std::vector<double> unit((size_t)n, 0.0);
        curve_rec probe = cu;
        probe.dim = 1;
        probe.cp = unit.data();
        probe.form = form_open;
        for (int r = 0; r <= p; ++r) {
            unit[(size_t)(k - p + r)] = 1.0;
            eval(&probe, t, 0, 0, &N[r]);
            unit[(size_t)(k - p + r)] = 0.0;
        }
    }
    bool rational = s->w != nullptr;
    curve_rec *c = make_rec(3, q, m, rational);
    c->form = in_v ? s->form_u : s->form_v;
    memcpy(c->knots, in_v ? s->ku : s->kv, sizeof(double) * (size_t)(m + q + 1));
    for (int j = 0; j < m; ++j) {
        // Sums weighted points and weights separately; a rational line cannot be had by blending
        // the plain points. For a polynomial surface the weights count as 1 and h[3] is the sum of
        // the basis values, 1 up to rounding.
        double h[4] = {0, 0, 0, 0};
        for (int r = 0; r <= p; ++r) {
            int const idx = index(k - p + r, j);
            double w = s->w != nullptr ? s->w[idx] : 1.0;
            double const *P = s->cp + (size_t)idx * 3;
            for (int d = 0; d < 3; ++d)
                h[d] += N[r] * w * P[d];
            h[3] += N[r] * w;
        }
        // Keeps a vanishing weight sum from being used as a divisor.
        double w = h[3] > 1e-300 ? h[3] : 1.0;
        for (int d = 0; d < 3; ++d)
            c->cp[(size_t)j * 3 + d] = h[d] / w;
        if (rational)
            c->w[j] = w;
    }
    if (rational)
        tidy_weights(c);
    return c;
}

curve_rec *v_line(surf_rec const *s, double u) { return param_line(s, 0, u); }

}  // namespace

bs3_surface_evaluator::~bs3_surface_evaluator() = default;
size_t bs3_surface_evaluator::max_nodes() const { return 0; }

// ---- copy, delete, comparison, transform, print

bs3_surface bs3_surface_copy(bs3_surface s) { return s == nullptr ? nullptr : wrap_s(copy_surf(s->rec)); }

// Takes the handle by reference so that the caller's variable is null afterwards and a repeated
// call on it does nothing.
void bs3_surface_delete(bs3_surface &s) {
    if (s != nullptr)
        free_surf(unwrap_s(s));
    s = nullptr;
}

// Two null surfaces are the same; a null and a real one are not.
int bs3_surface_same(bs3_surface a, bs3_surface b, double tol) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return same_rec(a->rec, b->rec, tol);
}

void bs3_surface_trans(bs3_surface s, transf const &T) {
    if (s == nullptr || omitted(T) || T.identity())
        return;
    // The curve helper transforms any run of points: view the net as one curve.
    curve_rec view;
    view.dim = 3;
    view.degree = 1;
    // The whole net becomes one run of nu * nv points. The view borrows the record's array, so the
    // points are changed in place and nothing has to be copied back.
    view.ncp = s->rec->nu * s->rec->nv;
    view.rational = 0;
    view.form = form_open;
    view.knots = nullptr;
    view.cp = s->rec->cp;
    // Weights are left out because they do not change: an affine map applied to the control points
    // alone moves a rational surface correctly.
    view.w = nullptr;
    transform_points(&view, T);
    // The fit tolerance is a distance, so it grows with the surface: 0.001 under a scaling of 2
    // becomes 0.002.
    s->rec->fitol *= T.scaling();
}

void bs3_surface_debug(bs3_surface s, char const *leader, FILE *fp) {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    if (s == nullptr) {
        fprintf(fp, "%sbs3_surface: none\n", leader);
        return;
    }
    surf_rec const *r = s->rec;
    // Indexed directly by the stored form, so the order of the words must follow the values of
    // form_open, form_closed and form_periodic.
    static char const *forms[] = {"open", "closed", "periodic"};
    fprintf(fp, "%sbs3_surface: degree %d x %d, %s, %s x %s, %d x %d points\n", leader, r->pu, r->pv,
            r->w != nullptr ? "rational" : "polynomial", forms[r->form_u], forms[r->form_v], r->nu, r->nv);
    fprintf(fp, "%s  u knots:", leader);
    for (int i = 0; i < r->nu + r->pu + 1; ++i)
        fprintf(fp, " %.15g", r->ku[i]);
    fprintf(fp, "\n%s  v knots:", leader);
    for (int i = 0; i < r->nv + r->pv + 1; ++i)
        fprintf(fp, " %.15g", r->kv[i]);
    fprintf(fp, "\n");
    for (int i = 0; i < r->nu; ++i)
        for (int j = 0; j < r->nv; ++j) {
            double const *P = r->cp + (size_t)(i * r->nv + j) * 3;
            fprintf(fp, "%s  %d %d: %.15g %.15g %.15g", leader, i, j, P[0], P[1], P[2]);
            if (r->w != nullptr)
                fprintf(fp, "  w %.15g", r->w[i * r->nv + j]);
            fprintf(fp, "\n");
        }
}

// ---- control data

bs3_surface bs3_surface_from_ctrlpts(int deg_u, int rational_u, int form_u, int, int num_u, int deg_v,
                                     int rational_v, int form_v, int, int num_v, position const *ctrlpts,
                                     double const *weights, double, int num_knots_u, double const *knots_u,
                                     int num_knots_v, double const *knots_v, double) {
    if (deg_u < 1 || deg_u > max_degree || deg_v < 1 || deg_v > max_degree || num_u < deg_u + 1 ||
        num_v < deg_v + 1 || ctrlpts == nullptr)
        return nullptr;
    // A record has weights for all its points or for none, so being rational in one direction is
    // enough to require the full array.
    bool rational = rational_u || rational_v;
    if (rational && weights == nullptr)
        return nullptr;
    std::vector<double> KU, KV;
    if (!full_knots(num_u, deg_u, num_knots_u, knots_u, KU) || !full_knots(num_v, deg_v, num_knots_v, knots_v, KV))
        return nullptr;
    srec_ptr s(make_surf(deg_u, deg_v, num_u, num_v, rational));
    memcpy(s->ku, KU.data(), sizeof(double) * KU.size());
    memcpy(s->kv, KV.data(), sizeof(double) * KV.size());
    for (int i = 0; i < num_u * num_v; ++i)
        for (int d = 0; d < 3; ++d)
            s->cp[(size_t)i * 3 + d] = ctrlpts[i].coordinate(d);
    if (rational)
        memcpy(s->w, weights, sizeof(double) * (size_t)num_u * (size_t)num_v);
    // The weights have already been copied, but the record still belongs to s and is freed on this
    // return. The negated comparison turns away zero and negative values.
    for (int i = 0; rational && i < num_u * num_v; ++i)
        if (!isfinite(weights[i]) || !(weights[i] > 0.0))
            return nullptr;
    // Checks the length of the active range, from knot p to knot n, rather than of the whole
    // vector; unclamped knots reach beyond it at both ends.
    if (!(KU[(size_t)num_u] - KU[(size_t)deg_u] > knot_tol) || !(KV[(size_t)num_v] - KV[(size_t)deg_v] > knot_tol))
        return nullptr;
    // Unclamped knots: clamp through the curve engine, one direction at a time.
    for (int dir = 0; dir < 2; ++dir) {
        bool ok = dir == 0 ? clamped(num_u, deg_u, KU) : clamped(num_v, deg_v, KV);
        if (ok)
            continue;
        // The pass works on a copy, transposed for v, and s is replaced only by a finished result.
        // If both directions need clamping, the v pass therefore starts from the surface already
        // clamped in u.
        surf_rec *t = dir == 0 ? copy_surf(s.get()) : transpose(s.get());
        srec_ptr tp(t);
        curve_rec *c = clamp(as_u_curve(t));
        crec_ptr cp(c);
        surf_rec *back = from_u_curve(c, t);
        if (back == nullptr)
            return nullptr;
        // In the v pass the result has its directions exchanged, so it is transposed again and the
        // intermediate record freed here, as no pointer owns it.
        if (dir == 1) {
            s.reset(transpose(back));
            free_surf(back);
        } else {
            s.reset(back);
        }
    }
    // The forms are set on the final record, after the clamping passes that may have rebuilt or
    // transposed it. Any code other than 1 or 2 means open.
    s->form_u = form_u == 2 ? form_periodic : form_u == 1 ? form_closed : form_open;
    s->form_v = form_v == 2 ? form_periodic : form_v == 1 ? form_closed : form_open;
    if (validate_surf(s.get()) != nullptr)
        return nullptr;
    tidy_surf_weights(s.get());
    return wrap_s(s.release());
}

void bs3_surface_to_array(bs3_surface s, int &deg_u, int &rational_u, int &form_u, int &pole_u, int &num_u,
                          int &deg_v, int &rational_v, int &form_v, int &pole_v, int &num_v, position *&ctrlpts,
                          double *&weights, int &num_knots_u, double *&knots_u, int &num_knots_v,
                          double *&knots_v) {
    // Every output is cleared first, so a null surface leaves zero counts and null arrays that the
    // caller can test.
    deg_u = rational_u = form_u = pole_u = num_u = deg_v = rational_v = form_v = pole_v = num_v = 0;
    num_knots_u = num_knots_v = 0;
    ctrlpts = nullptr;
    weights = knots_u = knots_v = nullptr;
    if (s == nullptr)
        return;
    surf_rec const *r = s->rec;
    deg_u = r->pu;
    deg_v = r->pv;
    num_u = r->nu;
    num_v = r->nv;
    form_u = r->form_u;
    form_v = r->form_v;
    rational_u = rational_in_u(r);
    {
        // The u tests are reused for v on a transposed copy, which lives only for this block.
        srec_ptr t(transpose(r));
        rational_v = rational_in_u(t.get());
        pole_v = pole_code(t.get());
    }
    // A rational surface whose weights vary in neither direction alone still has weights.
    if (r->w != nullptr && !rational_u && !rational_v)
        rational_u = rational_v = 1;
    pole_u = pole_code(r);
    int n = r->nu * r->nv;
    // The arrays are allocated with new[] and pass to the caller, who releases each with delete[].
    // weights stays null for a polynomial surface. The knot vectors are given in full, n + p + 1
    // values, a length that bs3_surface_from_ctrlpts accepts.
    ctrlpts = new position[(size_t)n];
    for (int i = 0; i < n; ++i)
        ctrlpts[i] = pos_of(r->cp + (size_t)i * 3);
    if (r->w != nullptr) {
        weights = new double[(size_t)n];
        memcpy(weights, r->w, sizeof(double) * (size_t)n);
    }
    num_knots_u = r->nu + r->pu + 1;
    num_knots_v = r->nv + r->pv + 1;
    knots_u = new double[(size_t)num_knots_u];
    knots_v = new double[(size_t)num_knots_v];
    memcpy(knots_u, r->ku, sizeof(double) * (size_t)num_knots_u);
    memcpy(knots_v, r->kv, sizeof(double) * (size_t)num_knots_v);
}

// ---- evaluation

void bs3_surface_eval(par_pos const &uv, bs3_surface s, position &P, vector *first, vector *second) {
    surf_rec const *r = need(s);
    // The highest order asked for decides the evaluation. Asking for second alone still works,
    // since the lower orders are computed along with it.
    int nd = second != nullptr ? 2 : first != nullptr ? 1 : 0;
    // Six vectors in a fixed order: the point, Su, Sv, Suu, Suv, Svv. Hence first needs room for
    // two vectors and second for three.
    double out[3 * 6];
    eval_surf(r, uv.u, uv.v, 0, 0, nd, out);
    if (!omitted(P))
        P = pos_of(out);
    if (first != nullptr) {
        first[0] = vec_of(out + 3);
        first[1] = vec_of(out + 6);
    }
    if (second != nullptr) {
        second[0] = vec_of(out + 9);
        second[1] = vec_of(out + 12);
        second[2] = vec_of(out + 15);
    }
}

position bs3_surface_position(par_pos const &uv, bs3_surface s) {
    double out[3];
    eval_surf(need(s), uv.u, uv.v, 0, 0, 0, out);
    return pos_of(out);
}

int bs3_surface_evaluate(par_pos const &uv, bs3_surface s, position &P, vector **derivs, int nd, int u_side,
                         int v_side) {
    surf_rec const *r = need(s);
    // The clamp must precede the evaluation, because the buffer below has a fixed size: 21
    // vectors, which is 1 + 2 + 3 + 4 + 5 + 6 and so covers orders 0 to 5.
    if (nd > max_deriv)
        nd = max_deriv;
    if (nd < 0)
        nd = 0;
    double out[3 * 21];
    int got = eval_surf(r, uv.u, uv.v, u_side, v_side, nd, out);
    if (!omitted(P))
        P = pos_of(out);
    // derivs[L - 1] receives the L + 1 partial derivatives of order L, from all in u to all in v.
    // A null entry skips that order, and orders above the returned count are left unwritten.
    if (derivs != nullptr)
        for (int L = 1; L <= got; ++L)
            if (derivs[L - 1] != nullptr)
                for (int m = 0; m <= L; ++m)
                    derivs[L - 1][m] = vec_of(out + 3 * (level_offset(L) + m));
    return got;
}

int bs3_surface_accurate_derivs(bs3_surface s) { return s == nullptr ? 0 : max_deriv; }

namespace {

// Fundamental forms at uv: E F G, L M N and the unit normal; false where Su x Sv vanishes.
bool forms(surf_rec const *r, par_pos const &uv, double f1[3], double f2[3], vector &Su, vector &Sv, vector &n) {
    double out[3 * 6];
    eval_surf(r, uv.u, uv.v, 0, 0, 2, out);
    Su = vec_of(out + 3);
    Sv = vec_of(out + 6);
    vector m = Su * Sv;
    double L = m.len();
    // At a pole or where the two tangents are parallel there is no normal. Su and Sv are set by
    // then, which bs3_surface_prin_curv uses in its fallback; f1, f2 and n are not.
    if (!(L > 0.0))
        return false;
    n = m / L;
    f1[0] = Su % Su;
    f1[1] = Su % Sv;
    f1[2] = Sv % Sv;
    f2[0] = vec_of(out + 9) % n;
    f2[1] = vec_of(out + 12) % n;
    f2[2] = vec_of(out + 15) % n;
    return true;
}

}  // namespace

void bs3_surface_prin_curv(par_pos const &uv, bs3_surface s, unit_vector &d1, double &k1, unit_vector &d2,
                           double &k2) {
    surf_rec const *r = need(s);
    double f1[3], f2[3];
    vector Su, Sv, n;
    if (!forms(r, uv, f1, f2, Su, Sv, n)) {
        // With no normal there is no curvature to measure: both are given as 0 and the parameter
        // directions stand in for the principal ones.
        k1 = k2 = 0.0;
        d1 = unit_of(Su);
        d2 = unit_of(Sv);
        return;
    }
    double E = f1[0], F = f1[1], G = f1[2], L = f2[0], M = f2[1], N = f2[2];
    double det = E * G - F * F;
    // Mean and Gauss curvature, then the roots of k^2 - 2 H k + K.
    double H = (E * N - 2.0 * F * M + G * L) / (2.0 * det);
    double K = (L * N - M * M) / det;
    // In exact arithmetic H * H - K is not negative. At an umbilic, where both curvatures agree,
    // rounding can push it slightly below 0, and the square root must not see that.
    double disc = H * H - K;
    double root = sqrt(disc > 0.0 ? disc : 0.0);
    // As root is not negative, k1 is the larger signed curvature, not the larger in size. With E =
    // G = 1, F = 0, L = 2 and M = N = 0, H is 1, K is 0 and root is 1, giving k1 = 2 and k2 = 0.
    k1 = H + root;
    k2 = H - root;
    // Directions: (L - k E) a + (M - k F) b = 0, or the other row when that one vanishes.
    auto dir = [&](double k) {
        double a1 = L - k * E, b1 = M - k * F, a2 = M - k * F, b2 = N - k * G;
        double a, b;
        // Both rows describe the same direction, and the larger one loses less to rounding. In the
        // example above, k = 2 makes the first row (0, 0) and the second (0, -2), so a = 2 and b =
        // 0: the direction is Su.
        if (fabs(a1) + fabs(b1) >= fabs(a2) + fabs(b2)) {
            a = -b1;
            b = a1;
        } else {
            a = -b2;
            b = a2;
        }
        // Both rows vanish at an umbilic, where every tangent direction is principal, so Su is
        // taken.
        if (fabs(a) + fabs(b) == 0.0) {
            a = 1.0;
            b = 0.0;
        }
        return unit_of(Su * a + Sv * b);
    };
    d1 = dir(k1);
    if (root > 0.0)
        d2 = dir(k2);
    else
        d2 = unit_of(n * d1);
    if (root > 0.0) {
        // Keep the pair orthogonal and right-handed about the normal.
        d2 = unit_of(n * d1);
    }
}

double bs3_surface_cross(par_pos const &uv, bs3_surface s, unit_vector const &dir) {
    surf_rec const *r = need(s);
    double f1[3], f2[3];
    vector Su, Sv, n;
    if (!forms(r, uv, f1, f2, Su, Sv, n))
        return 0.0;
    // The curvature is measured across dir: in the section along the tangent perpendicular to it.
    // The product with n also drops any part of dir along the normal. A dir parallel to n gives a
    // zero t, den becomes 0 and the answer is 0.
    vector t = n * dir;
    // t = a Su + b Sv by the first form.
    double E = f1[0], F = f1[1], G = f1[2];
    double det = E * G - F * F;
    if (!(det > 0.0))
        return 0.0;
    // Dotting t with Su and Sv gives two linear equations for a and b, solved by Cramer's rule.
    // For orthogonal tangents with |Su| = 2 and a unit t along Su, tu is 2, E is 4 and a comes out
    // as 0.5.
    double tu = t % Su, tv = t % Sv;
    double a = (G * tu - F * tv) / det, b = (E * tv - F * tu) / det;
    // The second form over the first is the normal curvature along t. The quotient does not depend
    // on the length of t, so dir need not be exactly tangent.
    double num = f2[0] * a * a + 2.0 * f2[1] * a * b + f2[2] * b * b;
    double den = E * a * a + 2.0 * F * a * b + G * b * b;
    return den > 0.0 ? num / den : 0.0;
}

// ---- enquiries

par_box bs3_surface_range(bs3_surface s) {
    // No surface (a span without an approximation): the empty box, never a read through null.
    if (s == nullptr)
        return par_box();
    surf_rec const *r = s->rec;
    return par_box(interval(u_start(r), u_end(r)), interval(v_start(r), v_end(r)));
}
// A null surface raises in the single-direction ranges, whereas bs3_surface_range answers it with
// an empty box.
interval bs3_surface_range_u(bs3_surface s) {
    surf_rec const *r = need(s);
    return interval(u_start(r), u_end(r));
}
interval bs3_surface_range_v(bs3_surface s) {
    surf_rec const *r = need(s);
    return interval(v_start(r), v_end(r));
}

namespace {
// Counts only spans of positive length inside the active range. With p = 2, n = 5 and knots 0 0 0
// 1 1 2 2 2 there are two, [0, 1] and [1, 2].
int count_spans(int p, int n, double const *K) {
    int c = 0;
    for (int k = p; k < n; ++k)
        if (K[k + 1] > K[k])
            ++c;
    return c;
}
// Must skip the same spans as count_spans so that indices 0 to count - 1 are valid. With the knots
// above, index 1 gives [1, 2]. An index outside that range gives a default interval.
interval nth_span(int i, int p, int n, double const *K) {
    int c = 0;
    for (int k = p; k < n; ++k)
        if (K[k + 1] > K[k]) {
            if (c == i)
                return interval(K[k], K[k + 1]);
            ++c;
        }
    return interval();
}
}  // namespace

int bs3_surface_nspans_u(bs3_surface s) { return s == nullptr ? 0 : count_spans(s->rec->pu, s->rec->nu, s->rec->ku); }
int bs3_surface_nspans_v(bs3_surface s) { return s == nullptr ? 0 : count_spans(s->rec->pv, s->rec->nv, s->rec->kv); }
interval bs3_surface_span_range_u(int i, bs3_surface s) {
    return s == nullptr ? interval() : nth_span(i, s->rec->pu, s->rec->nu, s->rec->ku);
}
interval bs3_surface_span_range_v(int i, bs3_surface s) {
    return s == nullptr ? interval() : nth_span(i, s->rec->pv, s->rec->nv, s->rec->kv);
}
int bs3_surface_periodic_u(bs3_surface s) { return s != nullptr && s->rec->form_u == form_periodic; }
int bs3_surface_periodic_v(bs3_surface s) { return s != nullptr && s->rec->form_v == form_periodic; }
// Periodic counts as closed as well; only the open form answers 0.
int bs3_surface_closed_u(bs3_surface s) { return s != nullptr && s->rec->form_u != form_open; }
int bs3_surface_closed_v(bs3_surface s) { return s != nullptr && s->rec->form_v != form_open; }
double bs3_surface_period_u(bs3_surface s) {
    return bs3_surface_periodic_u(s) ? u_end(s->rec) - u_start(s->rec) : 0.0;
}
double bs3_surface_period_v(bs3_surface s) {
    return bs3_surface_periodic_v(s) ? v_end(s->rec) - v_start(s->rec) : 0.0;
}

namespace {

// The parameter line (as param_line) is a point: closed and within a box of the tolerance.
int singular_line(surf_rec const *s, int in_v, double t) {
    crec_ptr c(param_line(s, in_v, t));
    // The end gap is the cheap test and rules out most lines. It is not enough alone, since a full
    // circle also has no gap, so the bounding box must be small too.
    return end_gap(c.get()) <= abs_tol() && [&] {
        double lo[3], hi[3];
        bound(c.get(), lo, hi);
        double d2 = 0.0;
        for (int d = 0; d < 3; ++d)
            d2 += (hi[d] - lo[d]) * (hi[d] - lo[d]);
        return d2 <= abs_tol() * abs_tol();
    }();
}

}  // namespace

int bs3_surface_singular_u(double u, bs3_surface s) { return singular_line(need(s), 0, u); }

int bs3_surface_singular_v(double v, bs3_surface s) { return singular_line(need(s), 1, v); }

int bs3_surface_rational_u(bs3_surface s) { return s != nullptr && rational_in_u(s->rec); }
int bs3_surface_rational_v(bs3_surface s) {
    if (s == nullptr)
        return 0;
    srec_ptr t(transpose(s->rec));
    return rational_in_u(t.get());
}
int bs3_surface_degree_u(bs3_surface s) { return s == nullptr ? 0 : s->rec->pu; }
int bs3_surface_degree_v(bs3_surface s) { return s == nullptr ? 0 : s->rec->pv; }
double bs3_surface_knottol() { return knot_tol; }
double bs3_surface_fitol(bs3_surface s) { return s == nullptr ? 0.0 : s->rec->fitol; }

int bs3_surface_planar(bs3_surface s, unit_vector &normal) {
    surf_rec const *r = need(s);
    // The net is planar when a curve through all its points is.
    curve_rec view;
    view.dim = 3;
    view.degree = 1;
    view.ncp = r->nu * r->nv;
    view.rational = 0;
    view.form = form_open;
    // The view needs a knot vector of ncp + degree + 1 values, here ncp + 2. Increasing whole
    // numbers will do, as planarity depends on the points alone.
    std::vector<double> K((size_t)view.ncp + 2);
    for (size_t i = 0; i < K.size(); ++i)
        K[i] = (double)i;
    view.knots = K.data();
    view.cp = r->cp;
    view.w = nullptr;
    // A handle on the stack around a borrowed view: it must not be deleted, and K has to outlive
    // the call.
    bs3_curve_def h{&view};
    unit_vector n;
    int code = bs3_curve_planar(&h, n);
    // Any code but 1 counts as not planar, and normal is then left untouched.
    if (code != 1)
        return 0;
    if (!omitted(normal))
        normal = n;
    return 1;
}

// ---- editing

void bs3_surface_shift_u(double d, bs3_surface s) {
    if (s == nullptr)
        return;
    // All knots move by the same amount, so their spacing, and with it the shape, stays the same.
    for (int i = 0; i < s->rec->nu + s->rec->pu + 1; ++i)
        s->rec->ku[i] += d;
}
void bs3_surface_shift_v(double d, bs3_surface s) {
    if (s == nullptr)
        return;
    for (int i = 0; i < s->rec->nv + s->rec->pv + 1; ++i)
        s->rec->kv[i] += d;
}

namespace {
void reparam_knots(int p, int n, double *K, double a, double b) {
    // Both ends are read before the loop, which overwrites them. Example with p = 2 and n = 4:
    // knots 2 2 2 3 6 6 6 mapped to [0, 1] have f = 0.25, and the 3 becomes 0.25.
    double t0 = K[p], t1 = K[n];
    double f = (b - a) / (t1 - t0);
    int N = n + p + 1;
    for (int i = 0; i < N; ++i)
        K[i] = a + (K[i] - t0) * f;
    // The scaled end knots could miss a and b by rounding. Writing p + 1 exact values at each end
    // keeps the vector clamped and makes the range exactly what was asked for.
    for (int i = 0; i <= p; ++i) {
        K[i] = a;
        K[N - 1 - i] = b;
    }
}
}  // namespace

void bs3_surface_reparam_u(double a, double b, bs3_surface s) {
    // A reversed or empty range is ignored, as it would turn the order of the knots round or
    // collapse them.
    if (s != nullptr && b > a)
        reparam_knots(s->rec->pu, s->rec->nu, s->rec->ku, a, b);
}
void bs3_surface_reparam_v(double a, double b, bs3_surface s) {
    if (s != nullptr && b > a)
        reparam_knots(s->rec->pv, s->rec->nv, s->rec->kv, a, b);
}
// This and the setters below change only the form mark. Knots and points stay as they are, so the
// caller answers for ends that really meet.
void bs3_surface_set_periodic_u(bs3_surface s) {
    if (s != nullptr)
        s->rec->form_u = form_periodic;
}
void bs3_surface_set_periodic_v(bs3_surface s) {
    if (s != nullptr)
        s->rec->form_v = form_periodic;
}
void bs3_surface_set_closed_u(bs3_surface s) {
    if (s != nullptr)
        s->rec->form_u = form_closed;
}
void bs3_surface_set_closed_v(bs3_surface s) {
    if (s != nullptr)
        s->rec->form_v = form_closed;
}
void bs3_surface_set_open_u(bs3_surface s) {
    if (s != nullptr)
        s->rec->form_u = form_open;
}
void bs3_surface_set_open_v(bs3_surface s) {
    if (s != nullptr)
        s->rec->form_v = form_open;
}

// Returns the part below t and leaves the part above in s. If everything lies below t, the
// original handle is returned and s becomes null; if nothing does, the result is null and s keeps
// the surface.
bs3_surface bs3_surface_split_u(bs3_surface &s, double t) {
    if (s == nullptr)
        return nullptr;
    surf_rec *r = s->rec;
    curve_rec *c = as_u_curve(r);
    curve_rec *lo = split_at(c, t, nullptr, nullptr);
    crec_ptr lop(lo);
    if (c == nullptr) {
        // All of it lies below t.
        bs3_surface whole = s;
        s = nullptr;
        return whole;
    }
    crec_ptr hip(c);
    if (lo == nullptr) {
        // Nothing below (at the start, or at a periodic seam, which opens).
        r->form_u = c->form;
        return nullptr;
    }
    // The original record is the pattern for both halves, so both must exist before it is
    // replaced. If either cannot be built, s is left as it was.
    surf_rec *a = from_u_curve(lo, r), *b = from_u_curve(c, r);
    if (a == nullptr || b == nullptr) {
        free_surf(a);
        free_surf(b);
        return nullptr;
    }
    replace(s, b);
    return wrap_s(a);
}

bs3_surface bs3_surface_split_v(bs3_surface &s, double t) {
    if (s == nullptr)
        return nullptr;
    bs3_surface tr = wrap_s(transpose(s->rec));
    bs3_surface lo = bs3_surface_split_u(tr, t);
    // The whole surface lies below t. lo is then only a transposed copy of it, so it is dropped
    // and the caller's own handle returned.
    if (tr == nullptr) {
        bs3_surface whole = s;
        s = nullptr;
        bs3_surface_delete(lo);
        return whole;
    }
    // Done even when nothing was split off, because a cut at a periodic seam changes the form of
    // the transposed surface and that has to reach s.
    replace(s, transpose(tr->rec));
    bs3_surface_delete(tr);
    if (lo == nullptr)
        return nullptr;
    surf_rec *l = transpose(lo->rec);
    bs3_surface_delete(lo);
    return wrap_s(l);
}

namespace {

// Raises c's degree to p and inserts knots so that a and b share one knot vector (same range).
void make_compatible(curve_rec *&a, curve_rec *&b) {
    // Raising a degree makes a new record and frees the old one, which is why both curves come in
    // by reference. No owning pointer may hold them during this call.
    while (a->degree < b->degree) {
        curve_rec *e = elevate(a);
        free_rec(a);
        a = e;
    }
    while (b->degree < a->degree) {
        curve_rec *e = elevate(b);
        free_rec(b);
        b = e;
    }
    // The first pass gives a the inner knots of b, the second gives b those of a. Equal knots are
    // gathered into a run of m, so each distinct value is handled once with its multiplicity.
    for (int pass = 0; pass < 2; ++pass) {
        curve_rec *&x = pass == 0 ? a : b;
        curve_rec *y = pass == 0 ? b : a;
        int p = y->degree;
        for (int i = p + 1; i < y->ncp;) {
            double t = y->knots[i];
            int m = 1;
            while (i + m < y->ncp && y->knots[i + m] == t)
                ++m;
            insert_knot(x, t, m);
            i += m;
        }
    }
}

// The u-curves of a and b joined, or null; v made compatible first.
surf_rec *join_recs(surf_rec const *a, surf_rec const *b) {
    // Only the v ranges must agree. The u ranges are not compared here.
    if (fabs(v_start(a) - v_start(b)) > knot_tol || fabs(v_end(a) - v_end(b)) > knot_tol)
        return nullptr;
    srec_ptr x(copy_surf(a)), y(copy_surf(b));
    // Rows can be matched point by point only when degree, count and knots in v are identical, so
    // the transposed surfaces are made compatible whenever these differ in the least.
    if (x->pv != y->pv || x->nv != y->nv ||
        memcmp(x->kv, y->kv, sizeof(double) * (size_t)(x->nv + x->pv + 1)) != 0) {
        srec_ptr tx(transpose(x.get())), ty(transpose(y.get()));
        curve_rec *cx = as_u_curve(tx.get()), *cy = as_u_curve(ty.get());
        // The ranges may still differ by up to knot_tol. They are made equal first, because knots
        // are matched by exact value in the next step.
        reparam(cy, t_start(cx), t_end(cx));
        make_compatible(cx, cy);
        // Ownership is taken only now, after the records may have been replaced by others of
        // higher degree.
        crec_ptr px(cx), py(cy);
        if (cx->ncp != cy->ncp)
            return nullptr;
        // The counts agree, so what difference remains in the knots is dropped and both surfaces
        // carry the same values.
        memcpy(cy->knots, cx->knots, sizeof(double) * (size_t)nknots(cx));
        srec_ptr bx(from_u_curve(cx, tx.get())), by(from_u_curve(cy, ty.get()));
        if (!bx || !by)
            return nullptr;
        bx->pu = cx->degree;
        by->pu = cy->degree;
        x.reset(transpose(bx.get()));
        y.reset(transpose(by.get()));
    }
    int nv = x->nv;
    double tol = abs_tol();
    // The boundaries must meet; the second's weights scaled to the first's there.
    double f = 0.0;
    for (int j = 0; j < nv; ++j) {
        // P is on the last u row of the first surface, Q on the first row of the second. With the
        // same v knots and proportional weights, equal points mean equal boundary curves.
        double const *P = x->cp + (size_t)((x->nu - 1) * nv + j) * 3;
        double const *Q = y->cp + (size_t)j * 3;
        double d2 = 0.0;
        for (int d = 0; d < 3; ++d)
            d2 += (P[d] - Q[d]) * (P[d] - Q[d]);
        if (d2 > tol * tol)
            return nullptr;
        // The weights need only be proportional along the boundary. Rows 2, 4 and 1, 2 both give
        // the ratio 2 and are joined with f = 2; rows 2, 4 and 1, 1 give 2 and then 4, and the
        // join is refused.
        double r = sweight(x.get(), x->nu - 1, j) / sweight(y.get(), 0, j);
        if (j == 0)
            f = r;
        else if (fabs(r - f) > 1e-12 * f)
            return nullptr;
    }
    crec_ptr cx(as_u_curve(x.get())), cy(as_u_curve(y.get()));
    // Scaling weighted points and weights by one common factor leaves the surface unchanged but
    // makes its boundary weights equal to those of the first.
    for (int i = 0; i < cy->ncp * cy->dim; ++i)
        cy->cp[i] *= f;
    // Equal boundary rows now: the join's tolerance is only for rounding.
    for (int i = 0; i < cy->dim; ++i)
        cy->cp[i] = cx->cp[(size_t)(cx->ncp - 1) * cx->dim + i];
    crec_ptr j(join(cx.get(), cy.get(), 1e30));
    if (!j)
        return nullptr;
    if (x->w == nullptr && y->w != nullptr) {
        // from_u_curve keeps weights only when the pattern has them.
        surf_rec *r = from_u_curve(j.get(), y.get());
        // Here the second surface served as pattern, so the v form of the first has to be set
        // explicitly.
        if (r != nullptr)
            r->form_v = x->form_v;
        return r;
    }
    return from_u_curve(j.get(), x.get());
}

}  // namespace

// On success both inputs are consumed and only the returned surface is left; on failure the result
// is null and both still belong to the caller.
bs3_surface bs3_surface_join_u(bs3_surface a, bs3_surface b) {
    if (a == nullptr || b == nullptr)
        return nullptr;
    surf_rec *r = join_recs(a->rec, b->rec);
    if (r == nullptr)
        return nullptr;
    // The joined surface is only as accurate as its worse half. This has to be read before the
    // inputs are deleted.
    r->fitol = a->rec->fitol > b->rec->fitol ? a->rec->fitol : b->rec->fitol;
    bs3_surface_delete(a);
    bs3_surface_delete(b);
    return wrap_s(r);
}

bs3_surface bs3_surface_join_v(bs3_surface a, bs3_surface b) {
    if (a == nullptr || b == nullptr)
        return nullptr;
    srec_ptr ta(transpose(a->rec)), tb(transpose(b->rec));
    surf_rec *r = join_recs(ta.get(), tb.get());
    if (r == nullptr)
        return nullptr;
    surf_rec *back = transpose(r);
    free_surf(r);
    back->fitol = a->rec->fitol > b->rec->fitol ? a->rec->fitol : b->rec->fitol;
    bs3_surface_delete(a);
    bs3_surface_delete(b);
    return wrap_s(back);
}

namespace {
// The part of r over [a, b] in u, or null.
surf_rec *subset_u(surf_rec const *r, double a, double b) {
    crec_ptr c(as_u_curve(r));
    crec_ptr piece(subset(c.get(), a, b));
    if (!piece)
        return nullptr;
    return from_u_curve(piece.get(), r);
}
}  // namespace

bs3_surface bs3_surface_subset(bs3_surface s, par_box const &region, double, double &achieved) {
    if (s == nullptr || omitted(region))
        return nullptr;
    if (!omitted(achieved))
        achieved = 0.0;
    // The result is a new surface and s keeps its own. The piece is cut by knots rather than
    // fitted, which is why the error reported above is 0.
    par_pos lo = region.low(), hi = region.high();
    surf_rec const *r = s->rec;
    // Unbounded sides keep the surface's range.
    // An axis that is not a finite interval (its ends out of order) keeps the whole range.
    bool fu = lo.u <= hi.u, fv = lo.v <= hi.v;
    double ua = fu ? lo.u : u_start(r), ub = fu ? hi.u : u_end(r);
    double va = fv ? lo.v : v_start(r), vb = fv ? hi.v : v_end(r);
    // A range of 0 to 10 cut by -2 to 4 gives 0 to 4. A periodic direction is not limited, so the
    // region may run across the seam.
    if (r->form_u != form_periodic) {
        ua = ua > u_start(r) ? ua : u_start(r);
        ub = ub < u_end(r) ? ub : u_end(r);
    }
    if (r->form_v != form_periodic) {
        va = va > v_start(r) ? va : v_start(r);
        vb = vb < v_end(r) ? vb : v_end(r);
    }
    srec_ptr a(subset_u(r, ua, ub));
    if (!a)
        return nullptr;
    // The v cut is made on the transposed u piece, so the result is in exchanged order until the
    // last transposition.
    srec_ptr t(transpose(a.get()));
    srec_ptr b(subset_u(t.get(), va, vb));
    if (!b)
        return nullptr;
    return wrap_s(transpose(b.get()));
}

par_box bs3_surface_extend(bs3_surface &s, par_box const &region, par_box const &) {
    if (s == nullptr)
        return par_box();
    if (!omitted(region)) {
        par_pos lo = region.low(), hi = region.high();
        for (int dir = 0; dir < 2; ++dir) {
            // Each direction works on a copy, so giving up leaves s unharmed. The v pass reads
            // s->rec again and thus includes an extension just made in u.
            surf_rec *r = dir == 0 ? copy_surf(s->rec) : transpose(s->rec);
            srec_ptr rp(r);
            if (r->form_u == form_periodic)
                continue;
            double a = dir == 0 ? lo.u : lo.v, b = dir == 0 ? hi.u : hi.v;
            double t0 = u_start(r), t1 = u_end(r);
            if (!(a <= b))
                continue;  // not a finite interval: nothing asked in this direction
            // The range can grow but not shrink: on [0, 1], a request for [-1, 0.5] gives [-1, 1].
            a = a < t0 ? a : t0;
            b = b > t1 ? b : t1;
            if (a == t0 && b == t1)
                continue;
            curve_rec *c = as_u_curve(r);
            extend(c, a, b);
            crec_ptr cp(c);
            surf_rec *e = from_u_curve(c, r);
            if (e == nullptr)
                continue;  // the weights would not stay positive: keep what there is
            // At least one end has moved, so the old closing of the surface no longer holds.
            e->form_u = form_open;
            if (dir == 1) {
                replace(s, transpose(e));
                free_surf(e);
            } else {
                replace(s, e);
            }
        }
    }
    // The range actually reached, which is smaller than the request where a direction is periodic
    // or could not be extended.
    return bs3_surface_range(s);
}

// ---- save

namespace {
int const max_saved_points = 10000000;
int const surface_kind = 4;
}  // namespace

void bs3_surface_save(bs3_surface s) {
    // Kind (0 none), degrees, rational, forms, counts, knot counts, knots, points, weights, fit.
    if (s == nullptr) {
        write_int(0);
        return;
    }
    surf_rec const *r = s->rec;
    // The order of the writes is the format: bs3_surface_restore reads the same sequence, and a
    // change here needs the same change there.
    write_int(surface_kind);
    write_int(r->pu);
    write_int(r->pv);
    write_int(r->w != nullptr ? 1 : 0);
    write_int(r->form_u);
    write_int(r->form_v);
    write_int(r->nu);
    write_int(r->nv);
    for (int i = 0; i < r->nu + r->pu + 1; ++i)
        write_real(r->ku[i]);
    for (int i = 0; i < r->nv + r->pv + 1; ++i)
        write_real(r->kv[i]);
    for (int i = 0; i < r->nu * r->nv * 3; ++i)
        write_real(r->cp[i]);
    if (r->w != nullptr)
        for (int i = 0; i < r->nu * r->nv; ++i)
            write_real(r->w[i]);
    write_real(r->fitol);
}

bs3_surface bs3_surface_restore() {
    int kind = read_int();
    if (kind == 0)
        return nullptr;
    if (kind != surface_kind)
        raise(NK_BAD_RECORD);
    int pu = read_int(), pv = read_int();
    // Each group is checked before the next is read, since degrees and counts decide how many
    // values follow.
    if (pu < 1 || pu > max_degree || pv < 1 || pv > max_degree)
        raise(NK_BAD_DEGREE);
    int rational = read_int();
    if (rational != 0 && rational != 1)
        raise(NK_BAD_RECORD);
    int fu = read_int(), fv = read_int();
    if (fu < form_open || fu > form_periodic || fv < form_open || fv > form_periodic)
        raise(NK_BAD_RECORD);
    int nu = read_int(), nv = read_int();
    // The product is formed in long long: two counts at the limit of 10000000 would give 1e14, far
    // beyond an int. Once it passes, the later int products of the counts fit.
    if (nu < pu + 1 || nv < pv + 1 || nu > max_saved_points || nv > max_saved_points ||
        (long long)nu * nv > max_saved_points)
        raise(NK_BAD_COUNT);
    // Gathered as the values arrive: the counts alone size nothing.
    std::vector<double> KU, KV, P, W;
    read_reals(KU, (size_t)(nu + pu + 1));
    read_reals(KV, (size_t)(nv + pv + 1));
    read_reals(P, (size_t)nu * (size_t)nv * 3);
    if (rational)
        read_reals(W, (size_t)nu * (size_t)nv);
    double fit = read_real();
    // W is empty for a polynomial surface, so the same loops serve both kinds.
    for (std::vector<double> const *v : {&KU, &KV, &P, &W})
        for (double x : *v)
            if (!isfinite(x))
                raise(NK_BAD_VALUE);
    if (!isfinite(fit) || fit < 0.0)
        raise(NK_BAD_VALUE);
    for (double x : W)
        if (!(x > 0.0))
            raise(NK_BAD_WEIGHT);
    // The record is made only after all values have been read and checked one by one;
    // validate_surf then judges the assembled whole.
    srec_ptr s(make_surf(pu, pv, nu, nv, rational != 0));
    memcpy(s->ku, KU.data(), sizeof(double) * KU.size());
    memcpy(s->kv, KV.data(), sizeof(double) * KV.size());
    memcpy(s->cp, P.data(), sizeof(double) * P.size());
    if (rational)
        memcpy(s->w, W.data(), sizeof(double) * W.size());
    s->form_u = fu;
    s->form_v = fv;
    s->fitol = fit;
    if (validate_surf(s.get()) != nullptr)
        raise(NK_BAD_KNOTS);
    return wrap_s(s.release());
}

// ---- parameter lines

bs3_curve bs3_curve_u_param_line(bs3_surface s, double v) {
    if (s == nullptr)
        return nullptr;
    // A line along u is taken at constant v, hence the 1 for in_v. The curve keeps the surface's u
    // knots, so its parameter is u itself.
    return wrap3(param_line(s->rec, 1, v));
}

bs3_curve bs3_curve_v_param_line(bs3_surface s, double u) {
    if (s == nullptr)
        return nullptr;
    return wrap3(v_line(s->rec, u));
}

namespace {
// A straight line in the (u, v) plane: degree 1, two points, and each end knot doubled to clamp
// it.
bs2_curve straight2(double u0, double v0, double u1, double v1, double t0, double t1) {
    curve_rec *c = make_rec(2, 1, 2, false);
    c->knots[0] = c->knots[1] = t0;
    c->knots[2] = c->knots[3] = t1;
    c->cp[0] = u0;
    c->cp[1] = v0;
    c->cp[2] = u1;
    c->cp[3] = v1;
    return wrap2(c);
}
}  // namespace

bs2_curve bs2_curve_u_param_line(bs3_surface s, double v) {
    if (s == nullptr)
        return nullptr;
    surf_rec const *r = s->rec;
    // The parameter of the line is u itself, so at any t it gives (t, v), the surface point that
    // bs3_curve_u_param_line has at the same t.
    bs2_curve c = straight2(u_start(r), v, u_end(r), v, u_start(r), u_end(r));
    // The ends of this line differ by one period in u, yet they are the same surface point, so the
    // mark follows the surface and not the line's own coordinates.
    if (r->form_u == form_periodic)
        c->rec->form = form_periodic;
    return c;
}

bs2_curve bs2_curve_v_param_line(bs3_surface s, double u) {
    if (s == nullptr)
        return nullptr;
    surf_rec const *r = s->rec;
    bs2_curve c = straight2(u, v_start(r), u, v_end(r), v_start(r), v_end(r));
    if (r->form_v == form_periodic)
        c->rec->form = form_periodic;
    return c;
}
