#pragma once
// Curves of coedges and edges for the husk's callers: a coedge's curve in working coordinates
// or as a plain copy in the coedge's direction, an edge's parameters in the curve's terms, the
// B-spline of a coedge and the fit tolerance for interpolating a curve.

#include "kernel/kernutil/vector/param.h"
#include "outside/nurbkit/bs_handles.h"

class COEDGE;
class EDGE;
class curve;
class transf;

// "zk_curdef": at 30 zk_wcs_curve traces its arguments and senses.
class module_debug;
extern module_debug zk_curdef_module_header;

// A new curve: the edge's curve under btrans, reversed when exactly one of the coedge and its
// edge is; start and end are the edge's parameters, or for a reversed coedge the negated end
// and start. Null for a null coedge or one without an edge or a curve.
curve *zk_wcs_curve(COEDGE *coedge, transf const &btrans, parameter &start, parameter &end);
// The tolerance for interpolating c over [t0, t1], by the double option "fitol_curve_interp"
// (read by name; absent it counts as 0): below 0 resfit; above 0 the value; at 0 resfit times
// the length; neither of the last two below 10 resabs.
double curve_set_fitol(curve const &c, double t0, double t1);
// A new copy of the edge's curve, negated when the coedge's sense differs from the edge's;
// null without a coedge, edge or curve.
curve *zk_coedge_curve(COEDGE *coedge);
// The edge's start and end parameters, both negated when the edge is reversed.
void zk_get_params(EDGE *edge, double &t0, double &t1);
// A new B-spline of the edge's curve over the edge, within resabs, running in the coedge's
// direction; null without a coedge, edge or curve.
bs3_curve bs3c_from_coedge(COEDGE const *coedge);
