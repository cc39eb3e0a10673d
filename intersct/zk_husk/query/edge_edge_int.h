#pragma once
// The crossings of two edges, found on their curves and kept within the edges.

#include "kernel/kernint/intsfsf/curve_curve_int.h"

class EDGE;

// The intersections of the curves of e1 and e2 that lie within both edges (dist_tol of their
// ranges), as a new list sorted by the first parameter. The parameters are on the edges'
// curves themselves (not negated for a reversed edge), moved by whole periods into the edge's
// range on a periodic curve; one crossing met at both ends of a full periodic edge is given
// once. Relations the intersector leaves unknown are tangent where the two tangents are
// parallel within angle_tol, else normal. Answers 0 with records and 1 without, also (with a
// null list) when an edge or its curve is missing. Errors of the intersector are raised.
int zk_inter_ed_ed(EDGE *e1, EDGE *e2, curve_curve_int *&list, double dist_tol, double angle_tol);
