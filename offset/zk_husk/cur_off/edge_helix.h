#pragma once
// Helical edges: the offset of a straight axis by a constant radius with a twist that grows
// linearly along it, one full turn per thread distance.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class EDGE;

// The helix about the axis from axis_start to axis_end, starting at radius along the part of
// start_direction across the axis; counterclockwise about the axis when right_handed is not 0.
// The offset body stays in the model as the edge's owner. A thread distance of 0 or a start
// direction along the axis fails before anything is made.
outcome api_edge_helix(position const &axis_start, position const &axis_end, vector const &start_direction,
                       double radius, double thread_distance, int right_handed, EDGE **helix_edge);
