#pragma once
// Closed-form complex roots of polynomials of degree 2, 3 and 4. Coefficients come in
// increasing order of power; each answer is a new array (delete[] by the caller) in the order
// of the formulas, unsorted. The leading coefficient must not be 0.

#include "kernel/kernutil/law/complex_number.h"

// The 2 roots of a + b x + c x^2.
complex_number *quadratic_roots(double a, double b, double c);
// The 3 roots of a + b x + c x^2 + d x^3.
complex_number *cubic_roots(double a, double b, double c, double d);
// The 4 roots of a + b x + c x^2 + d x^3 + e x^4.
complex_number *quartic_roots(double a, double b, double c, double d, double e);
