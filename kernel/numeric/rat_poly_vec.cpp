/*
 * Does arithmetic on one-variable polynomial vectors over a common scalar denominator. Numerators
 * are combined by the vector operators and denominators by polynomial products, with no common
 * factor cancelled. The in-place sum and difference go through the free operators, whereas scaling
 * by a rat_poly updates both parts directly.
 */
#include "kernel/numeric/rat_poly_vec.h"

#include "kernel/kernutil/callback/obri_io.h"

rat_poly_vec operator+(rat_poly_vec const &v, rat_poly_vec const &w) {
    polynomial const d = v.denominator(), e = w.denominator();
    // Each numerator is multiplied by the other operand's denominator to bring both over d * e.
    return rat_poly_vec(v.numerator() * e + w.numerator() * d, d * e);
}

rat_poly_vec operator-(rat_poly_vec const &v, rat_poly_vec const &w) {
    polynomial const d = v.denominator(), e = w.denominator();
    return rat_poly_vec(v.numerator() * e - w.numerator() * d, d * e);
}

rat_poly_vec operator-(rat_poly_vec const &v) { return rat_poly_vec(-v.numerator(), v.denominator()); }

rat_poly_vec operator*(rat_poly const &r, rat_poly_vec const &v) {
    return rat_poly_vec(r.numerator() * v.numerator(), r.denominator() * v.denominator());
}

// Scaling does not depend on the order, so this form reuses the one above.
rat_poly_vec operator*(rat_poly_vec const &v, rat_poly const &r) { return r * v; }

rat_poly_vec operator/(rat_poly_vec const &v, rat_poly const &r) {
    return rat_poly_vec(v.numerator() * r.denominator(), v.denominator() * r.numerator());
}

rat_poly_vec operator*(rat_poly_vec const &v, rat_poly_vec const &w) {
    return rat_poly_vec(v.numerator() * w.numerator(), v.denominator() * w.denominator());
}

rat_poly operator%(rat_poly_vec const &v, rat_poly_vec const &w) {
    // The dot product of the numerators is a single polynomial, so the result is a rat_poly and
    // its constructor rescales it.
    return rat_poly(v.numerator() % w.numerator(), v.denominator() * w.denominator());
}

rat_poly_vec &rat_poly_vec::operator+=(rat_poly_vec const &w) { return *this = *this + w; }

rat_poly_vec &rat_poly_vec::operator-=(rat_poly_vec const &w) { return *this = *this - w; }

rat_poly_vec &rat_poly_vec::operator*=(rat_poly const &r) {
    num_ *= r.numerator();
    den_ *= r.denominator();
    return *this;
}

rat_poly_vec &rat_poly_vec::operator/=(rat_poly const &r) {
    num_ *= r.denominator();
    den_ *= r.numerator();
    return *this;
}

// The quotient rule applied to the whole vector, with the scalar factors written on the left.
rat_poly_vec rat_poly_vec::deriv() const { return rat_poly_vec(den_ * num_.deriv() - den_.deriv() * num_, den_ * den_); }

vector rat_poly_vec::eval(double t) const {
    vector const n = num_.eval(t);
    double const d = den_.eval(t);
    // The three coordinates are divided by the same value, which is not tested for 0.
    return vector(n.x() / d, n.y() / d, n.z() / d);
}

void rat_poly_vec::print(FILE *fp) const {
    num_.print(fp);
    // The denominator follows the three coordinates after a comma, not after the " / " that
    // rat_poly prints, so the output reads as a list of four polynomials.
    obri_fprintf(fp, ", ");
    den_.print(fp);
}
