/*
 * Implements the truth-valued laws: operands are evaluated to scalars and out[0] receives exactly
 * 1.0 or 0.0. One macro produces the two-operand classes, which differ only in name, symbols,
 * precedence and condition, while NOT and SET are written out on the unary base. NaN operands are
 * sorted out before an ordered comparison is reached.
 */
#include "kernel/kernutil/law/logic_laws.h"

#include <math.h>

#include "kernel/kernutil/law/constant_law.h"

namespace {

// Tests a NaN before any ordered comparison: with traps on, an ordered comparison of a NaN
// raises.
bool truth(double v) { return !isnan(v) && v != 0.0; }
bool unordered(double a, double b) { return isnan(a) || isnan(b); }

}  // namespace

// The condition is pasted in as text and reads the locals a and b, so those names must stay. Both
// operands are evaluated before it, so AND and OR do not skip the right law even when the left one
// decides. Form 1 prints key and other forms print other: not_equal_law gives != in form 1 and <>
// elsewhere.
#define LAW_LOGIC_DEFS(cls, key, other, prec, condition)                                         \
    cls::cls(law *a, law *b) : binary_law(a, b) {}                                               \
    cls::~cls() {}                                                                               \
    LAW_TYPE_DEFS(cls, binary_law)                                                               \
    char const *cls::symbol(int form) { return form == 1 ? key : other; }                        \
    int cls::precedence() { return prec; }                                                       \
    char *cls::string(int form) { return bstring(symbol(form), form); }                          \
    int cls::date() { return 301; }                                                              \
    law *cls::make_one(law *a, law *b) { return new cls(a, b); }                                 \
    void cls::evaluate(double *in, double *out) {                                                \
        double const a = left_->evaluateS(in);                                                   \
        double const b = right_->evaluateS(in);                                                  \
        out[0] = (condition) ? 1.0 : 0.0;                                                        \
    }

// With a NaN operand: <, <= and = answer 1, the others 0.
LAW_LOGIC_DEFS(less_than_law, "<", "<", 4, unordered(a, b) || a < b)
LAW_LOGIC_DEFS(greater_than_law, ">", ">", 4, !unordered(a, b) && a > b)
LAW_LOGIC_DEFS(less_than_or_equal_law, "<=", "<=", 4, unordered(a, b) || a <= b)
LAW_LOGIC_DEFS(greater_than_or_equal_law, ">=", ">=", 4, !unordered(a, b) && a >= b)
LAW_LOGIC_DEFS(equal_law, "=", "=", 4, unordered(a, b) || a == b)
LAW_LOGIC_DEFS(not_equal_law, "!=", "<>", 4, !unordered(a, b) && a != b)
LAW_LOGIC_DEFS(and_law, "AND", "and", 2, truth(a) && truth(b))
LAW_LOGIC_DEFS(or_law, "OR", "or", 1, truth(a) || truth(b))
#undef LAW_LOGIC_DEFS

not_law::not_law(law *a) : unary_law(a) {}
not_law::~not_law() {}
LAW_TYPE_DEFS(not_law, unary_law)
char const *not_law::symbol(int form) { return form == 1 ? "NOT" : "not"; }
// Lies between AND (2) and the comparisons (4).
int not_law::precedence() { return 3; }
char *not_law::string(int form) { return ustring(symbol(form), form); }
int not_law::date() { return 301; }
law *not_law::make_one(law *a) { return new not_law(a); }
// A NaN operand is not true, so NOT of it answers 1.
void not_law::evaluate(double *in, double *out) { out[0] = truth(sub_->evaluateS(in)) ? 0.0 : 1.0; }

set_law::set_law(law *a) : unary_law(a) {}
set_law::~set_law() {}
LAW_TYPE_DEFS(set_law, unary_law)
char const *set_law::symbol(int form) { return form == 1 ? "SET" : "no_maple"; }
char *set_law::string(int form) { return ustring(symbol(form), form); }
law *set_law::make_one(law *a) { return new set_law(a); }

void set_law::evaluate(double *in, double *out) {
    double const a = sub_->evaluateS(in);
    // The test is strict and excludes NaN: 0 and -2 give 0, 0.001 gives 1.
    out[0] = !isnan(a) && a > 0.0 ? 1.0 : 0.0;
}

// The answer is the constant 0 for whichever variable is asked; which only selects the cache
// entry, so a repeated request returns the law made the first time.
law *set_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    return cache_derivative(which, new constant_law(0.0));
}
