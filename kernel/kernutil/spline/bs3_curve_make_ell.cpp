/*
 * Builds a range of an ellipse as a B-spline from its centre, normal, major axis and radius ratio.
 */
#include "kernel/kernutil/spline/bs3_curve_make_ell.h"

#include "kernel/kerngeom/curve/ellipse.h"

bs3_curve bs3_curve_make_ell(ellipse const &e, double t0, double t1, double, double &achieved) {
    // Negated so that a NaN bound is refused as well.
    if (!(t1 > t0))
        return nullptr;
    bs3_curve c = bs3_curve_make_ellipse(e.centre, e.normal, e.major_axis, e.radius_ratio, t0, t1);
    if (!is_null_ref(achieved))
        achieved = 0.0;
    return c;
}
