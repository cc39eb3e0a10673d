/*
 * Evaluates the cubic and its first two derivatives by Horner's rule, with multiples fixed at
 * construction; each call overwrites the single value_ it returns, so a result to be kept must be
 * copied.
 */
#include "kernel/numeric/cubic_function.h"

#include "kernel/kernutil/vector/tolerance.h"

CUBIC_FUNCTION::CUBIC_FUNCTION(double c3, double c2, double c1, double c0)
    : FUNCTION(resabs), c3_(c3), c2_(c2), c1_(c1), c0_(c0), c3x3_(3 * c3), c2x2_(2 * c2), c3x6_(6 * c3),
      value_(this) {}

CUBIC_FUNCTION::~CUBIC_FUNCTION() {}

FVAL &CUBIC_FUNCTION::fval(double s, char) {
    double const f = ((c3_ * s + c2_) * s + c1_) * s + c0_;
    double const d1 = (c3x3_ * s + c2x2_) * s + c1_;
    double const d2 = c2x2_ + c3x6_ * s;
    value_.overwrite(f, d1, d2, s, FVAL_OTHER);
    return value_;
}
