#pragma once
// Point in loop on sphere and torus faces. A straight ray leaves these surfaces, so the path is
// a circle of the surface: on the sphere the great circle through the test point and a loop
// vertex; on the torus the circle about the axis through the test point and, when that misses
// the loop, the tube circle through a point of it. The loop is cut by a surface holding the
// circle and the containment next to the first crossing after the test point decides.
// Registered under the sphere's and the torus's surface types.

#include "kernel/kernutil/callback/point_face_containment.h"

class LOOP;
class face_face_int;
class position;
class sphere;
class torus;
class transf;

// The surface is already placed by tr and negated for the face's sense; tr carries the loop's
// geometry into the test point's space. With multi_loop every loop after the given one in its
// face counts as well.
point_face_containment point_in_sphere_loop(position const &point, LOOP *loop, transf const &tr, sphere const &sph,
                                            int multi_loop);
point_face_containment point_in_torus_loop(position const &point, LOOP *loop, transf const &tr, torus const &tor,
                                           int multi_loop);

// The torus's answer from the crossings of its circle (ordered by parameter) about the test
// point at parameter t: the record after t (on a closed circle the first when none is), its
// containment before it, or when that is unknown the containment after the record before t.
// A crossing at the point is the boundary.
point_face_containment torus_neighbour_rule(face_face_int const *list, double t, int closed, position const &point);

void sphere_torus_loops_anchor();
