#pragma once
// The B-spline of a straight line over the line's own parameters: nurbkit makes the line but
// cannot see `straight`; this adaptor joins the two.

#include "outside/nurbkit/bs3_curve.h"

class straight;

// The line over [t0, t1] exactly (degree 1), parameter for parameter, so that a point found on
// the B-spline has the line's parameter too. tol is not needed; the error achieved (0) is
// written when given. Null for an empty range.
bs3_curve bs3_curve_make_str(straight const &s, double t0, double t1, double tol, double &achieved);
