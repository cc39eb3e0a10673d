/*
 * Implements the named constants and the laws that work on a list of operands, held by
 * multiple_law as subs_ and count_. Their evaluate methods compute from the operands' values;
 * their derivative methods look in the cache first, then build a new law from the operands'
 * derivatives and store it. Derivatives received from operands go into law_use or law_uses
 * holders, constructors are lent plain pointers, and helpers such as law_plus take over the
 * references passed to them. TERM, DOT, CROSS and LOG answer zero when they hold fewer than two
 * operands.
 */
#include "kernel/kernutil/law/aggregate_laws.h"

#include <limits.h>
#include <math.h>

#include <memory>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_text.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

// A whole number that an int holds, or false.
bool whole_int(double v, int *out) {
    // The range test comes before the cast, because converting a double that an int cannot hold is
    // undefined; infinities fail it too. The cast drops a fraction, so 2.5 gives 2 and true. A
    // caller that must refuse fractions compares the result with the value, as the TERM
    // constructor does.
    if (isnan(v) || fabs(v) > (double)INT_MAX)
        return false;
    *out = (int)v;
    return true;
}

// The value of a law that takes no input (or zeros for the inputs it reads).
double value_on_zeros(law *l) {
    // At least one place is made, so that a law with tdim 0 is still handed a real array.
    law_values zeros(l->tdim() > 1 ? l->tdim() : 1);
    return l->evaluateS(zeros.data());
}

}  // namespace

// Named constants.
pi_law::pi_law() : constant_law(PI) {}
pi_law::~pi_law() {}
LAW_TYPE_DEFS(pi_law, constant_law)
char const *pi_law::symbol(int form) { return form == 1 ? "PI" : "Pi"; }
char *pi_law::string(int form) { return law_text_copy(symbol(form)); }
law *pi_law::make_one() { return new pi_law(); }

// These digits identify the double nearest to e.
e_law::e_law() : constant_law(2.718281828459045) {}
e_law::~e_law() {}
LAW_TYPE_DEFS(e_law, constant_law)
char const *e_law::symbol(int form) { return form == 1 ? "E" : "exp(1)"; }
char *e_law::string(int form) { return law_text_copy(symbol(form)); }
law *e_law::make_one() { return new e_law(); }

// Defines the members that the list laws below have alike. Form 1 of symbol gives the key and
// other forms the second text; string hands that choice to cstring.
#define LAW_MULTIPLE_COMMON(cls, key, other)                                                     \
    cls::~cls() {}                                                                               \
    LAW_TYPE_DEFS(cls, multiple_law)                                                             \
    char const *cls::symbol(int form) { return form == 1 ? key : other; }                        \
    char *cls::string(int form) { return cstring(symbol(form), form); }

namespace {

// The derivative of MAX (sign 1) or MIN (sign -1): the sum over j of the product of
// SET(A_j - A_m) (SET(A_m - A_j) for MIN) over m != j, times A_j'.
law *extreme_derivative(law **subs, int n, int which, bool is_max) {
    // Matches extreme_value, which answers 0 for an empty list.
    if (n <= 0)
        return law_constant(0.0);
    // A single operand has nothing to be compared with, so its own derivative is the answer.
    if (n == 1)
        return subs[0]->derivative(which);
    // These two hold no operands; they tell make_list_law whether to join its list by multiplying
    // or by adding.
    law_use times_proto(new times_law(nullptr, nullptr));
    law_use plus_proto(new plus_law(nullptr, nullptr));
    law_uses sum_terms(n);
    for (int j = 0; j < n; ++j) {
        // n places are enough: n - 1 SET factors and one derivative. For MAX of A and B the
        // finished sum is SET(A - B) * A' + SET(B - A) * B'.
        law_uses factors(n);
        int k = 0;
        for (int m = 0; m < n; ++m) {
            if (m == j)
                continue;
            // law_minus takes over the references it is given, so the operands are shared first;
            // otherwise this law would lose its own hold on them.
            law *diff = is_max ? law_minus(law_share(subs[j]), law_share(subs[m]))
                               : law_minus(law_share(subs[m]), law_share(subs[j]));
            law_use d(diff);
            factors.put(k++, new set_law(d.get()));
        }
        factors.put(k++, subs[j]->derivative(which));
        sum_terms.put(j, make_list_law(factors.data(), k, static_cast<binary_law *>(times_proto.get())));
    }
    return make_list_law(sum_terms.data(), n, static_cast<binary_law *>(plus_proto.get()));
}

// MAX (or MIN) of the laws' values, into out[0]: the first value, then each greater (or
// smaller) one; a value that is not a number neither replaces the one held nor is replaced.
void extreme_value(law **subs, int count, double *in, double *out, bool is_max) {
    // MAX over 2, 5, 3 holds 2, then 5, and keeps 5. NaN in first place stays the answer, while 4,
    // NaN gives 4. out is cleared before the operands read in, so the two arrays must not overlap.
    out[0] = 0.0;
    for (int i = 0; i < count; ++i) {
        double const v = subs[i]->evaluateS(in);
        if (i == 0 || (!isnan(v) && !isnan(out[0]) && (is_max ? v > out[0] : v < out[0])))
            out[0] = v;
    }
}

}  // namespace

// MAX and MIN.
#define LAW_EXTREME(cls, key, text, is_max)                                                      \
    cls::cls(law **laws, int n) : multiple_law(laws, n) {}                                       \
    LAW_MULTIPLE_COMMON(cls, key, text)                                                          \
    int cls::commutative() { return 1; }                                                         \
    law *cls::make_one(law **laws, int n) { return new cls(laws, n); }                           \
    void cls::evaluate(double *in, double *out) {                                                \
        extreme_value(subs_, count_, in, out, is_max);                                           \
    }                                                                                            \
    law *cls::derivative(int which) {                                                            \
        if (law *d = cached_derivative(which))                                                   \
            return d;                                                                            \
        return cache_derivative(which, extreme_derivative(subs_, count_, which, is_max));        \
    }

// The last argument reaches both evaluate and derivative, so the value and its derivative pick the
// same side.
LAW_EXTREME(max_law, "MAX", "max", true)
LAW_EXTREME(min_law, "MIN", "min", false)

#undef LAW_EXTREME

// MATRIX.
matrix_law::matrix_law(law **laws, int n) : multiple_law(laws, n) {}
LAW_MULTIPLE_COMMON(matrix_law, "MATRIX", "matrix")
law *matrix_law::make_one(law **laws, int n) { return new matrix_law(laws, n); }

void matrix_law::evaluate(double *, double *out) {
    int const n = rdim();
    for (int i = 0; i < n; ++i)
        out[i] = 0.0;
}

law *matrix_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    law_uses parts(count_);
    for (int i = 0; i < count_; ++i)
        parts.put(i, subs_[i]->derivative(which));
    return cache_derivative(which, new matrix_law(parts.data(), count_));
}

// VEC.
vector_law::vector_law(law **laws, int n) : multiple_law(laws, n) {}

namespace {
// parts owns the new constant; the pointer returned is only borrowed from it.
law *hold_new(law_uses &parts, int i, double v) {
    parts.put(i, law_constant(v));
    return parts[i];
}
}  // namespace

// The base starts with an empty list because the three constants have to exist before set_subs can
// take them. parts drops its own references when the constructor ends.
vector_law::vector_law(vector const &v) : multiple_law(nullptr, 0) {
    law_uses parts(3);
    for (int i = 0; i < 3; ++i)
        hold_new(parts, i, v.component(i));
    set_subs(parts.data(), 3);
}

vector_law::vector_law(position const &p) : multiple_law(nullptr, 0) {
    law_uses parts(3);
    for (int i = 0; i < 3; ++i)
        hold_new(parts, i, p.coordinate(i));
    set_subs(parts.data(), 3);
}

vector_law::vector_law(par_pos const &uv) : multiple_law(nullptr, 0) {
    law_uses parts(2);
    hold_new(parts, 0, uv.u);
    hold_new(parts, 1, uv.v);
    set_subs(parts.data(), 2);
}

LAW_MULTIPLE_COMMON(vector_law, "VEC", "[#a]")
law *vector_law::make_one(law **laws, int n) { return new vector_law(laws, n); }
// One value per operand: a law made from a par_pos returns 2 values, one made from a vector or
// position 3.
int vector_law::return_dim() { return count_; }

// out needs count_ places. Each operand is read as a scalar, and in must stay unchanged until the
// last one is done, so out may not share its storage.
void vector_law::evaluate(double *in, double *out) {
    for (int i = 0; i < count_; ++i)
        out[i] = subs_[i]->evaluateS(in);
}

law *vector_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    law_uses parts(count_);
    for (int i = 0; i < count_; ++i)
        parts.put(i, subs_[i]->derivative(which));
    return cache_derivative(which, new vector_law(parts.data(), count_));
}

// TERM.
term_law::term_law(law **laws, int n) : multiple_law(laws, n) {
    if (!laws || n == 0 || !laws[0])
        return;  // a prototype
    if (n != 2) {
        sys_error(LAW_TL_NUM);
        return;
    }
    // The index must be a constant law with a whole value. The cast to k1 loses any fraction, and
    // comparing k1 with the value brings it to light: 2.5 gives k1 = 2, which differs from 2.5, so
    // the syntax error is reported. A NaN is refused as well.
    law *index = laws[1];
    int k1 = 0;
    bool whole = index && index->isa(constant_law::id()) && whole_int(index->eval(1.1), &k1);
    if (whole) {
        double const at12 = index->eval(1.2);
        whole = !isnan(at12) && (double)k1 == at12;
    }
    if (!whole)
        sys_error(LAW_TL_SYNTAX);
}

LAW_MULTIPLE_COMMON(term_law, "TERM", "#1[#2]")
law *term_law::make_one(law **laws, int n) { return new term_law(laws, n); }
int term_law::return_dim() { return 1; }
// Only the first operand counts, since the index is a constant and reads no input.
int term_law::take_dim() { return count_ > 0 && subs_[0] ? subs_[0]->take_dim() : 0; }

void term_law::evaluate(double *in, double *out) {
    out[0] = 0.0;
    if (count_ < 2)
        return;
    int const rd = subs_[0]->rdim();
    law_values a(rd);
    subs_[0]->evaluate(in, a.data());
    int k = 0;
    // The index counts from 1 and the array from 0, so index 2 reads a[1]. An index outside the
    // operand's values leaves the 0 set above: index 4 on three values gives k = 3, which is not
    // below rd.
    if (whole_int(subs_[1]->eval(1.0) - 1.0, &k) && k >= 0 && k < rd)
        out[0] = a[k];
}

law *term_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (count_ < 2)
        return cache_derivative(which, law_constant(0.0));
    // The derivative of a component is the same component of the derivative, so the index is
    // passed on unchanged.
    law_use da(subs_[0]->derivative(which));
    law *parts[2] = {da.get(), subs_[1]};
    return cache_derivative(which, new term_law(parts, 2));
}

// DOMAIN.
domain_law::domain_law(law **laws, int n) : multiple_law(laws, n) {}
LAW_MULTIPLE_COMMON(domain_law, "DOMAIN", "")
law *domain_law::make_one(law **laws, int n) { return new domain_law(laws, n); }
int domain_law::return_dim() { return count_ > 0 && subs_[0] ? subs_[0]->return_dim() : 1; }
int domain_law::take_dim() { return count_ > 0 && subs_[0] ? subs_[0]->take_dim() : 0; }

void domain_law::evaluate(double *in, double *out) {
    // The bounds do not affect the value: a point outside them is evaluated like one inside.
    if (count_ > 0)
        subs_[0]->evaluate(in, out);
    else
        out[0] = 0.0;
}

law *domain_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (count_ == 0)
        return cache_derivative(which, law_constant(0.0));
    law_use da(subs_[0]->derivative(which));
    // The array holds plain pointers and owns no law; da keeps the new first operand alive until
    // domain_law has been built. The bounds are carried over, so the derivative has the same
    // limits as the law.
    std::unique_ptr<law *[]> parts(new law *[count_]);
    parts[0] = da.get();
    for (int i = 1; i < count_; ++i)
        parts[i] = subs_[i];
    law *d = new domain_law(parts.get(), count_);
    return cache_derivative(which, d);
}

// Built at the first call and held for later ones. Without a complete pair of bounds the base
// class answers.
law_domain *domain_law::domain() {
    if (law_domain *d = held_domain())
        return d;
    // Operand 0 is the law itself and the bounds follow in pairs: five operands give (5 - 1) / 2 =
    // 2 pairs, at places 1, 2 and 3, 4. A last bound without a partner is ignored.
    int const pairs = count_ > 0 ? (count_ - 1) / 2 : 0;
    if (pairs == 0)
        return law::domain();
    std::unique_ptr<interval[]> ranges(new interval[pairs]);
    for (int j = 0; j < pairs; ++j)
        ranges[j] = interval(value_on_zeros(subs_[1 + 2 * j]), value_on_zeros(subs_[2 + 2 * j]));
    law_domain *d = new law_domain(ranges.get(), pairs, nullptr);
    hold_domain(d);
    return d;
}

int domain_law::term_domain(int which, interval &range) {
    // Variable which has its bounds at 2 * which + 1 and 2 * which + 2. With five operands the
    // last place is 4, so 0 and 1 pass, while 2 would need place 6 and gets 0 with range
    // untouched.
    if (which < 0 || 2 * which + 2 > count_ - 1)
        return 0;
    // The operand fills in range first and the bounds then narrow it, so the order matters. The
    // operand's answer is returned whatever the narrowing does.
    int const answer = subs_[0]->term_domain(which, range);
    double const lo = value_on_zeros(subs_[1 + 2 * which]);
    double const hi = value_on_zeros(subs_[2 + 2 * which]);
    range &= interval(lo, hi);
    return answer;
}

// DOT.
dot_law::dot_law(law **laws, int n) : multiple_law(laws, n) {}

dot_law::dot_law(law *a, law *b) : multiple_law(nullptr, 0) {
    law *parts[2] = {a, b};
    set_subs(parts, 2);
}

LAW_MULTIPLE_COMMON(dot_law, "DOT", "dotprod")
int dot_law::return_dim() { return 1; }
// Swapping the operands keeps the sum of products. CROSS has no such override, because swapping
// its operands turns the sign round.
int dot_law::commutative() { return 1; }

// The count is checked here and not in the constructor, which also accepts an empty list.
law *dot_law::make_one(law **laws, int n) {
    if (n != 2)
        sys_error(LAW_DOT_NUM);
    return new dot_law(laws, n);
}

void dot_law::evaluate(double *in, double *out) {
    out[0] = 0.0;
    if (count_ < 2)
        return;
    law *a = subs_[0], *b = subs_[1];
    law_values va(a->rdim()), vb(b->rdim());
    if (a->rdim() == 1)
        va[0] = a->evaluateS(in);
    else
        a->evaluate(in, va.data());
    if (b->rdim() == 1)
        vb[0] = b->evaluateS(in);
    else
        b->evaluate(in, vb.data());
    // The shorter side is filled up with zeros: (1, 2, 3) with (4, 5) gives 4 + 10 + 0 = 14.
    int const n = va.size() > vb.size() ? va.size() : vb.size();
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (i < va.size() ? va[i] : 0.0) * (i < vb.size() ? vb[i] : 0.0);
    out[0] = s;
}

law *dot_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (count_ < 2)
        return cache_derivative(which, law_constant(0.0));
    // The product rule, A'.B + A.B'. The new dot laws borrow their operands, and law_plus then
    // takes over both products through release.
    law_use da(subs_[0]->derivative(which));
    law_use db(subs_[1]->derivative(which));
    law_use first(new dot_law(da.get(), subs_[1]));
    law_use second(new dot_law(subs_[0], db.get()));
    return cache_derivative(which, law_plus(first.release(), second.release()));
}

// CROSS.
cross_law::cross_law(law **laws, int n) : multiple_law(laws, n) {}

cross_law::cross_law(law *a, law *b) : multiple_law(nullptr, 0) {
    law *parts[2] = {a, b};
    set_subs(parts, 2);
}

LAW_MULTIPLE_COMMON(cross_law, "CROSS", "crossprod")

law *cross_law::make_one(law **laws, int n) {
    if (n != 2)
        sys_error(LAW_CROSS_NUM);
    return new cross_law(laws, n);
}

void cross_law::evaluate(double *in, double *out) {
    int const n = rdim();
    for (int i = 0; i < n; ++i)
        out[i] = 0.0;
    if (count_ < 2)
        return;
    vector const c = subs_[0]->evaluateVM(in) * subs_[1]->evaluateVM(in);
    // Both sides return three values here, so the law does too.
    for (int i = 0; i < 3 && i < n; ++i)
        out[i] = c.component(i);
}

// The product rule again, but each factor must keep its side: A' x B + A x B'. Exchanging the
// factors of one term would flip its sign.
law *cross_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (count_ < 2)
        return cache_derivative(which, law_constant(0.0));
    law_use da(subs_[0]->derivative(which));
    law_use db(subs_[1]->derivative(which));
    law_use first(new cross_law(da.get(), subs_[1]));
    law_use second(new cross_law(subs_[0], db.get()));
    return cache_derivative(which, law_plus(first.release(), second.release()));
}

// LOG.
log_law::log_law(law **laws, int n) : multiple_law(nullptr, 0) {
    // The base class is given an empty list, so a prototype, or a law refused for having more than
    // two operands, keeps count_ at 0 and evaluates to 0.
    if (!laws || n == 0 || !laws[0])
        return;  // a prototype
    if (n > 2) {
        sys_error(LAW_BASE_C);
        return;
    }
    // A missing base means 10. The holder keeps the new constant alive until set_subs has taken
    // it.
    if (n == 1) {
        law_use ten(law_constant(10.0));
        law *parts[2] = {laws[0], ten.get()};
        set_subs(parts, 2);
    } else {
        set_subs(laws, 2);
    }
    // A base that reads no input is a constant whatever law spells it, so LOG(X,-2), whose
    // base reads as a negation, is told that its base must be positive.
    law *base = subs_[1];
    // The test asks for a single value that depends on no input, which is why the eval below may
    // be given any number.
    if (!base || base->rdim() != 1 || base->tdim() != 0) {
        sys_error(LAW_BASE_C);
        return;
    }
    double const b = base->eval(1.0);
    // Written as not greater than 0, with NaN tested apart. Base 1 passes here and is dealt with
    // by the guarded division in evaluate.
    if (isnan(b) || !(b > 0.0))
        sys_error(LAW_BASE_P);
}

LAW_MULTIPLE_COMMON(log_law, "LOG", "log[#2]#1")
law *log_law::make_one(law **laws, int n) { return new log_law(laws, n); }

void log_law::evaluate(double *in, double *out) {
    out[0] = 0.0;
    if (count_ < 2)
        return;
    // Uses log_b(a) = ln a / ln b: for 100 and base 10, 4.605 / 2.303 gives 2. An operand of 0
    // makes log answer minus infinity and a negative one NaN; neither is caught here.
    double const a = subs_[0]->evaluateS(in);
    double const b = subs_[1]->evaluateS(in);
    // Base 1 makes ln b zero: divided with the quotient's guard.
    out[0] = log(a) / law_guard_divisor(log(b));
}

law *log_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (count_ < 2)
        return cache_derivative(which, law_constant(0.0));
    // The base is constant, so 1 / ln b becomes a fixed factor and only A is differentiated. For
    // LOG(X) the factor is 1 / 2.3026 = 0.4343, and the slope at X = 2 is 0.4343 / 2 = 0.217. The
    // guard is the one evaluate uses, so both treat base 1 alike.
    double const b = subs_[1]->eval(1.0);
    // c * ((1 / A) * A')
    law_use c(law_constant(1.0 / law_guard_divisor(log(b))));
    law_use one(law_constant(1.0));
    // law_divide takes over both arguments: one is released to it, while the operand is shared
    // because this law goes on using it.
    law_use inv(law_divide(one.release(), law_share(subs_[0])));
    law_use da(subs_[0]->derivative(which));
    law_use inner(law_times(inv.release(), da.release()));
    return cache_derivative(which, law_times(c.release(), inner.release()));
}
