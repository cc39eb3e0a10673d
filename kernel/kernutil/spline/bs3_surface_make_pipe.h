#pragma once
// The pipe makers of the B-spline library over core-library curves: each curve is fitted
// first (bs3_curve_make_cur) and the achieved error includes those fits. v is the spine's
// parameter over its range; null when a curve is unbounded or a fit fails.

#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs3_surface.h"

class curve;

// The pipe of radius r (> 0) about the spine, u the angle in u_range from the direction
// towards the guide.
bs3_surface bs3_surface_make_pipe(double r, curve const &spine, curve const &guide, interval const &u_range,
                                  double tol, double &err);

// The pipe of radius r between two boundaries on it, u from 0 on b1 to 1 on b2; the
// boundaries' parameter curves handed back.
bs3_surface bs3_surface_make_pipe_boundary(double r, curve const &spine, curve const &b1, curve const &b2,
                                           double tol, double &err, bs2_curve &pc1, bs2_curve &pc2);
