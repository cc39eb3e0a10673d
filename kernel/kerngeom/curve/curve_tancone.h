#pragma once
// curve_tancone: a cone bounding the tangent directions of a piece of curve. Plain data.

#include "kernel/kernutil/vector/unit_vector.h"

class curve_tancone {
public:
    unit_vector axis;
    double angle;     // half angle, radians
    int approx_flag;  // set when the cone may be approximate (intersection curves)
    int other_flag;   // 0 for every kind of this library

    curve_tancone(unit_vector const &ax, double half_angle, int approx, int other)
        : axis(ax), angle(half_angle), approx_flag(approx), other_flag(other) {}
    curve_tancone(curve_tancone const &) = default;
    curve_tancone &operator=(curve_tancone const &) = default;
};
