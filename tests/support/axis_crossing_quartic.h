#pragma once
// A quartic Bezier piece that the straight through its points at quartic_ta and quartic_tb
// crosses at about 80 degrees at quartic_ta: the curve runs through that straight's axis.

#include "kernel/kernutil/vector/position.h"
#include "outside/nurbkit/bs3_curve.h"

namespace obri_test {

// A quartic Bezier piece over [a, b].
inline bs3_curve quartic_bezier(position const (&p)[5], double a, double b) {
    double const knots[10] = {a, a, a, a, a, b, b, b, b, b};
    return bs3_curve_from_ctrlpts(4, 0, 0, 0, 5, p, nullptr, 0.0, 10, knots, 0.0);
}

double const quartic_start = -0.72559795241609004, quartic_end = -0.26777849083314198;
double const quartic_ta = -0.66383429616858047, quartic_tb = -0.39999647364751811;

inline bs3_curve axis_crossing_quartic() {
    position const pts[5] = {position(0.45070872812926077, 0.57106754298511353, 0.33213132609238061),
                             position(-0.746235555650131, 0.056746268614573214, -0.67528476525956149),
                             position(0.16082353622702272, -0.64588162242353708, 0.89272652359932847),
                             position(-0.98044567165944874, 0.68457451789013279, 0.49584350867364857),
                             position(0.7680791189097802, 0.84093917607788504, -0.43358912892897394)};
    return quartic_bezier(pts, quartic_start, quartic_end);
}

}  // namespace obri_test
