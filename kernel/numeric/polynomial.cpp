#include "kernel/numeric/polynomial.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/numeric/rat_poly.h"

polynomial::polynomial(poly_def *def) : def_(def) {
    if (def_)
        def_->add_ref();
}

polynomial::polynomial() : def_(nullptr) {}

polynomial::polynomial(double c) : def_(nullptr) {
    if (c != 0) {
        set_def(new poly_def(0));
        def_->items[0] = c;
        def_->degree = 0;
    }
}

polynomial::polynomial(double a, double b, double c) : def_(nullptr) {
    set_def(new poly_def(2));
    def_->items[0] = a;
    def_->items[1] = b;
    def_->items[2] = c;
    def_->degree = 2;
    trim();
}

polynomial::polynomial(int n, double const *coefficients) : def_(nullptr) {
    if (n <= 0)
        return;
    set_def(new poly_def(n - 1));
    for (int i = 0; i < n; ++i)
        def_->items[i] = coefficients[i];
    def_->degree = n - 1;
    trim();
}

polynomial::polynomial(polynomial const &other) : def_(other.def_) {
    if (def_)
        def_->add_ref();
}

polynomial &polynomial::operator=(polynomial const &other) {
    if (other.def_)
        other.def_->add_ref();
    if (def_)
        def_->release();
    def_ = other.def_;
    return *this;
}

polynomial::~polynomial() {
    if (def_)
        def_->release();
}

void polynomial::set_def(poly_def *def) { coeff_slot::set(def_, def); }

void polynomial::make_single_ref() { coeff_slot::unshare(def_); }

void polynomial::trim() { coeff_slot::trim(def_); }

int polynomial::degree() const { return is_zero() ? 0 : def_->degree; }

double polynomial::operator[](int i) const {
    if (i < 0 || is_zero() || i > def_->degree)
        return 0;
    return def_->items[i];
}

double polynomial::eval(double t) const {
    if (is_zero())
        return 0;
    double r = def_->items[def_->degree];
    for (int i = def_->degree - 1; i >= 0; --i)
        r = r * t + def_->items[i];
    return r;
}

polynomial polynomial::deriv() const {
    if (is_zero())
        return *this;
    int const d = def_->degree;
    if (d == 0)
        return polynomial();
    polynomial r(new poly_def(d - 1));
    for (int i = 1; i <= d; ++i)
        r.def_->items[i - 1] = i * def_->items[i];
    r.def_->degree = d - 1;
    r.trim();
    return r;
}

polynomial polynomial::integ() const {
    if (is_zero())
        return *this;
    int const d = def_->degree;
    polynomial r(new poly_def(d + 1));
    r.def_->items[0] = 0;
    for (int i = 0; i <= d; ++i)
        r.def_->items[i + 1] = def_->items[i] / (i + 1);
    r.def_->degree = d + 1;
    return r;
}

bool polynomial::operator==(double v) const {
    if (is_zero())
        return v == 0;
    return def_->degree == 0 && def_->items[0] == v;
}

bool operator==(double v, polynomial const &p) { return p == v; }

void polynomial::print(FILE *fp) const {
    obri_fprintf(fp, "poly( %.12g", (*this)[0]);
    for (int i = 1; i <= (is_zero() ? 0 : def_->degree); ++i)
        obri_fprintf(fp, ", %.12g", def_->items[i]);
    obri_fprintf(fp, " )");
}

polynomial polynomial::operator-() const {
    if (is_zero())
        return *this;
    polynomial r(new poly_def(def_->degree));
    for (int i = 0; i <= def_->degree; ++i)
        r.def_->items[i] = -def_->items[i];
    r.def_->degree = def_->degree;
    return r;
}

namespace {

// p + sign q, both non-zero, trimmed.
polynomial combine(polynomial const &p, polynomial const &q, double sign) {
    int const n = p.degree() > q.degree() ? p.degree() : q.degree();
    double *c = new double[n + 1];
    for (int i = 0; i <= n; ++i)
        c[i] = p[i] + sign * q[i];
    polynomial r(n + 1, c);
    delete[] c;
    return r;
}

}  // namespace

polynomial operator+(polynomial const &p, polynomial const &q) {
    if (q.is_zero())
        return p;
    if (p.is_zero())
        return q;
    return combine(p, q, 1);
}

polynomial operator-(polynomial const &p, polynomial const &q) {
    if (q.is_zero())
        return p;
    if (p.is_zero())
        return -q;
    return combine(p, q, -1);
}

polynomial operator*(polynomial const &p, polynomial const &q) {
    if (p.is_zero() || q.is_zero())
        return polynomial();
    if (p == 1.0)
        return q;
    if (q == 1.0)
        return p;
    int const dp = p.def_->degree, dq = q.def_->degree;
    polynomial r(new poly_def(dp + dq));
    double *c = r.def_->items;
    for (int k = 0; k <= dp + dq; ++k)
        c[k] = 0;
    for (int i = 0; i <= dp; ++i)
        for (int j = 0; j <= dq; ++j)
            c[i + j] += p.def_->items[i] * q.def_->items[j];
    r.def_->degree = dp + dq;  // not trimmed
    return r;
}

polynomial operator/(polynomial const &p, double d) {
    if (d == 1 || p.is_zero())
        return p;
    polynomial r(new poly_def(p.def_->degree));
    for (int i = 0; i <= p.def_->degree; ++i)
        r.def_->items[i] = p.def_->items[i] / d;
    r.def_->degree = p.def_->degree;
    return r;
}

polynomial &polynomial::operator+=(polynomial const &q) {
    if (q.is_zero())
        return *this;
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
    if (is_zero())
        return *this;
    if (q.is_zero()) {
        make_single_ref();
        def_->degree = -1;
        return *this;
    }
    if (q.def_->degree >= 1) {
        *this = *this * q;
        return *this;
    }
    double const c = q.def_->items[0];
    if (c == 1)
        return *this;
    make_single_ref();
    for (int i = 0; i <= def_->degree; ++i)
        def_->items[i] *= c;
    return *this;
}

polynomial &polynomial::operator/=(double d) {
    if (d == 1 || is_zero())
        return *this;
    make_single_ref();
    for (int i = 0; i <= def_->degree; ++i)
        def_->items[i] /= d;
    return *this;
}

poly_coeff::operator double() const { return (*(polynomial const *)poly_)[index_]; }

double poly_coeff::operator=(double v) {
    coeff_slot::put(poly_->def_, index_, v);
    return v;
}
