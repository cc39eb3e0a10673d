#pragma once
// Special functions offered with the laws: the logarithm of the gamma function, factorials,
// the Pochhammer ratio, the regularised incomplete gamma function, the error function and the
// Bernoulli numbers. Bad arguments are reported by a printed message, never raised.

// ln Gamma(x) for x > 0.
double gamma_ln(double x);
// n!; a negative n prints "Error in gamma_int\n" and gives 0.
double gamma_int(int n);
// Gamma(a + x) / Gamma(a).
double pochhammer(double a, double x);
// a^n (the integer companion).
double pochhammer_int(int a, int n);
// P(a, x) by its series, and ln Gamma(a).
void gser(double *result, double a, double x, double *gln);
// Q(a, x) = 1 - P(a, x) by its continued fraction, and ln Gamma(a).
void gcf(double *result, double a, double x, double *gln);
// The regularised incomplete gamma function P(a, x).
double gammap(double a, double x);
// The error function.
double erff(double x);
// New array (delete[] by the caller) of the n Bernoulli numbers B_0 .. B_(n-1).
double *bernoulli(int n);
