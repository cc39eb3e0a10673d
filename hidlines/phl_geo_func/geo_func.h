#pragma once
// Geometric questions the visibility stages ask in model space.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COSEDGE;
class ENODE;
class HFACE;
class MEDGE;
class SEDGE;
class SFACE;

// The direction at p, in the face's tangent plane, from the boundary into the face (the mean
// of both pieces at a corner node); the null vector when none is found. A null face is the
// co-sub-edge's own.
unit_vector direction_inside_the_face(HFACE *hface, COSEDGE *cosedge, position const &p, ENODE *node);
// 1 when d points into one of the faces along the sub-edge, -1 out of one, 0 undecided.
int front_or_back_side_of_face(SEDGE *sedge, ENODE *node, unit_vector const &d);
// The sub-face's sense, negated for a reversed face and again for a surface whose parameters
// turn the other way (hollow cone, sphere or torus; left-handed spline).
int orientation_of_surface(SFACE *sface);

// 1 when the mini-edges meet in space (not only in projection), with the parameters on their
// sub-edges; t1 and t2 come in as the crossing found in the view plane. Adjacent ones: 0.
int intersection_of_medges_in_space(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2);
int intersection_of_straights_in_space(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2);
int intersection_of_straight_and_elipse_in_space(MEDGE *straight, MEDGE *ellipse, parameter *t_straight,
                                                 parameter *t_ellipse);
// Alternating projection from t1, t2; 1 only when it closed in (to resabs, or after its last
// step to 0.01 of the shorter chord).
int intersection_of_curve_and_curve_in_space(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2);
