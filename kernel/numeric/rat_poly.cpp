/*
 * Does arithmetic on quotients of one-variable polynomials by the usual rules for fractions,
 * without cancelling common factors. Results that pass through the two-argument constructor are
 * rescaled by the denominator's largest coefficient, while negation and the in-place product and
 * quotient leave the parts as they come out.
 */
#include "kernel/numeric/rat_poly.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"

rat_poly::rat_poly() : num_(), den_(1.0) {}

rat_poly::rat_poly(polynomial const &p) : num_(p), den_(1.0) {}

rat_poly::rat_poly(polynomial const &num, polynomial const &den) : num_(num), den_(den) {
    double s = 0;
    for (int i = 0; i <= den_.degree(); ++i)
        s = fmax(s, fabs(den_[i]));
    // The test avoids dividing by 0 when the denominator is the zero polynomial. For 4t / (2 +
    // 8t), s is 8 and the parts become 0.5t and 0.25 + t, with the same quotient.
    if (s > 0) {
        num_ /= s;
        den_ /= s;
    }
}

rat_poly operator/(polynomial const &p, polynomial const &q) { return rat_poly(p, q); }

rat_poly rat_poly::deriv() const {
    // The quotient rule, with the denominator squared even when it is constant.
    return rat_poly(num_.deriv() * den_ - num_ * den_.deriv(), den_ * den_);
}

void rat_poly::print(FILE *fp) const {
    num_.print(fp);
    obri_fprintf(fp, " / ");
    den_.print(fp);
}

rat_poly rat_poly::operator-() const {
    rat_poly r;
    r.num_ = -num_;
    r.den_ = den_;
    return r;
}

rat_poly operator+(rat_poly const &r, rat_poly const &s) {
    polynomial n = r.numerator(), d = r.denominator(), m = s.numerator(), e = s.denominator();
    return rat_poly(n * e + m * d, d * e);
}

rat_poly operator-(rat_poly const &r, rat_poly const &s) {
    polynomial n = r.numerator(), d = r.denominator(), m = s.numerator(), e = s.denominator();
    return rat_poly(n * e - m * d, d * e);
}

rat_poly operator*(rat_poly const &r, rat_poly const &s) {
    return rat_poly(r.numerator() * s.numerator(), r.denominator() * s.denominator());
}

rat_poly operator/(rat_poly const &r, rat_poly const &s) {
    return rat_poly(r.numerator() * s.denominator(), r.denominator() * s.numerator());
}

rat_poly &rat_poly::operator+=(rat_poly const &s) { return *this = *this + s; }

rat_poly &rat_poly::operator-=(rat_poly const &s) { return *this = *this - s; }

rat_poly &rat_poly::operator*=(rat_poly const &s) {
    num_ *= s.num_;
    den_ *= s.den_;
    return *this;
}

rat_poly &rat_poly::operator/=(rat_poly const &s) {
    // Copied first so that r /= r works: num_ changes before den_ is multiplied, and s may be this
    // object.
    polynomial const m = s.num_, e = s.den_;
    num_ *= e;
    den_ *= m;
    return *this;
}
