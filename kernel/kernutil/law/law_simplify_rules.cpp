// The simplifier's rules, registered from this one ordered list. SRule puts each new rule at
// the head of its list, so the table below (in trial order) is registered from its end.

#include <limits.h>
#include <math.h>

#include <memory>

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/law_multiple.h"
#include "kernel/kernutil/law/law_simplify.h"

#include <memory>

namespace {

// Class tests and parts.

template <class T>
bool is(law *l) {
    return l && l->isa(T::id());
}

bool is_c(law *l) { return is<constant_law>(l); }
// Unchecked cast: call it only after is_c has answered true.
double cval(law *l) { return static_cast<constant_law *>(l)->value(); }
// A constant exactly v (a value that is not a number is none).
bool c_is(law *l, double v) { return is_c(l) && cval(l) == v; }
// A value of -0.0 answers no, since -0.0 < 0.0 is false.
bool c_below_0(law *l) { return is_c(l) && !isnan(cval(l)) && cval(l) < 0.0; }

// L, R, U and M cast without a test and lend what they return: no use is added. Test the class
// first, and expect null operands, which full_binary and full_unary rule out.
law *L(law *l) { return static_cast<binary_law *>(l)->fleft(); }
law *R(law *l) { return static_cast<binary_law *>(l)->fright(); }
law *U(law *l) { return static_cast<unary_law *>(l)->fsub(); }
multiple_law *M(law *l) { return static_cast<multiple_law *>(l); }
bool full_binary(law *l) { return is<binary_law>(l) && L(l) && R(l); }
bool full_unary(law *l) { return is<unary_law>(l) && U(l); }
// l is a T with both operands (or its one).
template <class T>
bool binary_of(law *l) {
    return is<T>(l) && full_binary(l);
}
template <class T>
bool unary_of(law *l) {
    return is<T>(l) && full_unary(l);
}

// The builders law_times, law_plus, law_power and the like take over one use of each argument, so
// an operand borrowed from l must go through S first. make_one and make_list_law only borrow
// theirs, so there the operand is passed as it is.
law *S(law *l) { return law_share(l); }
// A comparison is work of the simplification; none is made once that is spent.
bool same(law *a, law *b) { return law_simplify_spend(1) && *a == *b; }

// The value of a law whose operands are constants, when it has one output and the value is
// finite. (A power reports an input even of constants, so take_dim is not asked.)
bool folded_value(law *l, double *v) {
    // out has room for one double, so a law with more outputs must not reach evaluate.
    if (l->rdim() != 1)
        return false;
    // The inputs are placeholders: callers pass only laws whose value does not depend on them.
    double in[4] = {1.0, 1.0, 1.0, 1.0};
    double out = 0.0;
    l->evaluate(in, &out);
    // LN(0) ends here: law_simplify has suspended the traps, the value is infinite, and the law
    // stays as written.
    if (!isfinite(out))
        return false;
    *v = out;
    return true;
}

// The flattened operands of a sum or product, freed with the holder.
struct operands {
    law **v = nullptr;
    int n = 0;
    // The charge is n*n units, so a chain of 100 operands costs 10,000. When that cannot be paid n
    // becomes 0, the loops of the rules find nothing and the rule answers null; v is kept and
    // still freed.
    explicit operands(law *l) {
        v = get_asso_list(static_cast<binary_law *>(l), &n);
        // A rule of a chain goes through its operands pair by pair.
        if (!law_simplify_spend((long long)n * n))
            n = 0;
    }
    ~operands() { delete[] v; }
    operands(operands const &) = delete;
    operands &operator=(operands const &) = delete;
};

// The first law that at(ops, i, j, p, q) makes from a pair p = ops.v[i], q = ops.v[j] (i < j) of
// l's flattened operands, trying the pairs in order.
template <class F>
law *first_of_pairs(law *l, F at) {
    // ops must outlive the call of at, which reads the borrowed operands while it builds its
    // answer. The order is (0,1), (0,2), ... then (1,2), and the first hit ends the search;
    // further pairs wait for a later pass.
    operands ops(l);
    for (int i = 0; i < ops.n; ++i)
        for (int j = i + 1; j < ops.n; ++j)
            if (law *r = at(ops, i, j, ops.v[i], ops.v[j]))
                return r;
    return nullptr;
}

// The chain of l's operator over ops, with operand i and j replaced by the laws given (each
// carrying one use, taken over here).
law *rebuilt(law *l, operands &ops, int i, law *at_i, int j, law *at_j) {
    // The holders give the two uses back on return and also when the building raises; the new
    // chain keeps uses of its own.
    law_use hi(at_i), hj(at_j);
    std::unique_ptr<law *[]> parts(new law *[ops.n]);
    for (int k = 0; k < ops.n; ++k)
        parts[k] = k == i ? at_i : k == j ? at_j : ops.v[k];
    // l serves only as the pattern for the operator. The chain keeps its length, so callers fill
    // the freed place i with the neutral element, 0 in a sum and 1 in a product, and other rules
    // remove it later.
    return make_list_law(parts.get(), ops.n, static_cast<binary_law *>(l));
}

// List 0.

law *r_sub_simplify(law *l) { return l->sub_simplify(); }

law *r_cos_neg(law *l) {
    if (!unary_of<cos_law>(l) || !unary_of<negate_law>(U(l)))
        return nullptr;
    return static_cast<unary_law *>(l)->make_one(U(U(l)));
}

law *r_sin_neg(law *l) {
    if (!unary_of<sin_law>(l) || !unary_of<negate_law>(U(l)))
        return nullptr;
    return law_negate(static_cast<unary_law *>(l)->make_one(U(U(l))));
}

// A sign becomes a factor, so that r_like_terms can count it as a coefficient: 3*X + -(X) turns
// into 3*X + (-1)*X and then (3+-1)*X. r_neg_factor does the reverse and must therefore stay on
// list 2; on one list the two would undo each other until the pass limit.
law *r_neg(law *l) {
    if (!unary_of<negate_law>(l))
        return nullptr;
    return law_times(law_constant(-1.0), S(U(l)));
}

// Both sub-laws of a law of two, when it has exactly two and they are vector laws.
bool two_vectors(law *l, multiple_law **a, multiple_law **b) {
    multiple_law *m = M(l);
    if (m->fsize() != 2 || !is<vector_law>(m->fsub(0)) || !is<vector_law>(m->fsub(1)))
        return false;
    *a = M(m->fsub(0));
    *b = M(m->fsub(1));
    // With neither vector empty, r_dot_vec has at least one term to chain.
    return (*a)->fsize() > 0 && (*b)->fsize() > 0;
}

law *r_dot_vec(law *l) {
    multiple_law *a, *b;
    if (!is<dot_law>(l) || !two_vectors(l, &a, &b))
        return nullptr;
    int const n = a->fsize(), m = b->fsize();
    int const most = n > m ? n : m;
    law_uses terms(most);
    // Elements without a partner contribute 0: (a,b,c).(d,e) gives a*d + b*e + 0.
    for (int i = 0; i < most; ++i)
        terms.put(i, i < n && i < m ? law_times(S(a->fsub(i)), S(b->fsub(i))) : law_constant(0.0));
    // An empty sum that only tells make_list_law which operator to chain with; its null operands
    // are never used as terms.
    law_use proto(new plus_law(nullptr, nullptr));
    // One element each: the single product.
    return make_list_law(terms.data(), most, static_cast<binary_law *>(proto.get()));
}

law *r_vec_plus_vec(law *l) {
    if (!binary_of<plus_law>(l) || !is<vector_law>(L(l)) || !is<vector_law>(R(l)))
        return nullptr;
    multiple_law *a = M(L(l)), *b = M(R(l));
    int const n = a->fsize(), m = b->fsize();
    int const most = n > m ? n : m;
    if (most == 0)
        return nullptr;
    law_uses parts(most);
    // An element without a partner passes through unchanged: (a,b)+(c) gives (a+c, b).
    for (int i = 0; i < most; ++i)
        parts.put(i, i < n && i < m ? law_plus(S(a->fsub(i)), S(b->fsub(i))) : S(i < n ? a->fsub(i) : b->fsub(i)));
    return new vector_law(parts.data(), most);
}

law *r_term_vec(law *l) {
    if (!is<term_law>(l) || M(l)->fsize() != 2 || !is<vector_law>(M(l)->fsub(0)) || !M(l)->fsub(1))
        return nullptr;
    multiple_law *v = M(M(l)->fsub(0));
    double k = 0.0;
    // The range is tested before the cast below, because converting a double outside the range of
    // int is undefined. Infinite values and NaN have already been refused by folded_value.
    if (!folded_value(M(l)->fsub(1), &k) || fabs(k) > (double)INT_MAX)
        return nullptr;
    // TERM counts from 1 and the cast drops the fraction: 2.9 picks the second element, 0.9
    // becomes 0 and is refused below.
    int const index = (int)k;
    // An index outside the vector leaves the law alone (its value there is 0).
    if (index < 1 || index > v->fsize())
        return nullptr;
    return S(v->fsub(index - 1));
}

law *r_cross_const(law *l) {
    if (!is<cross_law>(l) || M(l)->fsize() != 2)
        return nullptr;
    law *a = M(l)->fsub(0), *b = M(l)->fsub(1);
    // tdim 0 means that no input is read, so the zeros given to the evaluation cannot influence
    // the result. Both arguments must also have exactly three outputs.
    if (!a || !b || a->tdim() != 0 || b->tdim() != 0 || a->rdim() != 3 || b->rdim() != 3)
        return nullptr;
    double zeros[3] = {0.0, 0.0, 0.0};
    vector const c = l->evaluateVM(zeros);
    for (int i = 0; i < 3; ++i)
        if (!isfinite(c.component(i)))
            return nullptr;
    return new vector_law(c);
}

law *r_scalar_times_vec(law *l) {
    if (!binary_of<times_law>(l))
        return nullptr;
    law *f, *v;
    if (L(l)->rdim() == 1 && is<vector_law>(R(l))) {
        f = L(l);
        v = R(l);
    } else if (R(l)->rdim() == 1 && is<vector_law>(L(l))) {
        f = R(l);
        v = L(l);
    } else {
        return nullptr;
    }
    int const n = M(v)->fsize();
    if (n == 0)
        return nullptr;
    law_uses parts(n);
    // The factor is shared, not copied: f*(a,b) gives (f*a, f*b) with the same f in both products.
    for (int i = 0; i < n; ++i)
        parts.put(i, law_times(S(f), S(M(v)->fsub(i))));
    return new vector_law(parts.data(), n);
}

// COS(A)^2 and SIN(A)^2 of equal arguments, in either order.
bool is_square_of(law *p, bool cosine, law **arg) {
    // Only a constant exponent of exactly 2 counts. SIN(X)*SIN(X) gets there through r_like_powers
    // and the folding of 1+1. As a node is tried before its operands, a sum above it can match
    // only in the next pass.
    if (!binary_of<exponent_law>(p) || !c_is(R(p), 2.0))
        return false;
    law *base = L(p);
    if (cosine ? !is<cos_law>(base) : !is<sin_law>(base))
        return false;
    if (!full_unary(base))
        return false;
    *arg = U(base);
    return true;
}

bool cos_sin_pair(law *a, law *b) {
    law *x = nullptr, *y = nullptr;
    // Once a is a cosine square and b a sine square, the reverse reading below cannot hold, so the
    // comparison of the arguments decides at once.
    if (is_square_of(a, true, &x) && is_square_of(b, false, &y))
        return same(x, y);
    if (is_square_of(a, false, &x) && is_square_of(b, true, &y))
        return same(x, y);
    return false;
}

law *r_cos2_sin2(law *l) {
    if (!binary_of<plus_law>(l))
        return nullptr;
    return first_of_pairs(l, [l](operands &ops, int i, int j, law *a, law *b) -> law * {
        // The pair becomes 0 and 1: COS(A)^2 + X + SIN(A)^2 gives 0 + X + 1.
        if (cos_sin_pair(a, b))
            return rebuilt(l, ops, i, law_constant(0.0), j, law_constant(1.0));
        // The weighted form F*COS(A)^2 + F*SIN(A)^2 = F. Only the top two factors of each product
        // are looked at, so the four tests below cover the places F can take; F itself may be a
        // product, as in (3*X)*COS(A)^2.
        if (binary_of<times_law>(a) && binary_of<times_law>(b)) {
            law *s1 = L(a), *s2 = R(a), *r1 = L(b), *r2 = R(b);
            law *shared = nullptr;
            if (same(s2, r2) && cos_sin_pair(s1, r1))
                shared = s2;
            else if (same(s2, r1) && cos_sin_pair(s1, r2))
                shared = s2;
            else if (same(s1, r2) && cos_sin_pair(s2, r1))
                shared = s1;
            else if (same(s1, r1) && cos_sin_pair(s2, r2))
                shared = s1;
            if (shared)
                return rebuilt(l, ops, i, law_constant(0.0), j, S(shared));
        }
        return nullptr;
    });
}

// Slope a and intercept d of a linear form in input 0; the identity alone is none.
bool linear_form(law *l, double *a, double *d) {
    // *a and *d are written only when the answer is true. Example: 5 - X/4 gives slope 0 - 0.25 =
    // -0.25 and intercept 5 - 0 = 5.
    if (is_c(l)) {
        *a = 0.0;
        *d = cval(l);
        return true;
    }
    // The constant is looked for on the left only, which is where r_const_first puts it. tdim 1
    // limits the identity to input 0.
    if (binary_of<times_law>(l) && is_c(L(l)) && is<identity_law>(R(l)) && R(l)->tdim() == 1) {
        *a = cval(L(l));
        *d = 0.0;
        return true;
    }
    if (binary_of<division_law>(l) && is<identity_law>(L(l)) && L(l)->tdim() == 1 && is_c(R(l))) {
        double const c = cval(R(l));
        // Zero is refused before the division. The second test catches a divisor so small that 1/c
        // overflows, and NaN, which passes the first.
        if (!(c != 0.0) || !isfinite(1.0 / c))
            return false;
        *a = 1.0 / c;
        *d = 0.0;
        return true;
    }
    double a1, d1, a2, d2;
    if ((is<plus_law>(l) || is<minus_law>(l)) && full_binary(l) && linear_form(L(l), &a1, &d1) &&
        linear_form(R(l), &a2, &d2)) {
        double const s = is<plus_law>(l) ? 1.0 : -1.0;
        *a = a1 + s * a2;
        *d = d1 + s * d2;
        return true;
    }
    if (unary_of<negate_law>(l) && linear_form(U(l), &a1, &d1)) {
        *a = -a1;
        *d = -d1;
        return true;
    }
    return false;
}

law *r_linear_of_linear(law *l) {
    double a, d, b, c;
    if (!binary_of<composite_law>(l) || !linear_form(L(l), &a, &d) || !linear_form(R(l), &b, &c))
        return nullptr;
    // A*(B*X+C)+D is (A*B)*X + (A*C+D): 2*X+1 of 3*X+4 gives slope 6 and intercept 2*4+1 = 9.
    double const intercept = a * c + d, slope = a * b;
    // When a product overflows the composition stays as it is, rather than becoming a law with
    // infinite constants.
    if (!isfinite(intercept) || !isfinite(slope))
        return nullptr;
    return law_plus(law_constant(intercept), law_times(law_constant(slope), new identity_law(0, 'X')));
}

law *r_compose_const(law *l) {
    // An outer law that reads no input has the same value whatever the inner law yields, so the
    // inner one can go.
    if (!binary_of<composite_law>(l) || L(l)->tdim() != 0)
        return nullptr;
    return S(L(l));
}

bool assoc_commutative(law *l) {
    if (!full_binary(l))
        return false;
    binary_law *b = static_cast<binary_law *>(l);
    return b->associative() && b->commutative();
}

law *r_const_first(law *l) {
    // Two constants are not swapped: 2+3 and 3+2 would change places in pass after pass and the
    // law would never settle. r_times_0, r_neg_factor and linear_form rely on finding the constant
    // on the left.
    if (!assoc_commutative(l) || !is_c(R(l)) || is_c(L(l)))
        return nullptr;
    return static_cast<binary_law *>(l)->make_one(R(l), L(l));
}

// A zero vector of any length becomes the scalar 0, the form in which r_plus_0 and r_times_0
// recognise it.
law *r_vec_zero(law *l) {
    if (!is<vector_law>(l) || !law_is_zero(l))
        return nullptr;
    return law_constant(0.0);
}

law *r_vec_one(law *l) {
    if (!is<vector_law>(l) || M(l)->fsize() != 1 || !M(l)->fsub(0))
        return nullptr;
    return S(M(l)->fsub(0));
}

bool has_zero_argument(law *l) {
    multiple_law *m = M(l);
    for (int i = 0; i < m->fsize(); ++i)
        if (m->fsub(i) && law_is_zero(m->fsub(i)))
            return true;
    return false;
}

// CROSS and DOT of a zero argument.
template <class T>
law *r_zero_argument(law *l) {
    if (!is<T>(l) || !has_zero_argument(l))
        return nullptr;
    return law_constant(0.0);
}

// Roots become powers so that the power rules can join them. SQRT(X)*SQRT(X) becomes
// SQRT(X)^(1+1), then (X^0.5)^2, then X^(0.5*2), and in the end X.
law *r_sqrt(law *l) {
    if (!unary_of<sqrt_law>(l))
        return nullptr;
    return law_power(S(U(l)), law_constant(0.5));
}

law *r_neg_times_neg(law *l) {
    if (!binary_of<times_law>(l))
        return nullptr;
    law *a = L(l), *b = R(l);
    binary_law *t = static_cast<binary_law *>(l);
    bool const na = unary_of<negate_law>(a), nb = unary_of<negate_law>(b);
    if (na && nb)
        return t->make_one(U(a), U(b));
    if (na && c_below_0(b)) {
        // make_one does not take the new constant over, so the holder gives back its first use: -A
        // * -3 gives A*3.
        law_use c(law_constant(-cval(b)));
        return t->make_one(U(a), c.get());
    }
    if (nb && c_below_0(a)) {
        law_use c(law_constant(-cval(a)));
        return t->make_one(c.get(), U(b));
    }
    return nullptr;
}

// COS(0) becomes 1, while LN(0) has no finite value and is left alone.
law *r_unary_const(law *l) {
    double v = 0.0;
    if (!full_unary(l) || !is_c(U(l)) || !folded_value(l, &v))
        return nullptr;
    return law_constant(v);
}

law *r_neg_neg(law *l) {
    if (!unary_of<negate_law>(l) || !unary_of<negate_law>(U(l)))
        return nullptr;
    return S(U(U(l)));
}

// This holds for any base, a zero base included, which agrees with pow(0, 0) = 1.
law *r_power_0(law *l) {
    if (!binary_of<exponent_law>(l) || !c_is(R(l), 0.0))
        return nullptr;
    return law_constant(1.0);
}

// With quotients written as products, r_like_powers needs to know powers only: X^3/X becomes
// X^3*X^(-1) and then X^(3+-1).
law *r_quotient(law *l) {
    if (!binary_of<division_law>(l))
        return nullptr;
    return law_times(S(L(l)), law_power(S(R(l)), law_constant(-1.0)));
}

bool integer_constant(law *l);

// Only for a whole exponent C: (X^2)^0.5 is |X|, not X.
law *r_power_power(law *l) {
    if (!binary_of<exponent_law>(l) || !binary_of<exponent_law>(L(l)) ||
        !integer_constant(R(l)))
        return nullptr;
    law *a = L(L(l)), *b = R(L(l)), *c = R(l);
    // The exponents are only multiplied symbolically; (X^3)^2 gives X^(3*2), and r_fold_constants
    // makes the 6 when the pass reaches the exponent.
    return law_power(S(a), law_times(S(b), S(c)));
}

bool integer_constant(law *l) {
    double v = 0.0;
    // The test for finite comes first because floor leaves an infinity unchanged, which would then
    // pass as whole. Zero and negative whole numbers count.
    return is_c(l) && (v = cval(l), isfinite(v)) && v == floor(v);
}

// A factor known to be below 0 before it is folded: a constant, a law of no input valued
// below 0 (such as -(2)), or any negation. A fractional power does not split over it.
bool may_be_negative(law *l) {
    if (c_below_0(l) || is<negate_law>(l))
        return true;
    double v = 0.0;
    // The value at placeholder inputs means something only for a law that reads none, so tdim is
    // asked before the evaluation.
    return l->tdim() == 0 && folded_value(l, &v) && v < 0.0;
}

law *r_power_of_product(law *l) {
    if (!binary_of<exponent_law>(l) || !binary_of<times_law>(L(l)))
        return nullptr;
    law *a = L(L(l)), *b = R(L(l)), *n = R(l);
    // (-4*X)^0.5 stays together, since (-4)^0.5 has no real value; (-4*X)^2 and (4*X)^0.5 are
    // split.
    if ((may_be_negative(a) || may_be_negative(b)) && !integer_constant(n))
        return nullptr;
    return law_times(law_power(S(a), S(n)), law_power(S(b), S(n)));
}

law *r_like_terms(law *l) {
    if (!binary_of<plus_law>(l))
        return nullptr;
    // 2*X + Y + 3*X becomes 0 + Y + (2+3)*X. The right factor is compared and the left one is the
    // coefficient, which need not be a constant: Y*X + Z*X gives (Y+Z)*X. Terms that are
    // themselves constants are left to r_fold_constants.
    return first_of_pairs(l, [l](operands &ops, int i, int j, law *p, law *q) -> law * {
        bool const tp = binary_of<times_law>(p), tq = binary_of<times_law>(q);
        law *term = nullptr;
        if (same(p, q) && !is_c(p))
            term = law_times(law_plus(law_constant(1.0), law_constant(1.0)), S(p));
        else if (tp && same(R(p), q) && !is_c(q))
            term = law_times(law_plus(S(L(p)), law_constant(1.0)), S(q));
        else if (tq && same(R(q), p) && !is_c(p))
            term = law_times(law_plus(law_constant(1.0), S(L(q))), S(p));
        else if (tp && tq && same(R(p), R(q)) && !is_c(R(p)))
            term = law_times(law_plus(S(L(p)), S(L(q))), S(R(p)));
        return term ? rebuilt(l, ops, i, law_constant(0.0), j, term) : nullptr;
    });
}

law *r_like_powers(law *l) {
    if (!binary_of<times_law>(l))
        return nullptr;
    // X^2 * X^3 becomes 1 * X^(2+3). Where base and exponents are all constants, as in 2^3 * 2,
    // the numbers are left to folding; 2^X * 2 does become 2^(X+1).
    return first_of_pairs(l, [l](operands &ops, int i, int j, law *p, law *q) -> law * {
        bool const pp = binary_of<exponent_law>(p), pq = binary_of<exponent_law>(q);
        law *term = nullptr;
        if (same(p, q) && !is_c(p))
            term = law_power(S(p), law_plus(law_constant(1.0), law_constant(1.0)));
        else if (pp && same(L(p), q) && !(is_c(L(p)) && is_c(R(p))))
            term = law_power(S(q), law_plus(S(R(p)), law_constant(1.0)));
        else if (pq && same(L(q), p) && !(is_c(L(q)) && is_c(R(q))))
            term = law_power(S(p), law_plus(S(R(q)), law_constant(1.0)));
        else if (pp && pq && same(L(p), L(q)) && !(is_c(L(p)) && is_c(R(p)) && is_c(R(q))))
            term = law_power(S(L(p)), law_plus(S(R(p)), S(R(q))));
        return term ? rebuilt(l, ops, i, law_constant(1.0), j, term) : nullptr;
    });
}

// With differences written as sums, r_like_terms needs to know sums only. r_plus_neg on list 2
// brings the minus back.
law *r_difference(law *l) {
    if (!binary_of<minus_law>(l))
        return nullptr;
    return law_plus(S(L(l)), law_times(law_constant(-1.0), S(R(l))));
}

law *r_plus_0(law *l) {
    if (!binary_of<plus_law>(l))
        return nullptr;
    if (c_is(L(l), 0.0))
        return S(R(l));
    if (c_is(R(l), 0.0))
        return S(L(l));
    return nullptr;
}

law *r_power_1(law *l) {
    if (!binary_of<exponent_law>(l) || !c_is(R(l), 1.0))
        return nullptr;
    return S(L(l));
}

// Folding leaves rounding errors, so a factor such as 1 + 2e-16 still counts as 1; 1 + 1e-13 does
// not. The exponent test in r_power_1 is exact.
bool near_1(law *l) { return is_c(l) && fabs(cval(l) - 1.0) < 1e-14; }

law *r_times_1(law *l) {
    if (!binary_of<times_law>(l))
        return nullptr;
    if (near_1(L(l)))
        return S(R(l));
    if (near_1(R(l)))
        return S(L(l));
    return nullptr;
}

law *r_times_0(law *l) {
    // Looking left is enough: r_const_first stands earlier in the table and has moved a lone
    // constant there, and a product of two constants is folded.
    if (!binary_of<times_law>(l) || !c_is(L(l), 0.0))
        return nullptr;
    return law_constant(0.0);
}

law *r_fold_constants(law *l) {
    if (!full_binary(l))
        return nullptr;
    double v = 0.0;
    // Two constant operands fold for any binary law, such as 2^3. The chain part below needs
    // operands that may be regrouped, hence its limit to sums and products.
    if (is_c(L(l)) && is_c(R(l)))
        return folded_value(l, &v) ? law_constant(v) : nullptr;
    if (!(is<plus_law>(l) || is<times_law>(l)))
        return nullptr;
    operands ops(l);
    int constants = 0;
    for (int i = 0; i < ops.n; ++i)
        if (is_c(ops.v[i]))
            ++constants;
    // A single constant has nothing to fold with, and rebuilding the chain round it would report a
    // change in each pass.
    if (constants < 2)
        return nullptr;
    // Held by owners: folding evaluates, and an evaluation may fault.
    std::unique_ptr<law *[]> cs(new law *[constants]);
    // One place more than the other operands need, for the folded constant.
    std::unique_ptr<law *[]> rest(new law *[ops.n - constants + 1]);
    int nc = 0, nr = 0;
    for (int i = 0; i < ops.n; ++i)
        (is_c(ops.v[i]) ? cs[nc++] : rest[nr++]) = ops.v[i];
    law_use folded;
    {
        // 2 + X + 3 gives cs = {2, 3}, which is chained and evaluated to 5, and rest = {X}.
        law_use chain(make_list_law(cs.get(), nc, static_cast<binary_law *>(l)));
        if (folded_value(chain.get(), &v))
            folded.reset(law_constant(v));
    }
    // For 1e200 * X * 1e200 the product of the constants overflows, so the chain keeps its
    // constants separate.
    if (!folded.get())
        return nullptr;
    // The folded value goes last, X + 5 in the example, and r_const_first moves it to the front
    // later. If all operands were constants it is the only entry.
    rest[nr++] = folded.get();
    return make_list_law(rest.get(), nr, static_cast<binary_law *>(l));
}

// List 1.

law *r_multiple_quotient(law *l) {
    law_use n(numerator(l)), d(denominator(l));
    // denominator answers the constant 1 when there is no negative power, so laws that are no
    // quotient leave here.
    if (is_c(n.get()) || is_c(d.get()))
        return nullptr;
    // law_multiple(d, n) is the m with n = m*d, or 0 when there is none: (2*X+2*Y)*(X+Y)^(-1)
    // gives 2.
    double const m = law_multiple(d.get(), n.get());
    if (m == 0.0 || !isfinite(m))
        return nullptr;
    return law_constant(m);
}

// law_multiple of two laws, except between two constants: any constant is a multiple of any
// other, which is no factor (2*3^X would turn into ever smaller multiples of 3^(X+k)).
double factor_of(law *p, law *q) {
    if (is_c(p) && is_c(q))
        return 0.0;
    double const m = law_multiple(p, q);
    // 0 stands for "no multiple", so a factor that is not finite is reported the same way.
    return isfinite(m) ? m : 0.0;
}

law *r_multiple_powers(law *l) {
    if (!binary_of<times_law>(l))
        return nullptr;
    return first_of_pairs(l, [l](operands &ops, int i, int j, law *p, law *q) -> law * {
        bool const pp = binary_of<exponent_law>(p), pq = binary_of<exponent_law>(q);
        law *term = nullptr, *multiplier = nullptr;
        double m = 0.0;
        // Here q = m*p, so p*q becomes m*p^(1+1). The branches go from plain factors to powers on
        // both sides, and the first that finds a factor wins.
        if (!is_c(p) && (m = factor_of(p, q)) != 0.0) {
            term = law_power(S(p), law_plus(law_constant(1.0), law_constant(1.0)));
            multiplier = law_constant(m);
        } else if (pp && !(is_c(L(p)) && is_c(R(p))) && (m = factor_of(L(p), q)) != 0.0) {
            // (X+Y)^2 * (3*X+3*Y) has m = 3 and becomes 3 * (X+Y)^(2+1). The next branch is its
            // mirror image, with the power in q.
            term = law_power(S(L(p)), law_plus(S(R(p)), law_constant(1.0)));
            multiplier = law_constant(m);
        } else if (pq && !(is_c(L(q)) && is_c(R(q))) && (m = factor_of(L(q), p)) != 0.0) {
            term = law_power(S(L(q)), law_plus(S(R(q)), law_constant(1.0)));
            multiplier = law_constant(m);
        } else if (pp && pq && !(is_c(L(q)) && is_c(R(p)) && is_c(R(q))) && (m = factor_of(L(q), L(p))) != 0.0) {
            term = law_power(S(L(q)), law_plus(S(R(p)), S(R(q))));
            // Here the base of p is m times the base of q, so m is raised to the exponent of p
            // alone: (2*X+2*Y)^3 * (X+Y)^2 gives 2^3 * (X+Y)^(3+2).
            multiplier = law_power(law_constant(m), S(R(p)));
        }
        if (!term)
            return nullptr;
        // Holds the multiplier while the chain is built, which may raise, and gives it back when
        // the factor 1 makes it needless.
        law_use hold(multiplier);
        law *chain = rebuilt(l, ops, i, law_constant(1.0), j, term);
        if (m == 1.0)
            return chain;
        return law_times(hold.release(), chain);
    });
}

law *r_sum_of_quotients(law *l) {
    if (!binary_of<plus_law>(l))
        return nullptr;
    law_use a(numerator(L(l))), b(denominator(L(l)));
    law_use c(numerator(R(l))), d(denominator(R(l)));
    // Both terms need a denominator of their own: X + 1/Y is left alone, while A/B + C/D is
    // joined.
    if (is_c(b.get()) || is_c(d.get()))
        return nullptr;
    law *top = law_plus(law_times(S(a.get()), S(d.get())), law_times(S(c.get()), S(b.get())));
    // b and d occur above and below the line as shared laws. The answer is a quotient, which
    // r_quotient turns into a product with a negative power in the next pass of list 0.
    return law_divide(top, law_times(S(b.get()), S(d.get())));
}

// List 2.

law *r_neg_quotient(law *l) {
    if (!binary_of<division_law>(l) || !unary_of<negate_law>(L(l)))
        return nullptr;
    return law_negate(law_divide(S(U(L(l))), S(R(l))));
}

law *r_minus_neg(law *l) {
    if (!binary_of<minus_law>(l) || !unary_of<negate_law>(R(l)))
        return nullptr;
    return law_plus(S(L(l)), S(U(R(l))));
}

// The reverse of r_difference, possible only because list 2 runs after the passes of lists 0 and 1
// have ended. A + (-1)*B takes two passes: r_neg_factor first makes the operand -(B), then the sum
// matches here.
law *r_plus_neg(law *l) {
    if (!binary_of<plus_law>(l) || !unary_of<negate_law>(R(l)))
        return nullptr;
    return law_minus(S(L(l)), S(U(R(l))));
}

law *r_neg_factor(law *l) {
    if (!binary_of<times_law>(l) || !c_below_0(L(l)))
        return nullptr;
    double const c = cval(L(l));
    // Within 1e-14 of -1 the factor disappears: (-1)*A gives -(A), while (-3)*A gives -(3*A).
    if (fabs(c + 1.0) < 1e-14)
        return law_negate(S(R(l)));
    return law_negate(law_times(law_constant(-c), S(R(l))));
}

// The place in the table matters. Within a pass, a rule's answer is handed on to the rules after
// it; those before it see the new law only in the next pass.
struct rule_entry {
    law *(*fn)(law *);
    int list;
    char const *text;
};

// Every rule, each list in trial order.
rule_entry const rule_table[] = {
    {r_sub_simplify, 0, "sub_simplify"},
    {r_cos_neg, 0, "cos(-A)=cos(A)"},
    {r_sin_neg, 0, "sin(-A)=-sin(A)"},
    {r_neg, 0, "-(A)=(-1)*A"},
    {r_dot_vec, 0, "dot(vec,vec)"},
    {r_vec_plus_vec, 0, "vec+vec=vec"},
    {r_term_vec, 0, "term(vec)=sub"},
    {r_cross_const, 0, "cross(vec,vec)"},
    {r_scalar_times_vec, 0, "f*vec"},
    {r_cos2_sin2, 0, "cos^2+sin^2=1"},
    {r_linear_of_linear, 0, "LoL=L"},
    {r_compose_const, 0, "CoA=C"},
    {r_const_first, 0, "A op C = C op A"},
    {r_vec_zero, 0, "vec(0)=0"},
    {r_vec_one, 0, "vec(c)=c"},
    {r_zero_argument<cross_law>, 0, "Cross(0,A)=Cross(A,0)=0"},
    {r_zero_argument<dot_law>, 0, "Dot(0,A)=Dot(A,0)=0"},
    {r_sqrt, 0, "sqrt(x)=x^.5"},
    {r_neg_times_neg, 0, "-A*-B=A*B"},
    {r_unary_const, 0, "opC=C"},
    {r_neg_neg, 0, "-(-A)=A"},
    {r_power_0, 0, "A^0=1"},
    {r_quotient, 0, "A/B=A*B^(-1)"},
    {r_power_power, 0, "(A^B)^C=A^(B*C)"},
    {r_power_of_product, 0, "(A*B)^n=A^n*B^n"},
    {r_like_terms, 0, "c1*A+c2*A=(c1+c2)*A"},
    {r_like_powers, 0, "A^B*A^C=A^(B+C)"},
    {r_difference, 0, "B-A=B+(-1)*A"},
    {r_plus_0, 0, "0+A=A"},
    {r_power_1, 0, "A^1=A"},
    {r_times_1, 0, "1*A=A"},
    {r_times_0, 0, "0*A=0"},
    {r_fold_constants, 0, "C op C = C"},
    {r_multiple_quotient, 1, "mA/A = m"},
    {r_multiple_powers, 1, "mA^B*A^C=m^B*A^(B+C)"},
    {r_sum_of_quotients, 1, "A/B+C/D=(A*D+C*B)/(B*D)"},
    {r_neg_quotient, 2, "(-A)/B=-(A/B)"},
    {r_minus_neg, 2, "A-(-(B))=A+B"},
    {r_plus_neg, 2, "A+-(B)=A-B"},
    {r_neg_factor, 2, "(-c)*A=-(c*A)"},
};

struct rule_registration {
    rule_registration() {
        int const n = (int)(sizeof(rule_table) / sizeof(rule_table[0]));
        // The new rule links itself into its list, which from then on owns it; that is why the
        // pointer is not kept here.
        for (int i = n - 1; i >= 0; --i)
            new SRule(rule_table[i].fn, rule_table[i].list, rule_table[i].text);
    }
    // Deletes whatever is linked into the three lists, so a rule added elsewhere must come from
    // new and must not be deleted by its maker as well.
    ~rule_registration() {
        // head refers to the array element itself, so each list ends up empty rather than pointing
        // at a deleted rule.
        for (SRule *&head : simplify_rule_lists)
            while (head) {
                SRule *next = head->next;
                delete head;
                head = next;
            }
    }
};

// Built at load. The list heads are set to null by constant initialisation, which comes before any
// constructor runs, so the order in which source files are initialised does not matter.
rule_registration const registration;

}  // namespace
