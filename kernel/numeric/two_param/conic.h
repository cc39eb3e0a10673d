#pragma once
// CONIC: the second-order model q(X, Y) = a X² + b Y² + c X + d Y + e of a two-parameter
// function around one evaluated point, in the frame of the principal axes of its second
// derivatives (origin at the point). Every answer is a vector from the point in that frame;
// the owning value (FVAL_2V) maps it to parameter space. Missing answers hold null.

#include "kernel/kernutil/vector/param.h"

// The flat extent of a degenerate model: the cube root of resnor when the library loaded
// (about 4.64e-4); later changes of resnor leave it alone.
extern double const DEGENERATE_FLAT_EXTENT;

class CONIC {
    double a_;
    double b_;
    double c_;
    double d_;
    double e_;

    // Negligible coefficients: strictly inside ±resnor (e: ±resabs).
    bool a_zero() const;
    bool b_zero() const;
    bool c_zero() const;
    bool d_zero() const;
    bool e_zero() const;

    // The zero of smaller magnitude along the line s·(x, y), or where q is stationary there
    // when the line misses the zero set.
    par_vec intersect_line_with_conic(double x, double y) const;
    friend class CONIC_probe;  // lets the tests reach the line intersection

public:
    // All five coefficients null (unset).
    CONIC();
    void overwrite(double a, double b, double c, double d, double e);
    bool unset() const;
    void reset();

    double a() const { return a_; }
    double b() const { return b_; }
    double c() const { return c_; }
    double d() const { return d_; }
    double e() const { return e_; }

    // a² + b² < resabs²: no usable curvature.
    bool degenerate() const;
    // The model depends on one coordinate only.
    bool parallel() const;
    bool positive() const;
    // An ellipse.
    bool closed() const;

    par_vec main_axisdir() const;
    // null when the dividing coefficient is negligible.
    double main_axisdist() const;
    double x_axisdist() const;
    double y_axisdist() const;
    par_vec x_axispoint() const;
    par_vec y_axispoint() const;
    par_vec main_axispoint() const;

    par_vec centre() const;
    par_vec nearpoint() const;
    par_vec farpoint() const;
    par_vec crossing_line_forward_dir() const;
    par_vec crossing_line_backward_dir() const;

    double minimum_flat_extent() const;
    par_vec minimum_flat_extent_step() const;
};
