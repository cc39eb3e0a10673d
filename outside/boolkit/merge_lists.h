#pragma once
// Merging edges and vertices away in place.

class EDGE;
class ENTITY_LIST;
class FACE;

// Each listed edge whose two coedges lie in two different faces on one surface (same_surfaces
// with the face senses) is removed, the two faces becoming one: the first coedge's face is
// offered to the callback as the face kept, and on a 0 the other order is asked; refused both
// ways, the edge stays. A null callback allows every merge. Edges with one face on both sides
// (seams, spurs), with other than two coedges, or on double-sided faces are left. The loops and
// attributes of the face gone move to the face kept (merge_attrib); coedges moved onto another
// parametric surface entity get new parameter curves (where the kept spline does not carry a
// moved edge, buildkit's BK_PCURVE_NO_FIT is raised to the caller's trap). The end vertices keep the remaining
// edges; those left with two edges are added to the vertex list (the null list: none).
void merge_edge_list(ENTITY_LIST &edges, ENTITY_LIST &vertices, int (*merge_allowed)(FACE *kept, FACE *gone));

// Each listed vertex with exactly two edges whose points lie on one curve is removed, the two
// edges becoming one: the edge ending at the vertex survives (keeping its curve and taking the
// joined range), else the other, so that a vertex a split made goes again with the split edge
// surviving; with a predicate only an edge the predicate accepts survives, and a
// vertex where it accepts neither stays. The predicate is given the third list as it stands.
void merge_vertex_list(ENTITY_LIST &vertices, int (*survivor_allowed)(EDGE *, ENTITY_LIST &), ENTITY_LIST &list);
