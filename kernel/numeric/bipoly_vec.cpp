#include "kernel/numeric/bipoly_vec.h"

#include "kernel/kernutil/callback/obri_io.h"

bipoly_vec &bipoly_vec::operator+=(bipoly_vec const &w) {
    x += w.x;
    y += w.y;
    z += w.z;
    return *this;
}

bipoly_vec &bipoly_vec::operator-=(bipoly_vec const &w) {
    x -= w.x;
    y -= w.y;
    z -= w.z;
    return *this;
}

bipoly_vec &bipoly_vec::operator*=(bipolynomial const &p) {
    x *= p;
    y *= p;
    z *= p;
    return *this;
}

bipoly_vec &bipoly_vec::operator/=(double d) {
    x /= d;
    y /= d;
    z /= d;
    return *this;
}

bipoly_vec bipoly_vec::u_deriv() const { return bipoly_vec(x.u_deriv(), y.u_deriv(), z.u_deriv()); }
bipoly_vec bipoly_vec::v_deriv() const { return bipoly_vec(x.v_deriv(), y.v_deriv(), z.v_deriv()); }
bipoly_vec bipoly_vec::u_integ() const { return bipoly_vec(x.u_integ(), y.u_integ(), z.u_integ()); }
bipoly_vec bipoly_vec::v_integ() const { return bipoly_vec(x.v_integ(), y.v_integ(), z.v_integ()); }

void bipoly_vec::print(char const *prefix, FILE *fp) const {
    x.print(prefix, fp);
    obri_fprintf(fp, ", ");
    y.print(prefix, fp);
    obri_fprintf(fp, ", ");
    z.print(prefix, fp);
}

bipoly_vec operator+(bipoly_vec const &v, bipoly_vec const &w) { return bipoly_vec(v.x + w.x, v.y + w.y, v.z + w.z); }
bipoly_vec operator-(bipoly_vec const &v, bipoly_vec const &w) { return bipoly_vec(v.x - w.x, v.y - w.y, v.z - w.z); }
bipoly_vec operator-(bipoly_vec const &v) { return bipoly_vec(-v.x, -v.y, -v.z); }
bipoly_vec operator*(bipoly_vec const &v, bipolynomial const &p) { return bipoly_vec(v.x * p, v.y * p, v.z * p); }
bipoly_vec operator*(bipolynomial const &p, bipoly_vec const &v) { return bipoly_vec(p * v.x, p * v.y, p * v.z); }
bipoly_vec operator/(bipoly_vec const &v, double d) { return bipoly_vec(v.x / d, v.y / d, v.z / d); }

bipoly_vec operator*(bipoly_vec const &v, bipoly_vec const &w) {
    return bipoly_vec(v.y * w.z - v.z * w.y, v.z * w.x - v.x * w.z, v.x * w.y - v.y * w.x);
}

bipolynomial operator%(bipoly_vec const &v, bipoly_vec const &w) { return v.x * w.x + v.y * w.y + v.z * w.z; }
