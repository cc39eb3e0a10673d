#pragma once
// Definite integrals of laws by Romberg integration, and a small symbolic integrator.
// Each integrator answers its level: the row count plus 1 at which it stopped, or 0 when the
// row limit ended it before the tolerance was met.

class law;

// Rows above this are never built, whatever minimum is asked (each row doubles the samples).
int const law_romberg_max_rows = 20;

// The integral of a law of one input over [a, b] (negated when b < a).
int Nintegrate(law *f, double a, double b, double *answer, double tolerance, int min_rows);
// The same along input index of a law of several; point holds the other inputs and, after the
// call, the last sample in place index.
int Nintegrate_wrt(law *f, double a, double b, int index, double *point, double *answer,
                   double tolerance, int min_rows);
// The sum over the pieces between increasing split points, each moved inward by 1e-14 at
// both ends; answers the largest level of a piece.
int Nintegrate_wrt_and_split(law *f, double a, double b, int index, double *point, double *answer,
                             int split_count, double *splits, double tolerance, int min_rows);
// An antiderivative with respect to input 0 for c*g^n*g' forms, else the simplified law; one
// use for the caller either way.
law *law_integrate(law *f);
