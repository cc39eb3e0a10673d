#pragma once
// The one road from intersection curves trimmed to a face to new edges: each piece of a curve
// that lies inside the face becomes an edge outside any body.

class ENTITY_LIST;
class FACE;
class ff_header;
class surf_surf_int;
class transf;

// Edges along the pieces of the curves inside the face (placed by tr in the curves' space),
// headers the curves' crossings in step. A piece runs from a crossing with the inside after it
// to the next crossing, on a periodic curve the last one round to the first, and from an end
// of a bounded curve to its first (last) crossing when the inside lies that way; a curve
// without crossings is one edge (closed on one vertex for a closed curve) when its middle
// lies inside the face. No piece shorter than resabs makes an edge. The edges are appended to
// the list only when all are made; on an error the ones made are lost and the list is as it
// came. after_each (null: none) is called with the count made so far after each edge.
void zk_edges_of_trimmed_curves(FACE *face, transf const &tr, surf_surf_int const *curves,
                                ff_header const *headers, ENTITY_LIST *edges, void (*after_each)(int) = nullptr);
