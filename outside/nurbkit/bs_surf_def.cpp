/*
 * Keeps the memory, knot checks, evaluation and u/v rearranging of tensor-product surface records.
 * make_surf sizes a record's arrays and the caller fills them; validate_surf tests the result
 * before evaluation divides by knot differences and weights. Evaluation wraps the parameters,
 * finds the two knot spans, builds basis functions for both directions, sums the control points
 * along v and then u, and for rational surfaces divides the weight out. Templates fix degrees 1 to
 * 3 at compile time around one shared body. Knot work is done in u by viewing the surface as a
 * high-dimensional curve; transpose brings v within its reach.
 */
#include <math.h>
#include <string.h>

#include "outside/nurbkit/bs_surf_def.h"

namespace nk {

// The handle takes over r, so from here on the record is reached through the handle. A null record
// gives a null handle, not a handle around nothing.
bs3_surface wrap_s(surf_rec *r) {
    if (r == nullptr)
        return nullptr;
    bs3_surface s = new bs3_surf_def;
    s->rec = r;
    return s;
}

// Deletes only the handle and passes the record to the caller, who must free it or wrap it again.
// The handle itself is dead after this call.
surf_rec *unwrap_s(bs3_surface s) {
    if (s == nullptr)
        return nullptr;
    surf_rec *r = s->rec;
    delete s;
    return r;
}

// Knots and control points come back uninitialised, so the caller must fill them before the record
// is read. Weights alone start with a value, 1, which leaves the shape unchanged until they are
// set.
surf_rec *make_surf(int pu, int pv, int nu, int nv, bool rational) {
    surf_rec *s = new surf_rec;
    s->pu = pu;
    s->pv = pv;
    s->nu = nu;
    s->nv = nv;
    s->form_u = s->form_v = form_open;
    // A clamped direction with n points of degree p has n + p + 1 knots: 4 points of degree 3 need
    // 8.
    s->ku = new double[(size_t)(nu + pu + 1)];
    s->kv = new double[(size_t)(nv + pv + 1)];
    s->cp = new double[(size_t)nu * (size_t)nv * 3];
    s->w = nullptr;
    s->fitol = 0.0;
    if (rational) {
        s->w = new double[(size_t)nu * (size_t)nv];
        for (int i = 0; i < nu * nv; ++i)
            s->w[i] = 1.0;
    }
    return s;
}

void free_surf(surf_rec *s) {
    if (s == nullptr)
        return;
    delete[] s->ku;
    delete[] s->kv;
    delete[] s->cp;
    delete[] s->w;
    delete s;
}

surf_rec *copy_surf(surf_rec const *s) {
    if (s == nullptr)
        return nullptr;
    // Asking for weights exactly when s has them gives the weight copy below its destination.
    surf_rec *r = make_surf(s->pu, s->pv, s->nu, s->nv, s->w != nullptr);
    r->form_u = s->form_u;
    r->form_v = s->form_v;
    r->fitol = s->fitol;
    memcpy(r->ku, s->ku, sizeof(double) * (size_t)(s->nu + s->pu + 1));
    memcpy(r->kv, s->kv, sizeof(double) * (size_t)(s->nv + s->pv + 1));
    memcpy(r->cp, s->cp, sizeof(double) * (size_t)s->nu * (size_t)s->nv * 3);
    if (s->w != nullptr)
        memcpy(r->w, s->w, sizeof(double) * (size_t)s->nu * (size_t)s->nv);
    return r;
}

// Borrows the knot array of s without copying it: the view is good only while s keeps its arrays,
// and must not be freed as a record of its own. Points are null, so only knot routines may use it.
curve_rec knot_view(surf_rec const *s, int in_v) {
    curve_rec c;
    c.dim = 3;
    c.degree = in_v ? s->pv : s->pu;
    c.ncp = in_v ? s->nv : s->nu;
    c.rational = 0;
    c.form = in_v ? s->form_v : s->form_u;
    c.knots = in_v ? s->kv : s->ku;
    c.cp = nullptr;
    c.w = nullptr;
    return c;
}

namespace {

// Knots of one direction as validate checks them for curves.
char const *check_knots(int p, int n, double const *K) {
    if (p < 1 || p > max_degree)
        return "degree";
    if (n < p + 1)
        return "count";
    int N = n + p + 1;
    // Finiteness comes before the order test, because a NaN compares false and would pass as
    // ordered.
    for (int i = 0; i < N; ++i)
        if (!isfinite(K[i]))
            return "value";
    for (int i = 0; i + 1 < N; ++i)
        if (K[i + 1] < K[i])
            return "knots";
    // Clamped ends: the first p + 1 knots are equal and so are the last p + 1. With p = 3 and n =
    // 4, K[0] to K[2] must equal K[3], and K[5] to K[7] must equal K[4].
    for (int i = 0; i < p; ++i)
        if (K[i] != K[p] || K[N - 1 - i] != K[n])
            return "knots";
    if (!(K[n] - K[p] > knot_tol))
        return "knots";
    // Interior knots may repeat at most p times. For p = 2 the interior run 1, 1, 1 gives m = 3
    // and is refused.
    for (int i = p + 1; i < n; ++i) {
        int m = 1;
        while (i + m < n && K[i + m] == K[i])
            ++m;
        if (m > p)
            return "knots";
        // Skips the rest of the run; the loop's own step then lands on the next distinct knot.
        i += m - 1;
    }
    return nullptr;
}

// Pascal's triangle, binom[n][r], for the product-rule terms in the rational derivatives.
double const binom[max_deriv + 1][max_deriv + 1] = {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0},
                                                    {1, 3, 3, 1, 0, 0}, {1, 4, 6, 4, 1, 0}, {1, 5, 10, 10, 5, 1}};

// Basis functions non-zero on span k and their derivatives up to n: ders[d][r]. PF, when not
// 0, is the degree p fixed at compile time: the same arithmetic in the same order, unrolled.
template <int PF>
void basis_ders(double const *U, int p_in, int k, double t, int n, double ders[max_deriv + 1][max_degree + 1]) {
    int const p = PF != 0 ? PF : p_in;
    double ndu[max_degree + 1][max_degree + 1];
    double left[max_degree + 1], right[max_degree + 1];
    ndu[0][0] = 1.0;
#pragma GCC unroll 8
    // Builds the basis one degree at a time in a single table: ndu[r][j] on and above the diagonal
    // holds function values, ndu[j][r] below it the knot differences that the derivatives divide
    // by later. For p = 1, span [0, 1] and t = 0.25, the last column ends as 0.75 and 0.25.
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[k + 1 - j];
        right[j] = U[k + j] - t;
        double saved = 0.0;
#pragma GCC unroll 8
        for (int r = 0; r < j; ++r) {
            // This sum equals U[k + r + 1] - U[k + 1 - j + r], which always covers span k. It is
            // non-zero as long as k is a span of positive length.
            ndu[j][r] = right[r + 1] + left[j - r];
            double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int r = 0; r <= p; ++r)
        ders[0][r] = ndu[r][p];
    // A polynomial of degree p has no derivatives above order p, so the table work stops there and
    // higher orders are zeroed at the end.
    int top = n < p ? n : p;
    double a[2][max_degree + 1];
#pragma GCC unroll 8
    for (int r = 0; r <= p; ++r) {
        // Two rows of coefficients suffice, since order kk needs only those of order kk - 1; s1
        // and s2 swap roles after each order.
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int kk = 1; kk <= top; ++kk) {
            double d = 0.0;
            int rk = r - kk, pk = p - kk;
            if (r >= kk) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // The limits keep the indices on functions that exist at the lower degree. With p = 3,
            // r = 0 and kk = 2, rk is -2, so j1 = 2 and j2 = 1: the loop is skipped and only the
            // last term counts.
            int j1 = rk >= -1 ? 1 : -rk;
            int j2 = r - 1 <= pk ? kk - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][kk] = -a[s1][kk - 1] / ndu[pk + 1][r];
                d += a[s2][kk] * ndu[r][pk];
            }
            ders[kk][r] = d;
            int x = s1;
            s1 = s2;
            s2 = x;
        }
    }
    // Applies the factor p! / (p - kk)! left out above: for p = 3 the orders 1, 2 and 3 are
    // multiplied by 3, 6 and 6.
    double f = p;
    for (int kk = 1; kk <= top; ++kk) {
        for (int r = 0; r <= p; ++r)
            ders[kk][r] *= f;
        f *= p - kk;
    }
    for (int kk = top + 1; kk <= n; ++kk)
        for (int r = 0; r <= p; ++r)
            ders[kk][r] = 0.0;
}

}  // namespace

// Returns null for a sound record, else a short word for the first failure. The knot tests run
// first, and u before v.
char const *validate_surf(surf_rec const *s) {
    char const *e = check_knots(s->pu, s->nu, s->ku);
    if (e == nullptr)
        e = check_knots(s->pv, s->nv, s->kv);
    if (e != nullptr)
        return e;
    for (int i = 0; i < s->nu * s->nv * 3; ++i)
        if (!isfinite(s->cp[i]))
            return "value";
    if (s->w != nullptr)
        for (int i = 0; i < s->nu * s->nv; ++i) {
            if (!isfinite(s->w[i]))
                return "value";
            // Zero is refused as well as negative, because from_u_curve and the rational
            // evaluation divide by weights or sums of them.
            if (!(s->w[i] > 0.0))
                return "weight";
        }
    return nullptr;
}

// Equal weights cancel in the quotient, so dropping them keeps the surface and sends evaluation
// down the polynomial path. The comparison is exact: one weight differing in its last bit keeps
// the whole grid.
void tidy_surf_weights(surf_rec *s) {
    if (s->w == nullptr)
        return;
    for (int i = 1; i < s->nu * s->nv; ++i)
        if (s->w[i] != s->w[0])
            return;
    delete[] s->w;
    s->w = nullptr;
}

namespace {

// The evaluation of eval_surf for degrees PF, QF (0: as the record says) and rationality RF
// fixed at compile time; one body, so every path gives the same bits.
template <int PF, int QF, bool RF>
int eval_surf_fixed(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out) {
    curve_rec cu = knot_view(s, 0), cv = knot_view(s, 1);
    // Wrapping precedes the span search so that span and basis functions belong to the same
    // parameter value.
    u = wrap(&cu, u);
    v = wrap(&cv, v);
    int const p = PF != 0 ? PF : s->pu, q = QF != 0 ? QF : s->pv;
    int ku = find_span(&cu, u, su), kv = find_span(&cv, v, sv);
    double Nu[max_deriv + 1][max_degree + 1], Nv[max_deriv + 1][max_degree + 1];
    basis_ders<PF>(s->ku, p, ku, u, nd, Nu);
    basis_ders<QF>(s->kv, q, kv, v, nd, Nv);
    bool const rational = RF;
    int nv = s->nv;
    // A[k][l]: homogeneous d^(k+l) / du^k dv^l.
    double A[max_deriv + 1][max_deriv + 1][4];
    // Rows first: T[l][i] = sum_j Nv[l][j] Pw[i][j].
    double T[max_deriv + 1][max_degree + 1][4];
    // Summing v first saves work: for a bicubic surface, 16 points shrink to 4 row sums for each v
    // order, and each pair (k, l) then combines 4 entries.
    for (int i = 0; i <= p; ++i) {
        int row = ku - p + i;
        for (int l = 0; l <= nd; ++l) {
            double x = 0.0, y = 0.0, z = 0.0, ww = 0.0;
            for (int j = 0; j <= q; ++j) {
                // Only points k - p to k affect span k: with p = 3 and ku = 5, these are rows 2 to
                // 5.
                int idx = row * nv + kv - q + j;
                double b = Nv[l][j];
                double const *P = s->cp + (size_t)idx * 3;
                double w = rational ? s->w[idx] : 1.0;
                double bw = b * w;
                x += bw * P[0];
                y += bw * P[1];
                z += bw * P[2];
                ww += bw;
            }
            T[l][i][0] = x;
            T[l][i][1] = y;
            T[l][i][2] = z;
            T[l][i][3] = ww;
        }
    }
    for (int k = 0; k <= nd; ++k)
        for (int l = 0; l + k <= nd; ++l) {
            double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
            for (int i = 0; i <= p; ++i) {
                double b = Nu[k][i];
                a0 += b * T[l][i][0];
                a1 += b * T[l][i][1];
                a2 += b * T[l][i][2];
                a3 += b * T[l][i][3];
            }
            A[k][l][0] = a0;
            A[k][l][1] = a1;
            A[k][l][2] = a2;
            A[k][l][3] = a3;
        }
    double S[max_deriv + 1][max_deriv + 1][3];
    if (!rational) {
        for (int k = 0; k <= nd; ++k)
            for (int l = 0; l + k <= nd; ++l)
                for (int d = 0; d < 3; ++d)
                    S[k][l][d] = A[k][l][d];
    } else {
        double w0 = A[0][0][3];
        if (!(w0 > 1e-300)) {
            // Far outside the range the weights may vanish: hold the surface at its range.
            double uc = u < u_start(s) ? u_start(s) : u > u_end(s) ? u_end(s) : u;
            double vc = v < v_start(s) ? v_start(s) : v > v_end(s) ? v_end(s) : v;
            // With both parameters already in range, calling again would repeat the same values
            // without end, so zeros are returned instead. For nd = 2 that is 3 * level_offset(3) =
            // 18 doubles.
            if (uc == u && vc == v) {
                for (int i = 0; i < 3 * level_offset(nd + 1); ++i)
                    out[i] = 0.0;
                return nd;
            }
            return eval_surf(s, uc, vc, su, sv, nd, out);
        }
        double iw = 1.0 / w0;
        // Solves the product rule A = w S for S, order by order. Rising k and l are required,
        // because each step reads lower derivatives of S already stored. For the first u
        // derivative this is (A[1][0] - A[1][0][3] * S[0][0]) / w0.
        for (int k = 0; k <= nd; ++k)
            for (int l = 0; l + k <= nd; ++l)
                for (int d = 0; d < 3; ++d) {
                    double x = A[k][l][d];
                    for (int j = 1; j <= l; ++j)
                        x -= binom[l][j] * A[0][j][3] * S[k][l - j][d];
                    for (int i = 1; i <= k; ++i) {
                        x -= binom[k][i] * A[i][0][3] * S[k - i][l][d];
                        double y = 0.0;
                        for (int j = 1; j <= l; ++j)
                            y += binom[l][j] * A[i][j][3] * S[k - i][l - j][d];
                        x -= binom[k][i] * y;
                    }
                    S[k][l][d] = x * iw;
                }
    }
    for (int L = 0; L <= nd; ++L)
        for (int m = 0; m <= L; ++m) {
            // Level L starts after the vectors of the lower levels. The mixed second derivative, L
            // = 2 and m = 1, is vector 4 and fills out[12] to out[14].
            double *o = out + 3 * (level_offset(L) + m);
            for (int d = 0; d < 3; ++d)
                o[d] = S[L - m][m][d];
        }
    return nd;
}

template <int PF, bool RF>
int eval_surf_q(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out) {
    switch (s->pv) {
    case 1:
        return eval_surf_fixed<PF, 1, RF>(s, u, v, su, sv, nd, out);
    case 2:
        return eval_surf_fixed<PF, 2, RF>(s, u, v, su, sv, nd, out);
    case 3:
        return eval_surf_fixed<PF, 3, RF>(s, u, v, su, sv, nd, out);
    default:
        // Drops the fixed u degree too, so a v degree above 3 needs no further instantiations.
        return eval_surf_fixed<0, 0, RF>(s, u, v, su, sv, nd, out);
    }
}

template <bool RF>
int eval_surf_pq(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out) {
    switch (s->pu) {
    case 1:
        return eval_surf_q<1, RF>(s, u, v, su, sv, nd, out);
    case 2:
        return eval_surf_q<2, RF>(s, u, v, su, sv, nd, out);
    case 3:
        return eval_surf_q<3, RF>(s, u, v, su, sv, nd, out);
    default:
        return eval_surf_fixed<0, 0, RF>(s, u, v, su, sv, nd, out);
    }
}

}  // namespace

// Clamping nd protects the local tables, which are sized by max_deriv. The return value is the
// level really written, which may be lower than the one asked for.
int eval_surf(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out) {
    if (nd > max_deriv)
        nd = max_deriv;
    if (nd < 0)
        nd = 0;
    return s->w != nullptr ? eval_surf_pq<true>(s, u, v, su, sv, nd, out)
                           : eval_surf_pq<false>(s, u, v, su, sv, nd, out);
}

// The general path alone, for checking the fixed ones against it.
int eval_surf_general(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out) {
    if (nd > max_deriv)
        nd = max_deriv;
    if (nd < 0)
        nd = 0;
    return s->w != nullptr ? eval_surf_fixed<0, 0, true>(s, u, v, su, sv, nd, out)
                           : eval_surf_fixed<0, 0, false>(s, u, v, su, sv, nd, out);
}

curve_rec *as_u_curve(surf_rec const *s) {
    int nv = s->nv;
    curve_rec *c = make_rec(3, s->pu, s->nu, false);
    // make_rec sized the points for dim 3: resize for the rows.
    delete[] c->cp;
    // Each u point is now a whole row of nv points with four numbers each: nv = 5 gives dim 20.
    c->dim = nv * 4;
    c->cp = new double[(size_t)s->nu * (size_t)c->dim];
    c->form = s->form_u;
    memcpy(c->knots, s->ku, sizeof(double) * (size_t)(s->nu + s->pu + 1));
    for (int i = 0; i < s->nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double w = sweight(s, i, j);
            double const *P = s->cp + (size_t)(i * nv + j) * 3;
            double *Q = c->cp + (size_t)i * c->dim + (size_t)j * 4;
            // Coordinates are multiplied by the weight so that linear knot operations act
            // correctly on a rational surface. Without weights, w is 1.
            Q[0] = P[0] * w;
            Q[1] = P[1] * w;
            Q[2] = P[2] * w;
            Q[3] = w;
        }
    return c;
}

surf_rec *from_u_curve(curve_rec const *c, surf_rec const *like) {
    int nv = c->dim / 4;
    if (nv != like->nv)
        return nullptr;
    bool rational = like->w != nullptr;
    // All weights are checked before anything is allocated, so this refusal has nothing to free,
    // and the divisions below have a positive divisor.
    for (int i = 0; i < c->ncp; ++i)
        for (int j = 0; j < nv; ++j)
            if (!(c->cp[(size_t)i * c->dim + (size_t)j * 4 + 3] > 0.0))
                return nullptr;
    surf_rec *s = make_surf(c->degree, like->pv, c->ncp, nv, rational);
    s->form_u = c->form;
    s->form_v = like->form_v;
    s->fitol = like->fitol;
    memcpy(s->ku, c->knots, sizeof(double) * (size_t)(c->ncp + c->degree + 1));
    memcpy(s->kv, like->kv, sizeof(double) * (size_t)(nv + like->pv + 1));
    for (int i = 0; i < c->ncp; ++i)
        for (int j = 0; j < nv; ++j) {
            double const *Q = c->cp + (size_t)i * c->dim + (size_t)j * 4;
            double *P = s->cp + (size_t)(i * nv + j) * 3;
            // The division also happens when like has no weights, since w comes from the curve and
            // is not assumed to be 1.
            double w = Q[3];
            P[0] = Q[0] / w;
            P[1] = Q[1] / w;
            P[2] = Q[2] / w;
            if (rational)
                s->w[i * nv + j] = w;
        }
    if (rational)
        tidy_surf_weights(s);
    return s;
}

surf_rec *transpose(surf_rec const *s) {
    surf_rec *r = make_surf(s->pv, s->pu, s->nv, s->nu, s->w != nullptr);
    r->form_u = s->form_v;
    r->form_v = s->form_u;
    r->fitol = s->fitol;
    memcpy(r->ku, s->kv, sizeof(double) * (size_t)(s->nv + s->pv + 1));
    memcpy(r->kv, s->ku, sizeof(double) * (size_t)(s->nu + s->pu + 1));
    for (int i = 0; i < s->nu; ++i)
        for (int j = 0; j < s->nv; ++j) {
            // Point (i, j) moves from i * nv + j to j * nu + i: with nu = 2 and nv = 3, point (1,
            // 0) goes from 3 to 1.
            int a = i * s->nv + j, b = j * s->nu + i;
            for (int d = 0; d < 3; ++d)
                r->cp[(size_t)b * 3 + d] = s->cp[(size_t)a * 3 + d];
            if (s->w != nullptr)
                r->w[b] = s->w[a];
        }
    return r;
}

}  // namespace nk
