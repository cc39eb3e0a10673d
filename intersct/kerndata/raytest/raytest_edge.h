#pragma once
// Ray hits on vertices and edges: a thick ray hits one when it passes within its radius.
// Every hit made here carries the unknown relation and a ray parameter; lists are ordered by
// parameter and owned by the caller.

#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/ray.h"

class curve;
class EDGE;
class ellipse;
class intcurve;
class straight;
class VERTEX;

// At most one hit, on the vertex.
hit *raytest_vertex(ray &r, VERTEX *v);
// Hits on the edge and its end vertices. An edge embedded in a face answers the hits of that
// face that lie on it or its vertices.
hit *raytest_edge(ray &r, EDGE *e);
// The ray against the edge's curve by curve type; another type records the warning
// UNKNOWN_CURVE and gives nothing.
hit *raytest_edge_curve(ray &r, EDGE *e);

// The curve given is the edge's, negated for a reversed edge, so its parameters run like the
// edge's.
hit *ray_straight_edge(ray &r, straight const &line, EDGE *e);
hit *ray_ellipse_edge(ray &r, ellipse const &ell, EDGE *e);
hit *ray_intcurve_edge(ray &r, intcurve const &ic, EDGE *e);

// Null, or one hit at ray parameter t on the start vertex, the edge or the end vertex, by
// where curve parameter u falls in the edge's range (resabs along the curve at the ends).
hit *edge_hit(double u, double t, double radius, curve const &c, EDGE *e, hit_type kind);

// Whether u lies within the edge's range: s < u < f, or s <= u < f after shifting by periods
// on a periodic curve. c is the edge's curve as above, or null to have it made here.
int param_within_edge(EDGE *e, double u, curve const *c);
