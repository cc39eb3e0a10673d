#pragma once
// Sine and cosine of one angle, or of two, bit for bit what the C library's sin and cos give.
// The analytic curves and surfaces need both at every evaluation, and the library's calls cost
// more than the rest of it.
//
// Where the processor has fused multiply-add, the angle is reduced to within π/256 of one of
// 256 points round the circle whose sines and cosines are kept to twice double precision, and
// both values are summed to about 2^-62 of themselves. That decides the rounded result unless
// the exact value lies near a half-way point between two doubles; the library itself is not
// exactly rounded there (its results stray up to about 1/64 of an ulp past the half-way
// point), so within 1/40 of an ulp of one, and beyond 4096 in size, for results below about
// 2^-47, infinities and NaNs, the library answers.

#include <cmath>

struct sin_cos_pair {
    double s, c;
};

struct sin_cos_pairs {
    sin_cos_pair a, b;
};

namespace sin_cos_detail {
extern bool use_table;  // set at load where the processor can; until then the library answers
sin_cos_pair table_sin_cos(double x);
sin_cos_pairs table_sin_cos2(double x, double y);
}  // namespace sin_cos_detail

inline sin_cos_pair sin_cos(double x) {
    if (sin_cos_detail::use_table)
        return sin_cos_detail::table_sin_cos(x);
    return {sin(x), cos(x)};
}

// Two angles at once (a torus's): the two reductions run side by side.
inline sin_cos_pairs sin_cos2(double x, double y) {
    if (sin_cos_detail::use_table)
        return sin_cos_detail::table_sin_cos2(x, y);
    return {{sin(x), cos(x)}, {sin(y), cos(y)}};
}
