#pragma once
// The corner of a mesh face at a vertex, as the vertex rule of the containment ray measures
// it. A mesh face has no smooth normal where a vertex sits on a node or a side of the mesh:
// the element of the face that the ray comes closest to stands for the face there, with its
// corner angle to the ray and the component of its normal along the ray.

#include "intersct/kerndata/raytest/ray.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class ELEM2D;
class ENTITY;
class NODE;

// c ends at the vertex in the face and next follows it in the loop. 1 with the element, angle,
// n·d and curvature (always 0) set; 0 when the vertex lies inside one element, or on no
// element at all, so the face is measured as a smooth one.
int ray_vs_vertex_mesh(COEDGE *c, COEDGE *next, ray const &r, ENTITY *&element, double &ang, double &nr,
                       double &cvtr);

// The angle of the ray to an element's corner bounded by the unit directions a and b from the
// vertex (n the element's normal): to the element's plane when the ray's projection falls
// inside the corner, else to the nearer bounding side. v is not used.
double mesh_corner_angle(unit_vector const &a, unit_vector const &b, ray const &r, position const &v,
                         unit_vector const &n);

// 1 when the element side from v to the node other lies in the face: its mid point (before
// the first crossing of a boundary curve) is inside the face of next.
int mesh_corner_in_face(int side, position const &v, ELEM2D *element, NODE *other, COEDGE *next);

// Of two elements sharing a side, the one the ray points into more across the side (the
// second on a tie), with nr = its normal · d.
void mesh_side_tie_break(ELEM2D *first, int side, ELEM2D *second, unit_vector const &na, unit_vector const &nb,
                         ray const &r, ENTITY *&element, double &nr);
