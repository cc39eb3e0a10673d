#pragma once
// SFN_CURVE_POINT: what a surface function records at each traced point of a zero curve: the
// tangent magnitudes of the span that ends at the point (in curve order, whichever way the
// tracer moved), the curve's tangent in each surface's parameters and its 3D unit tangent.

#include "intersct/kernint/march/surf_fval.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/two_param/fn2_curve.h"

class SFN_CURVE_POINT : public FN2_CURVE_POINT {
public:
    double lambda_start = null;  // at the start of the span into this point
    double lambda_end = null;    // at its end (here)
    par_vec base_dir = par_vec(0.0, 0.0);
    par_vec other_dir = par_vec(0.0, 0.0);
    unit_vector tangent;

    SFN_CURVE_POINT(FVAL_2V const &v, par_dir const &duv) : FN2_CURVE_POINT(v, duv) {}

    SURF_FVAL &sfval() const { return static_cast<SURF_FVAL &>(fval()); }
    SFN_CURVE_POINT *next_point() const { return static_cast<SFN_CURVE_POINT *>(next()); }
};

// The end span from a traced point P (unit direction v towards S) to a terminator at S (unit
// direction w there), K the curve's curvature vector at P (unset counts as zero): the inner
// control points next to P and next to S; returns the magnitude at P.
double SFN_terminator_span(position const &P, unit_vector const &v, position const &S, unit_vector const &w,
                           vector const &K, position &nearP, position &nearS);
// The same into a black hole at S, whose direction is free in the tangent plane with normal N.
double SFN_black_hole_span(position const &P, unit_vector const &v, position const &S, vector const &K,
                           unit_vector const &N, position &nearP, position &nearS);
