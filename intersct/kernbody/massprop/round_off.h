#pragma once
// The rounding floor of a face's value: the closed forms take π as the literal 3.1415926535898
// (relative error 7e-15) and a sum of terms of both signs loses to rounding what its largest
// terms carry, so a value whose integrals converged at once would report an error below its
// true one. Each calculator adds its terms through one of these and raises the errors of the
// face's value to the floor.

#include <math.h>

#include <algorithm>

#include "intersct/kernbody/massprop/moments.h"

class round_off {
    double size0 = 0, size1 = 0, size2 = 0;

public:
    static constexpr double relative = 2e-14;

    template <class M>
    void add(M &sum, M const &term) {
        sum += term;
        if (term.unset())
            return;
        size0 += fabs(term.zeroth_moment());
        size1 += term.first_moment().len();
        symtensor const s = term.second_moment();
        size2 += std::max(s.diagonal().len(), s.off_diagonal().len());
    }
    template <class M>
    void subtract(M &sum, M const &term) {
        M const negated = -term;
        add(sum, negated);
    }
    void scale(double s) {
        size0 *= fabs(s);
        size1 *= fabs(s);
        size2 *= fabs(s);
    }
    // The floor of the area (or volume) alone.
    double zeroth_floor() const { return relative * size0; }
    // Every error at least its floor.
    template <class M>
    void apply(M &sum) const {
        if (sum.unset())
            return;
        sum.set_zeroth_error(std::max(sum.zeroth_error(), relative * size0));
        if (sum.first_set())
            sum.set_first_error(std::max(sum.first_error(), relative * size1));
        if (sum.second_set())
            sum.set_second_error(std::max(sum.second_error(), relative * size2));
    }
};
