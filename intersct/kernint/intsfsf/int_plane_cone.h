#pragma once
// A plane and a cone or cylinder: the exact conic section. A flat cone is a plane; a plane
// through the apex gives straight generators (or the apex alone); a closed section is an
// ellipse; an open one (hyperbola or parabola) is represented within the box by exact rational
// quadratic arcs.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs_handles.h"

class plane;
class cone;

// The records after the box split (but a flat cone's, which are the plane-plane intersector's
// as they come, and an isolated apex). reversed: the caller's pair was (cone, plane), and the
// records describe the cone as the first surface. Without a box an open section gives none.
// Raises NO_INT_POINT when an arc that turns beyond its chord has no shoulder point, and
// NO_SHOULDER when an arc's control apex line misses the cone.
surf_surf_int *int_plane_cone(plane const &pl, cone const &co, int reversed, box const &region = NULL_REF);

// The rational quadratic arc of the cone's section from P0 to P1 with those unit tangents,
// caller-owned; null when the two are on one straight line, when the tangents are opposite
// (they have no control apex) or the arc degenerates. Raises NO_SHOULDER when the line from
// the chord's midpoint towards the control apex misses the cone.
bs3_curve make_conic_segment(position const &P0, unit_vector const &T0, position const &P1, unit_vector const &T1,
                             cone const &co);

void int_plane_cone_anchor();
