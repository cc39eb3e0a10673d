#pragma once
// Small geometric functions of the sweeping operations on coedges, ellipses and bodies. A
// coedge, edge or body that is missing, or an edge of another kind of curve, gives 0, FALSE or
// the zero vector.

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BODY;
class COEDGE;

// Running direction of a coedge on a straight edge.
unit_vector zk_coedge_direction(COEDGE *c);
// normalise(a + b).
unit_vector zk_av_tangent(unit_vector const &a, unit_vector const &b);
int zk_straight_coedge(COEDGE *c);
int zk_elliptical_coedge(COEDGE *c);
int zk_circular_coedge(COEDGE *c);
// The ellipse projected orthogonally onto the plane.
ellipse zk_project_ellipse(ellipse const &e, plane const &pl);
// The ellipse similar to e, centred on e's axis in the parallel plane through p, passing
// through p.
ellipse zk_parallel_ellipse(ellipse const &e, position p);
int zk_number_faces(BODY *b);
