/*
 * Evaluates, differentiates and prints laws that combine one or two operand laws. Sums,
 * differences, products and quotients gather operand values in plain arrays up to eight outputs,
 * in law_values beyond that, with a missing component counting as zero. A derivative is looked up
 * in the law's cache first; on a miss it is built from the builders below and stored through
 * cache_derivative. Uses are counted throughout: law_use gives its use back on leaving scope,
 * release() hands it to a builder, and law_share makes an extra one for an operand the law keeps.
 */
#include "kernel/kernutil/law/arithmetic_laws.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/vector/tolerance.h"

// Bounds a quotient near a zero divisor: 1 / 0 comes out as 1 / 1e-15 = 1e15, and a divisor of
// -1e-20 becomes -1e-15.
double law_guard_divisor(double d) {
    // NaN needs its own test, since it fails each comparison below and would be returned
    // unchanged.
    if (isnan(d))
        return -1e-15;
    // Negative zero also passes d >= 0.0 and gets the positive guard.
    if (d >= 0.0 && d < 1e-15)
        return 1e-15;
    if (d < 0.0 && d > -1e-15)
        return -1e-15;
    return d;
}

law *law_constant(double v) { return new constant_law(v); }

// The caller's uses are adopted first, then the new law's constructor adds its own. When ua and ub
// leave scope, the new law is left holding one use of each operand. Passing one law as both
// arguments therefore takes two uses.
#define LAW_BUILDER(fn, make)                                                                    \
    law *fn(law *a, law *b) {                                                                    \
        law_use ua(a), ub(b);                                                                    \
        return make;                                                                             \
    }
LAW_BUILDER(law_plus, new plus_law(a, b))
LAW_BUILDER(law_minus, new minus_law(a, b))
LAW_BUILDER(law_times, new times_law(a, b))
LAW_BUILDER(law_divide, new division_law(a, b))
LAW_BUILDER(law_power, new exponent_law(a, b))
LAW_BUILDER(law_compose, new composite_law(a, b))
#undef LAW_BUILDER

law *law_negate(law *a) {
    law_use ua(a);
    return new negate_law(a);
}

namespace {

// Evaluates a law of any number of outputs into v (sized for them).
void values_of(law *l, double *in, law_values &v) {
    if (l->rdim() == 1)
        v[0] = l->evaluateS(in);
    else
        l->evaluate(in, v.data());
}

double at(law_values &v, int i) { return i < v.size() ? v[i] : 0.0; }

// The values of the operands of a sum, difference, product or quotient: of up to eight outputs
// each in plain arrays, as law_values holds them (zero beyond what the law gives). Apart from
// the evaluations, which own nothing: a function with something to free on a fault is compiled
// with every instruction that may fault ending a block, and these run at every node.
int const small_values = 8;

struct small_array {
    double v[small_values];
    int n;
};

// n must be l's rdim() and at most small_values, as evaluate() writes that many numbers into a.v;
// callers check this first.
inline void small_values_of(law *l, double *in, small_array &a, int n) {
    for (int i = 0; i < small_values; ++i)
        a.v[i] = 0.0;
    a.n = n;
    if (n == 1)
        a.v[0] = l->evaluateS(in);
    else
        l->evaluate(in, a.v);
}

inline double at(small_array const &a, int i) { return i < a.n ? a.v[i] : 0.0; }

// The same with law_values, for operands of more outputs.
__attribute__((noinline)) void large_sum(law *left, law *right, double *in, double *out, int n, double sign) {
    law_values a(left->rdim()), b(right->rdim());
    values_of(left, in, a);
    values_of(right, in, b);
    if (sign > 0.0) {
        for (int i = 0; i < n; ++i)
            out[i] = at(a, i) + at(b, i);
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = at(a, i) - at(b, i);
    }
}

__attribute__((noinline)) void large_product(law *other, double s, double *in, double *out, int n) {
    law_values v(other->rdim());
    values_of(other, in, v);
    for (int i = 0; i < n; ++i)
        out[i] = s * at(v, i);
}

// The caller has already passed d through the guard.
__attribute__((noinline)) void large_quotient(law *top, double d, double *in, double *out, int n) {
    law_values a(top->rdim());
    values_of(top, in, a);
    for (int i = 0; i < n; ++i)
        out[i] = at(a, i) / d;
}

}  // namespace

// Higher precedence binds tighter in the text: bstring writes (A+B)*C with parentheses but A+B*C
// without. division_law spells these members out because its constructor has a check to make.
#define LAW_BINARY_COMMON(cls, op, prec)                                                         \
    cls::cls(law *a, law *b) : binary_law(a, b) {}                                               \
    cls::~cls() {}                                                                               \
    LAW_TYPE_DEFS(cls, binary_law)                                                               \
    int cls::precedence() { return prec; }                                                       \
    law *cls::make_one(law *a, law *b) { return new cls(a, b); }

// Sum.
LAW_BINARY_COMMON(plus_law, "+", 5)
char const *plus_law::symbol(int) { return "+"; }
char *plus_law::string(int form) { return bstring("+", form); }
// Lets bstring drop the parentheses of a nested sum and, together with commutative(), lets same()
// compare sums as flat lists of terms.
int plus_law::associative() { return 1; }
int plus_law::commutative() { return 1; }

// A scalar operand adds to component 0 alone: (1, 2, 3) + 5 gives (6, 2, 3).
void plus_law::evaluate(double *in, double *out) {
    int const n = rdim();
    int const ra = left_->rdim(), rb = right_->rdim();
    if (ra > small_values || rb > small_values) {
        large_sum(left_, right_, in, out, n, 1.0);
        return;
    }
    small_array a, b;
    small_values_of(left_, in, a, ra);
    small_values_of(right_, in, b, rb);
    for (int i = 0; i < n; ++i)
        out[i] = at(a, i) + at(b, i);
}

// The caller owns one use of the result, whether it comes from the cache or is built now, so
// callers put it straight into a law_use or a builder.
law *plus_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    law_use l(left_->derivative(which));
    law_use r(right_->derivative(which));
    return cache_derivative(which, law_plus(l.release(), r.release()));
}

// Difference.
LAW_BINARY_COMMON(minus_law, "-", 5)
char const *minus_law::symbol(int) { return "-"; }
// Associativity stays at binary_law's 0, so A-(B-C) keeps the parentheses that its meaning depends
// on.
char *minus_law::string(int form) { return bstring("-", form); }

void minus_law::evaluate(double *in, double *out) {
    int const n = rdim();
    int const ra = left_->rdim(), rb = right_->rdim();
    if (ra > small_values || rb > small_values) {
        large_sum(left_, right_, in, out, n, -1.0);
        return;
    }
    small_array a, b;
    small_values_of(left_, in, a, ra);
    small_values_of(right_, in, b, rb);
    for (int i = 0; i < n; ++i)
        out[i] = at(a, i) - at(b, i);
}

law *minus_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    law_use l(left_->derivative(which));
    law_use r(right_->derivative(which));
    return cache_derivative(which, law_minus(l.release(), r.release()));
}

// Product.
LAW_BINARY_COMMON(times_law, "*", 6)
char const *times_law::symbol(int) { return "*"; }
char *times_law::string(int form) { return bstring("*", form); }
int times_law::associative() { return 1; }
int times_law::commutative() { return 1; }

void times_law::evaluate(double *in, double *out) {
    int const ra = left_->rdim(), rb = right_->rdim();
    // At least one factor must be scalar: (1, 2) * (3, 4) raises LAW_TIMES. This is found at
    // evaluation, whereas a quotient checks its divisor when built.
    if (ra != 1 && rb != 1)
        sys_error(LAW_TIMES);
    // The scalar may stand on either side, so 2 * (1, 2, 3) and (1, 2, 3) * 2 both give (2, 4, 6).
    law *scalar = ra == 1 ? left_ : right_;
    law *other = ra == 1 ? right_ : left_;
    int const n = rdim();
    double const s = scalar->evaluateS(in);
    int const ro = other->rdim();
    if (ro > small_values) {
        large_product(other, s, in, out, n);
        return;
    }
    small_array v;
    small_values_of(other, in, v, ro);
    for (int i = 0; i < n; ++i)
        out[i] = s * at(v, i);
}

// Builds (A' * B) + (B' * A). This law goes on holding A and B, so the builders get extra uses of
// them.
law *times_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    // Each part is held until it is handed on, so that a part that raises leaks nothing.
    law_use dl(left_->derivative(which));
    law_use l(law_times(dl.release(), law_share(right_)));
    law_use dr(right_->derivative(which));
    law_use r(law_times(dr.release(), law_share(left_)));
    return cache_derivative(which, law_plus(l.release(), r.release()));
}

// Quotient.
division_law::division_law(law *a, law *b) : binary_law(a, b) {
    // b is null in a law built without operands. The base constructor has already run here, so
    // unwinding gives the operands' uses back through ~binary_law.
    if (b && b->rdim() > 1)
        sys_error(LAW_DIVISION);
}
division_law::~division_law() {}
LAW_TYPE_DEFS(division_law, binary_law)
int division_law::precedence() { return 6; }
law *division_law::make_one(law *a, law *b) { return new division_law(a, b); }
char const *division_law::symbol(int) { return "/"; }
char *division_law::string(int form) { return bstring("/", form); }

void division_law::evaluate(double *in, double *out) {
    double const d = law_guard_divisor(right_->evaluateS(in));
    int const n = rdim();
    int const ra = left_->rdim();
    if (ra > small_values) {
        large_quotient(left_, d, in, out, n);
        return;
    }
    small_array a;
    small_values_of(left_, in, a, ra);
    for (int i = 0; i < n; ++i)
        out[i] = at(a, i) / d;
}

// For 6 / X at X = 2 this gives (2 * 0 - 6 * 1) / 2 ^ 2 = -1.5. The result is itself a
// division_law, so its divisor is guarded too.
law *division_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    // ((B * A') - (A * B')) / (B ^ 2)
    law_use dl(left_->derivative(which));
    law_use first(law_times(law_share(right_), dl.release()));
    law_use dr(right_->derivative(which));
    law_use second(law_times(law_share(left_), dr.release()));
    law_use top(law_minus(first.release(), second.release()));
    law_use two(law_constant(2.0));
    law_use bottom(law_power(law_share(right_), two.release()));
    return cache_derivative(which, law_divide(top.release(), bottom.release()));
}

// Power.
LAW_BINARY_COMMON(exponent_law, "^", 7)
char const *exponent_law::symbol(int form) { return form == 1 ? "^" : "**"; }
char *exponent_law::string(int form) { return bstring("^", form); }
// evaluate() writes out[0] alone, whatever the operands' sizes.
int exponent_law::return_dim() { return 1; }

int exponent_law::take_dim() {
    int const t = binary_law::take_dim();
    return t > 1 ? t : 1;
}

void exponent_law::evaluate(double *in, double *out) {
    double b = left_->evaluateS(in);
    double const p = right_->evaluateS(in);
    // pow would give infinity for zero to a negative power; the nudged base makes 0 ^ -1 equal
    // 1e15. 0 ^ 0 is left to pow, which returns 1.
    if (b == 0.0 && !isnan(p) && p < 0.0)
        b = 1e-15;
    out[0] = pow(b, p);
}

law *exponent_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    law_use result;
    // An exponent that reads no inputs is a constant, so eval's argument does not matter. X ^ 3
    // becomes (3 * 1) * X ^ 2, which is 12 at X = 2 and also at X = -2, where a logarithm of the
    // base would fail.
    if (right_->tdim() == 0) {
        // (B * A') * (A ^ c), c = B - 1 as a number.
        double const c = right_->eval(0.0) - 1.0;
        law_use dl(left_->derivative(which));
        law_use l(law_times(law_share(right_), dl.release()));
        law_use exponent(law_constant(c));
        law_use r(law_power(law_share(left_), exponent.release()));
        result.reset(law_times(l.release(), r.release()));
    } else {
        // ((B * A') * (A ^ (B - 1))) + (LN(A) * ((A ^ B) * B'))
        law_use dl(left_->derivative(which));
        // For 2 ^ X at X = 3 the first term is (3 * 0) * 2 ^ 2 = 0 and the second LN(2) * (8 * 1),
        // about 5.545.
        law_use ba(law_times(law_share(right_), dl.release()));
        law_use one(law_constant(1.0));
        law_use bm1(law_minus(law_share(right_), one.release()));
        law_use power(law_power(law_share(left_), bm1.release()));
        law_use first(law_times(ba.release(), power.release()));
        // left_ goes in without law_share: a law's constructor adds its own use, while a builder
        // takes over the caller's.
        law_use ln(new natural_log_law(left_));
        law_use ab(law_power(law_share(left_), law_share(right_)));
        law_use dr(right_->derivative(which));
        law_use abdr(law_times(ab.release(), dr.release()));
        law_use second(law_times(law_share(ln.get()), abdr.release()));
        result.reset(law_plus(first.release(), second.release()));
    }
    return cache_derivative(which, result.release());
}

// Composition.
LAW_BINARY_COMMON(composite_law, "O", 8)

composite_law::composite_law(law *outer, law **inner, int n) : binary_law(outer, nullptr) {
    right_ = new vector_law(inner, n);  // the composite holds the use it was born with
}

char const *composite_law::symbol(int form) { return form == 1 ? "O" : "@"; }
char *composite_law::string(int form) { return bstring(form == 1 ? "O" : "@", form); }
// The outer law alone sets the output count: a scalar law over three inner outputs gives one
// value, where binary_law would report three.
int composite_law::return_dim() { return left_ ? left_->return_dim() : 1; }
int composite_law::take_dim() { return right_ ? right_->take_dim() : 0; }

void composite_law::evaluate(double *in, double *out) {
    // The buffer must fit both what right_ writes and what left_ reads. With m = 2 and td = 3 the
    // third input is 0; with m = 3 and td = 1 all three values still need room.
    int const m = right_->rdim();
    int const td = left_->tdim();
    // The outer law may read more inputs than the inner law gives: those are zero.
    law_values inner(m > td ? m : td);
    right_->evaluate(in, inner.data());
    left_->evaluate(inner.data(), out);
}

law *composite_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    int const m = right_->rdim();
    law_use inner_d(right_->derivative(which));
    law_use result;
    // With A = X ^ 2 and B = 3 * X at X = 2, A' at 6 is 12, and times 3 gives 36.
    if (m <= 1) {
        // (A'_0 O B) * B'
        law_use outer_d(left_->derivative(0));
        law_use outer(law_compose(outer_d.release(), law_share(right_)));
        result.reset(law_times(outer.release(), law_share(inner_d.get())));
    } else if (inner_d->zero(resabs)) {
        // When the inner derivative is zero within resabs, each term of the sum would vanish, so
        // no outer derivatives are built.
        result.reset(law_constant(0.0));
    } else {
        // One term for each inner output; for m = 2 the sum is (A'_0 O B) * TERM(B', 1) + (A'_1 O
        // B) * TERM(B', 2).
        law_uses terms(m);
        for (int j = 0; j < m; ++j) {
            law_use outer_d(left_->derivative(j));
            law_use outer(law_compose(outer_d.release(), law_share(right_)));
            law_use index(law_constant(j + 1.0));
            // The array only lends these laws: inner_d is needed again on the next pass, and both
            // holders still give back their own use.
            law *parts[2] = {inner_d.get(), index.get()};
            law_use term(new term_law(parts, 2));
            terms.put(j, law_times(outer.release(), term.release()));
        }
        // A sum without operands, passed to show make_list_law which kind of law joins the terms.
        law_use proto(new plus_law(nullptr, nullptr));
        result.reset(make_list_law(terms.data(), m, static_cast<binary_law *>(proto.get())));
    }
    return cache_derivative(which, result.release());
}

// Negation.
negate_law::negate_law(law *a) : unary_law(a) {}
negate_law::~negate_law() {}
LAW_TYPE_DEFS(negate_law, unary_law)
char const *negate_law::symbol(int) { return "-"; }
char *negate_law::string(int form) { return ustring("-", form); }
law *negate_law::make_one(law *a) { return new negate_law(a); }

void negate_law::evaluate(double *in, double *out) {
    int const n = sub_->rdim();
    if (n == 1) {
        out[0] = -sub_->evaluateS(in);
        return;
    }
    // out doubles as the work buffer and is negated in place, so no size limit applies here.
    sub_->evaluate(in, out);
    for (int i = 0; i < n; ++i)
        out[i] = -out[i];
}

law *negate_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    return cache_derivative(which, law_negate(sub_->derivative(which)));
}
