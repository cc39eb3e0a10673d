#pragma once
// Questions local operations ask about the topology around an edge or a vertex, walks with a
// callback, the box check and the meeting point of two lines. Failures of the walks become the
// pending error (lop_error with 0); only lop_check_box raises at once.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BODY;
class COEDGE;
class FACE;
class LOOP;
class VERTEX;

// A point coedge (no partner, no edge or an edge without curve) whose start vertex has one edge.
int isolated_vertex(COEDGE *c);
// No partner, and an edge with a curve.
int free_edge(COEDGE *c);
// A partner whose partner is not c.
int non_manifold_edge(COEDGE *c);
// A partner, and neither face is f.
int lop_lateral_edge(COEDGE *c, FACE *f);
int closed_edge(COEDGE *c);
int simple_closed_edge(COEDGE *c);
// c and its partner lie in one loop (the coedge must have a partner).
int prop_edge(COEDGE *c);
int simple_prop(VERTEX *v);
int three_edge_vertex(COEDGE *c);
int cross_edge(COEDGE *c);
int lop_indeterminate_vertex(COEDGE *c);
// c's parameter curve is a line of constant parameter dir (0: u, 1: v) on its face's surface.
int spline_isoparam(COEDGE *c, int dir);

int find_lop_blend_attrib(FACE *f);
int find_lop_support_attrib(FACE *f);

int scan_body_face(BODY *b, int (*fn)(FACE *, void *), void *data);
int scan_face_array_coedge(int n, FACE **faces, int (*fn)(COEDGE *, int, void *), void *data);
int scan_vertex_coedge(VERTEX *v, int (*fn)(COEDGE *, void *), void *data);
int number_of_edges_on_vertex(VERTEX *v);

// Kills c's edge and its end vertex, merging the end vertex into the start vertex. 0, with
// nothing changed, when c or its partner is alone in its loop; 0 also when the edge was a spur
// whose loop it emptied (the loop is removed; off a sphere LOP_NOT_IMPLEMENTED is pending).
int lop_kev(COEDGE *c);
// Removes a loop carrying an isolated vertex from its face; 0 when the face does not hold it.
int delete_isol_vertex(LOOP *l);

// The meeting point of two lines (the common perpendicular's midpoint when they pass each
// other); 0 and the midpoint of p1, p2 when they are parallel.
int lop_int_lines(position const &p1, unit_vector const &d1, position const &p2, unit_vector const &d2,
                  position &out);

// Raises LOP_BAD_BOX when high is below low by more than resabs in x, y or z.
void lop_check_box(position const &low, position const &high);
