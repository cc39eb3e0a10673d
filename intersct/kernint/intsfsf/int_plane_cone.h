#pragma once
// A plane and a cone or cylinder: the exact conic section. A flat cone is a plane; a plane
// through the apex gives straight generators (or the apex alone); a closed section is an
// ellipse; an open one (hyperbola or parabola) is represented within the box by exact rational
// quadratic arcs.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class plane;
class cone;

// The records after the box split (but a flat cone's, which are the plane-plane intersector's
// as they come, and an isolated apex). reversed: the caller's pair was (cone, plane), and the
// records describe the cone as the first surface. Without a box an open section gives none.
// Raises NO_INT_POINT when an arc that turns beyond its chord has no shoulder point, and
// NO_SHOULDER when an arc's control apex line misses the cone.
surf_surf_int *int_plane_cone(plane const &pl, cone const &co, int reversed, box const &region = NULL_REF);

void int_plane_cone_anchor();
