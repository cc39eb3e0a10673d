/*
 * Does arithmetic on vectors of two-variable polynomials that share one denominator. Each
 * operation combines the numerators with the vector operators and the denominators as scalars, and
 * cancels nothing. Fixing one of the two parameters turns such a vector into a one-variable
 * rational vector.
 */
#include "kernel/numeric/rat_bipoly_vec.h"

#include "kernel/kernutil/callback/obri_io.h"

rat_bipoly_vec operator+(rat_bipoly_vec const &v, rat_bipoly_vec const &w) {
    bipolynomial const d = v.denominator(), e = w.denominator();
    // Uses the product of the denominators even when they are equal: a / d + b / d becomes (a * d
    // + b * d) / (d * d).
    return rat_bipoly_vec(v.numerator() * e + w.numerator() * d, d * e);
}

rat_bipoly_vec operator-(rat_bipoly_vec const &v, rat_bipoly_vec const &w) {
    bipolynomial const d = v.denominator(), e = w.denominator();
    return rat_bipoly_vec(v.numerator() * e - w.numerator() * d, d * e);
}

rat_bipoly_vec operator-(rat_bipoly_vec const &v) { return rat_bipoly_vec(-v.numerator(), v.denominator()); }

rat_bipoly_vec operator*(rat_bipoly const &r, rat_bipoly_vec const &v) {
    return rat_bipoly_vec(r.numerator() * v.numerator(), r.denominator() * v.denominator());
}

rat_bipoly_vec operator*(rat_bipoly_vec const &v, rat_bipoly const &r) { return r * v; }

rat_bipoly_vec operator/(rat_bipoly_vec const &v, rat_bipoly const &r) {
    // Divides by multiplying with the reciprocal of r, so the numerator of r ends up in the
    // denominator.
    return rat_bipoly_vec(v.numerator() * r.denominator(), v.denominator() * r.numerator());
}

rat_bipoly_vec operator*(rat_bipoly_vec const &v, rat_bipoly_vec const &w) {
    // The operand order of the cross product carries over to the numerators; swapping v and w
    // changes the sign.
    return rat_bipoly_vec(v.numerator() * w.numerator(), v.denominator() * w.denominator());
}

rat_bipoly operator%(rat_bipoly_vec const &v, rat_bipoly_vec const &w) {
    // The result is a scalar rat_bipoly, whose constructor may scale both parts.
    return rat_bipoly(v.numerator() % w.numerator(), v.denominator() * w.denominator());
}

rat_bipoly_vec &rat_bipoly_vec::operator+=(rat_bipoly_vec const &w) { return *this = *this + w; }

rat_bipoly_vec &rat_bipoly_vec::operator-=(rat_bipoly_vec const &w) { return *this = *this - w; }

rat_bipoly_vec &rat_bipoly_vec::operator*=(rat_bipoly const &r) {
    num_ *= r.numerator();
    den_ *= r.denominator();
    return *this;
}

rat_bipoly_vec &rat_bipoly_vec::operator/=(rat_bipoly const &r) {
    // r is a scalar quotient and a separate object from num_, so this update cannot change the
    // numerator that the next line reads.
    num_ *= r.denominator();
    den_ *= r.numerator();
    return *this;
}

rat_bipoly_vec rat_bipoly_vec::u_deriv() const {
    bipolynomial const dd = den_.u_deriv();
    // A denominator free of u stays as it is instead of being squared.
    if (dd == 0.0)
        return rat_bipoly_vec(num_.u_deriv(), den_);
    return rat_bipoly_vec(den_ * num_.u_deriv() - dd * num_, den_ * den_);
}

rat_bipoly_vec rat_bipoly_vec::v_deriv() const {
    bipolynomial const dd = den_.v_deriv();
    if (dd == 0.0)
        return rat_bipoly_vec(num_.v_deriv(), den_);
    return rat_bipoly_vec(den_ * num_.v_deriv() - dd * num_, den_ * den_);
}

vector rat_bipoly_vec::eval(double u, double v) const {
    vector const n = num_.eval(u, v);
    // The shared denominator is evaluated once for the three coordinates. It is not tested for 0.
    double const d = den_.eval(u, v);
    return vector(n.x() / d, n.y() / d, n.z() / d);
}

rat_poly_vec rat_bipoly_vec::u_eval(double u) const {
    // The denominator at this u becomes a rat_poly over 1, so dividing by it puts it beneath the
    // numerator evaluated at the same u.
    return rat_poly_vec(num_.u_eval(u)) / rat_poly(den_.u_eval(u));
}

rat_poly_vec rat_bipoly_vec::v_eval(double v) const {
    return rat_poly_vec(num_.v_eval(v)) / rat_poly(den_.v_eval(v));
}

void rat_bipoly_vec::print(char const *prefix, FILE *fp) const {
    num_.print(prefix, fp);
    obri_fprintf(fp, " / ");
    den_.print(prefix, fp);
}
