/*
 * Complex products, quotients, polar form and n-th roots; root splits a value into radius and
 * angle and rebuilds each root through polar.
 */
#include "kernel/kernutil/law/complex_number.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"

complex_number complex_number::operator*(complex_number const &b) const {
    return complex_number(re * b.re - im * b.im, re * b.im + im * b.re);
}

complex_number complex_number::operator/(complex_number const &b) const {
    // Multiplying above and below by the conjugate of b leaves a real divisor, |b|^2.
    double const d = b.re * b.re + b.im * b.im;
    return complex_number((re * b.re + im * b.im) / d, (im * b.re - re * b.im) / d);
}

double complex_number::radius() const { return sqrt(re * re + im * im); }

double complex_number::angle() const { return atan2(im, re); }

double complex_number::max() const {
    double const a = fabs(re), b = fabs(im);
    return a > b ? a : b;
}

complex_number *complex_number::root(int n) const {
    // Below 1 the caller gets null, not an empty array.
    if (n < 1)
        return nullptr;
    complex_number *roots = new complex_number[n];
    double const r = pow(radius(), 1.0 / n);
    double const t = angle();
    // The roots share one radius and stand 1/n of a turn apart: for -1 and n = 2 they are i and
    // -i, up to rounding.
    for (int k = 0; k < n; ++k)
        roots[k] = polar(r, t / n + k * TWO_PI / n);
    return roots;
}

complex_number polar(double r, double angle) { return complex_number(r * cos(angle), r * sin(angle)); }
