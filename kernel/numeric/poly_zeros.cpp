// The zeros of polynomials and rational polynomials in a range, with the sign on either side.

#include <math.h>

#include <vector>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/polynomial.h"
#include "kernel/numeric/rat_poly.h"

namespace {

constexpr double inner_tol = 1e-12;

// Sign classes of a value.
enum { S_NEG = -1, S_ZERO = 0, S_POS = 1, S_FINITE = 2, S_UNDET = 3 };

int sign_class(double y, double e) { return y < -e ? S_NEG : (y > e ? S_POS : S_ZERO); }

bool zero_class(int c) { return c == S_ZERO || c == S_FINITE; }

int opposite(int c) { return c == S_NEG ? S_POS : (c == S_POS ? S_NEG : c); }

// n / d with the rational polynomial's derivative numerator ready.
struct rational {
    polynomial n, d, fn, fd;  // f = n / d, f' = fn / fd
    rational(polynomial const &num, polynomial const &den) : n(num), d(den) {
        fn = n.deriv() * d - n * d.deriv();
        fd = d * d;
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

int trace_level() { return (int)poly_module_header.level; }

void trace_zeros_exit(char const *lead, int count, poly_zero const *z) {
    obri_fprintf(debug_file_ptr, "%s%d root%s:\n", lead, count, count == 1 ? "" : "s");
    for (int i = 0; i < count; ++i) {
        obri_fprintf(debug_file_ptr, "%s\t", lead);
        z[i].print(debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
}

// The crossing of f between a and b, where f(a) and f(b) differ in sign: safeguarded Newton.
double crossing(rational const &f, double a, double b, bool rising) {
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

// |f'| small against the curvature at a zero end: a touching zero there.
bool end_tangency(rational const &f, double t, double tol) {
    double const dv = f.d.eval(t);
    if (dv == 0)
        return false;
    rat_poly const r(f.n, f.d);
    rat_poly const r1 = r.deriv(), r2 = r1.deriv();
    double const d1 = fabs(r1.eval(t)), d2 = fabs(r2.eval(t));
    return d1 <= sqrt(tol * 0.5 * d2);
}

// The zeros of f on [lo, hi], which holds no pole, given the classes of its ends.
int interval_step(rational const &f, double lo, double hi, double tol, int c_lo, int c_hi, poly_zero *&out) {
    bool const tr = trace_level() >= 33;
    if (tr) {
        obri_fprintf(debug_file_ptr, "\tZeros of ");
        rat_poly(f.n, f.d).print(debug_file_ptr);
        debug_newline(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\t\trange (");
        debug_real(lo, debug_file_ptr);
        obri_fprintf(debug_file_ptr, ", ");
        debug_real(hi, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "), tolerance ");
        debug_real(tol, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    poly_zero *stat = nullptr;
    int const nstat = f.fn.zeros(lo, hi, inner_tol, stat);
    out = new poly_zero[nstat + 2];
    int count = 0;

    bool lo_tan = false, hi_tan = false;
    if (tol != inner_tol) {
        if (c_lo == S_ZERO)
            lo_tan = end_tangency(f, lo, tol);
        if (c_hi == S_ZERO)
            hi_tan = end_tangency(f, hi, tol);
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
                out[count++] = poly_zero(a, POLY_UNKNOWN, POLY_UNKNOWN);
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
                    out[count++] = poly_zero(b, POLY_COINCIDENT, POLY_UNKNOWN);
            }
        } else if (zero_class(cb)) {
            int before;
            if (ca == S_POS)
                before = b_tan ? POLY_POS_TAN : POLY_POSITIVE;
            else
                before = b_tan ? POLY_NEG_TAN : POLY_NEGATIVE;
            out[count++] = poly_zero(b, before, POLY_UNKNOWN);
        } else if (ca != cb) {
            bool const stretch = (a_stat >= 0 && stat[a_stat].after == POLY_COINCIDENT) ||
                                 (b_stat >= 0 && stat[b_stat].before == POLY_COINCIDENT);
            if (!stretch) {
                double const x = crossing(f, a, b, ca == S_NEG);
                if (ca == S_NEG)
                    out[count++] = poly_zero(x, POLY_NEGATIVE, POLY_POSITIVE);
                else
                    out[count++] = poly_zero(x, POLY_POSITIVE, POLY_NEGATIVE);
            }
        }
        a = b;
        ca = cb;
        a_tan = b_tan;
        a_stat = b_stat;
    }
    delete[] stat;
    if (all_zero) {
        count = 2;
        out[0] = poly_zero(lo, POLY_UNKNOWN, POLY_COINCIDENT);
        out[1] = poly_zero(hi, POLY_COINCIDENT, POLY_UNKNOWN);
    }
    if (tr)
        trace_zeros_exit("\t", count, out);
    return count;
}

int whole_range(double lo, double hi, poly_zero *&out) {
    out = new poly_zero[2];
    out[0] = poly_zero(lo, POLY_UNKNOWN, POLY_COINCIDENT);
    out[1] = poly_zero(hi, POLY_COINCIDENT, POLY_UNKNOWN);
    return 2;
}

void trace_entry(FILE *fp, double tol) {
    debug_newline(fp);
    obri_fprintf(fp, "\ttolerance ");
    debug_real(tol, fp);
    debug_newline(fp);
}

// The classes just below and above a pole w, from the derivatives of numerator and
// denominator there. Where both vanish to every order up to the denominator's degree the
// class is undetermined.
void pole_classes(polynomial P, polynomial D, double w, double tol, int &below, int &above) {
    int const limit = D.degree();
    for (int iter = 0;; ++iter) {
        int const sp = sign_class(P.eval(w), inner_tol);
        if (sp != S_ZERO) {
            polynomial const D1 = D.deriv();
            double const d1 = D1.eval(w);
            if (d1 < -inner_tol) {
                below = sp;
                above = opposite(sp);
            } else if (d1 > inner_tol) {
                below = opposite(sp);
                above = sp;
            } else {
                double const d2 = D1.deriv().eval(w);
                if (d2 > inner_tol)
                    below = above = sp;
                else if (d2 < -inner_tol)
                    below = above = opposite(sp);
                else
                    below = above = S_UNDET;
            }
            return;
        }
        P = P.deriv();
        D = D.deriv();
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

}  // namespace

int polynomial::zeros(double lo, double hi, double tol, poly_zero *&out) const {
    out = nullptr;
    bool const tr = trace_level() >= 30;
    if (tr) {
        obri_fprintf(debug_file_ptr, "Zeros of ");
        print(debug_file_ptr);
        trace_entry(debug_file_ptr, tol);
    }
    int count = 0;
    int const deg = degree();
    double const c1 = (*this)[1];
    if (deg == 1 && c1 != 0) {
        bool const lz = fabs(eval(lo)) <= tol, hz = fabs(eval(hi)) <= tol;
        if (lz && hz) {
            count = whole_range(lo, hi, out);
        } else {
            double r = -(*this)[0] / c1;
            if (!((r < lo && !lz) || (r > hi && !hz))) {
                r = r < lo ? lo : (r > hi ? hi : r);
                out = new poly_zero[1];
                out[0] = c1 >= 0 ? poly_zero(r, POLY_NEGATIVE, POLY_POSITIVE) : poly_zero(r, POLY_POSITIVE, POLY_NEGATIVE);
                count = 1;
            }
        }
    } else if (deg >= 2) {
        rational const f(*this, polynomial(1.0));
        count = interval_step(f, lo, hi, tol, sign_class(eval(lo), tol), sign_class(eval(hi), tol), out);
    } else if (fabs(eval(0)) <= tol) {
        count = whole_range(lo, hi, out);
    }
    if (count == 0) {
        delete[] out;
        out = nullptr;
    }
    if (tr)
        trace_zeros_exit("\t", count, out);
    return count;
}

int rat_poly::zeros(double lo, double hi, double tol, poly_zero *&out) const {
    out = nullptr;
    bool const tr = trace_level() >= 30;
    if (tr) {
        obri_fprintf(debug_file_ptr, "Zeros of ");
        print(debug_file_ptr);
        trace_entry(debug_file_ptr, tol);
    }
    int count = 0;
    if (den_.degree() == 0) {
        double const d0 = den_.eval(0);
        if (fabs(d0) > inner_tol)
            count = (num_ / d0).zeros(lo, hi, tol, out);
        if (tr)
            trace_zeros_exit("\t", count, out);
        return count;
    }
    poly_zero *poles = nullptr;
    int const np = den_.zeros(lo, hi, inner_tol, poles);
    bool const den_vanishes = np == 2 && poles[0].param == lo && poles[0].before == POLY_UNKNOWN &&
                              poles[0].after == POLY_COINCIDENT && poles[1].param == hi &&
                              poles[1].before == POLY_COINCIDENT && poles[1].after == POLY_UNKNOWN;
    std::vector<poly_zero> found;
    if (!den_vanishes) {
        rational const f(num_, den_);
        double v = lo;
        int cv = f.klass(lo, tol);
        for (int k = 0; k <= np; ++k) {
            bool const last = k == np;
            double const w = last ? hi : poles[k].param;
            int below = S_UNDET, above = S_UNDET;
            if (last)
                below = f.klass(hi, tol);
            else
                pole_classes(num_, den_, w, tol, below, above);
            bool skip = v >= w || cv == S_UNDET || below == S_UNDET;
            if (k == 0 && fabs(den_.eval(lo)) <= inner_tol)
                skip = true;
            if (last && fabs(den_.eval(hi)) <= inner_tol)
                skip = true;
            if (!skip) {
                poly_zero *piece = nullptr;
                int const n = interval_step(f, v, w, tol, cv, below, piece);
                for (int i = 0; i < n; ++i) {
                    if (i == 0 && !found.empty() && found.back().after == POLY_UNKNOWN &&
                        piece[0].before == POLY_UNKNOWN) {
                        found.back().after = piece[0].after;  // one point seen from both pieces
                        continue;
                    }
                    found.push_back(piece[i]);
                }
                delete[] piece;
            }
            v = w;
            cv = above;
        }
    }
    delete[] poles;
    count = (int)found.size();
    if (count > 0) {
        out = new poly_zero[count];
        for (int i = 0; i < count; ++i)
            out[i] = found[i];
    }
    if (tr)
        trace_zeros_exit("\t", count, out);
    return count;
}
