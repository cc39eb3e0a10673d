#pragma once
// Silhouettes of the curved faces in the view model: new hidden-line edges from the checking
// library's silhouette maker, nodes where they meet the face's boundary, and the links that
// put them into the face's loops by the largest turn. One face at a time, the current face.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class COSEDGE;
class EDGE;
class ENODE;
class ENTITY_LIST;
class FACE;
class HEDGE;
class HFACE;
class MEDGE;
class transf;

// The silhouette maker the stage calls: the checking library's by default; tests put a double
// in its place. The setter answers the one it replaces (null puts the default back).
typedef outcome (*phl_silhouette_fn)(FACE *face, transf const &T, position const &eye, position const &target,
                                     int perspective, ENTITY_LIST *edges);
phl_silhouette_fn set_phl_silhouette_maker(phl_silhouette_fn maker);

// 0 when the hook asked to stop, else 1. A face given state 4 keeps no silhouette edge.
int set_the_silhouettes(int (*interrupted)(), HFACE *face, COSEDGE **first);
int get_silhouettes(COSEDGE **first);
int get_intersection_silh_loop(COSEDGE *first);
int join_silhouettes_with_common_ends();
ENODE *node_of_silhouette(position p, double length);
int put_the_node_on_silhouettes(ENODE *node, double length);
// Null when the loops have no node at p and no end node at all.
ENODE *node_on_loop(COSEDGE *first, position p);
int put_the_medge_on_silhouettes(MEDGE *medge, COSEDGE *cosedge);
int set_the_connections(COSEDGE *first);
int set_the_type_of_nodes();

// Loses a silhouette edge, with its vertices (null: nothing).
void lose_silhouette_edge(EDGE *e);

// The current face's first silhouette edge (the others follow it in the edge list), or null.
HEDGE *first_silhouette_of_face();

// The false-position search for the silhouette cosine's zero on the edge's curve between a
// and b, whose cosines ga and gb have opposite signs: 1 when a point within the tolerance was
// found (t, its point p); steps counts the evaluations, at most 20.
int silhouette_point_on_curve(HEDGE const *hedge, double a, double b, double ga, double gb, par_pos uv, double &t,
                              position &p, int &steps);
