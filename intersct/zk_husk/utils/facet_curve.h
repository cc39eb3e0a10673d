#pragma once
// Polylines of curves: points along a curve between two parameters whose chords keep within
// a tolerance of it.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class curve;

// Facets c from t0 to t1 (either way round) into at most max points, writing count, the
// points and their parameters (the first t0, the last t1 exactly). A straight takes its two
// ends; an ellipse the fewest even steps whose chords lie within tol (raised to resabs) of it;
// any other curve chords marched along it, each within tol of it. When more than max points
// would be needed, max points at even steps. With max below 2 nothing is written and count
// is 0. Errors raised while evaluating reach the caller.
void zk_facet_curve(curve const &c, double t0, double t1, double tol, int max, int &count, position *points,
                    double *params);

// zk_facet_curve in the plain frame; with "api_checking" on, max below 2 is VALUE_OUT_RANGE.
outcome api_facet_curve(curve const &c, double t0, double t1, double tol, int max, int &count, position *points,
                        double *params);
