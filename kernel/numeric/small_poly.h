#pragma once
// Polynomials of low degree on the stack, and the zeros of a rational polynomial of low degree
// found with them: the same steps, in the same order of floating-point operations, as
// `rat_poly::zeros` over heap polynomials, so the answers are the same to the last bit, without
// an allocation per polynomial. For the intersectors that call the zero finder thousands of
// times per operation.

#include "kernel/numeric/poly_zero.h"

// Coefficients, constant first. deg is -1 for zero; like a polynomial's, the degree of a product
// is the sum of the degrees (not trimmed), while sums and derivatives drop zero leading terms.
struct small_poly {
    static constexpr int capacity = 34;
    int deg = -1;
    double c[capacity];

    small_poly() {}
    explicit small_poly(double v) {
        if (v != 0) {
            deg = 0;
            c[0] = v;
        }
    }
    // n coefficients, constant first; trailing zeros dropped (as polynomial's).
    small_poly(int n, double const *coefficients) : deg(n - 1) {
        for (int i = 0; i < n; ++i)
            c[i] = coefficients[i];
        trim();
    }
    small_poly(small_poly const &o) : deg(o.deg) {
        for (int i = 0; i <= deg; ++i)
            c[i] = o.c[i];
    }
    small_poly &operator=(small_poly const &o) {
        deg = o.deg;
        for (int i = 0; i <= deg; ++i)
            c[i] = o.c[i];
        return *this;
    }

    bool is_zero() const { return deg < 0; }
    int degree() const { return deg < 0 ? 0 : deg; }
    double operator[](int i) const { return i < 0 || i > deg ? 0.0 : c[i]; }
    bool is_one() const { return deg == 0 && c[0] == 1.0; }
    double eval(double t) const {
        if (deg < 0)
            return 0;
        double r = c[deg];
        for (int i = deg - 1; i >= 0; --i)
            r = r * t + c[i];
        return r;
    }
    void trim() {
        while (deg >= 0 && c[deg] == 0.0)
            --deg;
    }
};

// The operations of `polynomial`, with its short cuts (a zero, or a factor that is exactly 1).
small_poly small_deriv(small_poly const &p);
small_poly small_neg(small_poly const &p);
small_poly small_add(small_poly const &p, small_poly const &q);
small_poly small_sub(small_poly const &p, small_poly const &q);
small_poly small_mul(small_poly const &p, small_poly const &q);
small_poly small_div(small_poly const &p, double d);  // operator/ (no change for 1)

// The zeros of num / den on [lo, hi] with tolerance tol, as `rat_poly(num, den).zeros` finds them,
// written to out (room for max_out). Answers the count, or -1 when the polynomials are too large
// for the stack forms, too many zeros come, or the "poly" module traces (the heap finder traces).
// quick (for the torus quartic, whose crossings are then refined on the torus itself): each
// crossing is searched by Halley's steps on the numerator alone until a step no longer moves it,
// and a quadratic with nothing near zero is solved by the formula; the zeros, their kinds and
// their number are the heap finder's, their parameters agree with its (good to its last step,
// 1e-12) only to within that, and come in far fewer steps.
// refined (with quick; the caller carries every crossing to full precision itself): for a
// numerator of degree at most 4 over a denominator of degree at most 2 clear of zero, the answer
// is first sought without the stationary points, from the range cut into pieces each either
// plainly clear of zero or monotone; where those pieces settle it, it is the one the search above
// gives (no tangency, no zero stretch, one crossing in each monotone piece that changes sign),
// each crossing within about 1e-11 of the numerator's zero, near enough for the caller's Newton
// step; elsewhere the search above, to the bit.
int small_rat_zeros(small_poly const &num, small_poly const &den, double lo, double hi, double tol,
                    poly_zero *out, int max_out, bool quick = false, bool refined = false);
