#pragma once
// Geometric questions the visibility stages ask in model space.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COSEDGE;
class ENODE;
class HFACE;
class SEDGE;

// The direction at p, in the face's tangent plane, from the boundary into the face (the mean
// of both pieces at a corner node); the null vector when none is found. A null face is the
// co-sub-edge's own.
unit_vector direction_inside_the_face(HFACE *hface, COSEDGE *cosedge, position const &p, ENODE *node);
// 1 when d points into one of the faces along the sub-edge, -1 out of one, 0 undecided.
int front_or_back_side_of_face(SEDGE *sedge, ENODE *node, unit_vector const &d);
