#pragma once
// Offsets of curves lying on surfaces: the locus of a curve's points moved along the surface
// normal by a distance, the curve the offset surface carries where the original surface
// carried the curve. Exact where the surface and curve kinds allow (a translated curve on a
// plane, circles and ellipses on cones, cylinders, spheres and tori); otherwise a curve on the
// offset surface fitted through samples of the exact offset.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/curve_interp.h"

class curve;
class intcurve;
class pcurve;
class surface;

// c (null only for the degenerate edge at a cone's apex) with its parameter curve pc on sf (may
// be null), offset by d onto off over c's range [t0, t1]. New and the caller's, or null: a
// surface of another kind, an elliptical ellipse on a sphere, an apex edge whose offset is no
// circle. d exactly 0 gives a plain copy.
curve *zk_offset_surface_curve(curve const *c, pcurve const *pc, surface const *sf, surface const *off, double t0,
                               double t1, double d);

// p, c's point at t, moved along sf's normal by d (q), and the offset curve's derivative at t
// (dq).
void zk_offset_pos_tan(intcurve const *c, pcurve const *pc, surface const *sf, position const &p, double t, double d,
                       position &q, vector &dq);

// The parameter of p on c (guess may be NULL_REF): through the B-spline for an intcurve, by an
// osculating-circle iteration for an ellipse (at most 100 passes, the best parameter so far
// kept; the result in [-pi, pi) after the parameter offset is added), else c's own param.
double curve_param(curve const &c, position const &p, parameter const &guess);

// The fitter of an offset curve: every trial point is projected back onto the exact offset.
class zk_offset_curve_interp : public curve_interp {
    intcurve const *original_curve;
    pcurve const *original_pcurve;
    surface const *face_surface;
    double offset_distance;

public:
    // n points (negative when periodic) at params with their tangents; off (may be null) is the
    // surface the curve lies on, with uvs as the points' parameters there. The arrays and the
    // geometry stay the caller's and must outlive the fit.
    zk_offset_curve_interp(intcurve const *c, pcurve const *pc, surface const *sf, surface const *off, double d, int n,
                           double *params, position *points, vector *tangents, par_pos *uvs, double fitol);
    zk_offset_curve_interp(zk_offset_curve_interp const &other) = default;
    zk_offset_curve_interp &operator=(zk_offset_curve_interp const &other) = default;
    ~zk_offset_curve_interp() override;

    void true_point(double t, point_data &pd) const override;
    // A curve on the offset surface from the fitted B-spline and parameter curve.
    int_cur *make_int_cur() override;
};
