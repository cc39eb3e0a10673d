#pragma once
// The edges that meet at a vertex. A vertex records one edge (or a few); the others are found
// by turning about it through the coedges: the coedge before or after each one met at the
// vertex, and every partner.

class ENTITY_LIST;
class VERTEX;

// Adds each edge at the vertex to the list once, the vertex's own edges first. Nothing for a
// null vertex or list.
void zk_q_edges_around_vertex(VERTEX *vertex, ENTITY_LIST *edges);
