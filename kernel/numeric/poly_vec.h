/*
 * Holds three independent polynomials that share one parameter and are added, scaled,
 * differentiated and evaluated together. Constant points and vectors convert into it, and eval
 * goes the other way, turning a parameter value back into a plain vector.
 */
#pragma once
// Three polynomials x, y, z: a curve or vector field polynomial in t.

#include <stdio.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/numeric/polynomial.h"

class poly_vec {
public:
    polynomial x, y, z;

    poly_vec() = default;
    // Not explicit, so a position can stand where a poly_vec is expected. Each coordinate becomes
    // a constant polynomial, and a coordinate of 0 allocates no coefficient storage.
    poly_vec(position const &p) : x(p.x()), y(p.y()), z(p.z()) {}
    poly_vec(vector const &v) : x(v.x()), y(v.y()), z(v.z()) {}
    poly_vec(polynomial const &px, polynomial const &py, polynomial const &pz) : x(px), y(py), z(pz) {}
    poly_vec(poly_vec const &) = default;
    poly_vec &operator=(poly_vec const &) = default;

    poly_vec &operator+=(poly_vec const &w);
    poly_vec &operator-=(poly_vec const &w);
    poly_vec &operator*=(polynomial const &p);
    poly_vec &operator/=(double d);
    poly_vec deriv() const;
    poly_vec integ() const;
    vector eval(double t) const { return vector(x.eval(t), y.eval(t), z.eval(t)); }
    // x, ", ", y, ", ", z
    void print(FILE *fp) const;
};

poly_vec operator+(poly_vec const &v, poly_vec const &w);
poly_vec operator-(poly_vec const &v, poly_vec const &w);
poly_vec operator-(poly_vec const &v);
poly_vec operator*(poly_vec const &v, polynomial const &p);
poly_vec operator*(polynomial const &p, poly_vec const &v);
poly_vec operator/(poly_vec const &v, double d);
// The cross product.
poly_vec operator*(poly_vec const &v, poly_vec const &w);
// The dot product.
polynomial operator%(poly_vec const &v, poly_vec const &w);
