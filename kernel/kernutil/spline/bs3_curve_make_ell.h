#pragma once
// The B-spline of an ellipse over its own parameters: nurbkit makes the rational arcs but
// cannot see `ellipse`; this adaptor joins the two.

#include "outside/nurbkit/bs3_curve.h"

class ellipse;

// The ellipse over [t0, t1] exactly (rational quadratic arcs), its parameters kept; tol is not
// needed, and the error achieved (0) is written when given. Null for an empty range.
bs3_curve bs3_curve_make_ell(ellipse const &e, double t0, double t1, double tol, double &achieved);
