#pragma once
// Transformed copies of edges, outside any body.

#include "kernel/kernutil/vector/transf.h"

class EDGE;

// A new edge on new vertices and points at the images of the edge's ends under t (NULL_REF:
// none), one vertex when the edge starts and ends at one, on a new curve entity holding the
// transformed curve (none when the edge has none), with the edge's sense and range. The copy
// has no coedge; the caller makes one. A null edge gives a null copy.
void copy_edge_to_edge(EDGE *&copy, EDGE *edge, transf const &t = NULL_REF);

class COEDGE;
class module_debug;

// A new coedge, with from's sense and no neighbours, on a copy of from's edge (new vertices,
// the identity transform). Traces its call at level 20 of the module given and, at 30, the
// pointer `to` held before and `from`: the skinning and the operators libraries each pass their
// own debug module.
void zk_copy_coedge_to_coedge(COEDGE *&to, COEDGE *from, module_debug &module);
