#pragma once
// Free faces (no shell) on a cone, a sphere or a torus between the angles given (radians). A
// start angle above the end angle runs backwards: the face covers the angles between the two.
// An angle range of a whole turn or more is closed: its sides are left out, and each boundary
// across it is a loop of one closed edge (none where it collapses to a point). The face lies
// to the left of its coedges seen from outside (the surface's normal side). Null for input
// that describes no face.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class FACE;

// On the cone through the base ellipse (centre, axis, major axis, ratio) with the half-angle
// given by its sine and cosine (a cylinder when the sine is 0), from the base to the height
// given along the axis and between the angles from the major axis about the axis.
FACE *make_cnface(position const &centre, unit_vector const &axis, vector const &major_axis, double ratio,
                  double sine, double cosine, double start_angle, double end_angle, double height);

// On the sphere, between the latitudes (from the equator towards the pole, in [-π/2, π/2]) and
// the longitudes (from the origin direction about the pole).
FACE *make_spface(position const &centre, double radius, unit_vector const &origin_dir, unit_vector const &pole,
                  double latitude_start, double latitude_end, double longitude_start, double longitude_end);

// On the torus about the normal through the centre, between the angles round the tube and
// about the axis; both angles are 0 at the origin point (a point of the torus).
FACE *make_trface(position const &centre, unit_vector const &normal, double major_radius, double minor_radius,
                  position const &origin, double tube_start, double tube_end, double axis_start, double axis_end);
