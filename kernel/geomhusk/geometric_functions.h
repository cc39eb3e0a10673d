#pragma once
// Small measures and constructions on points, lines, planes and circles. A line is a position
// and a unit direction, a plane a position and a unit normal, a circle its centre, unit normal
// and radius. The functions only read their arguments and write their out-arguments; degenerate
// input gives a code (0 or -1) with the out-arguments untouched unless said otherwise, never an
// error. Angles are in radians, a turn being 6.2831853071796.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class pick_ray;

double distance_to_point(position const &p, position const &q);
// 0 when rounding makes the squared distance not positive.
double distance_to_line(position const &p, position const &r, unit_vector const &d);
int is_on_line(position const &p, position const &r, unit_vector const &d);
position proj_pt_to_line(position const &p, position const &r, unit_vector const &d);
position proj_pt_to_plane(position const &p, position const &r, unit_vector const &n);
double distance_to_plane(position const &p, position const &r, unit_vector const &n);
int is_on_plane(position const &p, position const &r, unit_vector const &n);
// Signed n . (p - r); the plane comes first.
double side_of_plane(position const &r, unit_vector const &n, position const &p);

// The index of the point nearest the target (the ray's line); on a tie the earlier point. 0
// when there are none.
int find_best_pt(int count, position const *pts, position const &target);
int find_best_pt(int count, position const *pts, pick_ray const &ray);

// The angle from a to b turning about axis, in [0, 6.2831853071796); 0 when a equals b, -1
// when any of them is zero (within resabs).
double angle_between(unit_vector const &a, unit_vector const &b, unit_vector const &axis);
double angle_between(vector const &a, vector const &b, unit_vector const &axis);

// The line (r, d) with the plane (q, n): 1 with t (in the units of d) and p = r + t d; -1 with
// t = 0 and p = r for a line in the plane; 0 for a line parallel to it off it.
int intersect_line_plane(position const &r, vector const &d, position const &q, unit_vector const &n, double &t,
                         position &p);
// Two planes: 0 when parallel; else d the unit vector of na x nb and p a point on both.
int intersect_plane_plane(position const &ra, unit_vector const &na, position const &rb, unit_vector const &nb,
                          position &p, unit_vector &d);
// The nearest points of two lines: 1 for lines that are not parallel; for parallel lines 0,
// p1 = r1 and p2 its foot on the second line.
int closest_points(position const &r1, unit_vector const &d1, position const &r2, unit_vector const &d2,
                   double &t1, position &p1, double &t2, position &p2);
// The points where the line (r, d) meets the circle, in out (room for two); answers how many.
// A line steeper than 45 degrees to the circle's plane (or running against its normal) meets it
// only where it pierces the plane on the circle.
int intersect_line_circle(position const &r, unit_vector const &d, position const &centre, unit_vector const &n,
                          double radius, position *out);
// x and y axes for z: x is the active WCS's x axis made perpendicular to z (from its y axis
// when z runs along its x axis).
void compute_axes_from_z(unit_vector const &z, unit_vector &x, unit_vector &y);
// The circle through three points: 1, or 0 for collinear points.
int circle_3_pos(position const &p1, position const &p2, position const &p3, position &centre, unit_vector &normal,
                 double &radius);
