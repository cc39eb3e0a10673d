#pragma once
// Enquiries on the curve of an edge, in model space: the positions of its ends and the data of
// an elliptical edge, mapped by the transform of the edge's top-level body when it has one.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class EDGE;

// FALSE, the positions untouched, when the edge has no curve.
int get_curve_ends(EDGE *edge, position &start, position &end);
// FALSE, the arguments untouched, when the edge's curve is not an ellipse. The parameters are
// the edge's; an end within resabs of the start (a whole ellipse) has 2 pi added.
int get_ellipse_parameters(EDGE *edge, position &centre, unit_vector &normal, vector &major_axis,
                           double &radius_ratio, double &start, double &end);

// The edge has a curve and its end vertices coincide (as stored, without the placement).
int is_closed_curve(EDGE *edge);
// Along the edge in model space; 0 when no bounded curve is made.
double curve_length(EDGE *edge);
// Of the edge's ellipse in model space; r is 0 and the answer 0 for another kind.
int get_curve_radius(EDGE *edge, double &radius);
int get_curve_center(EDGE *edge, position &centre);
int get_curve_major_axis(EDGE *edge, vector &major_axis);
// The plane normal of the edge's curve in model space; 0 when it has none.
int get_curve_normal(EDGE *edge, unit_vector &normal);
// The bounded curve's range in model space.
int get_curve_parameter_range(EDGE *edge, double &start, double &end);
