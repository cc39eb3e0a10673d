// The zeros of polynomials and rational polynomials in a range, with the sign on either side.

#include <math.h>

#include <vector>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/polynomial.h"
#include "kernel/numeric/rat_poly.h"
#include "kernel/numeric/zero_steps.h"

namespace {

using namespace zero_steps;

// Supplies the polynomial type and the three operations that the zero_steps::rational template is
// instantiated with, so the shared steps work on polynomial objects here.
struct heap_form {
    using poly = polynomial;
    static polynomial deriv(polynomial const &p) { return p.deriv(); }
    static polynomial product(polynomial const &p, polynomial const &q) { return p * q; }
    static polynomial difference(polynomial const &p, polynomial const &q) { return p - q; }
};

using rat_fn = zero_steps::rational<heap_form>;

// z may be null when count is 0, because the loop then never reads it. A count of 1 prints "1
// root:", other counts print "roots".
void trace_zeros_exit(char const *lead, int count, poly_zero const *z) {
    obri_fprintf(debug_file_ptr, "%s%d root%s:\n", lead, count, count == 1 ? "" : "s");
    for (int i = 0; i < count; ++i) {
        obri_fprintf(debug_file_ptr, "%s\t", lead);
        z[i].print(debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
}

// |f'| small against the curvature at a zero end: a touching zero there.
bool end_tangency(rat_fn const &f, double t, double tol) {
    double const dv = f.d.eval(t);
    // The quotient has no value where the denominator is exactly 0, so such an end is not treated
    // as a touching zero.
    if (dv == 0)
        return false;
    rat_poly const r(f.n, f.d);
    rat_poly const r1 = r.deriv(), r2 = r1.deriv();
    double const d1 = fabs(r1.eval(t)), d2 = fabs(r2.eval(t));
    // The bound grows with the second derivative. For f = (t - 0.0001)^2 at t = 0 with tol = 1e-6,
    // |f'| = 0.0002 and |f''| = 2, so the bound is sqrt(1e-6) = 0.001 and the test passes. For a
    // straight line f'' is 0, and a nonzero slope fails.
    return d1 <= sqrt(tol * 0.5 * d2);
}

// The zeros of f on [lo, hi], which holds no pole, given the classes of its ends.
int interval_step(rat_fn const &f, double lo, double hi, double tol, int c_lo, int c_hi, poly_zero *&out) {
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
    // The zeros of f.fn are needed before those of f. They are found with inner_tol, not the
    // caller's tol, and handed to interval_zeros together with the two end classes.
    int const nstat = f.fn.zeros(lo, hi, inner_tol, stat);
    // interval_zeros is told nstat but not the size of this array, so it must write no more than
    // nstat + 2 entries. The array is allocated even when no zero is found, and the caller has to
    // delete it in that case too.
    out = new poly_zero[nstat + 2];
    int const count = interval_zeros(
        f, lo, hi, tol, c_lo, c_hi, stat, nstat, out, [&](double t) { return end_tangency(f, t, tol); },
        [&](double a, double b, bool rising) { return crossing(f, a, b, rising, false); });
    delete[] stat;
    if (tr)
        trace_zeros_exit("\t", count, out);
    return count;
}

int whole_range(double lo, double hi, poly_zero *&out) {
    // A function that is zero all along the range is reported as two records, coincident on their
    // inner sides and unknown outside. rat_poly::zeros tests for exactly this pattern in its
    // denominator, so the two places must change together.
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

}  // namespace

int polynomial::zeros(double lo, double hi, double tol, poly_zero *&out) const {
    // Set before any case is chosen, so a path that finds nothing leaves a null pointer with the
    // count 0.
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
        // A line within tol at both ends is within tol all the way between them, so it counts as
        // zero on the whole range. With 1e-9 t on [0, 1] and tol = 1e-6, this gives two records
        // instead of a single root at 0.
        bool const lz = fabs(eval(lo)) <= tol, hz = fabs(eval(hi)) <= tol;
        if (lz && hz) {
            count = whole_range(lo, hi, out);
        } else {
            double r = -(*this)[0] / c1;
            // A root outside the range is kept only if the polynomial is within tol at the end it
            // lies beyond, and is then moved to that end. On [0, 1] with tol = 1e-6, t + 1e-7 has
            // its root at -1e-7 and reports 0, while t + 0.5 reports nothing.
            if (!((r < lo && !lz) || (r > hi && !hz))) {
                r = r < lo ? lo : (r > hi ? hi : r);
                out = new poly_zero[1];
                out[0] = c1 >= 0 ? poly_zero(r, POLY_NEGATIVE, POLY_POSITIVE) : poly_zero(r, POLY_POSITIVE, POLY_NEGATIVE);
                count = 1;
            }
        }
    } else if (deg >= 2) {
        // From degree 2 up the polynomial is treated as a rational function over the constant 1.
        // It has no poles, so a single interval step covers the range.
        rat_fn const f(*this, polynomial(1.0));
        count = interval_step(f, lo, hi, tol, sign_class(eval(lo), tol), sign_class(eval(hi), tol), out);
    } else if (fabs(eval(0)) <= tol) {
        // A constant has no isolated zeros: within tol it vanishes everywhere, otherwise it has
        // none. The zero polynomial evaluates to 0 and also comes here.
        count = whole_range(lo, hi, out);
    }
    // interval_step allocates its array even for no zeros. Releasing it here keeps the rule that
    // out is null whenever the count is 0.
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
        // degree() is also 0 for the zero polynomial, so this test keeps the division below away
        // from a zero or tiny denominator; no zeros are then reported. Otherwise (4t - 2) / 2
        // becomes 2t - 1, with its zero at 0.5.
        if (fabs(d0) > inner_tol)
            count = (num_ / d0).zeros(lo, hi, tol, out);
        if (tr)
            trace_zeros_exit("\t", count, out);
        return count;
    }
    poly_zero *poles = nullptr;
    int const np = den_.zeros(lo, hi, inner_tol, poles);
    // Recognises the two records of whole_range, meaning the denominator is zero along the entire
    // range. No piece of the range is then searched and the count stays 0.
    bool const den_vanishes = np == 2 && poles[0].param == lo && poles[0].before == POLY_UNKNOWN &&
                              poles[0].after == POLY_COINCIDENT && poles[1].param == hi &&
                              poles[1].before == POLY_COINCIDENT && poles[1].after == POLY_UNKNOWN;
    std::vector<poly_zero> found;
    if (!den_vanishes) {
        rat_fn const f(num_, den_);
        // The callback receives one span v to w at a time, with the classes of its two ends, and
        // searches it as an interval of its own. Its zeros are then added to those already found.
        between_poles(f, lo, hi, tol, poles, np, [&](double v, double w, int cv, int below) {
            poly_zero *piece = nullptr;
            int const n = interval_step(f, v, w, tol, cv, below, piece);
            // add_piece gets the last stored record through a callback instead of a fixed pointer.
            // An append may move the vector's storage, so a pointer taken earlier must not be used
            // after it.
            add_piece(
                piece, n, [&] { return found.empty() ? nullptr : &found.back(); },
                [&](poly_zero const &z) {
                    found.push_back(z);
                    return true;
                });
            // The array exists even when n is 0, so it is released on each pass.
            delete[] piece;
            return true;
        });
    }
    delete[] poles;
    count = (int)found.size();
    if (count > 0) {
        // The caller releases the result with delete[], so the records are copied out of the
        // vector into a plain array.
        out = new poly_zero[count];
        for (int i = 0; i < count; ++i)
            out[i] = found[i];
    }
    if (tr)
        trace_zeros_exit("\t", count, out);
    return count;
}
