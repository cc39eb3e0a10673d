#pragma once
// Two spheres: a circle, a touching point, a coincidence or nothing.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class sphere;

// At most one record; only a circle goes through the box split.
surf_surf_int *int_sphere_sphere(sphere const &s1, sphere const &s2, box const &region = NULL_REF);

void int_sphere_sphere_anchor();
