/*
 * Finds the constant factor between two laws, trying equality and zero first and comparing their
 * polynomial forms last.
 */
#include "kernel/kernutil/law/law_multiple.h"

#include <memory>

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_polynomial.h"

double law_multiple(law *p, law *q) {
    // Tested before the zeros, so two equal zero laws give 1 and not 0.
    if (*p == *q)
        return 1.0;
    if (law_is_zero(p) || law_is_zero(q))
        return 0.0;
    std::unique_ptr<law_polynomial> pp(p->polynomial(nullptr));
    std::unique_ptr<law_polynomial> qq(q->polynomial(nullptr));
    return law_polynomial_multiple(pp.get(), qq.get());
}

int law_is_zero(law *l) {
    // A law that takes inputs answers 0 unevaluated, even if its value is zero everywhere.
    if (l->tdim() != 0)
        return 0;
    int const n = l->rdim();
    law_values out(n);
    law_values in(1);
    l->evaluate(in.data(), out.data());
    // Written as a negated equality so that a NaN component also counts as not zero.
    for (int i = 0; i < n; ++i)
        if (!(out[i] == 0.0))
            return 0;
    return 1;
}
