#pragma once
// The B-spline approximation of the variable-radius blends: sections of slices joined along v
// by cubic Hermite interpolation in homogeneous coordinates. Every array these functions hand
// back is new[] and owned by the caller.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/zk_husk/vrbln/ratbez_section.h"

// The Bezier form of the Hermite interpolant of n sections (v-derivatives level 1 at least) at
// increasing params: m (the first section's count) rows of 2n control points, point (i, j) at
// i·2n + j, with their weights; u knots m zeros and m ones, v knots the ends four times and
// every interior parameter twice. Answers 1 when every weight is positive (0 also when n < 2
// or a section lacks its first derivatives; the outputs are then empty).
int cubic_bspline_srf(int n, ratBez_section *const *sections, double *params, int *m, int *num_v,
                      position **ctrlpts, double **weights, int *num_knots_u, int *num_knots_v, double **knots_u,
                      double **knots_v);

// The same for n points with their derivatives: 2n control points and 2n + 4 knots (empty
// outputs when n < 2).
void cubic_bspline_crv(int n, position *points, vector *tangents, double *params, int *num_pts, position **ctrlpts,
                       int *num_knots, double **knots);

// Collapsed edges of a net of rows (u) by cols (v) laid out as above: the v pole code is 1 when
// column 0 is one point within tol, plus 2 when the last column is; the u pole code likewise
// for row 0 and the last row.
void set_poles(position const *ctrlpts, int rows, int cols, double tol, int *pole_u, int *pole_v);
