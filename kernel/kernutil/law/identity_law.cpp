/*
 * Evaluates to one entry of the input array, chosen by a zero-based index, so its derivative is
 * the constant 1 or 0.
 */
#include "kernel/kernutil/law/identity_law.h"

#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law_text.h"

identity_law::identity_law(int index, char letter) : index_(index < 0 ? 0 : index), letter_(letter) {}

identity_law::~identity_law() {}

LAW_TYPE_DEFS(identity_law, law)

law *identity_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    return cache_derivative(which, new constant_law(which == index_ ? 1.0 : 0.0));
}

void identity_law::evaluate(double *in, double *out) { out[0] = in[index_]; }

// Evaluation reads in[index_], so callers must supply at least index_ + 1 inputs.
int identity_law::take_dim() { return index_ + 1; }

// Both arguments must already be identity_law objects, as the casts are unchecked; letters are
// ignored.
int identity_law::same(law *a, law *b) {
    return static_cast<identity_law *>(a)->index_ == static_cast<identity_law *>(b)->index_;
}

char *identity_law::string(int) {
    char const c = letter_;
    // Index 0 with X prints "X", but index 3 prints "X4".
    if ((index_ == 0 && (c == 'X' || c == 'U' || c == 'T')) || (index_ == 1 && (c == 'Y' || c == 'V')) ||
        (index_ == 2 && c == 'Z'))
        return law_text_printf("%c", c);
    return law_text_printf("%c%d", c, index_ + 1);
}
