#pragma once
// Intersections found on an approximation (the fit of an intersection curve or of a spline
// surface) moved onto the true curve and surface: crossings by a bracketed Newton iteration
// along the curve, tangencies by an iteration on the angle between curve and surface,
// coincident stretches by dropping perpendiculars from their ends. Records that are no
// intersection are deleted, a near-tangency that crosses twice is split, overlaps merged.

#include "kernel/kernint/intsfsf/curve_surf_int.h"

class curve;
class surface;

// The refined list (null for an empty one), changed in place. fit_tol below resabs counts as
// resabs. An error inside (the root finder's, an interrupt) frees the bounded geometry and the
// whole list, which the caller then no longer holds, and reaches the caller.
curve_surf_int *refine_ints(curve_surf_int *list, curve const &c, surface const &s, double fit_tol);
