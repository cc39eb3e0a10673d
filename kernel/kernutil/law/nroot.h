#pragma once
// Roots of a scalar law of one input on a closed interval.

class law;

// The roots of f on [a, b] (the ends in either order), as a new array (delete[] by the caller)
// with their number in *count; null with count 0 when f is a nonzero constant there. A search
// beyond the constant test leaves every root tolerance at its default.
double *Nroot(law *f, double a, double b, int *count);

// The search proper, before Nroot's merging and sign passes.
double *nroot_search(law *f, double a, double b, int *count);
// Newton iteration of f from start confined to [lo, hi], by second-order steps; root2 may be
// null. Answers 0, 1 or 2, the number of roots found.
int nroot_newton(law *f, law *f1, law *f2, double lo, double hi, double start, double *root,
                 double *root2);
// One second-order step from x0 (solution2 may be null); answers 0, 1 or 2.
int nroot_quadratic_step(law *f, law *f1, law *f2, double x0, double *solution, double *solution2);
// Bisection of f on [lo, hi]; the last midpoint.
double nroot_bisect(law *f, double lo, double hi);
