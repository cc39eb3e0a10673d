#pragma once
// The revolution maker of the B-spline library about a core-library axis line.

#include "outside/nurbkit/bs3_surface.h"

class straight;

// The profile turned about the axis (its root and direction) from angle v0 to v1, right-handed
// about the direction; the error achieved in err (the library's revolution is exact). Null for
// an empty or longer than full turn, or an axis without a direction.
bs3_surface bs3_surface_revolve_curve(bs3_curve profile, straight const &axis, double v0, double v1, double tol,
                                      double &err);
