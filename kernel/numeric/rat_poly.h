/*
 * Declares a quotient of two polynomials kept as separate parts, so sums, products and derivatives
 * remain exact in form and the division happens only in eval. A plain polynomial converts to it
 * with the denominator 1.
 */
#pragma once
// A rational polynomial in one variable: numerator over denominator.

#include <stdio.h>

#include "kernel/numeric/polynomial.h"

class rat_poly {
    polynomial num_;
    polynomial den_;

public:
    rat_poly();
    rat_poly(polynomial const &p);
    // Both divided by the largest |coefficient| of the denominator when that is above 0.
    rat_poly(polynomial const &num, polynomial const &den);
    rat_poly(rat_poly const &other) = default;
    rat_poly &operator=(rat_poly const &other) = default;

    polynomial numerator() const { return num_; }
    polynomial denominator() const { return den_; }
    // No test for a pole: a denominator of 0 gives an infinity or a NaN.
    double eval(double t) const { return num_.eval(t) / den_.eval(t); }
    rat_poly deriv() const;
    void print(FILE *fp) const;
    // On return, out is a new array the caller releases with delete[], or null when the count is
    // 0.
    int zeros(double lo, double hi, double tol, poly_zero *&out) const;

    rat_poly operator-() const;
    rat_poly &operator+=(rat_poly const &s);
    rat_poly &operator-=(rat_poly const &s);
    rat_poly &operator*=(rat_poly const &s);
    rat_poly &operator/=(rat_poly const &s);
};

rat_poly operator+(rat_poly const &r, rat_poly const &s);
rat_poly operator-(rat_poly const &r, rat_poly const &s);
rat_poly operator*(rat_poly const &r, rat_poly const &s);
rat_poly operator/(rat_poly const &r, rat_poly const &s);
