/*
 * Does arithmetic on quotients of two-variable polynomials by the usual rules for fractions,
 * without cancelling common factors, so degrees grow with repeated operations. Results built
 * through the two-argument constructor may have both parts scaled down to keep the denominator's
 * coefficients moderate. Negation and the in-place product and quotient set the parts directly and
 * skip that step.
 */
#include "kernel/numeric/rat_bipoly.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"

rat_bipoly::rat_bipoly() : num_(), den_(1.0) {}

rat_bipoly::rat_bipoly(bipolynomial const &p) : num_(p), den_(1.0) {}

rat_bipoly::rat_bipoly(bipolynomial const &num, bipolynomial const &den) : num_(num), den_(den) {
    double s = 0;
    if (!den_.is_zero())
        for (int i = 0; i <= den_.u_degree(); ++i) {
            polynomial const row = den_[i];
            for (int j = 0; j <= row.degree(); ++j)
                s = fmax(s, fabs(row[j]));
        }
    // Dividing both parts by the same number leaves the quotient unchanged. With a largest
    // denominator coefficient of 20 both are divided by 20, with 8 they stay as given. A zero
    // denominator leaves s at 0 and is not scaled.
    if (s > 10) {
        num_ /= s;
        den_ /= s;
    }
}

rat_bipoly operator/(bipolynomial const &a, bipolynomial const &b) { return rat_bipoly(a, b); }

rat_bipoly rat_bipoly::u_deriv() const {
    bipolynomial const dd = den_.u_deriv();
    // If the denominator does not depend on u, the quotient rule reduces to the derivative of the
    // numerator over the same denominator. For u^2 / v this gives 2u / v instead of 2uv / v^2,
    // which keeps the degrees down.
    if (dd == 0.0)
        return rat_bipoly(num_.u_deriv(), den_);
    return rat_bipoly(num_.u_deriv() * den_ - num_ * dd, den_ * den_);
}

rat_bipoly rat_bipoly::v_deriv() const {
    bipolynomial const dd = den_.v_deriv();
    if (dd == 0.0)
        return rat_bipoly(num_.v_deriv(), den_);
    return rat_bipoly(num_.v_deriv() * den_ - num_ * dd, den_ * den_);
}

void rat_bipoly::print(char const *prefix, FILE *fp) const {
    num_.print(prefix, fp);
    obri_fprintf(fp, " / ");
    den_.print(prefix, fp);
}

rat_bipoly rat_bipoly::operator-() const {
    rat_bipoly r;
    r.num_ = -num_;
    r.den_ = den_;
    return r;
}

rat_bipoly operator+(rat_bipoly const &r, rat_bipoly const &s) {
    bipolynomial const n = r.numerator(), d = r.denominator(), m = s.numerator(), e = s.denominator();
    return rat_bipoly(n * e + m * d, d * e);
}

rat_bipoly operator-(rat_bipoly const &r, rat_bipoly const &s) {
    bipolynomial const n = r.numerator(), d = r.denominator(), m = s.numerator(), e = s.denominator();
    return rat_bipoly(n * e - m * d, d * e);
}

rat_bipoly operator*(rat_bipoly const &r, rat_bipoly const &s) {
    return rat_bipoly(r.numerator() * s.numerator(), r.denominator() * s.denominator());
}

rat_bipoly operator/(rat_bipoly const &r, rat_bipoly const &s) {
    return rat_bipoly(r.numerator() * s.denominator(), r.denominator() * s.numerator());
}

rat_bipoly &rat_bipoly::operator+=(rat_bipoly const &s) { return *this = *this + s; }

rat_bipoly &rat_bipoly::operator-=(rat_bipoly const &s) { return *this = *this - s; }

rat_bipoly &rat_bipoly::operator*=(rat_bipoly const &s) {
    num_ *= s.num_;
    den_ *= s.den_;
    return *this;
}

rat_bipoly &rat_bipoly::operator/=(rat_bipoly const &s) {
    // Copies are taken first because s may be this same object. Without them, r /= r would change
    // num_ and then multiply den_ by the changed value.
    bipolynomial const m = s.num_, e = s.den_;
    num_ *= e;
    den_ *= m;
    return *this;
}
