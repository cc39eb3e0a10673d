#pragma once
// Gaussian elimination with partial pivoting on n rows of n + 1 doubles (coefficients, then
// the right-hand side), in place: the last entry of row i ends as unknown i. A singular system
// is not detected.
void solve_linear(double **rows, int n);
