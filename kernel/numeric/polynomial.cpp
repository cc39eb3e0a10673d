/*
 * Implements polynomials on top of coefficient storage that several objects may share. The zero
 * polynomial is a special state, tested with is_zero() before the storage is read, and the
 * operators deal with it and with other trivial operands first. What remains goes to the helpers
 * of the coefficient store, which do the arithmetic on the coefficients. Returning an operand as
 * it is avoids computing a new set of coefficients.
 */
#include "kernel/numeric/polynomial.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/numeric/rat_poly.h"

polynomial::polynomial() {}

// Out of line: inlined everywhere, the release confuses the compiler's use-after-free check.
polynomial::polynomial(polynomial const &other) = default;
polynomial &polynomial::operator=(polynomial const &other) = default;
polynomial::~polynomial() = default;

polynomial::polynomial(double c) {
    // A constant 0 gets no storage, so it is the same as a default-built polynomial.
    if (c != 0) {
        set_def(new poly_def(0));
        def_->items[0] = c;
        def_->degree = 0;
    }
}

polynomial::polynomial(double a, double b, double c) {
    set_def(new poly_def(2));
    def_->items[0] = a;
    def_->items[1] = b;
    def_->items[2] = c;
    def_->degree = 2;
    // Drops zero leading terms: (1, 2, 0) ends up with degree 1, not 2.
    trim();
}

polynomial::polynomial(int n, double const *coefficients) {
    if (n <= 0)
        return;
    // poly_def takes the highest degree, not the number of coefficients, hence n - 1.
    set_def(new poly_def(n - 1));
    for (int i = 0; i < n; ++i)
        def_->items[i] = coefficients[i];
    def_->degree = n - 1;
    trim();
}

// A nonzero constant also returns 0, so only is_zero() tells the two apart.
int polynomial::degree() const { return is_zero() ? 0 : def_->degree; }

double polynomial::operator[](int i) const {
    // Reading outside the stored range gives 0, so callers may ask for a coefficient without
    // checking the degree first, as zeros() does for the linear one.
    if (i < 0 || is_zero() || i > def_->degree)
        return 0;
    return def_->items[i];
}

double polynomial::eval(double t) const {
    if (is_zero())
        return 0;
    // Horner's scheme, from the highest coefficient down. For 1 + 2t + 3t^2 at t = 2, r goes 3,
    // then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
    double r = def_->items[def_->degree];
    for (int i = def_->degree - 1; i >= 0; --i)
        r = r * t + def_->items[i];
    return r;
}

polynomial polynomial::deriv() const {
    if (is_zero())
        return *this;
    if (def_->degree == 0)
        return polynomial();
    return polynomial(derived());
}

polynomial polynomial::integ() const { return is_zero() ? *this : polynomial(integrated()); }

bool polynomial::operator==(double v) const {
    if (is_zero())
        return v == 0;
    // The comparison is exact, with no tolerance: a constant that differs from v by rounding is
    // not equal.
    return def_->degree == 0 && def_->items[0] == v;
}

bool operator==(double v, polynomial const &p) { return p == v; }

void polynomial::print(FILE *fp) const {
    obri_fprintf(fp, "poly( %.12g", (*this)[0]);
    for (int i = 1; i <= (is_zero() ? 0 : def_->degree); ++i)
        obri_fprintf(fp, ", %.12g", def_->items[i]);
    obri_fprintf(fp, " )");
}

polynomial polynomial::operator-() const { return is_zero() ? *this : polynomial(negated()); }

polynomial operator+(polynomial const &p, polynomial const &q) {
    if (q.is_zero())
        return p;
    if (p.is_zero())
        return q;
    return polynomial(polynomial::sum(p, q, false));
}

polynomial operator-(polynomial const &p, polynomial const &q) {
    if (q.is_zero())
        return p;
    if (p.is_zero())
        return -q;
    return polynomial(polynomial::sum(p, q, true));
}

polynomial operator*(polynomial const &p, polynomial const &q) {
    if (p.is_zero() || q.is_zero())
        return polynomial();
    if (p == 1.0)
        return q;
    if (q == 1.0)
        return p;
    return polynomial(polynomial::product(p, q));
}

polynomial operator/(polynomial const &p, double d) {
    if (d == 1 || p.is_zero())
        return p;
    return polynomial(p.quotient(d));
}

polynomial &polynomial::operator+=(polynomial const &q) {
    if (q.is_zero())
        return *this;
    // A zero polynomial may have no storage to add into, so it takes over q instead.
    if (is_zero())
        *this = q;
    else
        coeff_slot::accumulate(def_, *q.def_, false);
    return *this;
}

polynomial &polynomial::operator-=(polynomial const &q) {
    if (q.is_zero())
        return *this;
    if (is_zero())
        *this = -q;
    else
        coeff_slot::accumulate(def_, *q.def_, true);
    return *this;
}

polynomial &polynomial::operator*=(polynomial const &q) {
    // The full product is needed only when multiply_by_constant reports that it did not handle q.
    if (!multiply_by_constant(q))
        *this = *this * q;
    return *this;
}

polynomial &polynomial::operator/=(double d) {
    divide_in_place(d);
    return *this;
}

// The cast to const selects the operator[] that returns a double. The other overload returns a
// poly_coeff, whose conversion would call this function again without end.
poly_coeff::operator double() const { return (*(polynomial const *)poly_)[index_]; }

double poly_coeff::operator=(double v) {
    coeff_slot::put(poly_->def_, index_, v);
    return v;
}
