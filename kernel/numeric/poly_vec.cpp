/*
 * Does vector arithmetic on triples of polynomials one coordinate at a time, leaving the work on
 * coefficients to the polynomial class. The compound operators change the object and return it,
 * while the free operators and the calculus methods build a new triple from const operands.
 */
#include "kernel/numeric/poly_vec.h"

#include "kernel/kernutil/callback/obri_io.h"

poly_vec &poly_vec::operator+=(poly_vec const &w) {
    x += w.x;
    y += w.y;
    z += w.z;
    return *this;
}

poly_vec &poly_vec::operator-=(poly_vec const &w) {
    x -= w.x;
    y -= w.y;
    z -= w.z;
    return *this;
}

poly_vec &poly_vec::operator*=(polynomial const &p) {
    x *= p;
    y *= p;
    z *= p;
    return *this;
}

poly_vec &poly_vec::operator/=(double d) {
    x /= d;
    y /= d;
    z /= d;
    return *this;
}

poly_vec poly_vec::deriv() const { return poly_vec(x.deriv(), y.deriv(), z.deriv()); }

poly_vec poly_vec::integ() const { return poly_vec(x.integ(), y.integ(), z.integ()); }

void poly_vec::print(FILE *fp) const {
    x.print(fp);
    obri_fprintf(fp, ", ");
    y.print(fp);
    obri_fprintf(fp, ", ");
    z.print(fp);
}

poly_vec operator+(poly_vec const &v, poly_vec const &w) { return poly_vec(v.x + w.x, v.y + w.y, v.z + w.z); }

poly_vec operator-(poly_vec const &v, poly_vec const &w) { return poly_vec(v.x - w.x, v.y - w.y, v.z - w.z); }

poly_vec operator-(poly_vec const &v) { return poly_vec(-v.x, -v.y, -v.z); }

poly_vec operator*(poly_vec const &v, polynomial const &p) { return poly_vec(v.x * p, v.y * p, v.z * p); }

poly_vec operator*(polynomial const &p, poly_vec const &v) { return poly_vec(p * v.x, p * v.y, p * v.z); }

poly_vec operator/(poly_vec const &v, double d) { return poly_vec(v.x / d, v.y / d, v.z / d); }

// The order of the operands matters, since swapping them negates the result. With v = (1, 0, 0)
// and w = (0, 1, 0) only z survives: 1 * 1 - 0 * 0 = 1, giving (0, 0, 1).
poly_vec operator*(poly_vec const &v, poly_vec const &w) {
    return poly_vec(v.y * w.z - v.z * w.y, v.z * w.x - v.x * w.z, v.x * w.y - v.y * w.x);
}

// % binds as tightly as * and groups from the left, so a * b % c is (a * b) % c, the triple
// product.
polynomial operator%(poly_vec const &v, poly_vec const &w) { return v.x * w.x + v.y * w.y + v.z * w.z; }
