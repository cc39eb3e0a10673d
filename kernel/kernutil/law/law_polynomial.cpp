/*
 * Does arithmetic on sparse polynomials whose variable is itself a law, and turns a plain
 * coefficient array into a law tree. Terms sit in two parallel arrays in no fixed order, so
 * operations pair them by searching for equal powers. Operands that cannot be combined give a
 * result of degree -1 without terms; later arithmetic carries that degree on, so a caller may
 * check degree() once at the end. Each object owns its arrays and holds one use of its variable.
 */
#include "kernel/kernutil/law/law_polynomial.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"

// Products beyond this degree are not expanded (a law from outside may ask for (X+1)^1e9).
int const law_polynomial_max_degree = 1000;

// The zero polynomial: degree 0 with no terms, distinct from the degree -1 marker. The array of
// squares in operator^ relies on this constructor.
law_polynomial::law_polynomial()
    : degree_(0), term_count_(0), coefficients_(nullptr), powers_(nullptr), variable_(nullptr) {}

// A zero coefficient is stored as a term like any other, so 0*X^2 has degree 2 and one term.
law_polynomial::law_polynomial(law *var, double coefficient, int power)
    : degree_(power), term_count_(1), coefficients_(new double[1]), powers_(new int[1]),
      variable_(var) {
    coefficients_[0] = coefficient;
    powers_[0] = power;
    if (variable_)
        variable_->add();
}

law_polynomial::law_polynomial(int degree, int count, double *coefficients, int *powers, law *var)
    : degree_(degree), term_count_(count), coefficients_(coefficients), powers_(powers),
      variable_(var) {
    if (variable_)
        variable_->add();
}

law_polynomial::law_polynomial(law_polynomial const &o)
    : degree_(o.degree_), term_count_(o.term_count_), coefficients_(nullptr), powers_(nullptr),
      variable_(o.variable_) {
    if (term_count_ > 0) {
        coefficients_ = new double[term_count_];
        powers_ = new int[term_count_];
        for (int i = 0; i < term_count_; ++i) {
            coefficients_[i] = o.coefficients_[i];
            powers_[i] = o.powers_[i];
        }
    }
    if (variable_)
        variable_->add();
}

law_polynomial &law_polynomial::operator=(law_polynomial const &o) {
    if (this != &o) {
        // The copy is complete before this object changes, so a failed allocation leaves it as it
        // was. After the exchange the copy's destructor frees the old arrays and gives back the
        // old variable's use.
        law_polynomial copy(o);
        double *c = coefficients_;
        int *p = powers_;
        law *v = variable_;
        coefficients_ = copy.coefficients_;
        powers_ = copy.powers_;
        variable_ = copy.variable_;
        degree_ = copy.degree_;
        term_count_ = copy.term_count_;
        copy.coefficients_ = c;
        copy.powers_ = p;
        copy.variable_ = v;
    }
    return *this;
}

law_polynomial::~law_polynomial() {
    delete[] coefficients_;
    delete[] powers_;
    if (variable_)
        variable_->remove();
}

// A degree -1 marker has no terms and so also gives 0.0 here; degree() tells the two cases apart.
double law_polynomial::coefficent(int power) const {
    for (int i = 0; i < term_count_; ++i)
        if (powers_[i] == power)
            return coefficients_[i];
    return 0.0;
}

law *law_polynomial::in() const {
    if (variable_)
        variable_->add();
    return variable_;
}

law *law_polynomial::factor() const { return in(); }
law *law_polynomial::expand() const { return in(); }

void law_polynomial::print() const {
    if (variable_) {
        char *t = variable_->string(1);
        obri_printf("Polynomial in %s\n", t);
        delete[] t;
    } else {
        obri_printf("Polynomial\n");
    }
    obri_printf("Of degree %d\n", degree_);
    for (int i = 0; i < term_count_; ++i)
        obri_printf("Term %d = %lf\n", powers_[i], coefficients_[i]);
}

// The pointer returned is borrowed: the constructor of the result adds the use. Null with *ok true
// means that neither operand has a variable.
law *law_polynomial::common_variable(law_polynomial const &p, law_polynomial const &q, bool *ok) {
    *ok = true;
    if (p.variable_ && q.variable_ && !(*p.variable_ == *q.variable_)) {
        *ok = false;
        return nullptr;
    }
    return p.variable_ ? p.variable_ : q.variable_;
}

law_polynomial law_polynomial::add_or_subtract(law_polynomial const &q, bool subtract) const {
    bool ok = degree_ >= 0 && q.degree_ >= 0;
    law *var = ok ? common_variable(*this, q, &ok) : nullptr;
    if (!ok)
        return law_polynomial(-1, 0, nullptr, nullptr, nullptr);
    int const most = term_count_ + q.term_count_;
    double *c = new double[most > 0 ? most : 1];
    int *p = new int[most > 0 ? most : 1];
    int n = 0;
    // Terms of q come first, merged with those of equal power here; terms found only in this
    // polynomial follow below. The stored order therefore changes from operand to result.
    for (int j = 0; j < q.term_count_; ++j) {
        int mine = -1;
        for (int i = 0; i < term_count_ && mine < 0; ++i)
            if (powers_[i] == q.powers_[j])
                mine = i;
        double const qc = subtract ? -q.coefficients_[j] : q.coefficients_[j];
        if (mine < 0) {
            c[n] = qc;
            p[n++] = q.powers_[j];
        } else {
            double const sum = coefficients_[mine] + qc;
            // A shared power that cancels exactly is dropped. There is no tolerance, so a tiny
            // rounding remainder stays as a term.
            if (sum != 0.0) {
                c[n] = sum;
                p[n++] = q.powers_[j];
            }
        }
    }
    for (int i = 0; i < term_count_; ++i) {
        bool shared = false;
        for (int j = 0; j < q.term_count_ && !shared; ++j)
            shared = powers_[i] == q.powers_[j];
        if (!shared) {
            c[n] = coefficients_[i];
            p[n++] = powers_[i];
        }
    }
    // The degree is taken anew because leading terms may have cancelled: (X^2 + X) - X^2 keeps
    // only X and gets degree 1. Starting from 0 keeps an empty result apart from the marker.
    int degree = 0;
    for (int i = 0; i < n; ++i)
        if (p[i] > degree)
            degree = p[i];
    return law_polynomial(degree, n, c, p, var);
}

law_polynomial law_polynomial::operator+(law_polynomial const &q) const { return add_or_subtract(q, false); }
law_polynomial law_polynomial::operator-(law_polynomial const &q) const { return add_or_subtract(q, true); }

law_polynomial law_polynomial::operator-() const {
    law_polynomial r(*this);
    for (int i = 0; i < r.term_count_; ++i)
        r.coefficients_[i] = -r.coefficients_[i];
    return r;
}

law_polynomial law_polynomial::operator*(law_polynomial const &q) const {
    bool ok = degree_ >= 0 && q.degree_ >= 0 && degree_ + q.degree_ <= law_polynomial_max_degree;
    law *var = ok ? common_variable(*this, q, &ok) : nullptr;
    if (!ok)
        return law_polynomial(-1, 0, nullptr, nullptr, nullptr);
    int const all = term_count_ * q.term_count_;
    double *c = new double[all > 0 ? all : 1];
    int *p = new int[all > 0 ? all : 1];
    int k = 0;
    for (int i = 0; i < term_count_; ++i)
        for (int j = 0; j < q.term_count_; ++j) {
            c[k] = coefficients_[i] * q.coefficients_[j];
            p[k++] = powers_[i] + q.powers_[j];
        }
    // Gathers equal powers into the first of them and zeroes the rest, which the next loop
    // squeezes out along with sums that cancelled. (X + 1)*(X - 1) first gives X^2, -X, X, -1; the
    // middle two meet as 0, leaving X^2 - 1.
    for (int i = 0; i < all; ++i)
        for (int j = i + 1; j < all; ++j)
            if (p[j] == p[i] && c[j] != 0.0) {
                c[i] += c[j];
                c[j] = 0.0;
            }
    int n = 0;
    for (int i = 0; i < all; ++i)
        if (c[i] != 0.0) {
            c[n] = c[i];
            p[n++] = p[i];
        }
    return law_polynomial(degree_ + q.degree_, n, c, p, var);
}

law_polynomial law_polynomial::operator^(int n) const {
    // The product is formed in long long, since degree_ * n may exceed int. A constant has degree
    // 0 and passes for every positive n.
    if (n <= 0 || degree_ < 0 || (long long)degree_ * n > law_polynomial_max_degree)
        return law_polynomial(-1, 0, nullptr, nullptr, nullptr);
    if (n == 1)
        return *this;
    // The highest set bit of n. Adding 0.5 keeps an exact power of two from rounding down to the
    // bit below: 8 gives log2(8.5), about 3.09, so 3, while 7 gives about 2.91, so 2.
    int const d = (int)(log(n + 0.5) / log(2.0));
    // squares[k] is this polynomial to the power 2^k.
    law_polynomial *squares = new law_polynomial[d + 1];
    squares[0] = *this;
    for (int k = 1; k <= d; ++k)
        squares[k] = squares[k - 1] * squares[k - 1];
    law_polynomial result;
    bool have = false;
    for (int k = d; k >= 1; --k) {
        // n is below 2^(k+1) here, so the shift yields 0 or 1. For n = 6 the loop takes
        // squares[2], leaving 2, then squares[1], leaving 0; for n = 7 a 1 remains for the step
        // after the loop.
        if ((n >> k) != 0) {
            result = have ? result * squares[k] : squares[k];
            have = true;
            n -= 1 << k;
        }
    }
    if (n == 1)
        result = have ? result * *this : *this;
    delete[] squares;
    return result;
}

// The return value 0 also means "no multiple", so a q with all coefficients zero is not told apart
// from a mismatch. With p = 1 + 2X and q = 3 + 6X both ratios are 3, which is returned.
double law_polynomial_multiple(law_polynomial *p, law_polynomial *q) {
    if (p->degree_ != q->degree_ || p->term_count_ != q->term_count_)
        return 0.0;
    if (p->variable_ && q->variable_ && !(*p->variable_ == *q->variable_))
        return 0.0;
    double m = 0.0;
    bool first = true;
    for (int i = 0; i < p->term_count_; ++i) {
        bool matched = false;
        for (int j = 0; j < q->term_count_; ++j) {
            if (q->powers_[j] != p->powers_[i])
                continue;
            matched = true;
            // A zero coefficient gives no ratio: it matches only another zero.
            if (p->coefficients_[i] == 0.0) {
                if (q->coefficients_[j] != 0.0)
                    return 0.0;
                continue;
            }
            double const ratio = q->coefficients_[j] / p->coefficients_[i];
            if (first) {
                m = ratio;
                first = false;
            } else if (!(fabs(ratio - m) <= 1e-15)) {
                return 0.0;
            }
        }
        // With equal term counts, finding each power of p in q also rules out extra powers in q,
        // provided neither stores a power twice.
        if (!matched)
            return 0.0;
    }
    return m;
}

// The array must hold degree + 1 values, and c[0] is read even when degree is 0 or negative.
law *make_polynomial_law(double *c, int degree) {
    if (degree <= 0)
        return law_constant(c[0]);
    law_use x(new identity_law(0, 'X'));
    law *sum = law_constant(c[0]);
    for (int i = 1; i <= degree; ++i) {
        // The first-degree term uses X itself, not X^1, so {1, 2, 3} with degree 2 builds (1 +
        // 2*X) + 3*X^2.
        law *power = i == 1 ? law_share(x.get()) : law_power(law_share(x.get()), law_constant(i));
        sum = law_plus(sum, law_times(law_constant(c[i]), power));
    }
    return sum;
}
