#include "kernel/numeric/bipolynomial.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/numeric/rat_bipoly.h"

module_debug bipoly_module_header("bipoly");

bipolynomial::bipolynomial() {}

// Out of line: inlined everywhere, the release confuses the compiler's use-after-free check.
bipolynomial::bipolynomial(bipolynomial const &other) = default;
bipolynomial &bipolynomial::operator=(bipolynomial const &other) = default;
bipolynomial::~bipolynomial() = default;

bipolynomial::bipolynomial(double c) {
    if (c != 0) {
        set_def(new bipoly_def(0));
        def_->items[0] = polynomial(c);
        def_->degree = 0;
    }
}

bipolynomial::bipolynomial(int nu, int nv, double const *c) {
    if (nu <= 0)
        return;
    set_def(new bipoly_def(nu - 1));
    for (int i = 0; i < nu; ++i)
        def_->items[i] = polynomial(nv, c + i * nv);
    def_->degree = nu - 1;
    trim();
}

int bipolynomial::u_degree() const { return is_zero() ? 0 : def_->degree; }

int bipolynomial::v_degree() const {
    int d = 0;
    if (!is_zero())
        for (int i = 0; i <= def_->degree; ++i)
            if (def_->items[i].degree() > d)
                d = def_->items[i].degree();
    return d;
}

polynomial bipolynomial::operator[](int i) const {
    if (i < 0 || is_zero() || i > def_->degree)
        return polynomial();
    return def_->items[i];
}

bool bipolynomial::operator==(double d) const {
    if (is_zero())
        return d == 0;
    return def_->degree == 0 && def_->items[0] == d;
}

bool operator==(double d, bipolynomial const &p) { return p == d; }

double bipolynomial::eval(double u, double v) const {
    if (is_zero())
        return 0;
    double r = def_->items[def_->degree].eval(v);
    for (int i = def_->degree - 1; i >= 0; --i)
        r = r * u + def_->items[i].eval(v);
    return r;
}

polynomial bipolynomial::u_eval(double u) const {
    if (is_zero())
        return polynomial();
    polynomial P = def_->items[def_->degree];
    polynomial const pu(u);
    for (int n = def_->degree - 1; n >= 0; --n)
        P = def_->items[n] + P * pu;
    return P;
}

polynomial bipolynomial::v_eval(double v) const {
    if (is_zero())
        return polynomial();
    int const n = def_->degree + 1;
    double *c = new double[n];
    for (int i = 0; i < n; ++i)
        c[i] = def_->items[i].eval(v);
    polynomial r(n, c);
    delete[] c;
    return r;
}

bipolynomial bipolynomial::u_deriv() const { return is_zero() ? *this : bipolynomial(derived()); }

bipolynomial bipolynomial::v_deriv() const {
    if (is_zero())
        return *this;
    int const d = def_->degree;
    bipolynomial r(new bipoly_def(d));
    for (int i = 0; i <= d; ++i)
        r.def_->items[i] = def_->items[i].deriv();
    r.def_->degree = d;
    r.trim();
    return r;
}

bipolynomial bipolynomial::u_integ() const { return is_zero() ? *this : bipolynomial(integrated()); }

bipolynomial bipolynomial::v_integ() const {
    if (is_zero())
        return *this;
    int const d = def_->degree;
    bipolynomial r(new bipoly_def(d));
    for (int i = 0; i <= d; ++i)
        r.def_->items[i] = def_->items[i].integ();
    r.def_->degree = d;
    return r;
}

void bipolynomial::print(char const *prefix, FILE *fp) const {
    char const *p = prefix ? prefix : "";
    obri_fprintf(fp, "bipoly(");
    if (is_zero()) {
        obri_fprintf(fp, " 0 )\n");
        return;
    }
    for (int i = 0; i <= def_->degree; ++i) {
        obri_fprintf(fp, "\n%s\t", p);
        def_->items[i].print(fp);
    }
    obri_fprintf(fp, "\n%s)", p);
}

bipolynomial bipolynomial::operator-() const { return is_zero() ? *this : bipolynomial(negated()); }

bipolynomial operator+(bipolynomial const &a, bipolynomial const &b) {
    if (b.is_zero())
        return a;
    if (a.is_zero())
        return b;
    return bipolynomial(bipolynomial::sum(a, b, false));
}

bipolynomial operator-(bipolynomial const &a, bipolynomial const &b) {
    if (b.is_zero())
        return a;
    if (a.is_zero())
        return -b;
    return bipolynomial(bipolynomial::sum(a, b, true));
}

// Unlike a polynomial's, no shortcut for a factor 1: the product is always a new store.
bipolynomial operator*(bipolynomial const &a, bipolynomial const &b) {
    if (a.is_zero() || b.is_zero())
        return bipolynomial();
    return bipolynomial(bipolynomial::product(a, b));
}

bipolynomial operator/(bipolynomial const &a, double d) {
    if (a.is_zero())
        return a;
    return bipolynomial(a.quotient(d));
}

bipolynomial &bipolynomial::operator+=(bipolynomial const &b) {
    if (!b.is_zero())
        coeff_slot::accumulate(def_, *b.def_, false);
    return *this;
}

bipolynomial &bipolynomial::operator-=(bipolynomial const &b) {
    if (!b.is_zero())
        coeff_slot::accumulate(def_, *b.def_, true);
    return *this;
}

bipolynomial &bipolynomial::operator*=(bipolynomial const &b) {
    if (!multiply_by_constant(b))
        *this = *this * b;
    return *this;
}

bipolynomial &bipolynomial::operator/=(double d) {
    divide_in_place(d);
    return *this;
}

bipoly_row::operator polynomial() const { return (*(bipolynomial const *)poly_)[index_]; }

polynomial bipoly_row::operator=(polynomial const &q) {
    if (index_ < 0)
        return polynomial();
    coeff_slot::put(poly_->def_, index_, q);
    return q;
}

bipoly_coeff::operator double() const { return (*(bipolynomial const *)poly_)[row_][index_]; }

double bipoly_coeff::operator=(double x) {
    polynomial row = (*(bipolynomial const *)poly_)[row_];
    row[index_] = x;
    bipoly_row(poly_, row_) = row;
    return x;
}
