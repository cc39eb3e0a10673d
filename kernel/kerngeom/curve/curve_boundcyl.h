#pragma once
// curve_boundcyl: a cylinder enclosing a piece of curve (root point, unit axis, radius). A
// radius of -1 means that no cylinder is known. Plain data.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class curve_boundcyl {
    position root_;
    unit_vector axis_;
    double radius_;

public:
    // No cylinder: radius -1 (root at the origin, axis null).
    curve_boundcyl() : root_(0.0, 0.0, 0.0), axis_(null_unitvec), radius_(-1.0) {}
    curve_boundcyl(position const &root, unit_vector const &axis, double radius)
        : root_(root), axis_(axis), radius_(radius) {}
    curve_boundcyl(curve_boundcyl const &) = default;
    curve_boundcyl &operator=(curve_boundcyl const &) = default;

    position const &root_point() const { return root_; }
    unit_vector const &axis() const { return axis_; }
    double radius() const { return radius_; }
    void set_radius(double r) { radius_ = r; }
};
