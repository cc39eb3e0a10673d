/*
 * Declares a vector-valued quotient in two variables whose three coordinates share one scalar
 * denominator, so products and derivatives handle that denominator once and not three times.
 * Scalar factors and divisors are rat_bipoly objects, and the dot product returns one. Evaluating
 * at both parameters gives a plain vector, while fixing a single parameter gives a rat_poly_vec.
 */
#pragma once
// A bipolynomial vector over one bipolynomial denominator (never normalised).

#include <stdio.h>

#include "kernel/numeric/bipoly_vec.h"
#include "kernel/numeric/rat_bipoly.h"
#include "kernel/numeric/rat_poly_vec.h"

class rat_bipoly_vec {
    bipoly_vec num_;
    bipolynomial den_;

public:
    rat_bipoly_vec() : num_(), den_(1.0) {}
    // Not explicit, so a polynomial vector can be used directly where a rational one is expected,
    // with the denominator 1.
    rat_bipoly_vec(bipoly_vec const &v) : num_(v), den_(1.0) {}
    // Stores both parts exactly as given; a zero denominator is not rejected.
    rat_bipoly_vec(bipoly_vec const &v, bipolynomial const &d) : num_(v), den_(d) {}
    rat_bipoly_vec(rat_bipoly_vec const &) = default;
    rat_bipoly_vec &operator=(rat_bipoly_vec const &) = default;
    ~rat_bipoly_vec() = default;

    // Both accessors return by value, so changing the result does not affect this object.
    bipoly_vec numerator() const { return num_; }
    bipolynomial denominator() const { return den_; }

    rat_bipoly_vec &operator+=(rat_bipoly_vec const &w);
    rat_bipoly_vec &operator-=(rat_bipoly_vec const &w);
    rat_bipoly_vec &operator*=(rat_bipoly const &r);
    rat_bipoly_vec &operator/=(rat_bipoly const &r);
    rat_bipoly_vec u_deriv() const;
    rat_bipoly_vec v_deriv() const;
    vector eval(double u, double v) const;
    rat_poly_vec u_eval(double u) const;
    rat_poly_vec v_eval(double v) const;
    void print(char const *prefix, FILE *fp) const;
};

rat_bipoly_vec operator+(rat_bipoly_vec const &v, rat_bipoly_vec const &w);
rat_bipoly_vec operator-(rat_bipoly_vec const &v, rat_bipoly_vec const &w);
rat_bipoly_vec operator-(rat_bipoly_vec const &v);
rat_bipoly_vec operator*(rat_bipoly const &r, rat_bipoly_vec const &v);
rat_bipoly_vec operator*(rat_bipoly_vec const &v, rat_bipoly const &r);
rat_bipoly_vec operator/(rat_bipoly_vec const &v, rat_bipoly const &r);
// The cross product.
rat_bipoly_vec operator*(rat_bipoly_vec const &v, rat_bipoly_vec const &w);
// The dot product.
rat_bipoly operator%(rat_bipoly_vec const &v, rat_bipoly_vec const &w);
