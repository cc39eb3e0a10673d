#pragma once
// Helpers of the surface-surface intersector at singular points.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"

class BOUNDARY;
class SVEC;

// p moved along d onto the boundary's line; (null, null) when d runs along it.
par_pos ssi_project_to_boundary_line(par_pos const &p, par_vec const &d, BOUNDARY &b);
// t brought into the range by whole periods (none when period is not positive), then clamped.
double ssi_fold_parameter(double t, double period, interval const &range);
// Both points moved along their degenerate boundaries until each one's across direction lies
// in the other's tangent plane.
void ssi_match_singular_directions(SVEC &base, SVEC &other);
