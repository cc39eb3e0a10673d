#pragma once
// undefc: an undefined curve known only at its ends, parameter 0 (start) and 1 (end): position,
// unit tangent and curvature vector at each. Evaluating anywhere else raises MIDDLE_OF_UNDEFC.
// Type 21, saved name "undefc".

#include "kernel/kerngeom/curve/curve.h"

class undefc : public curve {
public:
    position start_point;
    unit_vector start_dir;
    vector start_curv;
    position end_point;
    unit_vector end_dir;
    vector end_curv;

    // Every field zero.
    undefc();
    undefc(position const &sp, unit_vector const &sd, vector const &sc, position const &ep, unit_vector const &ed,
           vector const &ec);
    undefc(undefc const &other) = default;
    undefc &operator=(undefc const &other) = default;
    ~undefc() override;

    using curve::bound;
    using curve::point_perp;

    curve *make_copy() const override;
    // Curvature vectors scale with the inverse of the transform's scale.
    curve &operator*=(transf const &t) override;
    // The ends swapped, directions reversed, curvature vectors swapped unchanged.
    curve &negate() override;
    box bound(box const &region, transf const &t = NULL_REF) const override;
    box bound(interval const &range, transf const &t = NULL_REF) const override;
    box bound(position const &p0, position const &p1, transf const &t = NULL_REF) const override;
    curve_tancone tangent_cone(interval const &range, int approx = 0, transf const &t = NULL_REF) const override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    // Only at exactly 0 and exactly 1.
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
              int approx_ok = 0) const override;
    double eval_deriv_len(double t, int repeat = 0, int approx_ok = 0) const override;
    vector eval_curvature(double t, int repeat = 0, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;
    curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const override;
    int periodic() const override;
    int closed() const override;
    double param_period() const override;
    interval param_range(box const &region = NULL_REF) const override;
    double length(double t0, double t1) const override;
    double length_param(double base, double len) const override;
    curve_extremum *find_extrema(unit_vector const &dir) const override;
    // The tolerance is used as given.
    int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                       parameter &param = NULL_REF) const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    undefc operator-() const;
    void save_data() const;
    void restore_data();
};

undefc operator*(undefc const &u, transf const &t);

// The registered restore function of "undefc" (type 21).
curve *restore_undefc();
