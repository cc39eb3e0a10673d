#pragma once
// The plane in which points or bounded curves lie, or the best plane through them, and
// whether a bounded curve is straight. Each answers 1 with the point and unit normal written,
// or 0; partial outputs may stay written on 0. Where the data leave the orientation open the
// axes of the active working coordinate system are taken. Nothing here raises.
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class bounded_curve;

// point = p1, normal along (p2 - p1) x (p3 - p1); 0 when that is zero.
int get_plane_from_points(position const &p1, position const &p2, position const &p3, position &point,
                          unit_vector &normal);
// The plane in which all n points lie within resabs; point = pts[0].
int get_plane_from_points(int n, position const *pts, position &point, unit_vector &normal);
// The least-squares plane through the centroid; the normal's sign is left as found.
int get_plane_from_non_planar_points(int n, position const *pts, position &point, unit_vector &normal);
int get_plane_from_curves(int n, bounded_curve *const *curves, position &point, unit_vector &normal);
// The best plane, its normal on the side from which the curves run anticlockwise.
int get_plane_from_non_planar_curves(int n, bounded_curve *const *curves, position &point, unit_vector &normal);
int is_curve_linear(bounded_curve *bc, position &point, unit_vector &dir, int &is_point);
