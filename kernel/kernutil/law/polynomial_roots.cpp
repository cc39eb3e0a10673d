/*
 * Solves polynomials of degree two to four by formula, without iteration, in complex arithmetic so
 * that a negative value under a square root needs no branch. The quartic takes one root of its
 * resolvent from the cubic and then splits into two pairs of roots; the quadratic and the cubic
 * each stand alone. Arrays from root() are deleted here, while the result arrays pass to the
 * caller.
 */
#include "kernel/kernutil/law/polynomial_roots.h"

namespace {

// Root 0 of the square roots of z.
complex_number principal_sqrt(complex_number z) {
    complex_number *s = z.root(2);
    complex_number const r = s[0];
    delete[] s;
    return r;
}

bool is_zero(complex_number const &z) { return z.re == 0.0 && z.im == 0.0; }

}  // namespace

complex_number *quadratic_roots(double a, double b, double c) {
    complex_number *s = complex_number(b * b - 4.0 * a * c, 0.0).root(2);
    complex_number *roots = new complex_number[2];
    complex_number const twice_c(2.0 * c, 0.0);
    // For 2 - 3x + x^2 the discriminant is 1, so the roots are (3 + 1) / 2 = 2 and (3 - 1) / 2 =
    // 1.
    for (int k = 0; k < 2; ++k)
        roots[k] = (complex_number(-b, 0.0) + s[k]) / twice_c;
    delete[] s;
    return roots;
}

complex_number *cubic_roots(double a, double b, double c, double d) {
    // Dividing by d and putting x = t - f / 3 removes the square term and leaves t^3 + p t + q.
    // For -6 + 11x - 6x^2 + x^3 this gives p = -1 and q = 0, so t is -1, 0 or 1 and x is 1, 2 or
    // 3.
    double const f = c / d, g = b / d, h = a / d;
    double const p = g - f * f / 3.0;
    double const q = h - g * f / 3.0 + 2.0 * f * f * f / 27.0;
    complex_number const s = principal_sqrt(complex_number(q * q / 4.0 + p * p * p / 27.0, 0.0));
    complex_number const A = complex_number(-q / 2.0, 0.0) + s;
    complex_number const B = complex_number(-q / 2.0, 0.0) - s;
    complex_number *u = A.root(3);
    complex_number *v = B.root(3);
    complex_number const shift(f / 3.0, 0.0);
    complex_number *roots = new complex_number[3];
    roots[0] = u[0] + v[0] - shift;
    roots[1] = u[1] + v[2] - shift;
    roots[2] = u[2] + v[1] - shift;
    delete[] u;
    delete[] v;
    return roots;
}

complex_number *quartic_roots(double a, double b, double c, double d, double e) {
    double const a3 = d / e, a2 = c / e, a1 = b / e, a0 = a / e;
    complex_number *resolvent =
        cubic_roots(4.0 * a2 * a0 - a1 * a1 - a3 * a3 * a0, a1 * a3 - 4.0 * a0, -a2, 1.0);
    complex_number const y1 = resolvent[0];
    delete[] resolvent;
    complex_number const R = principal_sqrt(complex_number(a3 * a3 / 4.0 - a2, 0.0) + y1);
    complex_number const W(3.0 * a3 * a3 / 4.0 - 2.0 * a2, 0.0);
    complex_number D2, E2;
    // T divides by R, so a zero R needs the other form, built from y1 and a0. The test is exact: a
    // tiny nonzero R still takes the division.
    if (!is_zero(R)) {
        complex_number const T = complex_number((4.0 * a3 * a2 - 8.0 * a1 - a3 * a3 * a3) / 4.0, 0.0) / R;
        D2 = W - R * R + T;
        E2 = W - R * R - T;
    } else {
        complex_number const S = principal_sqrt(y1 * y1 - complex_number(4.0 * a0, 0.0));
        complex_number const two(2.0, 0.0);
        D2 = W + two * S;
        E2 = W - two * S;
    }
    complex_number const D = principal_sqrt(D2), E = principal_sqrt(E2);
    complex_number const base(-a3 / 4.0, 0.0), half(0.5, 0.0);
    complex_number *roots = new complex_number[4];
    roots[0] = base + R * half + D * half;
    roots[1] = base + R * half - D * half;
    roots[2] = base - R * half + E * half;
    roots[3] = base - R * half - E * half;
    return roots;
}
