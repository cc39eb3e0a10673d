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
