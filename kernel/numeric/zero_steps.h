#pragma once
// The steps of the zero finder of a rational polynomial in a range, written once for its two
// forms: over heap polynomials (poly_zeros.cpp: `polynomial::zeros`, `rat_poly::zeros`) and over
// stack ones (small_poly.cpp). A form F gives its polynomial and that polynomial's operations:
//   typename F::poly, with eval(t) and degree();
//   F::deriv(p), F::product(p, q), F::difference(p, q).
// A record is any type with param, before and after. The steps trace as the heap form does; the
// stack form runs only while the "poly" module is quiet.

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"

namespace zero_steps {

constexpr double inner_tol = 1e-12;

// Sign classes of a value.
enum { S_NEG = -1, S_ZERO = 0, S_POS = 1, S_FINITE = 2, S_UNDET = 3 };

inline int sign_class(double y, double e) { return y < -e ? S_NEG : (y > e ? S_POS : S_ZERO); }
inline bool zero_class(int c) { return c == S_ZERO || c == S_FINITE; }
inline int opposite(int c) { return c == S_NEG ? S_POS : (c == S_POS ? S_NEG : c); }
inline int trace_level() { return (int)poly_module_header.level; }

template <class Rec>
Rec record(double t, int before, int after) {
    Rec r;
    r.param = t;
    r.before = before;
    r.after = after;
    return r;
}

// n / d with the derivative's numerator (and, when asked, denominator) ready.
template <class F>
struct rational {
    using poly = typename F::poly;
    poly n, d, fn, fd;  // f = n / d, f' = fn / fd
    rational(poly const &num, poly const &den, bool with_fd = true) : n(num), d(den) {
        fn = F::difference(F::product(F::deriv(n), d), F::product(n, F::deriv(d)));
        if (with_fd)
            fd = F::product(d, d);
    }
    // The class of n(t) / d(t) with tolerance e, without dividing.
    int klass(double t, double e) const {
        double const nv = n.eval(t), dv = d.eval(t);
        if (fabs(nv) <= e * fabs(dv))
            return S_ZERO;
        if (dv == 0)
            return nv > 0 ? S_POS : S_NEG;
        return (nv > 0) == (dv > 0) ? S_POS : S_NEG;
    }
    double value(double t) const {
        double const dv = d.eval(t);
        return dv == 0 ? 0 : n.eval(t) / dv;
    }
};

// The crossing of f between a and b, where f(a) and f(b) differ in sign: safeguarded Newton.
// quick: a Newton step too small to move the guess ends the search there, at full precision
// (otherwise the step must land strictly inside the bracket, which then fails, and the search
// bisects on until the bracket is 1e-12 wide).
template <class F>
double crossing(rational<F> const &f, double a, double b, bool rising, bool quick) {
    bool const tr = trace_level() >= 35;
    if (tr)
        obri_fprintf(debug_file_ptr, "\t\tFind zero between %g and %g\n", a, b);
    double g = (a + b) / 2;
    double last = b - a, before_last = b - a;
    for (int iter = 0; iter < 400; ++iter) {
        if (tr)
            obri_fprintf(debug_file_ptr, "\t\t\tguess %.16g\n", g);
        double const l = f.value(g);
        if (l == 0) {
            if (tr)
                obri_fprintf(debug_file_ptr, "\t\tquick result %.16g\n", g);
            return g;
        }
        if ((l < 0) == rising)
            a = g;
        else
            b = g;
        double next = (a + b) / 2;
        double const m = f.fd.eval(g), u = f.fn.eval(g);
        if (fabs(m) >= resmch && (b - a) * fabs(u) >= fabs(l * m)) {
            double const newton = g - l * m / u;
            if (quick && newton == g)
                return g;
            if (a < newton && newton < b && fabs(newton - g) <= 0.5 * before_last)
                next = newton;
        }
        double const step = fabs(next - g);
        before_last = last;
        last = step;
        g = next;
        if (step < inner_tol)
            break;
    }
    if (tr)
        obri_fprintf(debug_file_ptr, "\t\tresult %.16g\n", g);
    return g;
}

// The zeros of f on [lo, hi], which holds no pole, given the classes of its ends and the
// stationary points stat[0, nstat) of f there, into out (room for nstat + 2). end_tangency(t)
// says whether a zero end at t touches; cross(a, b, rising) finds a crossing.
template <class F, class Rec, class Tangency, class Cross>
int interval_zeros(rational<F> const &f, double lo, double hi, double tol, int c_lo, int c_hi, Rec const *stat,
                   int nstat, Rec *out, Tangency end_tangency, Cross cross) {
    bool const tr = trace_level() >= 33;
    int count = 0;
    bool lo_tan = false, hi_tan = false;
    if (tol != inner_tol) {
        if (c_lo == S_ZERO)
            lo_tan = end_tangency(lo);
        if (c_hi == S_ZERO)
            hi_tan = end_tangency(hi);
    }
    double a = lo;
    int ca = c_lo;
    bool a_tan = lo_tan;
    int a_stat = -1;
    bool all_zero = true;
    for (int k = 0; k <= nstat; ++k) {
        double b = k < nstat ? stat[k].param : hi;
        int const b_stat = k < nstat ? k : -1;
        if (fabs(b - lo) <= inner_tol)
            b = lo;
        if (fabs(b - hi) <= inner_tol)
            b = hi;
        if (a >= b) {
            if (b == a && b_stat >= 0) {
                a_tan = true;
                a_stat = b_stat;
            }
            continue;
        }
        int const cb = b == hi ? c_hi : f.klass(b, tol);
        bool const b_tan = b_stat >= 0 || (b == hi && hi_tan);
        if (tr)
            obri_fprintf(debug_file_ptr, "\tinterval (%g, %g), end signs %d, %d\n", a, b, ca, cb);
        if (!zero_class(ca) || !zero_class(cb))
            all_zero = false;
        if (zero_class(ca)) {
            if (count == 0 && (a_tan || !b_tan || !zero_class(cb)))
                out[count++] = record<Rec>(a, POLY_UNKNOWN, POLY_UNKNOWN);
            if (count > 0) {
                if (cb != S_NEG)
                    out[count - 1].after = a_tan ? POLY_POS_TAN : POLY_POSITIVE;
                else
                    out[count - 1].after = a_tan ? POLY_NEG_TAN : POLY_NEGATIVE;
            }
            if (zero_class(cb)) {
                if (count > 0) {
                    if (out[count - 1].before == POLY_COINCIDENT)
                        --count;  // the zero stretch goes on
                    else
                        out[count - 1].after = POLY_COINCIDENT;
                }
                if (!(a_tan && !b_tan))
                    out[count++] = record<Rec>(b, POLY_COINCIDENT, POLY_UNKNOWN);
            }
        } else if (zero_class(cb)) {
            int before;
            if (ca == S_POS)
                before = b_tan ? POLY_POS_TAN : POLY_POSITIVE;
            else
                before = b_tan ? POLY_NEG_TAN : POLY_NEGATIVE;
            out[count++] = record<Rec>(b, before, POLY_UNKNOWN);
        } else if (ca != cb) {
            bool const stretch = (a_stat >= 0 && stat[a_stat].after == POLY_COINCIDENT) ||
                                 (b_stat >= 0 && stat[b_stat].before == POLY_COINCIDENT);
            if (!stretch) {
                double const x = cross(a, b, ca == S_NEG);
                if (ca == S_NEG)
                    out[count++] = record<Rec>(x, POLY_NEGATIVE, POLY_POSITIVE);
                else
                    out[count++] = record<Rec>(x, POLY_POSITIVE, POLY_NEGATIVE);
            }
        }
        a = b;
        ca = cb;
        a_tan = b_tan;
        a_stat = b_stat;
    }
    if (all_zero) {
        count = 2;
        out[0] = record<Rec>(lo, POLY_UNKNOWN, POLY_COINCIDENT);
        out[1] = record<Rec>(hi, POLY_COINCIDENT, POLY_UNKNOWN);
    }
    return count;
}

// The classes just below and above a pole w, from the derivatives of numerator and
// denominator there. Where both vanish to every order up to the denominator's degree the
// class is undetermined.
template <class F>
void pole_classes(typename F::poly P, typename F::poly D, double w, double tol, int &below, int &above) {
    int const limit = D.degree();
    for (int iter = 0;; ++iter) {
        int const sp = sign_class(P.eval(w), inner_tol);
        if (sp != S_ZERO) {
            typename F::poly const D1 = F::deriv(D);
            double const d1 = D1.eval(w);
            if (d1 < -inner_tol) {
                below = sp;
                above = opposite(sp);
            } else if (d1 > inner_tol) {
                below = opposite(sp);
                above = sp;
            } else {
                double const d2 = F::deriv(D1).eval(w);
                if (d2 > inner_tol)
                    below = above = sp;
                else if (d2 < -inner_tol)
                    below = above = opposite(sp);
                else
                    below = above = S_UNDET;
            }
            return;
        }
        P = F::deriv(P);
        D = F::deriv(D);
        double const dv = D.eval(w);
        if (fabs(dv) > inner_tol) {
            double const k = P.eval(w) / dv;
            below = above = k < -tol ? S_NEG : (k > tol ? S_POS : S_FINITE);
            return;
        }
        if (iter >= limit) {
            below = above = S_UNDET;
            return;
        }
    }
}

// The pieces of [lo, hi] that the zeros poles[0, np) of f's denominator bound, each with the
// classes of its ends: piece(v, w, class at v, class at w) searches one; a piece it answers false
// for stops the walk (false).
template <class F, class Rec, class Piece>
bool between_poles(rational<F> const &f, double lo, double hi, double tol, Rec const *poles, int np, Piece piece) {
    double v = lo;
    int cv = f.klass(lo, tol);
    for (int k = 0; k <= np; ++k) {
        bool const last = k == np;
        double const w = last ? hi : poles[k].param;
        int below = S_UNDET, above = S_UNDET;
        if (last)
            below = f.klass(hi, tol);
        else
            pole_classes<F>(f.n, f.d, w, tol, below, above);
        bool skip = v >= w || cv == S_UNDET || below == S_UNDET;
        if (k == 0 && fabs(f.d.eval(lo)) <= inner_tol)
            skip = true;
        if (last && fabs(f.d.eval(hi)) <= inner_tol)
            skip = true;
        if (!skip && !piece(v, w, cv, below))
            return false;
        v = w;
        cv = above;
    }
    return true;
}

// Adds the zeros piece[0, n) of one piece after those found so far: a first zero that the last
// one found already is (one point seen from both pieces) only gives it its after side. last()
// is the last found or null; push(zero) adds one, false when there is no room (then false).
template <class Rec, class Last, class Push>
bool add_piece(Rec const *piece, int n, Last last, Push push) {
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            auto *l = last();
            if (l && l->after == POLY_UNKNOWN && piece[0].before == POLY_UNKNOWN) {
                l->after = piece[0].after;
                continue;
            }
        }
        if (!push(piece[i]))
            return false;
    }
    return true;
}

}  // namespace zero_steps
