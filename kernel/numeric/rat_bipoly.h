/*
 * Declares a quotient of two bipolynomials that is kept as two separate parts and divided only
 * when it is evaluated. Plain bipolynomials convert to it with the denominator 1, so they can be
 * mixed with quotients in the operators.
 */
#pragma once
// A rational polynomial in two variables: numerator over denominator.

#include <stdio.h>

#include "kernel/numeric/bipolynomial.h"

class rat_bipoly {
    bipolynomial num_;
    bipolynomial den_;

public:
    // The zero function, held as 0 over 1 so that it can be evaluated.
    rat_bipoly();
    rat_bipoly(bipolynomial const &p);
    // Both divided by the largest |coefficient| of the denominator when that exceeds 10.
    rat_bipoly(bipolynomial const &num, bipolynomial const &den);
    rat_bipoly(rat_bipoly const &) = default;
    rat_bipoly &operator=(rat_bipoly const &) = default;
    ~rat_bipoly() = default;

    bipolynomial numerator() const { return num_; }
    bipolynomial denominator() const { return den_; }
    // The denominator is not tested: where it evaluates to 0, the floating-point division gives an
    // infinity or a NaN.
    double eval(double u, double v) const { return num_.eval(u, v) / den_.eval(u, v); }
    rat_bipoly u_deriv() const;
    rat_bipoly v_deriv() const;
    void print(char const *prefix, FILE *fp) const;

    rat_bipoly operator-() const;
    rat_bipoly &operator+=(rat_bipoly const &s);
    rat_bipoly &operator-=(rat_bipoly const &s);
    rat_bipoly &operator*=(rat_bipoly const &s);
    rat_bipoly &operator/=(rat_bipoly const &s);
};

rat_bipoly operator+(rat_bipoly const &r, rat_bipoly const &s);
rat_bipoly operator-(rat_bipoly const &r, rat_bipoly const &s);
rat_bipoly operator*(rat_bipoly const &r, rat_bipoly const &s);
rat_bipoly operator/(rat_bipoly const &r, rat_bipoly const &s);
