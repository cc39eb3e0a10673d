#pragma once
// One zero of a (rational) polynomial in a range, with the sign of the function on either side.

#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"

enum poly_zero_kind {
    POLY_NEGATIVE = -2,    // negative on that side
    POLY_NEG_TAN = -1,     // negative, touching zero
    POLY_COINCIDENT = 0,   // zero on that side
    POLY_POS_TAN = 1,      // positive, touching zero
    POLY_POSITIVE = 2,     // positive on that side
    POLY_UNKNOWN = 3       // outside the range or not determined
};

class poly_zero {
public:
    double param;
    int before;
    int after;

    poly_zero() : param(0), before(POLY_UNKNOWN), after(POLY_UNKNOWN) {}
    poly_zero(double t, int b, int a) : param(t), before(b), after(a) {}
    // "%g (%s:%s)" with the parameter and the names of the two kinds.
    void print(FILE *fp) const;
};

// The name of a kind ("negative" ... "unknown").
char const *poly_zero_kind_name(int kind);

// The debug module "poly" of the polynomial zero finders.
extern module_debug poly_module_header;
