#pragma once
// Splitting an edge at a vertex.

class EDGE;
class ENTITY_LIST;
class VERTEX;

// Cuts the edge at the vertex, found by the curve's parameter at the vertex's point: the edge
// and its coedges keep the piece from the edge's start to the vertex, a new edge on the same
// curve takes the rest, and both ranges are set. Each coedge gets a partner on the new edge in
// its loop or wire: after it when the coedge runs with its edge (sense 0), before it
// otherwise. The rule is the edge's, not the curve's: on an edge reversed on its curve the two
// differ. The list (NULL_REF accepted) gains the new coedges, the one beside the edge's first
// coedge at entry 0. A vertex farther than resabs from the edge's curve, or at or beyond its
// ends, raises BOOL_VERTEX_OFF_EDGE; an edge without vertices BOOL_BAD_EDGE. An edge without
// curve whose ends coincide is a point: it is cut into two such edges at a vertex lying there
// (BOOL_VERTEX_OFF_EDGE elsewhere), with no ranges; one whose ends differ raises BOOL_BAD_EDGE.
// Nothing is changed before these checks pass.
void zk_split_edge_at_vertex(EDGE *edge, VERTEX *vertex, ENTITY_LIST &new_coedges);

// Whether the parameter tc of the edge's curve lies strictly inside the edge, farther than
// resabs along the curve from its ends; t is the edge's own parameter there (periodic curves
// brought into the edge's range). The edge must have a curve.
bool zk_param_inside_edge(EDGE const *edge, double tc, double &t);
