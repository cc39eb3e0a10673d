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
// the edge's; an end equal to the start (a whole ellipse) has 2 pi added.
int get_ellipse_parameters(EDGE *edge, position &centre, unit_vector &normal, vector &major_axis,
                           double &radius_ratio, double &start, double &end);
