#pragma once
// Three bipolynomials x, y, z: a parametric surface or vector field polynomial in (u, v).

#include <stdio.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/numeric/bipolynomial.h"
#include "kernel/numeric/poly_vec.h"

class bipoly_vec {
public:
    bipolynomial x, y, z;

    bipoly_vec() = default;
    bipoly_vec(position const &p) : x(p.x()), y(p.y()), z(p.z()) {}
    bipoly_vec(vector const &v) : x(v.x()), y(v.y()), z(v.z()) {}
    bipoly_vec(bipolynomial const &bx, bipolynomial const &by, bipolynomial const &bz) : x(bx), y(by), z(bz) {}
    bipoly_vec(bipoly_vec const &) = default;
    bipoly_vec &operator=(bipoly_vec const &) = default;
    ~bipoly_vec() = default;

    bipoly_vec &operator+=(bipoly_vec const &w);
    bipoly_vec &operator-=(bipoly_vec const &w);
    bipoly_vec &operator*=(bipolynomial const &p);
    bipoly_vec &operator/=(double d);
    bipoly_vec u_deriv() const;
    bipoly_vec v_deriv() const;
    bipoly_vec u_integ() const;
    bipoly_vec v_integ() const;
    vector eval(double u, double v) const { return vector(x.eval(u, v), y.eval(u, v), z.eval(u, v)); }
    poly_vec u_eval(double u) const { return poly_vec(x.u_eval(u), y.u_eval(u), z.u_eval(u)); }
    poly_vec v_eval(double v) const { return poly_vec(x.v_eval(v), y.v_eval(v), z.v_eval(v)); }
    void print(char const *prefix, FILE *fp) const;
};

bipoly_vec operator+(bipoly_vec const &v, bipoly_vec const &w);
bipoly_vec operator-(bipoly_vec const &v, bipoly_vec const &w);
bipoly_vec operator-(bipoly_vec const &v);
bipoly_vec operator*(bipoly_vec const &v, bipolynomial const &p);
bipoly_vec operator*(bipolynomial const &p, bipoly_vec const &v);
bipoly_vec operator/(bipoly_vec const &v, double d);
// The cross product.
bipoly_vec operator*(bipoly_vec const &v, bipoly_vec const &w);
// The dot product.
bipolynomial operator%(bipoly_vec const &v, bipoly_vec const &w);
