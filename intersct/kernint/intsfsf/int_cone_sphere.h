#pragma once
// A cone or cylinder and a sphere. Where the apex lies against the sphere, read from the
// sphere's silhouette seen from the apex, decides the case: inside gives one closed curve,
// on the sphere a point, a ring and the point, or a tear-drop through the apex, outside
// nothing, circles, rings, figures of eight or tangent points. Circles are exact; other
// curves are fitted through generator points.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class cone;
class sphere;

// The records after the box split. reversed: the caller's pair was (sphere, cone), and index
// 0 of the records describes the sphere.
surf_surf_int *int_cone_sphere(cone const &co, sphere const &sp, int reversed, box const &region = NULL_REF);

void int_cone_sphere_anchor();
