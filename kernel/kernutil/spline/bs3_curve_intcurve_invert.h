#pragma once
// The parameter of a point on an intcurve from nurbkit's inversion of the curve's B-spline:
// in the definition's own (unreversed) sense, whatever the curve's sense. The guess (may be
// NULL_REF) is in that sense too.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class intcurve;

// 0 for a curve without a B-spline.
double bs3_curve_intcurve_invert(position const &p, intcurve const &c, parameter const &guess);
