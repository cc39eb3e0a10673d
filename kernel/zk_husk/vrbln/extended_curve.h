#pragma once
// extended_curve: a light view of a curve that continues it beyond each end of its parameter
// range along the straight line of its end tangent, for slicing and slice searches that step
// past the ends. It holds the curve without owning it and computes each end once.

#include "kernel/kerngeom/curve/curve.h"

class extended_curve {
    curve *cur_;
    int start_set_ = 0;
    position start_pt_;
    vector start_tan_;
    int end_set_ = 0;
    position end_pt_;
    vector end_tan_;

public:
    explicit extended_curve(curve *c) : cur_(c) {}
    extended_curve(extended_curve const &) = default;
    extended_curve &operator=(extended_curve const &) = default;
    ~extended_curve() = default;

    void set_start();
    void set_end();
    int start_set() const { return start_set_; }
    int end_set() const { return end_set_; }

    // The point and nd derivatives at t; a non-periodic intcurve continues along its end
    // tangents outside its range. Any output may be null.
    void eval(double t, int nd, position &P, vector **derivs);
    // The foot of P; every non-periodic curve continues beyond its ends. The curve's subset
    // range is as it was afterwards, on every path.
    void point_perp(position const &P, position &foot, unit_vector &tangent, double const &guess, double &t);
    void point_perp(position const &P, position &foot, double const &guess, double &t);
};
