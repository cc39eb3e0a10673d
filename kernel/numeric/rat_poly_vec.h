/*
 * Carries a vector of polynomials with one denominator shared by the whole vector, so arithmetic
 * works on a numerator and denominator pair. A plain poly_vec enters with denominator 1, and a
 * given pair is stored exactly as passed.
 */
#pragma once
// A polynomial vector over one polynomial denominator (never normalised).

#include <stdio.h>

#include "kernel/numeric/poly_vec.h"
#include "kernel/numeric/rat_poly.h"

class rat_poly_vec {
    poly_vec num_;
    polynomial den_;

public:
    rat_poly_vec() : num_(), den_(1.0) {}
    // Not explicit, so a poly_vec converts by itself wherever a rat_poly_vec is expected, for
    // example as one operand of the operators below.
    rat_poly_vec(poly_vec const &v) : num_(v), den_(1.0) {}
    rat_poly_vec(poly_vec const &v, polynomial const &d) : num_(v), den_(d) {}
    rat_poly_vec(rat_poly_vec const &) = default;
    rat_poly_vec &operator=(rat_poly_vec const &) = default;

    // Both accessors return by value, not a reference into the object.
    poly_vec numerator() const { return num_; }
    polynomial denominator() const { return den_; }

    rat_poly_vec &operator+=(rat_poly_vec const &w);
    rat_poly_vec &operator-=(rat_poly_vec const &w);
    rat_poly_vec &operator*=(rat_poly const &r);
    rat_poly_vec &operator/=(rat_poly const &r);
    rat_poly_vec deriv() const;
    vector eval(double t) const;
    // N, ", ", d
    void print(FILE *fp) const;
};

rat_poly_vec operator+(rat_poly_vec const &v, rat_poly_vec const &w);
rat_poly_vec operator-(rat_poly_vec const &v, rat_poly_vec const &w);
rat_poly_vec operator-(rat_poly_vec const &v);
rat_poly_vec operator*(rat_poly const &r, rat_poly_vec const &v);
rat_poly_vec operator*(rat_poly_vec const &v, rat_poly const &r);
rat_poly_vec operator/(rat_poly_vec const &v, rat_poly const &r);
// The cross product.
rat_poly_vec operator*(rat_poly_vec const &v, rat_poly_vec const &w);
// The dot product.
rat_poly operator%(rat_poly_vec const &v, rat_poly_vec const &w);
