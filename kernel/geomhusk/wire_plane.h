#pragma once
// Enquiries on a wire through the bounded curves of its edges, in the order along it: whether
// it lies in a plane (and which), its best plane when it does not, and whether it is straight.
// Each answers 1 for yes or found, else 0; nothing here raises.
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class WIRE;

// The plane the edges' curves lie in, in model space when model is set.
int is_planar_wire(WIRE *wire, position &point, unit_vector &normal, int model);
// The best plane through the edges' curves, each run the way its coedge runs, the normal on
// the side from which the wire runs anticlockwise.
int get_wire_plane(WIRE *wire, position &point, unit_vector &normal, int model);
// Every edge continues one straight line the same way; is_point for a wire of one point.
int is_linear_wire(WIRE *wire, position &point, unit_vector &direction, int &is_point);
