#pragma once
// One bispan of a B-spline surface as a rational bipolynomial vector in the bispan's own
// parameters 0 to 1 (0 at the span starts): numerator (w x, w y, w z) over the weight w.

#include "kernel/numeric/rat_bipoly_vec.h"
#include "outside/nurbkit/bs3_surface.h"

// Bispan (i, j): i the u span, j the v span. The zero vector over 1 for a null surface or a
// span index out of range.
rat_bipoly_vec bs3_surface_bispan_poly(int i, int j, bs3_surface s);
