#pragma once
// A plane and a sphere: a circle, a tangent point or nothing.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class ellipse;
class plane;
class sphere;

// At most one record, after the box split. reversed: the caller's pair was (sphere, plane),
// and the records describe the sphere as the first surface.
surf_surf_int *int_plane_sphere(plane const &pl, sphere const &sp, int reversed, box const &region = NULL_REF);

// A circle of the given centre, normal and radius: its major axis is normal × x, or normal × y
// when the first is short.
ellipse *make_int_circle(position const &centre, unit_vector const &normal, double radius);
// That circle's major axis.
inline vector int_circle_major_axis(unit_vector const &normal, double radius) {
    vector major = normal * vector(1, 0, 0);
    double length = major.len();
    if (length < 0.5) {
        major = normal * vector(0, 1, 0);
        length = major.len();
    }
    return major * (radius / length);
}

void int_plane_sphere_anchor();
