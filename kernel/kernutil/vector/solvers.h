#pragma once
// Closed-form numerical kernels: small linear systems by Gaussian elimination with partial
// pivoting, a 3 by 2 least-squares system, and the real roots of monic cubics and quartics.
// They work in place on the caller's arrays, allocate nothing and raise nothing: a failure is
// a result of 0.

#include <math.h>

#include "kernel/kernutil/vector/tolerance.h"

// |x| > resnor.
inline bool is_nonzero_nor(double x) { return fabs(x) > resnor; }
// |x| > |s| resnor.
inline bool is_nonzero_relative(double x, double s) { return fabs(x) > fabs(s) * resnor; }

// A x = b for a 3 by 3 A (row-major) and b of 3; 1 with x in b, 0 when a pivot is zero at
// resnor. A is overwritten by the elimination either way; after a 0 neither array is usable.
int LNS_3x3(double *A, double *b);
// The same for a 4 by 4 A and b of 4.
int LNS_4x4(double *A, double *b);
// The least-squares solution of 3 equations (A: 3 rows of 2) in 2 unknowns, into b[0] and
// b[1]; 0 when the normal matrix is singular both absolutely and relatively. A is unchanged.
int LNS_3x2(double *A, double *b);

// The real roots of x³ + a x² + b x + c, unsorted, repeated roots written repeatedly; answers
// 1 or 3 (room for 3 is needed).
int D3_solve_cubic(double *roots, double a, double b, double c);
// The real roots of x⁴ + a x³ + b x² + c x + d; answers 0 to 4 (room for 4 is needed, the
// array also holds the resolvent cubic's roots). A quadratic factor whose discriminant lies
// within tol below zero counts as a double root and gives one value.
int D3_solve_quartic(double *roots, double a, double b, double c, double d, double tol);
