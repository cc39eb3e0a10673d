#pragma once
// Crossings of projected mini-edges in the view plane: each is a segment, or the circular arc
// through its three projected points. A crossing is given as the fraction along each piece
// (0 at its start, 1 at its end) or, from the top call, as the parameter on each sub-edge.

#include "kernel/kernutil/vector/param.h"

class MEDGE;

// 1 when the projections cross, with the parameters on the two sub-edges; 0 otherwise, also
// when the geometry raised (the error is kept from the caller; an interrupt stays pending).
int intersection_of_projected_medges(MEDGE *m1, MEDGE *m2, parameter &t1, parameter &t2);
// The circle through the three projected points of a curved mini-edge; 0 for a straight, none
// or points in a line.
int parameters_of_circle(MEDGE *medge, par_pos &centre, double &radius);
int straight_straight(MEDGE *m1, MEDGE *m2, double *lambda1, double *lambda2);
int intersection_arc_and_straight(MEDGE *arc, MEDGE *straight, double *lambda_arc, double *lambda_straight);
int intersection_arc_and_arc(MEDGE *m1, MEDGE *m2, double *lambda1, double *lambda2);
// 1 when q lies on the piece at a fraction between the pair's end tolerance and 1 less it.
int parameter_on_medge(MEDGE *medge, par_pos const &centre, par_pos const &q, double *lambda);
// The two points of the circle on the line through p along d (equal for a tangent); 0 when
// they miss.
int intersection_circle_and_straight(par_pos const &centre, double radius, par_pos const &p, par_vec const &d,
                                     par_pos &q1, par_pos &q2);
