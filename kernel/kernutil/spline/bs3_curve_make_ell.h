#pragma once
// The B-spline of an ellipse over its own parameters: nurbkit makes the rational arcs but
// cannot see `ellipse`; this adaptor joins the two.

#include "outside/nurbkit/bs3_curve.h"

class ellipse;

// The ellipse over [t0, t1] exactly (rational quadratic arcs), over the same parameter range:
// at the ends and the arcs' knots the parameter is the ellipse's, between them the point lies
// on the ellipse a little off that angle (callers take ellipse::param of what they find). tol
// is not needed; the error achieved (0) is written when given. Null for an empty range.
bs3_curve bs3_curve_make_ell(ellipse const &e, double t0, double t1, double tol, double &achieved);
