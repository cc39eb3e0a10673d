#pragma once
// The intersection of a sphere and an infinite circular cylinder as curves: vector laws of one
// input, each with its parameter interval.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class law;

// The sphere of centre sphere_centre and radius sphere_radius against the cylinder through
// axis_point along axis_direction with radius cylinder_radius. Stores the number of curves in
// *count and, when there are any, new arrays of that many laws and intervals in *laws and
// *ranges (delete[] by the caller, who also holds one use of every law in the array).
void sphere_cylinder_intersect(position sphere_centre, position axis_point, double sphere_radius,
                               double cylinder_radius, vector axis_direction, int *count, law ***laws,
                               interval **ranges);
