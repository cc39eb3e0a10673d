#pragma once
// The containment of a ray's root when its first hit lies on an edge or a vertex of a solid:
// at an edge the face whose inward direction makes the smallest signed angle with the ray's
// direction across the edge decides; at a vertex every face corner and every edge there is
// measured and the one the ray is closest to (by angle, then by curvature) decides. A ray
// running along a straight edge, or lying in a face's tangent plane inside a corner, leaves
// its root on the boundary.
//
// The four small measures below are shared with the consistent-sense tests of the checking
// code and keep their conventions.

#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/point_in_body.h"
#include "intersct/kerndata/raytest/ray.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class COEDGE;
class EDGE;
class ENTITY;
class FACE;
class VERTEX;

// The surface normal at p, negated unless the face's reversal equals flag: with flag 0 the
// outward normal of the face.
unit_vector face_norm(FACE *face, position const &p, int flag);
// The curve's direction at p, negated when (coedge sense equals edge sense) equals flag: with
// flag 0 the tangent in the coedge's direction.
unit_vector coedge_tan(COEDGE *coedge, position const &p, int flag);
// The face's cross curvature at p across dir (the coedge's pcurve at t gives the guess),
// negated for a reversed face and again when flag is set; its negative when nr > resnor.
double face_s_cvtr(FACE *face, COEDGE *coedge, position const &p, double nr, unit_vector const &dir, parameter t,
                   int flag);
// |cv|, negative when cv points against dir.
double edge_s_cvtr(vector const &cv, unit_vector const &dir);

point_body_containment ray_vs_edge(ray const &r, hit const &h, EDGE *edge);
point_body_containment ray_vs_vertex(ray const &r, hit const &h, VERTEX *vertex);

// The best-so-far record of one vertex test.
struct vertex_best {
    int first = 1;
    ENTITY *best_entity = nullptr;  // FACE, EDGE or mesh element
    double best_ang = 0.0;
    double best_nr = 0.0;
    double best_cvtr = 0.0;

    // The shared note rule: takes the candidate when it is nearer the ray, or ties and wins
    // by curvature.
    void note(ENTITY *candidate, double ang, double nr, double cvtr);
};

// The workers of ray_vs_vertex: c ends at the vertex (in a loop for the face form); each
// answers 0 to go on or point_body_boundary to end the vertex test.
int ray_vs_vertex_face(ray const &r, position const &P, COEDGE *c, vertex_best &best);
int ray_vs_vertex_edge(ray const &r, position const &P, COEDGE *c0, vertex_best &best);
