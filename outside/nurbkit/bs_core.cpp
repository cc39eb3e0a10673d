#include "outside/nurbkit/bs_core.h"
#include "outside/nurbkit/nk_services.h"

#include "outside/nurbkit/span_boxes.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace nk {

namespace {

// Control points in homogeneous form (w P, w), with their knots: the form knot work runs on.
struct hom {
    int dim = 3;
    int degree = 1;
    std::vector<double> knots;
    std::vector<double> H;  // n * (dim + 1)
    int stride() const { return dim + 1; }
    int n() const { return (int)(H.size() / (size_t)stride()); }
    double *pt(int i) { return &H[(size_t)i * (size_t)stride()]; }
};

hom to_hom(curve_rec const *c) {
    hom h;
    h.dim = c->dim;
    h.degree = c->degree;
    h.knots.assign(c->knots, c->knots + nknots(c));
    h.H.resize((size_t)c->ncp * (size_t)(c->dim + 1));
    for (int i = 0; i < c->ncp; ++i) {
        double w = weight(c, i);
        double *q = h.pt(i);
        for (int d = 0; d < c->dim; ++d)
            q[d] = c->cp[i * c->dim + d] * w;
        q[c->dim] = w;
    }
    return h;
}

curve_rec *from_hom(hom &h, bool rational, int form) {
    int n = h.n();
    curve_rec *c = make_rec(h.dim, h.degree, n, rational);
    memcpy(c->knots, h.knots.data(), sizeof(double) * h.knots.size());
    for (int i = 0; i < n; ++i) {
        double *q = h.pt(i);
        double w = q[h.dim];
        for (int d = 0; d < h.dim; ++d)
            c->cp[i * h.dim + d] = w != 0.0 ? q[d] / w : q[d];
        if (rational)
            c->w[i] = w;
    }
    c->form = form;
    if (rational)
        tidy_weights(c);
    return c;
}

// One insertion of t into h (knots[k] <= t < knots[k+1], s copies of t present).
void insert_once(hom &h, double t) {
    int p = h.degree;
    int n = h.n();
    int k = p;
    while (k + 1 < n && h.knots[(size_t)k + 1] <= t)
        ++k;
    int s = 0;
    for (int i = k; i >= 0 && h.knots[(size_t)i] == t; --i)
        ++s;
    int st = h.stride();
    std::vector<double> Q((size_t)(n + 1) * (size_t)st);
    for (int i = 0; i <= k - p; ++i)
        for (int d = 0; d < st; ++d)
            Q[(size_t)i * st + d] = h.H[(size_t)i * st + d];
    for (int i = k - p + 1; i <= k - s; ++i) {
        double den = h.knots[(size_t)i + p] - h.knots[(size_t)i];
        double a = den > 0.0 ? (t - h.knots[(size_t)i]) / den : 0.0;
        for (int d = 0; d < st; ++d)
            Q[(size_t)i * st + d] = a * h.H[(size_t)i * st + d] + (1.0 - a) * h.H[(size_t)(i - 1) * st + d];
    }
    for (int i = k - s + 1; i <= n; ++i)
        for (int d = 0; d < st; ++d)
            Q[(size_t)i * st + d] = h.H[(size_t)(i - 1) * st + d];
    h.knots.insert(h.knots.begin() + k + 1, t);
    h.H.swap(Q);
}

int multiplicity(hom const &h, double t) {
    int m = 0;
    for (double k : h.knots)
        if (k == t)
            ++m;
    return m;
}

// Snaps t onto a knot within knot_tol.
double snap(std::vector<double> const &knots, double t) {
    for (double k : knots)
        if (fabs(k - t) <= knot_tol)
            return k;
    return t;
}

// Takes the part of h from parameter t on (t a knot of multiplicity degree at least).
hom upper_part(hom const &h, double t) {
    int a = 0;
    while (h.knots[(size_t)a] < t)
        ++a;
    hom r;
    r.dim = h.dim;
    r.degree = h.degree;
    int st = h.stride();
    r.knots.push_back(t);
    r.knots.insert(r.knots.end(), h.knots.begin() + a, h.knots.end());
    r.H.assign(h.H.begin() + (size_t)(a - 1) * st, h.H.end());
    return r;
}

hom lower_part(hom const &h, double t) {
    int a = 0;
    while (h.knots[(size_t)a] < t)
        ++a;
    int p = h.degree;
    hom r;
    r.dim = h.dim;
    r.degree = p;
    int st = h.stride();
    r.knots.assign(h.knots.begin(), h.knots.begin() + a + p);
    r.knots.push_back(t);
    r.H.assign(h.H.begin(), h.H.begin() + (size_t)a * st);
    return r;
}

// Raises the multiplicity of t in h to at least m.
void raise_to(hom &h, double t, int m) {
    int s = multiplicity(h, t);
    for (; s < m; ++s)
        insert_once(h, t);
}

// Reverses h, knots mapped through sum - x.
void reverse_about(hom &h, double sum) {
    int N = (int)h.knots.size();
    std::vector<double> k((size_t)N);
    for (int i = 0; i < N; ++i)
        k[(size_t)i] = sum - h.knots[(size_t)(N - 1 - i)];
    h.knots.swap(k);
    int n = h.n(), st = h.stride();
    for (int i = 0; i < n / 2; ++i)
        for (int d = 0; d < st; ++d) {
            double x = h.H[(size_t)i * st + d];
            h.H[(size_t)i * st + d] = h.H[(size_t)(n - 1 - i) * st + d];
            h.H[(size_t)(n - 1 - i) * st + d] = x;
        }
}

void reverse_hom(hom &h) { reverse_about(h, h.knots.front() + h.knots.back()); }

double const binom[max_deriv + 1][max_deriv + 1] = {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0},
                                                    {1, 3, 3, 1, 0, 0}, {1, 4, 6, 4, 1, 0}, {1, 5, 10, 10, 5, 1}};

}  // namespace

curve_rec *make_rec(int dim, int degree, int ncp, bool rational) {
    curve_rec *c = new curve_rec;
    c->dim = dim;
    c->degree = degree;
    c->ncp = ncp;
    c->rational = rational ? 1 : 0;
    c->form = form_open;
    // Zeroed: some makers check the knots before the control points are written.
    c->knots = new double[(size_t)(ncp + degree + 1)]();
    c->cp = new double[(size_t)ncp * (size_t)dim]();
    c->w = nullptr;
    if (rational) {
        c->w = new double[(size_t)ncp];
        for (int i = 0; i < ncp; ++i)
            c->w[i] = 1.0;
    }
    return c;
}

void free_rec(curve_rec *c) {
    if (c == nullptr)
        return;
    delete[] c->knots;
    delete[] c->cp;
    delete[] c->w;
    delete c;
}

curve_rec *copy_rec(curve_rec const *c) {
    if (c == nullptr)
        return nullptr;
    curve_rec *r = make_rec(c->dim, c->degree, c->ncp, c->rational != 0);
    r->form = c->form;
    memcpy(r->knots, c->knots, sizeof(double) * (size_t)nknots(c));
    memcpy(r->cp, c->cp, sizeof(double) * (size_t)c->ncp * (size_t)c->dim);
    if (c->w != nullptr)
        memcpy(r->w, c->w, sizeof(double) * (size_t)c->ncp);
    return r;
}

char const *validate(curve_rec const *c) {
    if (c->dim != 2 && c->dim != 3)
        return "dimension";
    if (c->degree < 1 || c->degree > max_degree)
        return "degree";
    if (c->ncp < c->degree + 1)
        return "count";
    int N = nknots(c), p = c->degree;
    for (int i = 0; i < N; ++i)
        if (!isfinite(c->knots[i]))
            return "value";
    for (int i = 0; i + 1 < N; ++i)
        if (c->knots[i + 1] < c->knots[i])
            return "knots";
    for (int i = 0; i < p; ++i)
        if (c->knots[i] != c->knots[p] || c->knots[N - 1 - i] != c->knots[c->ncp])
            return "knots";
    if (!(t_end(c) - t_start(c) > knot_tol))
        return "knots";
    // Interior repeats at most degree.
    for (int i = p + 1; i < c->ncp; ++i) {
        int m = 1;
        while (i + m < c->ncp && c->knots[i + m] == c->knots[i])
            ++m;
        if (m > p)
            return "knots";
        i += m - 1;
    }
    for (int i = 0; i < c->ncp * c->dim; ++i)
        if (!isfinite(c->cp[i]))
            return "value";
    if (c->w != nullptr)
        for (int i = 0; i < c->ncp; ++i) {
            if (!isfinite(c->w[i]))
                return "value";
            if (!(c->w[i] > 0.0))
                return "weight";
        }
    return nullptr;
}

void tidy_weights(curve_rec *c) {
    if (c->w == nullptr) {
        c->rational = 0;
        return;
    }
    for (int i = 1; i < c->ncp; ++i)
        if (c->w[i] != c->w[0])
            return;
    delete[] c->w;
    c->w = nullptr;
    c->rational = 0;
}

double wrap(curve_rec const *c, double t) {
    if (c->form != form_periodic)
        return t;
    double a = t_start(c), b = t_end(c), P = b - a;
    if (t >= a && t < b)
        return t;
    double k = floor((t - a) / P);
    double r = t - k * P;
    if (r < a)
        r = a;
    if (r >= b)
        r = a;
    return r;
}

namespace {

// Local, so that the evaluators can inline it (an exported call goes through the PLT).
inline int span_of(curve_rec const *c, double t, int side) {
    int p = c->degree, n = c->ncp;
    double const *U = c->knots;
    if (t >= U[n]) {
        int k = n - 1;
        while (k > p && U[k] == U[k + 1])
            --k;
        return k;
    }
    if (t < U[p] || (side < 0 && t <= U[p]))
        return p;
    // Evenly spaced knots (the common case of fits): the span follows from the fraction.
    int g = p + (int)((t - U[p]) / (U[n] - U[p]) * (n - p));
    if (g >= p && g < n) {
        if (side < 0 ? (U[g] < t && t <= U[g + 1]) : (U[g] <= t && t < U[g + 1]))
            return g;
    }
    int lo = p, hi = n;
    if (side < 0) {
        // U[lo] < t <= U[hi]
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (t <= U[mid])
                hi = mid;
            else
                lo = mid;
        }
    } else {
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (t < U[mid])
                hi = mid;
            else
                lo = mid;
        }
    }
    return lo;
}

}  // namespace

int find_span(curve_rec const *c, double t, int side) { return span_of(c, t, side); }

namespace {

// The point and derivatives of a record of dimension D (fixed, so the sums stay in registers):
// the basis functions of every degree on the span, and the control points of the derivatives,
// in homogeneous form when rational.
template <int D>
int eval_dim(curve_rec const *c, double t, int side, int nd, double *out) {
    int const p = c->degree;
    int const k = span_of(c, t, side);
    double const *U = c->knots;
    // ndu[r][j] (r <= j): the r-th basis function of degree j that is non-zero on the span.
    double ndu[max_degree + 1][max_degree + 1];
    double left[max_degree + 1], right[max_degree + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[k + 1 - j];
        right[j] = U[k + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double temp = ndu[r][j - 1] / (right[r + 1] + left[j - r]);
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    bool const rational = c->w != nullptr;
    int const S = rational ? D + 1 : D;
    int const r1 = k - p;
    int const top = nd < p ? nd : p;
    double PK[max_deriv + 1][max_degree + 1][D + 1];
    for (int j = 0; j <= p; ++j) {
        double const *P = c->cp + (size_t)(r1 + j) * D;
        double w = rational ? c->w[r1 + j] : 1.0;
        for (int d = 0; d < D; ++d)
            PK[0][j][d] = P[d] * w;
        PK[0][j][D] = w;
    }
    for (int kk = 1; kk <= top; ++kk) {
        double f = p - kk + 1;
        for (int i = 0; i <= p - kk; ++i) {
            double g = f / (U[r1 + i + p + 1] - U[r1 + i + kk]);
            for (int d = 0; d < S; ++d)
                PK[kk][i][d] = (PK[kk - 1][i + 1][d] - PK[kk - 1][i][d]) * g;
        }
    }
    double A[max_deriv + 1][D + 1] = {};
    for (int kk = 0; kk <= top; ++kk) {
        double s[D + 1] = {};
        for (int j = 0; j <= p - kk; ++j) {
            double b = ndu[j][p - kk];
            for (int d = 0; d <= D; ++d)
                s[d] += b * PK[kk][j][d];
        }
        for (int d = 0; d <= D; ++d)
            A[kk][d] = s[d];
    }
    if (!rational) {
        for (int L = 0; L <= nd; ++L)
            for (int d = 0; d < D; ++d)
                out[L * D + d] = A[L][d];
        return nd;
    }
    double w0 = A[0][D];
    if (!(w0 > 1e-300))
        return -1;
    double iw = 1.0 / w0;
    for (int L = 0; L <= nd; ++L)
        for (int d = 0; d < D; ++d) {
            double v = A[L][d];
            for (int i = 1; i <= L; ++i)
                v -= binom[L][i] * A[i][D] * out[(L - i) * D + d];
            out[L * D + d] = v * iw;
        }
    return nd;
}

// The same arithmetic, in the same order (so the same bits), for a fixed degree M and
// rationality R: the loops unroll, the arrays fit the degree, and nothing is cleared that is
// written before it is read.
template <int D, int M, bool R>
int eval_fixed(curve_rec const *c, double t, int side, int nd, double *out) {
    constexpr int KD = M < max_deriv ? M : max_deriv;
    // The weight lane is carried when polynomial too (weight 1), and the lanes padded (zero) to
    // an even count, so that they pair up in registers.
    constexpr int S = (D + 2) / 2 * 2;
    int const p = M;
    int const k = span_of(c, t, side);
    double const *U = c->knots;
    // ndu[r][j] (r <= j): the r-th basis function of degree j that is non-zero on the span.
    double ndu[M + 1][M + 1];
    double left[M + 1], right[M + 1];
    ndu[0][0] = 1.0;
#pragma GCC unroll 16
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[k + 1 - j];
        right[j] = U[k + j] - t;
        double saved = 0.0;
#pragma GCC unroll 16
        for (int r = 0; r < j; ++r) {
            double temp = ndu[r][j - 1] / (right[r + 1] + left[j - r]);
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    int const r1 = k - p;
    int const top = nd < p ? nd : p;
    double PK[KD + 1][M + 1][S];
    for (int j = 0; j <= p; ++j) {
        double const *P = c->cp + (size_t)(r1 + j) * D;
        if constexpr (R) {
            double w = c->w[r1 + j];
            for (int d = 0; d < D; ++d)
                PK[0][j][d] = P[d] * w;
            PK[0][j][D] = w;
        } else {
            for (int d = 0; d < D; ++d)
                PK[0][j][d] = P[d];
            PK[0][j][D] = 1.0;
        }
        for (int d = D + 1; d < S; ++d)
            PK[0][j][d] = 0.0;
    }
    // Rows above the degree are zero; only those are cleared.
    double A[max_deriv + 1][S];
    for (int kk = top + 1; kk <= nd; ++kk)
        for (int d = 0; d < S; ++d)
            A[kk][d] = 0.0;
    // The control points of derivative kk, each row summed against its basis once made.
    // Bounded by the degree, not by top, so that every loop below has constant bounds.
#pragma GCC unroll 16
    for (int kk = 0; kk <= KD; ++kk) {
        if (kk > top)
            break;
        if (kk > 0) {
            double f = p - kk + 1;
#pragma GCC unroll 16
            for (int i = 0; i <= p - kk; ++i) {
                double g = f / (U[r1 + i + p + 1] - U[r1 + i + kk]);
                for (int d = 0; d < S; ++d)
                    PK[kk][i][d] = (PK[kk - 1][i + 1][d] - PK[kk - 1][i][d]) * g;
            }
        }
        double s[S] = {};
#pragma GCC unroll 16
        for (int j = 0; j <= p - kk; ++j) {
            double b = ndu[j][p - kk];
            for (int d = 0; d < S; ++d)
                s[d] += b * PK[kk][j][d];
        }
        for (int d = 0; d < S; ++d)
            A[kk][d] = s[d];
    }
    if constexpr (!R) {
#pragma GCC unroll 8
        for (int L = 0; L <= max_deriv; ++L) {
            if (L > nd)
                break;
            for (int d = 0; d < D; ++d)
                out[L * D + d] = A[L][d];
        }
        return nd;
    } else {
        double w0 = A[0][D];
        if (!(w0 > 1e-300))
            return -1;
        double iw = 1.0 / w0;
#pragma GCC unroll 8
        for (int L = 0; L <= max_deriv; ++L) {
            if (L > nd)
                break;
            for (int d = 0; d < D; ++d) {
                double v = A[L][d];
                for (int i = 1; i <= L; ++i)
                    v -= binom[L][i] * A[i][D] * out[(L - i) * D + d];
                out[L * D + d] = v * iw;
            }
        }
        return nd;
    }
}

template <int D, bool R>
int eval_deg(curve_rec const *c, double t, int side, int nd, double *out) {
    switch (c->degree) {
    case 1:
        return eval_fixed<D, 1, R>(c, t, side, nd, out);
    case 2:
        return eval_fixed<D, 2, R>(c, t, side, nd, out);
    case 3:
        return eval_fixed<D, 3, R>(c, t, side, nd, out);
    default:
        return eval_dim<D>(c, t, side, nd, out);
    }
}

template <int D>
int eval_any(curve_rec const *c, double t, int side, int nd, double *out) {
    return c->w != nullptr ? eval_deg<D, true>(c, t, side, nd, out) : eval_deg<D, false>(c, t, side, nd, out);
}

int eval_at(curve_rec const *c, double t, int side, int nd, double *out) {
    return c->dim == 3   ? eval_any<3>(c, t, side, nd, out)
           : c->dim == 2 ? eval_any<2>(c, t, side, nd, out)
                         : eval_any<1>(c, t, side, nd, out);
}

}  // namespace

int eval(curve_rec const *c, double t, int side, int nd, double *out) {
    if (nd > max_deriv)
        nd = max_deriv;
    if (nd < 0)
        nd = 0;
    // A periodic curve is evaluated as itself over its whole closed range: its high end is
    // not its low end when the ends lie a period apart in a surface's parameters.
    if (c->form == form_periodic && !(t >= t_start(c) && t <= t_end(c)))
        t = wrap(c, t);
    int got = eval_at(c, t, side, nd, out);
    if (got < 0) {
        // Far outside the range the weight function of a rational curve may vanish: hold the
        // curve at its nearer end there, once. A damaged record may vanish there too.
        double a = t_start(c), b = t_end(c);
        got = eval_at(c, t < a ? a : b, side, nd, out);
        if (got < 0)
            nk::raise(NK_BAD_EVAL);
    }
    return got;
}

int insert_knot(curve_rec *&c, double t, int times) {
    if (c->w == nullptr) {
        // A polynomial curve that has the knot often enough already comes back from the
        // homogeneous form exactly as it is: keep it and spare the two copies.
        int const N = nknots(c);
        double at = t;
        for (int i = 0; i < N; ++i)
            if (fabs(c->knots[i] - t) <= knot_tol) {
                at = c->knots[i];
                break;
            }
        int m = 0;
        for (int i = 0; i < N; ++i)
            if (c->knots[i] == at)
                ++m;
        if (!(at > t_start(c) && at < t_end(c)) || m >= (times > c->degree ? c->degree : times))
            return m;
    }
    hom h = to_hom(c);
    t = snap(h.knots, t);
    if (!(t > t_start(c) && t < t_end(c)))
        return multiplicity(h, t);
    if (times > c->degree)
        times = c->degree;
    raise_to(h, t, times);
    int m = multiplicity(h, t);
    curve_rec *r = from_hom(h, c->w != nullptr, c->form);
    free_rec(c);
    c = r;
    return m;
}

bool remove_knot(curve_rec *&c, int k, double tol) {
    // One removal of knot U[k] (interior, multiplicity s); the new points are solved from
    // both ends and accepted when they meet within tol.
    int p = c->degree;
    int n = c->ncp;
    if (k <= p || k >= n)
        return false;
    hom h = to_hom(c);
    double u = h.knots[(size_t)k];
    int last = k;
    while (last + 1 < n && h.knots[(size_t)last + 1] == u)
        ++last;
    int s = 0;
    for (int i = last; i >= 0 && h.knots[(size_t)i] == u; --i)
        ++s;
    int r = last;
    int first = r - p, lastp = r - s;
    int st = h.stride();
    int off = first - 1;
    int cnt = lastp - off + 2;
    std::vector<double> T((size_t)cnt * st);
    for (int d = 0; d < st; ++d) {
        T[(size_t)0 * st + d] = h.H[(size_t)off * st + d];
        T[(size_t)(cnt - 1) * st + d] = h.H[(size_t)(lastp + 1) * st + d];
    }
    int i = first, j = lastp, ii = 1, jj = lastp - off;
    while (j - i > 0) {
        double di = h.knots[(size_t)i + p + 1] - h.knots[(size_t)i];
        double dj = h.knots[(size_t)j + p + 1] - h.knots[(size_t)j];
        if (!(di > 0.0) || !(dj > 0.0))
            return false;
        double ai = (u - h.knots[(size_t)i]) / di;
        double aj = (u - h.knots[(size_t)j]) / dj;
        if (!(ai > 0.0) || !(1.0 - aj > 0.0))
            return false;
        for (int d = 0; d < st; ++d) {
            T[(size_t)ii * st + d] = (h.H[(size_t)i * st + d] - (1.0 - ai) * T[(size_t)(ii - 1) * st + d]) / ai;
            T[(size_t)jj * st + d] = (h.H[(size_t)j * st + d] - aj * T[(size_t)(jj + 1) * st + d]) / (1.0 - aj);
        }
        ++i, ++ii, --j, --jj;
    }
    // Compare in Cartesian terms.
    auto cart = [&](double const *q, double *x) {
        double w = q[h.dim];
        for (int d = 0; d < h.dim; ++d)
            x[d] = w != 0.0 ? q[d] / w : q[d];
    };
    double x[3], y[3], dist = 0.0;
    if (j - i < 0) {
        cart(&T[(size_t)(ii - 1) * st], x);
        cart(&T[(size_t)(jj + 1) * st], y);
    } else {
        double di = h.knots[(size_t)i + p + 1] - h.knots[(size_t)i];
        if (!(di > 0.0))
            return false;
        double ai = (u - h.knots[(size_t)i]) / di;
        std::vector<double> m((size_t)st);
        for (int d = 0; d < st; ++d)
            m[(size_t)d] = ai * T[(size_t)(ii + 1) * st + d] + (1.0 - ai) * T[(size_t)(ii - 1) * st + d];
        cart(m.data(), x);
        cart(&h.H[(size_t)i * st], y);
    }
    for (int d = 0; d < h.dim; ++d)
        dist += (x[d] - y[d]) * (x[d] - y[d]);
    if (sqrt(dist) > tol)
        return false;
    // The solved points (the middle one of an odd run is not solved) keep positive weights.
    for (int q = 0; q < cnt; ++q)
        if ((q < ii || q > jj) && !(T[(size_t)q * st + h.dim] > 0.0))
            return false;
    // Accept: write the solved points back and drop one point and one knot.
    i = first, j = lastp;
    while (j - i > 0) {
        for (int d = 0; d < st; ++d) {
            h.H[(size_t)i * st + d] = T[(size_t)(i - off) * st + d];
            h.H[(size_t)j * st + d] = T[(size_t)(j - off) * st + d];
        }
        ++i, --j;
    }
    int drop = (2 * r - s - p) / 2;  // index of the point that goes
    h.H.erase(h.H.begin() + (size_t)drop * st, h.H.begin() + (size_t)(drop + 1) * st);
    h.knots.erase(h.knots.begin() + r);
    curve_rec *res = from_hom(h, c->w != nullptr, c->form);
    free_rec(c);
    c = res;
    return true;
}

void split(curve_rec const *c, double t, curve_rec *&lo, curve_rec *&hi) {
    hom h = to_hom(c);
    t = snap(h.knots, t);
    raise_to(h, t, c->degree);
    hom a = lower_part(h, t), b = upper_part(h, t);
    lo = from_hom(a, c->w != nullptr, form_open);
    hi = from_hom(b, c->w != nullptr, form_open);
}

curve_rec *subset(curve_rec const *c, double a, double b) {
    if (!(b - a > knot_tol))
        return nullptr;
    double t0 = t_start(c), t1 = t_end(c);
    if (c->form == form_periodic) {
        double P = t1 - t0;
        if (b - a > P + knot_tol)
            return nullptr;
        double k = floor((a - t0) / P);
        a -= k * P;
        b -= k * P;
        if (a > t1 - knot_tol) {
            a -= P;
            b -= P;
        }
        if (b > t1 + knot_tol) {
            // Across the seam: the piece to the end, then the piece from the start a period on.
            curve_rec *first = subset(c, a, t1);
            curve_rec *second = subset(c, t0, b - P);
            curve_rec *r = nullptr;
            if (first == nullptr) {
                r = second;
                second = nullptr;
                if (r != nullptr)
                    shift(r, P);
            } else if (second == nullptr) {
                r = first;
                first = nullptr;
            } else {
                r = join(first, second, 1e30);
            }
            free_rec(first);
            free_rec(second);
            return r;
        }
    }
    if (a < t0 - knot_tol || b > t1 + knot_tol)
        return nullptr;
    if (a < t0)
        a = t0;
    if (b > t1)
        b = t1;
    hom h = to_hom(c);
    a = snap(h.knots, a);
    b = snap(h.knots, b);
    if (a > t0) {
        raise_to(h, a, c->degree);
        h = upper_part(h, a);
    }
    if (b < t1) {
        raise_to(h, b, c->degree);
        h = lower_part(h, b);
    }
    int form = (a == t0 && b == t1) ? c->form : form_open;
    return from_hom(h, c->w != nullptr, form);
}

curve_rec *bezier_pieces(curve_rec const *c) {
    hom h = to_hom(c);
    std::vector<double> inner;
    for (int i = c->degree + 1; i < c->ncp; ++i)
        if (inner.empty() || inner.back() != c->knots[i])
            inner.push_back(c->knots[i]);
    for (double t : inner)
        raise_to(h, t, c->degree);
    return from_hom(h, c->w != nullptr, c->form);
}

curve_rec *elevate(curve_rec const *c) {
    curve_rec *b = bezier_pieces(c);
    hom h = to_hom(b);
    int p = b->degree, st = h.stride();
    int pieces = (b->ncp - 1) / p;
    hom r;
    r.dim = h.dim;
    r.degree = p + 1;
    std::vector<double> spans;
    for (int i = p; i < b->ncp; i += p)
        spans.push_back(b->knots[i]);
    spans.push_back(t_end(b));
    for (int q = 0; q < p + 2; ++q)
        r.knots.push_back(spans.front());
    for (int s = 1; s + 1 < (int)spans.size(); ++s)
        for (int q = 0; q < p + 1; ++q)
            r.knots.push_back(spans[(size_t)s]);
    for (int q = 0; q < p + 2; ++q)
        r.knots.push_back(spans.back());
    for (int s = 0; s < pieces; ++s) {
        double *P = h.pt(s * p);
        int first = s == 0 ? 0 : 1;
        for (int i = first; i <= p + 1; ++i) {
            double a = (double)i / (double)(p + 1);
            for (int d = 0; d < st; ++d) {
                double lo = i > 0 ? P[(i - 1) * st + d] : 0.0;
                double hi = i <= p ? P[i * st + d] : 0.0;
                r.H.push_back(a * lo + (1.0 - a) * hi);
            }
        }
    }
    curve_rec *res = from_hom(r, c->w != nullptr, c->form);
    free_rec(b);
    return res;
}

curve_rec *join(curve_rec const *a, curve_rec const *b, double tol) {
    if (a->dim != b->dim)
        return nullptr;
    int dim = a->dim;
    double gap = 0.0;
    double const *ea = a->cp + (size_t)(a->ncp - 1) * dim;
    double const *sb = b->cp;
    for (int d = 0; d < dim; ++d)
        gap += (ea[d] - sb[d]) * (ea[d] - sb[d]);
    if (sqrt(gap) > tol)
        return nullptr;
    curve_rec *x = copy_rec(a), *y = copy_rec(b);
    while (x->degree < y->degree) {
        curve_rec *e = elevate(x);
        free_rec(x);
        x = e;
    }
    while (y->degree < x->degree) {
        curve_rec *e = elevate(y);
        free_rec(y);
        y = e;
    }
    shift(y, t_end(x) - t_start(y));
    hom hx = to_hom(x), hy = to_hom(y);
    int st = hx.stride(), p = x->degree;
    // Scale the second curve's weights so that the shared point has one weight.
    double wx = hx.H[(size_t)(hx.n() - 1) * st + dim], wy = hy.H[(size_t)dim];
    double f = wy > 0.0 ? wx / wy : 1.0;
    for (double &v : hy.H)
        v *= f;
    hom r;
    r.dim = dim;
    r.degree = p;
    r.knots.assign(hx.knots.begin(), hx.knots.end() - 1);
    r.knots.insert(r.knots.end(), hy.knots.begin() + p + 1, hy.knots.end());
    r.H.assign(hx.H.begin(), hx.H.end());
    double *m = &r.H[(size_t)(hx.n() - 1) * st];
    for (int d = 0; d < st; ++d)
        m[d] = 0.5 * (m[d] + hy.H[(size_t)d]);
    r.H.insert(r.H.end(), hy.H.begin() + st, hy.H.end());
    bool rational = x->w != nullptr || y->w != nullptr;
    free_rec(x);
    free_rec(y);
    return from_hom(r, rational, form_open);
}

void reverse(curve_rec *c) {
    hom h = to_hom(c);
    reverse_hom(h);
    curve_rec *r = from_hom(h, c->w != nullptr, c->form);
    // Keep the record's address: swap contents.
    curve_rec tmp = *c;
    *c = *r;
    *r = tmp;
    free_rec(r);
}

void reparam(curve_rec *c, double a, double b) {
    double t0 = t_start(c), t1 = t_end(c);
    double f = (b - a) / (t1 - t0);
    int N = nknots(c);
    for (int i = 0; i < N; ++i)
        c->knots[i] = a + (c->knots[i] - t0) * f;
    // Exact ends.
    for (int i = 0; i <= c->degree; ++i) {
        c->knots[i] = a;
        c->knots[N - 1 - i] = b;
    }
}

void shift(curve_rec *c, double d) {
    int N = nknots(c);
    for (int i = 0; i < N; ++i)
        c->knots[i] += d;
}

namespace {
hom clamp_start(hom const &h, double t0) {
    hom w = h;
    raise_to(w, t0, h.degree);
    return upper_part(w, t0);
}
}  // namespace

curve_rec *clamp(curve_rec *c) {
    double t0 = c->knots[c->degree], t1 = c->knots[c->ncp];
    hom h = to_hom(c);
    h = clamp_start(h, t0);
    // Both reversals map through the same sum, so that the second undoes the first.
    double sum = h.knots.front() + h.knots.back();
    reverse_about(h, sum);
    h = clamp_start(h, sum - t1);
    reverse_about(h, sum);
    // Rounding in sum - x: put the exact knots back (the range clamped, the inner ones as given).
    int p = h.degree;
    int N = (int)h.knots.size();
    std::vector<double> inner;
    for (int i = 0; i < nknots(c); ++i)
        if (c->knots[i] > t0 && c->knots[i] < t1)
            inner.push_back(c->knots[i]);
    if ((int)inner.size() == N - 2 * (p + 1))
        for (size_t i = 0; i < inner.size(); ++i)
            h.knots[(size_t)p + 1 + i] = inner[i];
    for (int i = 0; i <= p; ++i) {
        h.knots[(size_t)i] = t0;
        h.knots[(size_t)(N - 1 - i)] = t1;
    }
    curve_rec *r = from_hom(h, c->w != nullptr, c->form);
    free_rec(c);
    return r;
}

namespace {

double dist_sq(double const *a, double const *b, int dim) {
    double s = 0.0;
    for (int d = 0; d < dim; ++d)
        s += (a[d] - b[d]) * (a[d] - b[d]);
    return s;
}

// Newton on (C - P).C' = 0 from t; answers the parameter and its squared distance.
double newton_foot(curve_rec const *c, double const *P, double t, double &d2) {
    double a = t_start(c), b = t_end(c);
    bool periodic = c->form == form_periodic;
    int dim = c->dim;
    double out[3 * 3];
    double step_prev = 1e300;
    for (int it = 0; it < 50; ++it) {
        eval(c, t, 0, 2, out);
        double g = 0.0, h = 0.0;
        for (int d = 0; d < dim; ++d) {
            double r = out[d] - P[d];
            g += r * out[dim + d];
            h += out[dim + d] * out[dim + d] + r * out[2 * dim + d];
        }
        double dt;
        if (h > 0.0) {
            dt = -g / h;
        } else {
            double s2 = 0.0;
            for (int d = 0; d < dim; ++d)
                s2 += out[dim + d] * out[dim + d];
            if (!(s2 > 0.0))
                break;
            dt = -g / s2;
        }
        double lim = 0.25 * (b - a);
        if (dt > lim)
            dt = lim;
        if (dt < -lim)
            dt = -lim;
        // Damp an oscillation.
        if (fabs(dt) > 0.9 * step_prev)
            dt *= 0.5;
        step_prev = fabs(dt);
        double tn = t + dt;
        if (periodic) {
            tn = wrap(c, tn);
        } else {
            if (tn < a)
                tn = a;
            if (tn > b)
                tn = b;
        }
        double moved = fabs(tn - t);
        t = tn;
        if (moved <= 1e-15 * (1.0 + fabs(t)) || moved == 0.0)
            break;
    }
    eval(c, t, 0, 0, out);
    d2 = dist_sq(out, P, dim);
    return t;
}


// Samples per span for the global search: enough that two minima of the distance inside one
// gap between samples are rare (g has at most 2p - 1 roots on a polynomial span).
constexpr int max_span_samples = 2 * max_degree + 8;
inline int span_samples(int p, bool rational) {
    int n = 2 * p + (rational ? 6 : 4);
    return n < max_span_samples ? n : max_span_samples;
}

// The minimum of the distance in [lo, hi] where g = (C - P).C' < 0 at lo and > 0 at hi:
// Newton on g kept in the bracket, halving where Newton leaves it or stalls.
double bracketed_foot(curve_rec const *c, double const *P, double lo, double hi, double &d2) {
    int dim = c->dim;
    double out[9];
    double t = 0.5 * (lo + hi);
    double last = hi - lo;
    for (int it = 0; it < 100; ++it) {
        eval(c, t, 0, 2, out);
        double g = 0.0, h = 0.0;
        for (int d = 0; d < dim; ++d) {
            double r = out[d] - P[d];
            g += r * out[dim + d];
            h += out[dim + d] * out[dim + d] + r * out[2 * dim + d];
        }
        if (g == 0.0)
            break;
        if (g < 0.0)
            lo = t;
        else
            hi = t;
        double tn = h > 0.0 ? t - g / h : 0.5 * (lo + hi);
        if (!(tn > lo && tn < hi) || fabs(tn - t) > 0.5 * last)
            tn = 0.5 * (lo + hi);
        last = fabs(tn - t);
        if (last <= 4e-16 * (fabs(t) + (hi - lo)) || !(hi - lo > 2e-16 * (1.0 + fabs(t)))) {
            t = tn;
            break;
        }
        t = tn;
    }
    eval(c, t, 0, 0, out);
    d2 = dist_sq(out, P, dim);
    return t;
}

// The second derivative of the squared distance / 2 at t (from the side given).
double dist_curvature(curve_rec const *c, double const *P, double t, int side) {
    int const dim = c->dim;
    double out[9], h = 0.0;
    eval(c, t, side, 2, out);
    for (int d = 0; d < dim; ++d)
        h += out[dim + d] * out[dim + d] + (out[d] - P[d]) * out[2 * dim + d];
    return h;
}

// The gaps of span sk between samples, each bounded by the box of its own control points
// (homogeneous Bezier points of the span, cut to the gap).
class gap_search {
public:
    gap_search(curve_rec const *c, double const *P, int sk) : c_(c), P_(P), dim_(c->dim < 3 ? c->dim : 3) {
        int const p = c->degree;
        double const *U = c->knots;
        u0_ = U[sk];
        u1_ = U[sk + 1];
        // Bezier point i: the blossom at u0 (p - i times) and u1 (i times).
        for (int i = 0; i <= p; ++i) {
            double d[max_degree + 1][4];
            for (int j = 0; j <= p; ++j) {
                int const q = sk - p + j;
                double const w = weight(c, q);
                for (int x = 0; x < 3; ++x)
                    d[j][x] = x < dim_ ? c->cp[(size_t)q * c->dim + x] * w : 0.0;
                d[j][3] = w;
            }
            for (int r = 1; r <= p; ++r) {
                double const t = r <= p - i ? u0_ : u1_;
                for (int j = p; j >= r; --j) {
                    int const q = sk - p + j;
                    double const a = (t - U[q]) / (U[q + p + 1 - r] - U[q]);
                    for (int x = 0; x < 4; ++x)
                        d[j][x] = (1.0 - a) * d[j - 1][x] + a * d[j][x];
                }
            }
            for (int x = 0; x < 4; ++x)
                bez_[i][x] = d[p][x];
        }
    }

    // Searches [a, b] (no bracket between its ends, ga and gb g there) while its box is nearer
    // than best_d and than the answer so far (sec_t, sec_d), halving at most depth times and
    // evaluating at most a set number of times in all (a point equally far from a whole arc
    // would have every piece searched).
    void refine(double a, double ga, double b, double gb, int depth, double best_d, double &sec_t, double &sec_d) {
        if (budget_ <= 0 || !(lower_bound(a, b) < (sec_d < best_d ? sec_d : best_d)))
            return;
        --budget_;
        int const dim = c_->dim;
        double const m = 0.5 * (a + b);
        double out[6], d2 = 0.0, g = 0.0;
        eval(c_, m, 0, 1, out);
        for (int x = 0; x < dim; ++x) {
            double r = out[x] - P_[x];
            d2 += r * r;
            g += r * out[dim + x];
        }
        take(m, d2, sec_t, sec_d);
        for (int h = 0; h < 2; ++h) {
            double lo = h == 0 ? a : m, hi = h == 0 ? m : b;
            double glo = h == 0 ? ga : g, ghi = h == 0 ? g : gb;
            if (glo < 0.0 && ghi > 0.0) {
                double dt;
                double t = bracketed_foot(c_, P_, lo, hi, dt);
                take(t, dt, sec_t, sec_d);
            } else if (depth > 1) {
                refine(lo, glo, hi, ghi, depth - 1, best_d, sec_t, sec_d);
            }
        }
    }

    // g at t (from below at the span's end).
    double g_at(double t) const {
        int const dim = c_->dim;
        double out[6], g = 0.0;
        eval(c_, t, t == u1_ ? -1 : 0, 1, out);
        for (int x = 0; x < dim; ++x)
            g += (out[x] - P_[x]) * out[dim + x];
        return g;
    }

private:
    static void take(double t, double d2, double &sec_t, double &sec_d) {
        if (d2 < sec_d) {
            sec_d = d2;
            sec_t = t;
        }
    }
    // The squared distance from P to the box of the control points of [a, b].
    double lower_bound(double a, double b) const {
        int const p = c_->degree;
        double q[max_degree + 1][4];
        for (int i = 0; i <= p; ++i)
            for (int x = 0; x < 4; ++x)
                q[i][x] = bez_[i][x];
        // de Casteljau at a (keeping the upper part), then at b within it (keeping the lower).
        double const s = (a - u0_) / (u1_ - u0_);
        for (int r = 1; r <= p; ++r)
            for (int i = 0; i <= p - r; ++i)
                for (int x = 0; x < 4; ++x)
                    q[i][x] = (1.0 - s) * q[i][x] + s * q[i + 1][x];
        double const e = s < 1.0 ? ((b - u0_) / (u1_ - u0_) - s) / (1.0 - s) : 1.0;
        for (int r = 1; r <= p; ++r)
            for (int i = p; i >= r; --i)
                for (int x = 0; x < 4; ++x)
                    q[i][x] = (1.0 - e) * q[i - 1][x] + e * q[i][x];
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int i = 0; i <= p; ++i)
            for (int x = 0; x < dim_; ++x) {
                double const v = q[i][x] / q[i][3];
                lo[x] = v < lo[x] ? v : lo[x];
                hi[x] = v > hi[x] ? v : hi[x];
            }
        double lb = 0.0;
        for (int x = 0; x < dim_; ++x) {
            double const f = P_[x] < lo[x] ? lo[x] - P_[x] : P_[x] > hi[x] ? P_[x] - hi[x] : 0.0;
            lb += f * f;
        }
        return lb;
    }

    curve_rec const *c_;
    double const *P_;
    int dim_;
    double u0_, u1_;
    int budget_ = 256;
    double bez_[max_degree + 1][4];
};

// The nearest point of span sk to P, where nearer than best_d (squared): its samples, then a
// bracketed search from each change of g from negative to positive. A sample where g is zero
// takes the sign g has beside it (from the second derivative), so that a stationary sample
// that is not a minimum still opens the brackets on its sides: a curve end where the distance
// falls moving into the curve is then never the answer. Apart from the caller, which owns the
// queue of spans: a loop in a function with something to free on a fault is compiled with
// every instruction that may fault ending a block, which keeps it from being optimised.
__attribute__((noinline)) void search_span(curve_rec const *c, double const *P, int sk, int per, double &best_t,
                                           double &best_d, double &sec_t, double &sec_d) {
    int const dim = c->dim;
    double u0 = c->knots[sk], u1 = c->knots[sk + 1];
    // g as seen from the sample's left and right neighbours.
    double ts[max_span_samples + 1], gl[max_span_samples + 1], gr[max_span_samples + 1];
    for (int i = 0; i <= per; ++i) {
        double out[6];
        ts[i] = i == per ? u1 : u0 + (u1 - u0) * i / per;
        int const side = i == per ? -1 : 0;
        eval(c, ts[i], side, 1, out);
        double d2 = 0.0, g = 0.0;
        for (int d = 0; d < dim; ++d) {
            double r = out[d] - P[d];
            d2 += r * r;
            g += r * out[dim + d];
        }
        gl[i] = gr[i] = g;
        if (g == 0.0 && dist_curvature(c, P, ts[i], side) < 0.0) {
            gl[i] = 1.0;
            gr[i] = -1.0;
        }
        if (d2 < best_d) {
            best_d = d2;
            best_t = ts[i];
        }
    }
    // The foot found in each gap with a bracket (or none).
    double feet[max_span_samples];
    bool bracketed[max_span_samples];
    for (int i = 0; i < per; ++i) {
        bracketed[i] = gr[i] < 0.0 && gl[i + 1] > 0.0;
        if (!bracketed[i])
            continue;
        double d2;
        double t = bracketed_foot(c, P, ts[i], ts[i + 1], d2);
        feet[i] = t;
        if (d2 < best_d) {
            best_d = d2;
            best_t = t;
        }
    }
    // Where the weights of a rational span differ much, samples even in the parameter may step
    // over a sharp turn: each gap is searched again (on both sides of the foot it holds),
    // halved while the box of its own control points is nearer than the best distance.
    if (c->w == nullptr)
        return;
    double wlo = 1e300, whi = 0.0;
    for (int j = sk - c->degree; j <= sk; ++j) {
        wlo = c->w[j] < wlo ? c->w[j] : wlo;
        whi = c->w[j] > whi ? c->w[j] : whi;
    }
    if (!(whi > 2.0 * wlo))
        return;
    gap_search gs(c, P, sk);
    for (int i = 0; i < per; ++i) {
        if (!bracketed[i]) {
            gs.refine(ts[i], gr[i], ts[i + 1], gl[i + 1], 12, best_d, sec_t, sec_d);
        } else {
            double const gf = gs.g_at(feet[i]);
            if (feet[i] > ts[i])
                gs.refine(ts[i], gr[i], feet[i], gf, 12, best_d, sec_t, sec_d);
            if (feet[i] < ts[i + 1])
                gs.refine(feet[i], gf, ts[i + 1], gl[i + 1], 12, best_d, sec_t, sec_d);
        }
    }
}

}  // namespace

bool nearer_past_rounding(double d2, double best2, double const *P, int dim) {
    double size = 1.0;
    for (int d = 0; d < dim; ++d)
        size += fabs(P[d]);
    double const best = sqrt(best2), margin = 1e-10 * best + 1e-14 * size;
    return best > margin && sqrt(d2) < best - margin;
}

double invert(curve_rec const *c, double const *P, bool has_guess, double guess) {
    double a = t_start(c), b = t_end(c);
    if (has_guess) {
        double g = guess;
        if (c->form == form_periodic)
            g = wrap(c, g);
        else if (g < a)
            g = a;
        else if (g > b)
            g = b;
        double d2;
        double t = newton_foot(c, P, g, d2);
        // Keep a guessed foot that is a true foot (or an end).
        double out[6];
        eval(c, t, 0, 1, out);
        double gdot = 0.0, sp = 0.0;
        for (int d = 0; d < c->dim; ++d) {
            gdot += (out[d] - P[d]) * out[c->dim + d];
            sp += out[c->dim + d] * out[c->dim + d];
        }
        double dist = sqrt(d2);
        if (fabs(gdot) <= 1e-9 * (1.0 + dist) * (1.0 + sqrt(sp)) || t == a || t == b)
            return t;
    }
    // Global: spans in order of the distance to their control-point box (a lower bound, as a
    // positive-weight span lies in the hull of its points); a span is searched only while its
    // bound is below the best distance found. In a span the nearest point is a sample (the span's
    // ends, so the curve's ends and corners, are samples) or a minimum of the distance inside
    // it, where g = (C - P).C' changes from negative to positive: each such change between two
    // samples is followed by a bracketed search.
    int dim = c->dim, p = c->degree;
    box_queue spans(curve_span_boxes(c), P, dim < 3 ? dim : 3);
    double best_t = a, best_d = 1e300;
    // The answer of the searches that follow the samples' in uneven rational spans: taken only
    // when nearer past rounding, so that a foot the samples found keeps its digits.
    double sec_t = a, sec_d = 1e300;
    int const per = span_samples(p, c->w != nullptr);
    int sk, unused;
    double slb;
    while (spans.next(sk, unused, slb)) {
        if (slb > best_d)
            break;
        search_span(c, P, sk, per, best_t, best_d, sec_t, sec_d);
    }
    if (nearer_past_rounding(sec_d, best_d, P, dim))
        best_t = sec_t;
    if (c->form == form_periodic)
        best_t = wrap(c, best_t);
    return best_t;
}

namespace {

double speed(curve_rec const *c, double t) {
    double out[6];
    eval(c, t, 0, 1, out);
    double s = 0.0;
    for (int d = 0; d < c->dim; ++d)
        s += out[c->dim + d] * out[c->dim + d];
    return sqrt(s);
}

double const gx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                      0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
double const gw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                      0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

double gauss(curve_rec const *c, double a, double b) {
    double m = 0.5 * (a + b), h = 0.5 * (b - a), s = 0.0;
    for (int i = 0; i < 8; ++i)
        s += gw[i] * speed(c, m + h * gx[i]);
    return s * h;
}

double adaptive(curve_rec const *c, double a, double b, double whole, int depth) {
    double m = 0.5 * (a + b);
    double l = gauss(c, a, m), r = gauss(c, m, b);
    if (depth <= 0 || fabs(l + r - whole) <= 1e-14 * (1.0 + fabs(whole)))
        return l + r;
    return adaptive(c, a, m, l, depth - 1) + adaptive(c, m, b, r, depth - 1);
}

double length_open(curve_rec const *c, double a, double b) {
    // Integrate span by span (the speed is smooth inside a span).
    double s = 0.0;
    std::vector<double> cuts;
    cuts.push_back(a);
    for (int k = c->degree + 1; k < c->ncp; ++k)
        if (c->knots[k] > a && c->knots[k] < b && c->knots[k] != cuts.back())
            cuts.push_back(c->knots[k]);
    cuts.push_back(b);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        double u0 = cuts[i], u1 = cuts[i + 1];
        s += adaptive(c, u0, u1, gauss(c, u0, u1), 12);
    }
    return s;
}

}  // namespace

double length(curve_rec const *c, double a, double b) {
    if (a == b)
        return 0.0;
    if (b < a)
        return -length(c, b, a);
    if (c->form == form_periodic) {
        double t0 = t_start(c), t1 = t_end(c), P = t1 - t0;
        double k = floor((a - t0) / P);
        a -= k * P;
        b -= k * P;
        if (a >= t1) {
            a -= P;
            b -= P;
        }
        if (a < t0)
            a = t0;
        if (b <= t1)
            return length_open(c, a, b);
        // The rest of a's period, the whole periods between, the start of b's period.
        double m = floor((b - t0) / P);
        double e = b - m * P;
        if (e < t0)
            e = t0;
        double whole = m > 1.0 ? length_open(c, t0, t1) : 0.0;
        return length_open(c, a, t1) + (m - 1.0) * whole + length_open(c, t0, e);
    }
    return length_open(c, a, b);
}

double length_param(curve_rec const *c, double t0, double len) {
    // Newton on the arc length, kept inside a bracket.
    double t1 = t_end(c), ts = t_start(c);
    double lo, hi;
    if (len >= 0.0) {
        lo = t0;
        hi = c->form == form_periodic ? t0 + (t1 - ts) : (t1 > t0 ? t1 : t0);
        double L = length(c, lo, hi);
        while (c->form == form_periodic && L < len) {
            hi += t1 - ts;
            L = length(c, lo, hi);
        }
        if (L <= len)
            return hi;
    } else {
        hi = t0;
        lo = c->form == form_periodic ? t0 - (t1 - ts) : (ts < t0 ? ts : t0);
        double L = length(c, lo, hi);
        while (c->form == form_periodic && L < -len) {
            lo -= t1 - ts;
            L = length(c, lo, hi);
        }
        if (L <= -len)
            return lo;
    }
    double total = length(c, lo, hi);
    double t = total > 0.0 ? lo + (hi - lo) * (len >= 0.0 ? len : total + len) / total : lo;
    for (int it = 0; it < 60; ++it) {
        double f = length(c, t0, t) - len;
        if (fabs(f) <= 1e-13 * (1.0 + fabs(len)))
            break;
        if (f > 0.0)
            hi = t;
        else
            lo = t;
        double s = speed(c, t);
        double tn = s > 0.0 ? t - f / s : 0.5 * (lo + hi);
        if (!(tn > lo && tn < hi))
            tn = 0.5 * (lo + hi);
        t = tn;
    }
    return t;
}

double end_gap(curve_rec const *c) {
    int dim = c->dim;
    return sqrt(dist_sq(c->cp, c->cp + (size_t)(c->ncp - 1) * dim, dim));
}

}  // namespace nk
