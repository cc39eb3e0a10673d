#pragma once
// The B-spline fit of a core-library curve: nurbkit fits through an evaluator because it cannot
// see `curve`; this adaptor joins the two.

#include "outside/nurbkit/bs3_curve.h"

class curve;

// A B-spline within tol (0: resabs) of c over [t0, t1], the error achieved written when given;
// null for an empty range. most, when given, bounds the samples of each piece's fit.
bs3_curve bs3_curve_make_cur(curve const &c, double t0, double t1, double tol, double &achieved, size_t most = 0);
