#pragma once
// Net surfaces: one face through two families of open wires that cross (the V wires and the U
// wires), on a net spline surface through every crossing, or on a plane when the whole net lies
// in one and its four outer wires close a loop.

class BODY;
class WIRE;
class corner;
class curve;
class plane;
class position;

// body (null first) is a sheet of one face through the nets' curves, each V and U wire of one
// coedge, each curve trimmed to its first and last crossing. Crossings further apart than tol
// raise CRVS_DO_NOT_INT; the wires are not changed. Answers 1; failures are raised.
int zk_net_wires(int num_v, BODY *const v_wires[], int num_u, BODY *const u_wires[], BODY *&body, int align,
                 double tol);

// 1 with body a planar sheet bounded by the outer wires when every wire lies in one plane and
// the four outer wires close a loop; else 0 (body null). The wires are not changed.
int zk_net_simplify_planar(int num_v, BODY *const v_wires[], int num_u, BODY *const u_wires[], BODY *&body,
                           int align);

// The U family turned (each wire reversed, their order reversed, or both) so that the first U
// wire starts where the first V wire starts; nothing when either first wire is closed. The
// body form reorders the U bodies as their wires. Both answer 0.
int zk_net_align_uv(int num_v, WIRE **v_wires, int num_u, WIRE **u_wires);
int zk_net_align_uv(int num_v, BODY **v_wires, int num_u, BODY **u_wires);

// Every crossing's t (on the V curve) and s (on the U curve) as fractions of the curves' ranges;
// the values along a closed curve unwrapped by one period so that they rise or fall steadily.
// CRVS_DO_NOT_INT for curves that do not cross, CRVS_INT_CROSS for values that go up and down.
int zk_net_find_crossings(corner **corners, int num_v, int num_u, curve **v_curves, curve **u_curves, double tol);

// Where the two curves cross: by curve-curve intersection (point set), else by the smallest
// distance between them when it is at most tol (point not set). t and s are fractions of the
// curves' ranges. 0 when they do not cross.
int zk_net_curve_crossing(curve *v_curve, curve *u_curve, double tol, position &point, double &t, double &s);

// How many crossings the distance minimum has found since the count was last cleared (reset
// non-zero clears it after answering): a hook for tests and benchmarks, which expect none where
// the curves truly cross.
int zk_net_distance_crossings(int reset = 0);

// The unwrapping of one row (or column) of crossing parameters of one curve, n values: raises
// CRVS_INT_CROSS on more than one rise and more than one fall in the cyclic walk; a closed curve's
// values are then moved by whole periods to rise or fall steadily.
void zk_net_unwrap_params(double *values, int n, int closed);

// Each curve trimmed to its first and last crossing, the crossing parameters renormalised to
// run from 0 to 1 along the trimmed curve.
void zk_cull_curves(corner **corners, int num_v, int num_u, curve **v_curves, curve **u_curves);

// Whether the wires, in order, touch end to end and the last touches the first.
int zk_wires_form_loop(int n, WIRE **wires);
// The four boundary wires (first V, last U, last V, first U) turned to run round one loop.
void zk_orient_boundary_loop(WIRE *first_v, WIRE *last_u, WIRE *last_v, WIRE *first_u);
BODY *zk_make_planar_net_body(WIRE *first_v, WIRE *last_v, WIRE *first_u, WIRE *last_u, plane const &pl);
