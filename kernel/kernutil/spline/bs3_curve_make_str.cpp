/*
 * Builds a range of a line as a B-spline from its two end points.
 */
#include "kernel/kernutil/spline/bs3_curve_make_str.h"

#include "kernel/kerngeom/curve/straight.h"

bs3_curve bs3_curve_make_str(straight const &s, double t0, double t1, double, double &achieved) {
    if (!(t1 > t0))
        return nullptr;
    // The movement for one unit of parameter: with param_scale 2, t = 3 lies 6 times direction
    // from root_point.
    vector const step = s.param_scale * s.direction;
    bs3_curve c = bs3_curve_make_line(s.root_point + t0 * step, s.root_point + t1 * step, t0, t1);
    if (!is_null_ref(achieved))
        achieved = 0.0;
    return c;
}
