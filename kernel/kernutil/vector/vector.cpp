/*
 * Defines the shared null vectors, the tidied printing of a vector, and angle functions that hold
 * up against tiny or slightly out-of-range input.
 */
#include "kernel/kernutil/vector/vector.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

constinit vector const null_vector(0.0, 0.0, 0.0);

namespace {
constinit vector null_vector_ref(0.0, 0.0, 0.0);
}  // namespace

template <>
vector &null_ref_object<vector>() {
    return null_vector_ref;
}

void vector::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    // A component c is written as 0 when |c / S| < 0.5 resnor, S the length or 1 below 1.
    double S = len();
    // In (1000, 1e-8, 0) the second component prints as 0, since 1e-8 / 1000 is below 0.5e-10; in
    // (1, 1e-8, 0) it is kept.
    if (S < 1.0)
        S = 1.0;
    for (int i = 0; i < 3; ++i) {
        double c = comp_[i];
        if (fabs(c / S) < 0.5 * resnor)
            c = 0.0;
        if (i > 0)
            obri_fprintf(fp, ", ");
        debug_real(c, fp);
    }
}

double VEC_angle(vector const &a, vector const &b) {
    double s = (a * b).len();
    double c = a % b;
    // Both values scale with |a||b|, so perpendicular vectors of length 1e-6 give s = 1e-12 and
    // the angle 0.
    if (fabs(s) <= resnor && fabs(c) <= resnor)
        return 0.0;
    return atan2(s, c);
}

double VEC_acute_angle(vector const &a, vector const &b) {
    double t = VEC_angle(a, b);
    if (t > HALF_PI_FULL)
        return PI - t;
    return t;
}

// Clamping keeps a cosine rounded just past 1 from becoming NaN.
double D3_acos(double x) {
    if (x > 1.0)
        return 0.0;
    if (x < -1.0)
        return PI;
    return acos(x);
}
