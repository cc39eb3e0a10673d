#pragma once
// surface_perp: the foot of the perpendicular from a point to any parametric surface, by damped
// Newton steps on the parameters with a first-order fall-back and a secant correction of steps
// that do not halve the error, from the guess or from a grid search on the surface (on the
// B-spline approximation of a spline surface). A surface that is not parametric answers with
// its own point_perp.

#include "kernel/kerngeom/surface/surface.h"

// 1 on success, 0 on failure; in both cases the outputs hold the last iterate. guess may be
// NULL_REF; param and foot may be NULL_REF, first (room for Su, Sv) and second (Suu, Suv, Svv)
// null. bounded: the parameters stay inside the surface's range (a periodic direction and an
// empty range stay free).
int surface_perp(surface const &s, position const &P, par_pos const &guess, double tol, par_pos &param,
                 position &foot, vector *first = nullptr, vector *second = nullptr, int bounded = 0);
