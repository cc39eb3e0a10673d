#pragma once
// Offsets of one curve within a plane: each point moves across the curve in the plane by a
// distance law d(t), turned out of the plane about the tangent by the angle -w(t) of a twist
// law. Seen from the side N points to, a positive distance lies to the right of the direction
// of travel. Lines and circles with a constant distance and no twist are made exactly; every
// other case is an offset intcurve fitted through seven samples. Each result is new and the
// caller's (or null); laws are read, never consumed.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class COEDGE;
class curve;
class law;

// c over range. make_spline asks for an intcurve holding a B-spline where a line or circle
// would do. The zero tolerance is raised to resmch. A circle that collapses (its new radius
// within resabs of 0) becomes a degenerate curve at its centre.
curve *zk_offset_planar_curve(curve const &c, interval &range, double fitol, law *dist, law *twist,
                              unit_vector &normal, int make_spline, double zero_tol);

// The coedge's curve in the coedge's direction over its range, offset so that it starts at the
// coedge's start moved by offset: a constant distance law of |offset| and no twist.
curve *zk_offset_planar_coedge(COEDGE *coedge, vector const &offset, unit_vector const &normal, int make_spline,
                               double zero_tol);
// The same with a twist law. The distance always comes from the offset vector: dist is never
// read. normal may be NULL_REF: the plane is then found from the coedge's B-spline (null when
// it is not planar). Null for a coedge without edge geometry.
curve *zk_offset_planar_coedge(COEDGE *coedge, vector const &offset, law *dist, law *twist,
                               unit_vector const &normal, int make_spline, double zero_tol);

// The per-curve step of the wire offset: never makes splines; null for a curve that is neither
// straight, ellipse nor intcurve.
curve *zk_offset_wire_curve(curve const &c, unit_vector normal, law *dist, law *twist, interval range);
