#pragma once
// The nearest points of faces: of a face to a position, and of two faces to each other, in
// model space (each face under its own body's transform).

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class FACE;

// The point of the face nearest to p: the foot on the surface when the face holds it, else the
// nearest point of its edges and vertices. Failure (a null face, a face without surface) comes
// back in the outcome with the foot untouched.
outcome api_find_cls_ptto_face(position const &p, FACE *face, position &foot);

// Writes the nearest point on each face and returns their distance. Exact for planar faces
// with straight edges (vertex to face, edge to edge and edge through face); elsewhere the best
// of the vertex, edge and surface-foot candidates that lie in the faces.
double face_face_distance(FACE *f1, FACE *f2, position &p1, position &p2);
