#pragma once
// What kind of curve the bounded-geometry code holds, and the kind-dependent utilities it
// needs: splitting a curve for the bounded-curve code and stopping a step at a knot of an
// intersection curve's approximation.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"

class curve;
class intcurve;

int CUR_is_straight(curve const &c);
int CUR_is_ellipse(curve const &c);
int CUR_is_intcurve(curve const &c);
// An intcurve whose definition is an exact B-spline curve.
int CUR_is_exact_intcurve(curve const &c);

// Returns the piece before t and leaves in c the piece after it; either may become null.
curve *CUR_split(curve *&c, double lo, double hi, double t, position const &pos = NULL_REF);

// Pulls t_next back onto the first knot of the approximation after t; 1 when t_next lies on
// a knot.
int CUR_pull_back_to_knot(intcurve const &ic, double t, double &t_next);
