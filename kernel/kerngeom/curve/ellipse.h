#pragma once
// ellipse: centre + cos t · major_axis + sin t · minor, minor = radius_ratio · (normal ×
// major_axis); a circle has ratio 1. Type 2, saved name "ellipse". Without a finite subset range
// it is periodic with period 2π and range [-π, π], with this system's π (3.1415926535898).

#include "kernel/kerngeom/curve/curve.h"

class ellipse : public curve {
public:
    position centre;
    unit_vector normal;
    vector major_axis;
    double radius_ratio;
    double param_off;  // carried by copies, never read, never saved

    // The origin, null normal and axis, ratio 0 and offset 0: undefined.
    ellipse();
    ellipse(position const &c, unit_vector const &n, vector const &major, double ratio, double offset = 0.0);
    ellipse(ellipse const &other) = default;
    ellipse &operator=(ellipse const &other) = default;
    ~ellipse() override;

    using curve::bound;
    using curve::point_perp;

    curve *make_copy() const override;
    bool operator==(curve const &other) const override;
    // A reflecting transform also reverses the normal, so every point keeps its parameter.
    curve &operator*=(transf const &t) override;
    curve &negate() override;
    int undef() const override;
    box bound(box const &region, transf const &t = NULL_REF) const override;
    box bound(interval const &range, transf const &t = NULL_REF) const override;
    box bound(position const &p0, position const &p1, transf const &t = NULL_REF) const override;
    curve_tancone tangent_cone(interval const &range, int approx = 0, transf const &t = NULL_REF) const override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    // Closed form for a circle, Newton iteration for a true ellipse (ITER_LIMIT_CUR when every
    // attempt fails).
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    // With repeat set, the minor axis this ellipse kept at an earlier call is reused when it was
    // made from the same normal, major axis and ratio; otherwise it is made again (and kept).
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
              int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;
    curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const override;
    int periodic() const override;
    int closed() const override;
    double param_period() const override;
    interval param_range(box const &region = NULL_REF) const override;
    // Circles in closed form; ellipses by 500 chords over a quarter turn.
    double length(double t0, double t1) const override;
    double length_param(double base, double len) const override;
    curve_extremum *find_extrema(unit_vector const &dir) const override;
    int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                       parameter &param = NULL_REF) const override;
    law *law_form() const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    vector minor_axis() const { return radius_ratio * (normal * major_axis); }
    ellipse operator-() const;
    void save_data() const;
    void restore_data();

    // The angle brought into [m - π, m + π) (m the mid-point of a finite subset range, else 0),
    // both edges lowered by resnor.
    double principal_param(double theta) const;
    // The angle moved by whole periods to lie nearest ref, then into a finite subset range when
    // a shift by periods gets it there.
    double nearest_param(double theta, double ref, double period) const;

private:
    // The kept minor axis and the normal, major axis and ratio it was made from (plain data,
    // so the ellipse still moves as bytes; copies carry it).
    mutable double kept_minor_[3] = {};
    mutable double kept_from_[7] = {};
    mutable int kept_valid_ = 0;
};

ellipse operator*(ellipse const &e, transf const &t);

// The registered restore function of "ellipse" (type 2).
curve *restore_ellipse();
