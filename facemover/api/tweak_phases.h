#pragma once
// Free functions of the operation's phases that other steps of the solver use.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class APOINT;
class COEDGE;
class CURVE;
class EDGE;
class SURFACE;
class VERTEX;

// Gives c and its partner a pcurve where their face is parametric and they have none. 1.
int add_missing_pcurves(COEDGE *c);
// The direction of the surface's spine at p (a cone's axis, a torus's spine circle); zero
// where none applies.
vector spine_direction(SURFACE *s, position const &p);
// Pins the edge for the next operation: to cu when given, else to its present curve.
int lop_fix_edge(EDGE *e, CURVE *cu);
// Pins the vertex for the next operation: to pt when given, else to its present point.
int lop_fix_vertex(VERTEX *v, APOINT *pt);

// The pins behind the next operation, in an API frame; the curve or point may be null.
outcome api_tweak_fix_edge(EDGE *edge, CURVE *curve);
outcome api_tweak_fix_vertex(VERTEX *vertex, APOINT *point);
