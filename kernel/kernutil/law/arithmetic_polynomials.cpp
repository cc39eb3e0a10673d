// The arithmetic laws as polynomials in a variable law. Sums, differences, products, powers
// and negations combine their operands' polynomials; where these do not combine (different
// variables) the law is its own variable, and a quotient always is.

#include <limits.h>
#include <math.h>

#include <memory>

#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/law_polynomial.h"

namespace {

using poly_ptr = std::unique_ptr<law_polynomial>;

// The combination, or the law as its own variable when it has degree -1.
law_polynomial *or_base(law *self, law_polynomial const &r) {
    if (r.degree() < 0)
        return new law_polynomial(self, 1.0, 1);
    return new law_polynomial(r);
}

}  // namespace

law_polynomial *plus_law::polynomial(law *var) {
    poly_ptr p(left_->polynomial(var)), q(right_->polynomial(var));
    return or_base(this, *p + *q);
}

law_polynomial *minus_law::polynomial(law *var) {
    poly_ptr p(left_->polynomial(var)), q(right_->polynomial(var));
    return or_base(this, *p - *q);
}

law_polynomial *times_law::polynomial(law *var) {
    poly_ptr p(left_->polynomial(var)), q(right_->polynomial(var));
    return or_base(this, *p * *q);
}

law_polynomial *division_law::polynomial(law *var) { return law::polynomial(var); }

law_polynomial *exponent_law::polynomial(law *var) {
    if (!right_->integer())
        return law::polynomial(var);
    double const v = right_->eval(1.0);
    if (v < 1.0 || v > (double)INT_MAX)
        return law::polynomial(var);
    int const n = (int)v;
    poly_ptr p(left_->polynomial(var));
    if (n == 1)
        return or_base(this, *p);
    return or_base(this, *p ^ n);
}

law_polynomial *negate_law::polynomial(law *var) {
    poly_ptr p(sub_->polynomial(var));
    return or_base(this, -*p);
}
