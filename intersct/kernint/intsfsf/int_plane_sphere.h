#pragma once
// A plane and a sphere: a circle, a tangent point or nothing.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class ellipse;
class plane;
class sphere;

// At most one record, after the box split. reversed: the caller's pair was (sphere, plane),
// and the records describe the sphere as the first surface.
surf_surf_int *int_plane_sphere(plane const &pl, sphere const &sp, int reversed, box const &region = NULL_REF);

// A circle of the given centre, normal and radius: its major axis is normal × x, or normal × y
// when the first is short.
ellipse *make_int_circle(position const &centre, unit_vector const &normal, double radius);

void int_plane_sphere_anchor();
