#pragma once
// Shapes the offsetting tests and benchmarks share: a planar cubic B-spline curve of a given
// number of spans (a gentle wave in z = 0) and a bicubic B-spline bump over a square.

#include <math.h>

#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace spacer_test {

inline bs3_curve wave_bs3(int spans) {
    int const n = spans + 3;
    std::vector<position> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(2.0 * i, 0.5 * sin(0.7 * i), 0.0);
    std::vector<double> knots;
    for (int i = 0; i < 4; ++i)
        knots.push_back(0.0);
    for (int i = 1; i < spans; ++i)
        knots.push_back(i);
    for (int i = 0; i < 4; ++i)
        knots.push_back(spans);
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, n, pts.data(), nullptr, 0.0, (int)knots.size(), knots.data(), 0.0);
}

// 4 x 4 control points over [0, 9] x [0, 9], one bicubic patch with a bump in the middle.
inline bs3_surface bump_bs3() {
    std::vector<position> pts;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pts.emplace_back(3.0 * i, 3.0 * j, (i == 1 || i == 2) && (j == 1 || j == 2) ? 1.5 : 0.0);
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, pts.data(), nullptr, 0.0, 8, knots, 8, knots, 0.0);
}

}  // namespace spacer_test
