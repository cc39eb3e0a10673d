#include "kernel/numeric/bipolynomial.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/numeric/rat_bipoly.h"

module_debug bipoly_module_header("bipoly");

bipoly_def::bipoly_def(int cap) : use_count(0), u_degree(-1), capacity(cap < 0 ? -1 : cap), rows(nullptr) {
    if (cap >= 0)
        rows = new polynomial[cap + 1];
}

bipoly_def::bipoly_def(bipoly_def const &src, int min_capacity)
    : use_count(0), u_degree(src.u_degree), capacity(src.u_degree > min_capacity ? src.u_degree : min_capacity),
      rows(nullptr) {
    if (capacity >= 0) {
        rows = new polynomial[capacity + 1];
        for (int i = 0; i <= u_degree; ++i)
            rows[i] = src.rows[i];
    }
}

bipoly_def::~bipoly_def() { delete[] rows; }

void bipoly_def::release() {
    if (--use_count <= 0)
        delete this;
}

bipolynomial::bipolynomial(bipoly_def *def) : def_(def) {
    if (def_)
        def_->add_ref();
}

bipolynomial::bipolynomial() : def_(nullptr) {}

bipolynomial::bipolynomial(double c) : def_(nullptr) {
    if (c != 0) {
        set_def(new bipoly_def(0));
        def_->rows[0] = polynomial(c);
        def_->u_degree = 0;
    }
}

bipolynomial::bipolynomial(int nu, int nv, double const *c) : def_(nullptr) {
    if (nu <= 0)
        return;
    set_def(new bipoly_def(nu - 1));
    for (int i = 0; i < nu; ++i)
        def_->rows[i] = polynomial(nv, c + i * nv);
    def_->u_degree = nu - 1;
    trim();
}

bipolynomial::bipolynomial(bipolynomial const &other) : def_(other.def_) {
    if (def_)
        def_->add_ref();
}

bipolynomial &bipolynomial::operator=(bipolynomial const &other) {
    if (other.def_)
        other.def_->add_ref();
    if (def_)
        def_->release();
    def_ = other.def_;
    return *this;
}

bipolynomial::~bipolynomial() {
    if (def_)
        def_->release();
}

void bipolynomial::set_def(bipoly_def *def) {
    if (def)
        def->add_ref();
    if (def_)
        def_->release();
    def_ = def;
}

void bipolynomial::make_single_ref() {
    if (def_ && def_->use_count >= 2)
        set_def(new bipoly_def(*def_, 0));
}

void bipolynomial::trim() {
    if (!def_)
        return;
    while (def_->u_degree >= 0 && def_->rows[def_->u_degree] == 0.0)
        --def_->u_degree;
}

int bipolynomial::u_degree() const { return is_zero() ? 0 : def_->u_degree; }

int bipolynomial::v_degree() const {
    int d = 0;
    if (!is_zero())
        for (int i = 0; i <= def_->u_degree; ++i)
            if (def_->rows[i].degree() > d)
                d = def_->rows[i].degree();
    return d;
}

polynomial bipolynomial::operator[](int i) const {
    if (i < 0 || is_zero() || i > def_->u_degree)
        return polynomial();
    return def_->rows[i];
}

bool bipolynomial::operator==(double d) const {
    if (is_zero())
        return d == 0;
    return def_->u_degree == 0 && def_->rows[0] == d;
}

bool operator==(double d, bipolynomial const &p) { return p == d; }

double bipolynomial::eval(double u, double v) const {
    if (is_zero())
        return 0;
    double r = def_->rows[def_->u_degree].eval(v);
    for (int i = def_->u_degree - 1; i >= 0; --i)
        r = r * u + def_->rows[i].eval(v);
    return r;
}

polynomial bipolynomial::u_eval(double u) const {
    if (is_zero())
        return polynomial();
    polynomial P = def_->rows[def_->u_degree];
    polynomial const pu(u);
    for (int n = def_->u_degree - 1; n >= 0; --n)
        P = def_->rows[n] + P * pu;
    return P;
}

polynomial bipolynomial::v_eval(double v) const {
    if (is_zero())
        return polynomial();
    int const n = def_->u_degree + 1;
    double *c = new double[n];
    for (int i = 0; i < n; ++i)
        c[i] = def_->rows[i].eval(v);
    polynomial r(n, c);
    delete[] c;
    return r;
}

bipolynomial bipolynomial::u_deriv() const {
    if (is_zero())
        return *this;
    int const d = def_->u_degree;
    bipolynomial r(new bipoly_def(d - 1));
    for (int i = 1; i <= d; ++i)
        r.def_->rows[i - 1] = def_->rows[i] * polynomial((double)i);
    r.def_->u_degree = d - 1;
    r.trim();
    return r;
}

bipolynomial bipolynomial::v_deriv() const {
    if (is_zero())
        return *this;
    int const d = def_->u_degree;
    bipolynomial r(new bipoly_def(d));
    for (int i = 0; i <= d; ++i)
        r.def_->rows[i] = def_->rows[i].deriv();
    r.def_->u_degree = d;
    r.trim();
    return r;
}

bipolynomial bipolynomial::u_integ() const {
    if (is_zero())
        return *this;
    int const d = def_->u_degree;
    bipolynomial r(new bipoly_def(d + 1));
    for (int i = 0; i <= d; ++i)
        r.def_->rows[i + 1] = def_->rows[i] / (double)(i + 1);
    r.def_->u_degree = d + 1;
    return r;
}

bipolynomial bipolynomial::v_integ() const {
    if (is_zero())
        return *this;
    int const d = def_->u_degree;
    bipolynomial r(new bipoly_def(d));
    for (int i = 0; i <= d; ++i)
        r.def_->rows[i] = def_->rows[i].integ();
    r.def_->u_degree = d;
    return r;
}

void bipolynomial::print(char const *prefix, FILE *fp) const {
    char const *p = prefix ? prefix : "";
    obri_fprintf(fp, "bipoly(");
    if (is_zero()) {
        obri_fprintf(fp, " 0 )\n");
        return;
    }
    for (int i = 0; i <= def_->u_degree; ++i) {
        obri_fprintf(fp, "\n%s\t", p);
        def_->rows[i].print(fp);
    }
    obri_fprintf(fp, "\n%s)", p);
}

bipolynomial bipolynomial::operator-() const {
    if (is_zero())
        return *this;
    bipolynomial r(new bipoly_def(def_->u_degree));
    for (int i = 0; i <= def_->u_degree; ++i)
        r.def_->rows[i] = -def_->rows[i];
    r.def_->u_degree = def_->u_degree;
    return r;
}

namespace {

bipolynomial combine(bipolynomial const &a, bipolynomial const &b, bool subtract) {
    bipolynomial r;
    int const n = a.u_degree() > b.u_degree() ? a.u_degree() : b.u_degree();
    for (int i = n; i >= 0; --i)
        r[i] = subtract ? a[i] - b[i] : a[i] + b[i];
    return r;
}

}  // namespace

bipolynomial operator+(bipolynomial const &a, bipolynomial const &b) {
    if (b.is_zero())
        return a;
    if (a.is_zero())
        return b;
    return combine(a, b, false);
}

bipolynomial operator-(bipolynomial const &a, bipolynomial const &b) {
    if (b.is_zero())
        return a;
    if (a.is_zero())
        return -b;
    return combine(a, b, true);
}

bipolynomial operator*(bipolynomial const &a, bipolynomial const &b) {
    if (a.is_zero() || b.is_zero())
        return bipolynomial();
    int const da = a.def_->u_degree, db = b.def_->u_degree;
    bipolynomial r(new bipoly_def(da + db));
    for (int i = 0; i <= da; ++i)
        for (int j = 0; j <= db; ++j)
            r.def_->rows[i + j] += a.def_->rows[i] * b.def_->rows[j];
    r.def_->u_degree = da + db;  // not trimmed
    return r;
}

bipolynomial operator/(bipolynomial const &a, double d) {
    if (a.is_zero())
        return a;
    bipolynomial r(new bipoly_def(a.def_->u_degree));
    for (int i = 0; i <= a.def_->u_degree; ++i)
        r.def_->rows[i] = a.def_->rows[i] / d;
    r.def_->u_degree = a.def_->u_degree;
    return r;
}

bipolynomial &bipolynomial::operator+=(bipolynomial const &b) {
    if (b.is_zero())
        return *this;
    int const da = stored_u_degree(), db = b.def_->u_degree;
    int const n = da > db ? da : db;
    if (!def_)
        set_def(new bipoly_def(n));
    else if (def_->capacity < n || def_->use_count >= 2)
        set_def(new bipoly_def(*def_, n));
    for (int i = da + 1; i <= n; ++i)
        def_->rows[i] = polynomial();
    for (int i = 0; i <= db; ++i)
        def_->rows[i] += b.def_->rows[i];
    def_->u_degree = n;
    trim();
    return *this;
}

bipolynomial &bipolynomial::operator-=(bipolynomial const &b) {
    if (b.is_zero())
        return *this;
    int const da = stored_u_degree(), db = b.def_->u_degree;
    int const n = da > db ? da : db;
    if (!def_)
        set_def(new bipoly_def(n));
    else if (def_->capacity < n || def_->use_count >= 2)
        set_def(new bipoly_def(*def_, n));
    for (int i = da + 1; i <= n; ++i)
        def_->rows[i] = polynomial();
    for (int i = 0; i <= db; ++i)
        def_->rows[i] -= b.def_->rows[i];
    def_->u_degree = n;
    trim();
    return *this;
}

bipolynomial &bipolynomial::operator*=(bipolynomial const &b) {
    if (is_zero())
        return *this;
    if (b.is_zero()) {
        make_single_ref();
        def_->u_degree = -1;
        return *this;
    }
    if (b.def_->u_degree >= 1) {
        *this = *this * b;
        return *this;
    }
    polynomial const row = b.def_->rows[0];
    if (row == 1.0)
        return *this;
    make_single_ref();
    for (int i = 0; i <= def_->u_degree; ++i)
        def_->rows[i] *= row;
    return *this;
}

bipolynomial &bipolynomial::operator/=(double d) {
    if (d == 1 || is_zero())
        return *this;
    make_single_ref();
    for (int i = 0; i <= def_->u_degree; ++i)
        def_->rows[i] /= d;
    return *this;
}

bipoly_row::operator polynomial() const { return (*(bipolynomial const *)poly_)[index_]; }

polynomial bipoly_row::operator=(polynomial const &q) {
    bipolynomial &p = *poly_;
    int const i = index_;
    if (i < 0)
        return polynomial();
    int const deg = p.stored_u_degree();
    if (i > deg) {
        if (q == 0.0)
            return q;
        if (!p.def_ || p.def_->use_count >= 2 || p.def_->capacity < i) {
            int const old_cap = p.def_ ? p.def_->capacity : -1;
            int const cap = old_cap + 3 > i ? old_cap + 3 : i;
            bipoly_def *d = new bipoly_def(cap);
            for (int k = 0; k <= deg; ++k)
                d->rows[k] = p.def_->rows[k];
            d->u_degree = deg;
            p.set_def(d);
        }
        for (int k = deg + 1; k < i; ++k)
            p.def_->rows[k] = polynomial();
        p.def_->rows[i] = q;
        p.def_->u_degree = i;
        return q;
    }
    p.make_single_ref();
    p.def_->rows[i] = q;
    if (q == 0.0 && i == deg)
        p.trim();
    return q;
}

bipoly_coeff::operator double() const { return (*(bipolynomial const *)poly_)[row_][index_]; }

double bipoly_coeff::operator=(double x) {
    polynomial row = (*(bipolynomial const *)poly_)[row_];
    row[index_] = x;
    bipoly_row(poly_, row_) = row;
    return x;
}
