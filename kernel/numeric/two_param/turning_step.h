#pragma once
// The step toward a turning point (a zero of the gradient) that makes the second-order
// Taylor model of the gradient vanish, from the first and second derivatives of a value and
// the third derivatives its function supplies. An unset step has both components null.

#include "kernel/kernutil/vector/param.h"

class FVAL_2V;

// From v and v.fn()->evaluate_third; unset without third derivatives.
par_vec FN2_turning_step(FVAL_2V &v);

// The same from the numbers: d1 = (fu, fv), d2 = (fuu, fuv, fvv), d3 = (fuuu, fuuv, fuvv, fvvv).
par_vec FN2_turning_step(double const d1[2], double const d2[3], double const d3[4]);

// The shortest solution (x, y) of the pair
//   E1: a0 + a1 x + a2 y + a3 x² + a4 x y + a5 y² = 0,
//   E2: b0 + b1 x + b2 y + b3 x y + b4 y² = 0 (no x² term),
// or the unset step when there is none (also when E2 is a non-zero constant).
par_vec FN2_solve_quadratic_pair(double const a[6], double const b[5]);
