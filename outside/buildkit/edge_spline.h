#pragma once
// An edge's curve as a B-spline.

#include "kernel/kernapi/api/outcome.h"

class EDGE;

// The edge's curve replaced by an exact B-spline intcurve over the edge's range, keeping the
// parameters, so that the edge's range and its coedges' parameter curves stay valid: a line
// exactly, any other curve fitted to 1e-10. A curve that already is an exact B-spline stays;
// an edge without a curve is left as it is. result is the edge. A null or non-edge argument
// fails with NULL_EDGE or NOT_EDGE, leaving result as it was.
outcome edge_to_spline(EDGE *edge, EDGE *&result);
