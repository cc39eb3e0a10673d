/*
 * Evaluates and differentiates the elementary functions of one scalar sub-law. For each class a
 * pair of free functions does the work: one computes the value from the sub-law's number, the
 * other builds the slope as a law from the argument and its derivative. The macro at the end ties
 * a class to its pair by pasting names, and caches the slope it gets. Slope builders only borrow a
 * and d and return a law with one use for the caller, while law_times, law_divide and their like
 * take over the uses passed to them.
 */
#include "kernel/kernutil/law/elementary_laws.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

// A new law of class T on x, taking over x's use.
template <class T>
law *on(law *x) {
    // The new law takes a use of its own, so u gives back the one handed in, also when the
    // allocation fails.
    law_use u(x);
    return new T(x);
}

// An extra use of l, needed wherever a borrowed law goes to a builder that consumes its operands.
law *S(law *l) { return law_share(l); }

// A*A: one product with A as both factors.
law *square(law *a) { return law_times(S(a), S(a)); }

// made * dA. Each builder below makes at most one operand in an argument list: the others are
// built first and held, so that an allocation failing meanwhile loses nothing.
law *times_d(law *made, law *d) { return law_times(made, S(d)); }

// The names matter: the macro below calls the class name followed by _value, and likewise _slope.
// Arguments outside a function's range are not tested here but follow the C library, so the log of
// a negative number is NaN.
double natural_log_law_value(double a) { return log(a); }
double exp_law_value(double a) { return exp(a); }
double sin_law_value(double a) { return sin(a); }
double cos_law_value(double a) { return cos(a); }
double tan_law_value(double a) { return tan(a); }
double cot_law_value(double a) { return 1.0 / tan(a); }
double sec_law_value(double a) { return 1.0 / cos(a); }
double csc_law_value(double a) { return 1.0 / sin(a); }
double arcsin_law_value(double a) { return asin(a); }
double arccos_law_value(double a) { return acos(a); }
double arctan_law_value(double a) { return atan(a); }
// Pi here is the literal of the convention, added for every argument.
double arccot_law_value(double a) { return atan(1.0 / a) + PI; }
double arcsec_law_value(double a) { return -acos(1.0 / a); }
double arccsc_law_value(double a) { return -PI - asin(1.0 / a); }
double sinh_law_value(double a) { return sinh(a); }
double cosh_law_value(double a) { return cosh(a); }
double tanh_law_value(double a) { return tanh(a); }
double coth_law_value(double a) { return 1.0 / tanh(a); }
double sech_law_value(double a) { return 1.0 / cosh(a); }
double csch_law_value(double a) { return 1.0 / sinh(a); }
double arcsinh_law_value(double a) { return log(a + sqrt(a * a + 1.0)); }
double arccosh_law_value(double a) { return log(a + sqrt(a * a - 1.0)); }
// Real for |a| < 1, while arccoth below is real for |a| > 1: arctanh of 0.5 and arccoth of 2 both
// come to log(3) / 2, about 0.549.
double arctanh_law_value(double a) { return log((1.0 + a) / (1.0 - a)) / 2.0; }
double arccoth_law_value(double a) { return log((a + 1.0) / (a - 1.0)) / 2.0; }
double arcsech_law_value(double a) { return log((1.0 + sqrt(1.0 - a * a)) / a); }
double arccsch_law_value(double a) {
    // The sign of the root follows a, which keeps the logarithm's argument positive: for a = -1 it
    // is (1 - 1.414) / -1 = 0.414, and the result about -0.881. A NaN leaves before the
    // comparison.
    if (isnan(a))
        return a;
    return a >= 0.0 ? log((1.0 + sqrt(1.0 + a * a)) / a) : log((1.0 - sqrt(1.0 + a * a)) / a);
}
double abs_law_value(double a) { return fabs(a); }
double sqrt_law_value(double a) {
    // The message does not stop the evaluation: the caller still gets the NaN that sqrt returns.
    if (isnan(a) || a < 0.0)
        obri_printf("Evaluating sqrt_law at a value less than zero\n");
    return sqrt(a);
}

// Derivative laws: a is the argument A, d its derivative dA.
law *natural_log_law_slope(law *a, law *d) { return law_divide(S(d), S(a)); }
law *exp_law_slope(law *a, law *d) { return times_d(new exp_law(a), d); }
law *sin_law_slope(law *a, law *d) { return times_d(new cos_law(a), d); }
law *cos_law_slope(law *a, law *d) { return times_d(law_negate(new sin_law(a)), d); }

// F(A)^2 dA (negated: -(F(A)^2) dA), one F(A) standing for both factors.
template <class F>
law *squared_slope(law *a, law *d, bool negated) {
    // f's first use goes to the product as one factor, and S(f) adds the use that the other factor
    // needs.
    law *f = new F(a);
    law *sq = law_times(f, S(f));
    return times_d(negated ? law_negate(sq) : sq, d);
}

// (F(A) G(A)) dA (negated: -(F(A) G(A)) dA).
template <class F, class G>
law *product_slope(law *a, law *d, bool negated) {
    law_use f(new F(a));
    law *g = new G(a);
    law *p = law_times(f.release(), g);
    return times_d(negated ? law_negate(p) : p, d);
}

// (1 / B) dA (negated: -(1 / B) dA), where bottom(one) makes B from the held constant 1.
template <class Bottom>
law *reciprocal_slope(law *d, bool negated, Bottom bottom) {
    // The constant serves as the numerator and may occur inside B as well. bottom only borrows it,
    // and must return a law whose use law_divide can take over.
    law_use one(law_constant(1.0));
    law *b = bottom(one.get());
    law *q = law_divide(S(one.get()), b);
    return times_d(negated ? law_negate(q) : q, d);
}

// The pieces of the inverse functions' slopes.
law *one_minus_square(law *one, law *a) {
    law *sq = square(a);
    return law_minus(S(one), sq);
}
law *one_plus_square(law *one, law *a) {
    law *sq = square(a);
    return law_plus(S(one), sq);
}
law *root_of_one_minus_square(law *one, law *a) { return on<sqrt_law>(one_minus_square(one, a)); }
law *root_of_square_minus_one(law *one, law *a) {
    law *sq = square(a);
    return on<sqrt_law>(law_minus(sq, S(one)));
}
law *root_of_one_plus_square(law *one, law *a) { return on<sqrt_law>(one_plus_square(one, a)); }

// |A| times root, root just built.
law *abs_times(law *a, law *root) {
    law_use r(root);
    // S(a) is needed because on consumes a use, and a is only borrowed here; r keeps the root
    // meanwhile.
    law *m = on<abs_law>(S(a));
    return law_times(m, r.release());
}

// (-1 / bottom) dA, bottom just built.
law *minus_reciprocal_times_d(law *bottom, law *d) {
    law_use b(bottom);
    law *m = law_constant(-1.0);
    return times_d(law_divide(m, b.release()), d);
}

// The last argument carries the sign: tan gives sec^2 and cot gives -csc^2, and in the products
// sec gives sec tan and csc gives -csc cot.
law *tan_law_slope(law *a, law *d) { return squared_slope<sec_law>(a, d, false); }
law *cot_law_slope(law *a, law *d) { return squared_slope<csc_law>(a, d, true); }
law *sec_law_slope(law *a, law *d) { return product_slope<sec_law, tan_law>(a, d, false); }
law *csc_law_slope(law *a, law *d) { return product_slope<csc_law, cot_law>(a, d, true); }

// 1 / sqrt(1 - A^2) times dA; arccos uses the same denominator with the sign turned.
law *arcsin_law_slope(law *a, law *d) {
    return reciprocal_slope(d, false, [a](law *one) { return root_of_one_minus_square(one, a); });
}

law *arccos_law_slope(law *a, law *d) {
    return reciprocal_slope(d, true, [a](law *one) { return root_of_one_minus_square(one, a); });
}

law *arctan_law_slope(law *a, law *d) {
    return reciprocal_slope(d, false, [a](law *one) { return one_plus_square(one, a); });
}

law *arccot_law_slope(law *a, law *d) {
    return reciprocal_slope(d, true, [a](law *one) { return one_plus_square(one, a); });
}

// The slope of -arccos(1/a) is -1/(|a| sqrt(a^2 - 1)) on both sides of 0: the absolute value
// keeps the sign right for a > 0.
law *arcsec_law_slope(law *a, law *d) {
    return reciprocal_slope(d, true, [a](law *one) { return abs_times(a, root_of_square_minus_one(one, a)); });
}

// -PI - asin(1/a) has the arcsec slope with the opposite sign: at a = 2 it is 1 / (2 sqrt(3)),
// about 0.289.
law *arccsc_law_slope(law *a, law *d) {
    return reciprocal_slope(d, false, [a](law *one) { return abs_times(a, root_of_square_minus_one(one, a)); });
}

law *sinh_law_slope(law *a, law *d) { return times_d(new cosh_law(a), d); }
law *cosh_law_slope(law *a, law *d) { return times_d(new sinh_law(a), d); }
law *tanh_law_slope(law *a, law *d) { return squared_slope<sech_law>(a, d, false); }
law *coth_law_slope(law *a, law *d) { return squared_slope<csch_law>(a, d, true); }
// Here the pattern of sec does not carry over: the slope of sech is -sech tanh, so the flag is
// true, as it is for csch.
law *sech_law_slope(law *a, law *d) { return product_slope<sech_law, tanh_law>(a, d, true); }
law *csch_law_slope(law *a, law *d) { return product_slope<csch_law, coth_law>(a, d, true); }

law *arcsinh_law_slope(law *a, law *d) {
    return reciprocal_slope(d, false, [a](law *one) { return root_of_one_plus_square(one, a); });
}

law *arccosh_law_slope(law *a, law *d) {
    return reciprocal_slope(d, false, [a](law *one) { return root_of_square_minus_one(one, a); });
}

law *arctanh_law_slope(law *a, law *d) {
    return reciprocal_slope(d, false, [a](law *one) { return one_minus_square(one, a); });
}

// Both functions have the slope 1 / (1 - A^2), each on its own range: at A = 2 this gives -1/3.
law *arccoth_law_slope(law *a, law *d) { return arctanh_law_slope(a, d); }

// -1 / (A sqrt(1 - A^2)) times dA. A stands without an absolute value because the function is real
// only for 0 < A <= 1; at 0.6 the slope is -1 / 0.48.
law *arcsech_law_slope(law *a, law *d) {
    law_use one(law_constant(1.0));
    law *root = root_of_one_minus_square(one.get(), a);
    return minus_reciprocal_times_d(law_times(S(a), root), d);
}

// -1 / (|A| sqrt(1 + A^2)) times dA: the function falls on both sides of 0, so the denominator
// must stay positive for a negative A as well.
law *arccsch_law_slope(law *a, law *d) {
    law_use one(law_constant(1.0));
    return minus_reciprocal_times_d(abs_times(a, root_of_one_plus_square(one.get(), a)), d);
}

// Builds set(A) dA - (1 - set(A)) dA, which is dA where the set law gives 1 and -dA where it gives
// 0. One set law is shared by both terms.
law *abs_law_slope(law *a, law *d) {
    law_use set(new set_law(a));
    law_use one(law_constant(1.0));
    law_use up(law_times(S(set.get()), S(d)));
    law *down = times_d(law_minus(S(one.get()), S(set.get())), d);
    return law_minus(up.release(), down);
}

law *sqrt_law_slope(law *a, law *d) {
    // The denominator is 2 sqrt(A), so the lambda has no need of the constant 1: at A = 4 the
    // slope is 1/4 of dA.
    return reciprocal_slope(d, false, [a](law *) {
        law_use two(law_constant(2.0));
        law *root = new sqrt_law(a);
        return law_times(two.release(), root);
    });
}

}  // namespace

// Defines the members that LAW_ELEMENTARY_CLASS declares, so the two macros must change together.
// The derivative looks in the cache first, then asks the sub-law for dA and lets the slope
// function apply the chain rule; da gives back its use of dA once the new law holds its own.
#define LAW_ELEMENTARY_DEFS(cls, key, other)                                                     \
    cls::cls(law *a) : unary_law(a) {}                                                           \
    cls::~cls() {}                                                                               \
    LAW_TYPE_DEFS(cls, unary_law)                                                                \
    char const *cls::symbol(int form) { return form == 1 ? key : other; }                        \
    char *cls::string(int form) { return ustring(symbol(form), form); }                          \
    law *cls::make_one(law *a) { return new cls(a); }                                            \
    void cls::evaluate(double *in, double *out) { out[0] = cls##_value(sub_->evaluateS(in)); }  \
    law *cls::derivative(int which) {                                                            \
        if (law *cached = cached_derivative(which))                                              \
            return cached;                                                                       \
        law_use da(sub_->derivative(which));                                                     \
        return cache_derivative(which, cls##_slope(sub_, da.get()));                             \
    }

// key is the text for form 1 and other the text for the remaining forms.
LAW_ELEMENTARY_DEFS(natural_log_law, "LN", "ln")
LAW_ELEMENTARY_DEFS(exp_law, "EXP", "exp")
LAW_ELEMENTARY_DEFS(sin_law, "SIN", "sin")
LAW_ELEMENTARY_DEFS(cos_law, "COS", "cos")
LAW_ELEMENTARY_DEFS(tan_law, "TAN", "tan")
LAW_ELEMENTARY_DEFS(cot_law, "COT", "cot")
LAW_ELEMENTARY_DEFS(sec_law, "SEC", "sec")
LAW_ELEMENTARY_DEFS(csc_law, "CSC", "csc")
LAW_ELEMENTARY_DEFS(arcsin_law, "ARCSIN", "arcsin")
LAW_ELEMENTARY_DEFS(arccos_law, "ARCCOS", "arccos")
LAW_ELEMENTARY_DEFS(arctan_law, "ARCTAN", "arctan")
LAW_ELEMENTARY_DEFS(arccot_law, "ARCCOT", "arccot")
LAW_ELEMENTARY_DEFS(arcsec_law, "ARCSEC", "arcsec")
LAW_ELEMENTARY_DEFS(arccsc_law, "ARCCSC", "arccsc")
LAW_ELEMENTARY_DEFS(sinh_law, "SINH", "sinh")
LAW_ELEMENTARY_DEFS(cosh_law, "COSH", "cosh")
LAW_ELEMENTARY_DEFS(tanh_law, "TANH", "tanh")
LAW_ELEMENTARY_DEFS(coth_law, "COTH", "coth")
LAW_ELEMENTARY_DEFS(sech_law, "SECH", "sech")
LAW_ELEMENTARY_DEFS(csch_law, "CSCH", "csch")
LAW_ELEMENTARY_DEFS(arcsinh_law, "ARCSINH", "arcsinh")
LAW_ELEMENTARY_DEFS(arccosh_law, "ARCCOSH", "arccosh")
LAW_ELEMENTARY_DEFS(arctanh_law, "ARCTANH", "arctanh")
LAW_ELEMENTARY_DEFS(arccoth_law, "ARCCOTH", "arccoth")
LAW_ELEMENTARY_DEFS(arcsech_law, "ARCSECH", "arcsech")
LAW_ELEMENTARY_DEFS(arccsch_law, "ARCCSCH", "arccsch")
LAW_ELEMENTARY_DEFS(abs_law, "ABS", "abs")
LAW_ELEMENTARY_DEFS(sqrt_law, "SQRT", "sqrt")
#undef LAW_ELEMENTARY_DEFS
