#pragma once
// Line integrals of moments along a coedge by repeated Simpson's rule: the step is halved
// until the error estimate from two successive rules meets the caller's absolute tolerance, up
// to 4096 segments. The integrand is a whole moments value per point, from a point routine of
// the calling surface's calculator; an end with two values (an angle on a periodic seam) is
// tried both ways and the combination with the smaller error estimate kept.
//
// The point routine is handed the caller's context (its per-face set-up) with every point, so
// calculators keep no state between calls and one calculator may call another.

#include "intersct/kernbody/massprop/moments.h"

class curve;
class par_pos;
class pcurve;
class interval;
class surface;
class position;
class vector;

// Where a point lies on the interval; alternative: the other value at either end, unset when
// the point has only one.
enum interval_state { interval_start = 0, interval_interior = 1, interval_end = 2, interval_alternative = 3 };
typedef interval_state range_pos;

// (P: the curve's point, NULL_REF with only a pcurve; D: its derivative, or the pcurve's
// (du/dt, dv/dt, 0); uv: the pcurve's point, (0, 0) without one; surface; where; allowances per
// unit of parameter for the volume, first and second moments; the caller's context).
typedef mass_property (*mass_point_function)(position const &P, vector const &D, par_pos const &uv,
                                             surface const &surf, interval_state where, double allow_volume,
                                             double allow_first, double allow_second, void const *context);
typedef area_property (*area_point_function)(position const &P, vector const &D, par_pos const &uv,
                                             surface const &surf, range_pos where, double allow_area,
                                             void const *context);

// The curve or the pcurve may be NULL_REF, not both. Tolerances are absolute bounds on the
// integral over the whole interval; running out of halvings is not an error, the estimates
// tell.
mass_property mass_simpson(curve const &cu, pcurve const &pc, interval const &range, surface const &surf,
                           mass_point_function fn, double tol_volume, double tol_first, double tol_second,
                           void const *context = nullptr);
// Stops on the area error alone; achieved (when not NULL_REF) gets the area error estimate.
area_property area_simpson(curve const &cu, pcurve const &pc, interval const &range, surface const &surf,
                           area_point_function fn, double tol_area, double &achieved,
                           void const *context = nullptr);
