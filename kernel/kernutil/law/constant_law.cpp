/*
 * A leaf law that ignores its input and yields one stored number, and the text that such numbers
 * take in printed laws.
 */
#include "kernel/kernutil/law/constant_law.h"

#include <string.h>

#include "kernel/kernutil/law/law_polynomial.h"
#include "kernel/kernutil/law/law_text.h"

constant_law::constant_law(double value) : value_(value) {}

constant_law::~constant_law() {}

LAW_TYPE_DEFS(constant_law, law)

law *constant_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    return cache_derivative(which, new constant_law(0.0));
}

void constant_law::evaluate(double *, double *out) { out[0] = value_; }

int constant_law::take_dim() { return 0; }

int constant_law::same(law *a, law *b) {
    // The sample input is arbitrary, since a constant does not read it.
    double half = 0.5;
    // Equal values, compared exactly (an unordered comparison: no trap on a NaN).
    return a->evaluateS(&half) == b->evaluateS(&half);
}

char *law_number_text(double value) {
    char *text = law_text_printf("%14.14lf", value);
    // An infinity or a NaN prints without a point and is left alone, as is any text with no
    // fraction to strip.
    if (strchr(text, '.')) {
        size_t n = strlen(text);
        // Zeros go until another digit or the point is met: 2.50000000000000 becomes 2.5, and
        // 3.00000000000000 loses its point too and becomes 3.
        while (n > 1) {
            if (text[n - 1] == '0') {
                text[--n] = '\0';
            } else {
                if (text[n - 1] == '.')
                    text[--n] = '\0';
                break;
            }
        }
    }
    return text;
}

char *constant_law::string(int) { return law_number_text(value_); }

law_polynomial *constant_law::polynomial(law *) { return new law_polynomial(nullptr, value_, 0); }

law *constant_law::make_one() { return nullptr; }
