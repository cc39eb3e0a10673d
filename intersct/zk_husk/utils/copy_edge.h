#pragma once
// Transformed copies of edges, outside any body.

#include "kernel/kernutil/vector/transf.h"

class EDGE;

// A new edge on new vertices and points at the images of the edge's ends under t (NULL_REF:
// none), one vertex when the edge starts and ends at one, on a new curve entity holding the
// transformed curve (none when the edge has none), with the edge's sense and range. The copy
// has no coedge; the caller makes one. A null edge gives a null copy.
void copy_edge_to_edge(EDGE *&copy, EDGE *edge, transf const &t = NULL_REF);
