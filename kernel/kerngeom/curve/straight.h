#pragma once
// straight: the infinite straight line root_point + (t · param_scale) · direction. Type 1,
// saved name "straight". Every operation is a closed form and every derivative exact.
// A line of zero direction (restored from a zero vector) raises ZERO_LINE_DIR where a parameter
// is divided by its scale: param, the box's parameter range, length_param, test_point_tol.

#include "kernel/kerngeom/curve/curve.h"

class straight : public curve {
public:
    position root_point;
    unit_vector direction;
    double param_scale;

    // The origin, the null direction and scale 1: undefined.
    straight();
    // Stored as given: the direction is not normalised again.
    straight(position const &root, unit_vector const &dir, double scale = 1.0);
    straight(straight const &other) = default;
    straight &operator=(straight const &other) = default;
    ~straight() override;

    using curve::bound;
    using curve::point_perp;

    curve *make_copy() const override;
    bool operator==(curve const &other) const override;
    // The transformed direction · scale gives the new direction and scale.
    curve &operator*=(transf const &t) override;
    curve &negate() override;
    int undef() const override;
    box bound(box const &region, transf const &t = NULL_REF) const override;
    box bound(interval const &range, transf const &t = NULL_REF) const override;
    box bound(position const &p0, position const &p1, transf const &t = NULL_REF) const override;
    curve_tancone tangent_cone(interval const &range, int approx = 0, transf const &t = NULL_REF) const override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    // The foot on the subsetted line (clamped to a bounded end).
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
              int approx_ok = 0) const override;
    double eval_deriv_len(double t, int repeat = 0, int approx_ok = 0) const override;
    vector eval_curvature(double t, int repeat = 0, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;
    int periodic() const override;
    int closed() const override;
    double param_period() const override;
    interval param_range(box const &region = NULL_REF) const override;
    double length(double t0, double t1) const override;
    double length_param(double base, double len) const override;
    curve_extremum *find_extrema(unit_vector const &dir) const override;
    int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                       parameter &param = NULL_REF) const override;
    curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const override;
    law *law_form() const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    // The parameters of the line across a box: its projection on the direction, from the root.
    interval line_params(box const &region) const;
    // A reversed copy.
    straight operator-() const;
    void save_data() const;
    void restore_data();
};

straight operator*(straight const &s, transf const &t);

// The registered restore function of "straight" (type 1).
curve *restore_straight();
