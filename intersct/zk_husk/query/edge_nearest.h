#pragma once
// The nearest point of an edge: the nearest of its two ends and of every foot of the
// perpendicular that falls inside it, never the foot nearest a guess.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"

class EDGE;
class curve;
class interval;

// Writes the point of the edge (moved by t; NULL_REF for none) nearest to p. The point is not
// moved. A null edge writes nothing; an edge without a curve answers its nearer vertex.
void find_cls_pt_on_edge(position const &p, EDGE *edge, position &foot, transf const &t = NULL_REF);

// The point of c over the curve range [range] nearest to p, the ends included.
position nearest_point_on_curve_range(curve const &c, interval const &range, position const &p);
