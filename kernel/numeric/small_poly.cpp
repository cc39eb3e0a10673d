// The zero finder over stack polynomials. Its steps are zero_steps.h's, shared with the heap
// finder of poly_zeros.cpp; what is the form's own (end_tangency, the drivers polynomial::zeros
// and rat_poly::zeros) does the heap's operations in the same order, so that both give the same
// bits. Only the quick search (quick_crossing, quadratic_crossings, and clean_zeros for a caller
// that refines the crossings itself) goes its own way, where the caller allows the zeros to move
// in their last digits.

#include "kernel/numeric/small_poly.h"

#include <math.h>

#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/zero_steps.h"

small_poly small_deriv(small_poly const &p) {
    small_poly r;
    if (p.deg <= 0)
        return r;
    for (int i = 1; i <= p.deg; ++i)
        r.c[i - 1] = p.c[i] * (double)i;
    r.deg = p.deg - 1;
    r.trim();
    return r;
}

small_poly small_neg(small_poly const &p) {
    small_poly r;
    r.deg = p.deg;
    for (int i = 0; i <= p.deg; ++i)
        r.c[i] = -p.c[i];
    return r;
}

namespace {

small_poly sum(small_poly const &a, small_poly const &b, bool subtract) {
    int const n = a.deg > b.deg ? a.deg : b.deg;
    small_poly r(a);
    for (int i = a.deg + 1; i <= n; ++i)
        r.c[i] = 0.0;
    for (int i = 0; i <= b.deg; ++i) {
        if (subtract)
            r.c[i] -= b.c[i];
        else
            r.c[i] += b.c[i];
    }
    r.deg = n;
    r.trim();
    return r;
}

}  // namespace

small_poly small_add(small_poly const &p, small_poly const &q) {
    if (q.is_zero())
        return p;
    if (p.is_zero())
        return q;
    return sum(p, q, false);
}

small_poly small_sub(small_poly const &p, small_poly const &q) {
    if (q.is_zero())
        return p;
    if (p.is_zero())
        return small_neg(q);
    return sum(p, q, true);
}

small_poly small_mul(small_poly const &p, small_poly const &q) {
    if (p.is_zero() || q.is_zero())
        return small_poly();
    if (p.is_one())
        return q;
    if (q.is_one())
        return p;
    small_poly r;
    int const n = p.deg + q.deg;
    for (int k = 0; k <= n; ++k)
        r.c[k] = 0.0;
    for (int i = 0; i <= p.deg; ++i)
        for (int j = 0; j <= q.deg; ++j)
            r.c[i + j] += p.c[i] * q.c[j];
    r.deg = n;
    return r;
}

small_poly small_div(small_poly const &p, double d) {
    if (d == 1 || p.is_zero())
        return p;
    small_poly r;
    r.deg = p.deg;
    for (int i = 0; i <= p.deg; ++i)
        r.c[i] = p.c[i] / d;
    return r;
}

namespace {

constexpr int max_input_degree = 8;  // every product below then fits the stack forms

using namespace zero_steps;

struct stack_form {
    using poly = small_poly;
    static small_poly deriv(small_poly const &p) { return small_deriv(p); }
    static small_poly product(small_poly const &p, small_poly const &q) { return small_mul(p, q); }
    static small_poly difference(small_poly const &p, small_poly const &q) { return small_sub(p, q); }
};

// The quick search never asks for fd.
using rat_fn = zero_steps::rational<stack_form>;

// A poly_zero without its constructor: the arrays below are filled only as far as they are used.
struct zero_rec {
    double param;
    int before;
    int after;
};
zero_rec rec(double t, int b, int a) { return zero_rec{t, b, a}; }

// rat_poly's constructor: both divided by the largest |coefficient| of the denominator.
void normalise(small_poly &n, small_poly &d) {
    double s = 0;
    for (int i = 0; i <= d.degree(); ++i)
        s = fmax(s, fabs(d[i]));
    if (s > 0) {
        n = small_div(n, s);
        d = small_div(d, s);
    }
}

// The quick search: the zero of the numerator alone (the denominator keeps its sign inside a
// piece, poles bounding the pieces), its value and slope from one pass.
// start: the first guess (the middle where it is not inside). early: the caller carries the
// crossing to full precision itself, so the step that would only confirm a converged guess is
// not taken.
// up: the numerator rises through the crossing.
double halley_crossing(small_poly const &n, double a, double b, bool up, double start, bool early) {
    double g = a < start && start < b ? start : (a + b) / 2;
    double last = b - a, before_last = b - a;
    for (int iter = 0; iter < 400; ++iter) {
        double l = n.c[n.deg], u = 0.0, v = 0.0;
        for (int i = n.deg - 1; i >= 0; --i) {
            v = v * g + u;
            u = u * g + l;
            l = l * g + n.c[i];
        }
        if (l == 0)
            return g;
        if ((l < 0) == up)
            a = g;
        else
            b = g;
        double next = (a + b) / 2;
        if (u != 0 && (b - a) * fabs(u) >= fabs(l)) {
            // Halley's step where its divisor allows (v is half the second derivative).
            double const h = u * u - l * v;
            double const newton = h != 0 && fabs(h) >= 0.5 * u * u ? g - l * u / h : g - l / u;
            if (newton == g)
                return g;
            if (a < newton && newton < b && fabs(newton - g) <= 0.5 * before_last)
                next = newton;
        }
        double const step = fabs(next - g);
        // Halley's steps shrink cubically: a step a thousandth of the one before and below 1e-6
        // leaves the guess at the root to the last digits (a slow, near-double root shrinks its
        // steps by far less).
        bool const converged = early && step < 1e-6 && step <= 1e-3 * last;
        before_last = last;
        last = step;
        g = next;
        if (step < inner_tol || converged)
            break;
    }
    return g;
}

double quick_crossing(rat_fn const &f, double a, double b, bool rising, double start, bool early) {
    double const dm = f.d.eval((a + b) / 2);
    if (dm == 0 || f.n.deg < 1)
        return crossing(f, a, b, rising, true);
    return halley_crossing(f.n, a, b, (dm > 0) == rising, start, early);
}

// rat_poly::deriv, with its constructor's scaling.
void rat_deriv(small_poly const &n, small_poly const &d, small_poly &rn, small_poly &rd) {
    rn = small_sub(small_mul(small_deriv(n), d), small_mul(n, small_deriv(d)));
    rd = small_mul(d, d);
    normalise(rn, rd);
}

bool end_tangency(rat_fn const &f, double t, double tol) {
    double const dv = f.d.eval(t);
    if (dv == 0)
        return false;
    small_poly n(f.n), d(f.d);
    normalise(n, d);
    small_poly n1, d1, n2, d2;
    rat_deriv(n, d, n1, d1);
    rat_deriv(n1, d1, n2, d2);
    double const v1 = fabs(n1.eval(t) / d1.eval(t)), v2 = fabs(n2.eval(t) / d2.eval(t));
    return v1 <= sqrt(tol * 0.5 * v2);
}

int poly_zeros(small_poly const &p, double lo, double hi, double tol, zero_rec *out, bool quick);

// out has room for the stationary points of f plus two.
int interval_step(rat_fn const &f, double lo, double hi, double tol, int c_lo, int c_hi, zero_rec *out,
                  bool quick) {
    zero_rec stat[small_poly::capacity + 2];
    int const nstat = poly_zeros(f.fn, lo, hi, inner_tol, stat, quick);
    return interval_zeros(
        f, lo, hi, tol, c_lo, c_hi, stat, nstat, out, [&](double t) { return end_tangency(f, t, tol); },
        [&](double a, double b, bool rising) {
            return quick ? quick_crossing(f, a, b, rising, (a + b) / 2, false) : crossing(f, a, b, rising, false);
        });
}

int whole_range(double lo, double hi, zero_rec *out) {
    out[0] = rec(lo, POLY_UNKNOWN, POLY_COINCIDENT);
    out[1] = rec(hi, POLY_COINCIDENT, POLY_UNKNOWN);
    return 2;
}

// polynomial::zeros; out has room for the degree plus two.
// The quick form of a quadratic's zeros, where nothing is near zero at its ends, at its vertex or
// in its slope at the ends: then the stepper finds only the crossings, and the formula gives them.
// Answers -1 where the stepper must decide.
int quadratic_crossings(small_poly const &p, double lo, double hi, double tol, zero_rec *out) {
    double const c0 = p.c[0], c1 = p.c[1], c2 = p.c[2];
    double const plo = p.eval(lo), phi = p.eval(hi);
    double const slo = c1 + 2.0 * c2 * lo, shi = c1 + 2.0 * c2 * hi;
    if (c2 == 0 || !(fabs(plo) > tol) || !(fabs(phi) > tol) || !(fabs(slo) > tol) || !(fabs(shi) > tol))
        return -1;
    double const r = -c1 / (2.0 * c2);
    bool const inside = r > lo && r < hi;
    if (inside && (r - lo <= inner_tol || hi - r <= inner_tol || !(fabs(p.eval(r)) > tol)))
        return -1;
    double const ends[3] = {lo, inside ? r : hi, hi};
    double const vals[3] = {plo, inside ? p.eval(r) : phi, phi};
    int const pieces = inside ? 2 : 1;
    double const disc = c1 * c1 - 4.0 * c0 * c2;
    double x1 = 0, x2 = 0;
    if (disc > 0) {
        double const q = -0.5 * (c1 + (c1 < 0 ? -sqrt(disc) : sqrt(disc)));
        x1 = q / c2;
        x2 = q != 0 ? c0 / q : x1;
    }
    int count = 0;
    for (int k = 0; k < pieces; ++k) {
        double const a = ends[k], b = ends[k + 1];
        if ((vals[k] < 0) == (vals[k + 1] < 0))
            continue;
        if (!(disc > 0))
            return -1;
        double x = x1 > a && x1 < b ? x1 : x2;
        if (!(x > a && x < b))
            return -1;
        out[count++] = vals[k] < 0 ? rec(x, POLY_NEGATIVE, POLY_POSITIVE) : rec(x, POLY_POSITIVE, POLY_NEGATIVE);
    }
    return count;
}

// C(k, j) / C(N, j), row k, for N up to 5.
struct bernstein_table {
    double r[6][6][6];
    bernstein_table() {
        for (int N = 0; N <= 5; ++N)
            for (int k = 0; k <= N; ++k)
                for (int j = 0; j <= N; ++j)
                    r[N][k][j] = j <= k ? binomial(k, j) / binomial(N, j) : 0.0;
    }
    static double binomial(int n, int k) {
        double c = 1.0;
        for (int i = 1; i <= k; ++i)
            c = c * (n - k + i) / i;
        return c;
    }
};

// The Bernstein coefficients b[0, N] over [lo, hi] of the polynomial with coefficients
// p[0, N], N <= 5: p(lo + (hi - lo) u) = sum b[k] C(N, k) u^k (1 - u)^(N - k).
template <int N>
void bernstein(double const *p, double lo, double hi, double *b) {
    static bernstein_table const table;
    double a[N + 1];
#pragma GCC unroll 6
    for (int j = 0; j <= N; ++j)
        a[j] = p[j];
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i)
#pragma GCC unroll 6
        for (int j = N - 1; j >= i; --j)
            a[j] += lo * a[j + 1];
    double const h = hi - lo;
    double s = 1.0;
#pragma GCC unroll 6
    for (int j = 1; j <= N; ++j) {
        s *= h;
        a[j] *= s;
    }
#pragma GCC unroll 6
    for (int k = 0; k <= N; ++k) {
        double v = 0.0;
#pragma GCC unroll 6
        for (int j = 0; j <= k; ++j)
            v += table.r[N][k][j] * a[j];
        b[k] = v;
    }
}

// The halves of a piece's Bernstein coefficients of the numerator (degree 4) and of the
// derivative's numerator (degree 5), by de Casteljau at the middle, side by side; the right
// halves go in place.
void halves(double *n, double *fn, double *left_n, double *left_fn) {
    double const a0 = n[0], a1 = n[1], a2 = n[2], a3 = n[3], a4 = n[4];
    double const b0 = fn[0], b1 = fn[1], b2 = fn[2], b3 = fn[3], b4 = fn[4], b5 = fn[5];
    double const a01 = 0.5 * (a0 + a1), a12 = 0.5 * (a1 + a2), a23 = 0.5 * (a2 + a3), a34 = 0.5 * (a3 + a4);
    double const b01 = 0.5 * (b0 + b1), b12 = 0.5 * (b1 + b2), b23 = 0.5 * (b2 + b3), b34 = 0.5 * (b3 + b4),
                 b45 = 0.5 * (b4 + b5);
    double const a02 = 0.5 * (a01 + a12), a13 = 0.5 * (a12 + a23), a24 = 0.5 * (a23 + a34);
    double const b02 = 0.5 * (b01 + b12), b13 = 0.5 * (b12 + b23), b24 = 0.5 * (b23 + b34), b35 = 0.5 * (b34 + b45);
    double const a03 = 0.5 * (a02 + a13), a14 = 0.5 * (a13 + a24);
    double const b03 = 0.5 * (b02 + b13), b14 = 0.5 * (b13 + b24), b25 = 0.5 * (b24 + b35);
    double const a04 = 0.5 * (a03 + a14);
    double const b04 = 0.5 * (b03 + b14), b15 = 0.5 * (b14 + b25);
    double const b05 = 0.5 * (b04 + b15);
    left_n[0] = a0, left_n[1] = a01, left_n[2] = a02, left_n[3] = a03, left_n[4] = a04;
    n[0] = a04, n[1] = a14, n[2] = a24, n[3] = a34;
    left_fn[0] = b0, left_fn[1] = b01, left_fn[2] = b02, left_fn[3] = b03, left_fn[4] = b04, left_fn[5] = b05;
    fn[0] = b05, fn[1] = b15, fn[2] = b25, fn[3] = b35, fn[4] = b45;
}

// A bound of the rounding in p's values and Bernstein coefficients over [lo, hi], m being
// max(1, |lo|, |hi|): the shift, the scaling, the sums and the halving take a few dozen
// roundings of terms no larger than 3^5 times the sum of |p[k]| m^k.
template <int N>
double rounding_bound(double const *p, double m) {
    double s = 0.0, mk = 1.0;
#pragma GCC unroll 6
    for (int k = 0; k <= N; ++k) {
        s += fabs(p[k]) * mk;
        mk *= m;
    }
    return 4e-12 * s;
}

constexpr int clean_degree = 4;     // of the numerator and the denominator
constexpr int clean_slope = 5;      // of the derivative's numerator
constexpr int clean_pieces = 48;    // pieces looked at before the finder takes over
constexpr int clean_depth = 12;     // pieces waiting at most

struct clean_piece {
    double u0, u1;
    double n[clean_degree + 1], fn[clean_slope + 1];
};

// The least of the Bernstein coefficients c[0..n], each taken with the sign of the first.
inline double signed_least(double const *c, int n) {
    double const sn = c[0] > 0.0 ? 1.0 : -1.0;
    double least = sn * c[0];
    for (int k = 1; k <= n; ++k) {
        double const v = sn * c[k];
        least = v < least ? v : least;
    }
    return least;
}

// The certain answer of the quick search for a numerator of degree at most 4 over a
// denominator clear of zero, found without the stationary points: the range is cut in halves
// until each piece is either plainly clear of zero (num -+ tol den of one sign there, so every
// class the finder works out in it is that sign) or one where the function is monotone
// (the numerator of its derivative of one sign, well beyond the tolerance of the stationary
// points' own search): then the finder's stationary points all lie in the clear pieces, where
// their classes are plain, and its answer is one crossing in each monotone piece whose ends
// differ in sign, nothing else. Bernstein coefficients bound each polynomial over a piece.
// Answers the count, or -1 where the pieces do not settle it.
int clean_zeros(small_poly const &num, small_poly const &den, double lo, double hi, double tol, poly_zero *out,
                int max_out) {
    int const N = clean_degree, M = clean_slope;
    if (num.degree() > N || den.degree() > N || den.deg < 1 || !(hi > lo))
        return -1;
    if (num.deg < 1 || den.deg > 2)
        return -1;
    // The derivative's numerator num' den - num den' (its sign and size are all that is used).
    double nc[N + 1], dc[N + 1], fc[M + 1];
    for (int i = 0; i <= N; ++i) {
        nc[i] = num[i];
        dc[i] = den[i];
    }
    for (int k = 0; k <= M; ++k)
        fc[k] = 0.0;
#pragma GCC unroll 5
    for (int i = 0; i <= N; ++i)
#pragma GCC unroll 3
        for (int j = 0; j <= 2; ++j)
            if (i + j >= 1)
                fc[i + j - 1] += (double)(i - j) * nc[i] * dc[j];
    // Numerator and denominator as they come: the finder's classes and tolerances, which it
    // takes with both divided by the denominator's largest coefficient s, are met with that
    // scale and a rounding to spare.
    double s = 0.0;
    for (int k = 0; k <= 2; ++k)
        s = fabs(dc[k]) > s ? fabs(dc[k]) : s;
    double const alo = fabs(lo), ahi = fabs(hi);
    double const m = alo > ahi ? (alo > 1.0 ? alo : 1.0) : (ahi > 1.0 ? ahi : 1.0);
    double const en = rounding_bound<N>(nc, m), ed = rounding_bound<N>(dc, m);
    double const ef = rounding_bound<M>(fc, m) + 4.0 * inner_tol * s * s;
    clean_piece stack[clean_depth];
    int top = 1;
    stack[0].u0 = 0.0;
    stack[0].u1 = 1.0;
    double bd[N + 1];
    bernstein<N>(dc, lo, hi, bd);
    bernstein<N>(nc, lo, hi, stack[0].n);
    bernstein<M>(fc, lo, hi, stack[0].fn);
    // The ends plainly not of the zero class (where they may be, the finder decides): the end
    // coefficients are the values there, each within a rounding.
    double const *bn = stack[0].n;
    if (!(fabs(bn[0]) > 2.0 * en + tol * (fabs(bd[0]) + 2.0 * ed)) ||
        !(fabs(bn[N]) > 2.0 * en + tol * (fabs(bd[N]) + 2.0 * ed)))
        return -1;
    // The denominator of one sign, clear of zero by more than the pole search's tolerance; its
    // largest size over the range bounds tol |den| everywhere.
    double const sd = bd[0] > 0.0 ? 1.0 : -1.0;
    double dmax = 0.0;
    for (int k = 0; k <= N; ++k) {
        double const v = sd * bd[k];
        if (!(v > 2.0 * inner_tol * s + ed))
            return -1;
        dmax = v > dmax ? v : dmax;
    }
    double const margin = en + tol * (dmax + ed);
    int count = 0, pieces = 0;
    while (top > 0) {
        clean_piece &p = stack[top - 1];
        if (++pieces > clean_pieces)
            return -1;
        // Plainly clear of zero: the least of the coefficients, taken with the first one's sign.
        if (signed_least(p.n, N) > margin) {
            --top;
            continue;
        }
        // Monotone.
        if (signed_least(p.fn, M) > ef) {
            --top;
            double const n0 = p.n[0], n1 = p.n[N];
            if (!(fabs(n0) > en) || !(fabs(n1) > en))
                return -1;
            if ((n0 > 0.0) == (n1 > 0.0))
                continue;
            if (count == max_out)
                return -1;
            bool const rising = (n0 > 0.0) != (sd > 0.0);
            double const h = hi - lo;
            double const a = lo + h * p.u0, b = p.u1 == 1.0 ? hi : lo + h * p.u1;
            // Start where the control polygon first crosses zero.
            double start = 0.5;
            for (int k = 0; k < N; ++k) {
                if ((p.n[k] > 0.0) != (p.n[k + 1] > 0.0)) {
                    start = (k + p.n[k] / (p.n[k] - p.n[k + 1])) / N;
                    break;
                }
            }
            double const x = halley_crossing(num, a, b, rising == (sd > 0.0), a + (b - a) * start, true);
            out[count++] =
                rising ? poly_zero(x, POLY_NEGATIVE, POLY_POSITIVE) : poly_zero(x, POLY_POSITIVE, POLY_NEGATIVE);
            continue;
        }
        if (top == clean_depth)
            return -1;
        // The right half in the piece's place and the left above it, searched first.
        double const u0 = p.u0, um = 0.5 * (p.u0 + p.u1);
        clean_piece &left = stack[top++];
        left.u0 = u0;
        left.u1 = um;
        p.u0 = um;
        halves(p.n, p.fn, left.n, left.fn);
    }
    return count;
}

int poly_zeros(small_poly const &p, double lo, double hi, double tol, zero_rec *out, bool quick) {
    int count = 0;
    int const deg = p.degree();
    if (quick && deg == 2 && p.deg == 2) {
        int const n = quadratic_crossings(p, lo, hi, tol, out);
        if (n >= 0)
            return n;
    }
    double const c1 = p[1];
    if (deg == 1 && c1 != 0) {
        bool const lz = fabs(p.eval(lo)) <= tol, hz = fabs(p.eval(hi)) <= tol;
        if (lz && hz) {
            count = whole_range(lo, hi, out);
        } else {
            double r = -p[0] / c1;
            if (!((r < lo && !lz) || (r > hi && !hz))) {
                r = r < lo ? lo : (r > hi ? hi : r);
                out[0] = c1 >= 0 ? rec(r, POLY_NEGATIVE, POLY_POSITIVE) : rec(r, POLY_POSITIVE, POLY_NEGATIVE);
                count = 1;
            }
        }
    } else if (deg >= 2) {
        rat_fn const f(p, small_poly(1.0), !quick);
        count = interval_step(f, lo, hi, tol, sign_class(p.eval(lo), tol), sign_class(p.eval(hi), tol), out, quick);
    } else if (fabs(p.eval(0)) <= tol) {
        count = whole_range(lo, hi, out);
    }
    return count;
}

}  // namespace

int small_rat_zeros(small_poly const &num_in, small_poly const &den_in, double lo, double hi, double tol,
                    poly_zero *out, int max_out, bool quick, bool refined) {
    if (poly_module_header.level >= 30 || num_in.degree() > max_input_degree || den_in.degree() > max_input_degree)
        return -1;
    if (quick && refined) {
        int const nc = clean_zeros(num_in, den_in, lo, hi, tol, out, max_out);
        if (nc >= 0)
            return nc;
    }
    small_poly num(num_in), den(den_in);
    normalise(num, den);
    if (den.degree() == 0) {
        double const d0 = den.eval(0);
        if (!(fabs(d0) > inner_tol))
            return 0;
        small_poly const p = small_div(num, d0);
        if (p.degree() + 2 > max_out)
            return -1;
        zero_rec found[small_poly::capacity + 2];
        int const n = poly_zeros(p, lo, hi, tol, found, quick);
        for (int i = 0; i < n; ++i)
            out[i] = poly_zero(found[i].param, found[i].before, found[i].after);
        return n;
    }
    zero_rec poles[small_poly::capacity + 2];
    int const np = poly_zeros(den, lo, hi, inner_tol, poles, quick);
    bool const den_vanishes = np == 2 && poles[0].param == lo && poles[0].before == POLY_UNKNOWN &&
                              poles[0].after == POLY_COINCIDENT && poles[1].param == hi &&
                              poles[1].before == POLY_COINCIDENT && poles[1].after == POLY_UNKNOWN;
    int count = 0;
    if (!den_vanishes) {
        rat_fn const f(num, den, !quick);
        bool const room = between_poles(f, lo, hi, tol, poles, np, [&](double v, double w, int cv, int below) {
            zero_rec piece[small_poly::capacity + 2];
            int const n = interval_step(f, v, w, tol, cv, below, piece, quick);
            return add_piece(
                piece, n, [&] { return count > 0 ? &out[count - 1] : nullptr; },
                [&](zero_rec const &z) {
                    if (count == max_out)
                        return false;
                    out[count++] = poly_zero(z.param, z.before, z.after);
                    return true;
                });
        });
        if (!room)
            return -1;
    }
    return count;
}
