#pragma once
// bounded_curve: a private copy of one curve with a start and an end parameter, the view of a
// piece of curve that applications measure, pick, trim, split and rebuild without touching the
// model. Not an entity: never saved, never recorded, deleted by whoever received it. The
// kinds bounded_arc (an ellipse), bounded_line (a straight) and bounded_point (a degenerate
// curve) fix the curve's kind; the base holds any curve.
//
// The range keeps start < end; on a periodic curve both ends lie in the curve's base range or
// one period beyond it. Every parameter handed back by param, point_perp, test_point and
// test_point_tol is brought into the range (adjust_parameter). The evaluation flags passed
// through are the curve's own (repeat, approx_ok).
#include <stdio.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs3_curve.h"

class EDGE;
class degenerate_curve;
class pick_ray;
class plane;
class straight;

class bounded_curve {
    curve *curve_;
    double start_;
    double end_;

    // Brings t into the curve's base range by whole periods at once (any distance ends).
    double map_parameter_into_range(double t) const;

protected:
    // Reporting on: a message for a zero range; no curve installs a null straight over 0 to 1
    // (with its message).
    void make_valid(int report);
    // Replaces (and deletes) the curve; 0 for a null curve, which changes nothing.
    int set_obri_curve(curve *c);

public:
    // No curve and the range 0 to 1: only while a subclass constructor runs.
    bounded_curve();
    bounded_curve(bounded_curve const &other);
    // Copies the other's curve: two bounded curves never share one.
    bounded_curve &operator=(bounded_curve const &other);
    // A copy of c (which must be given) over t0 to t1.
    bounded_curve(curve const *c, double t0, double t1);
    // A copy of c from the parameter of p0 to that of p1; on a periodic curve the end goes a
    // whole period round when the points coincide and is never below the start.
    bounded_curve(curve const *c, position const &p0, position const &p1);
    // The edge's curve (which it must have) under t (null: none), reversed with the edge, over
    // the edge's range.
    bounded_curve(EDGE *edge, transf const *t);
    virtual ~bounded_curve();

    // ---- virtual operations
    virtual int is_point() const;
    virtual int is_line() const;
    virtual int is_arc() const;
    virtual void debug(char const *leader, FILE *fp = debug_file_ptr) const;
    // A new object of the same kind, transformed by t when given.
    virtual bounded_curve *copy(transf const *t = nullptr) const;
    virtual void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
                      int approx_ok = 0) const;
    // The parameter of the curve point nearest the ray's line.
    virtual double eval_t(pick_ray const &ray) const;
    virtual position eval_position(double t, int repeat = 0, int approx_ok = 0) const;
    virtual vector eval_deriv(double t, int repeat = 0, int approx_ok = 0) const;
    virtual double eval_deriv_len(double t, int repeat = 0, int approx_ok = 0) const;
    virtual vector eval_curvature(double t, int repeat = 0, int approx_ok = 0) const;
    virtual double approx_error() const;
    virtual double param(position const &p, parameter const &guess = NULL_REF) const;
    virtual void point_perp(position const &p, position &foot, unit_vector &tangent,
                            parameter const &guess = NULL_REF, parameter &param = NULL_REF) const;
    // The range stays.
    virtual bounded_curve &operator*=(transf const &t);
    // The curve reversed and the range (-end, -start).
    virtual bounded_curve &negate();
    virtual double length(double t0, double t1) const;
    virtual double length_param(double base, double len) const;
    virtual curve_extremum *find_extrema(unit_vector const &dir) const;
    virtual int test_point_tol(position const &p, double tol, parameter const &guess = NULL_REF,
                               parameter &param = NULL_REF) const;
    // The curve is periodic and this bounded curve is closed.
    virtual int periodic() const;
    // The curve is closed and the end points coincide within resabs.
    virtual int closed() const;
    virtual double param_period() const;
    // Null unless start <= t <= end and the curve splits: then a new bounded curve over the
    // part before t, while this one keeps the part after it.
    virtual bounded_curve *split(double t, position const &p = NULL_REF);
    // An ellipse's normal, a planar intcurve's plane normal, else the zero vector.
    virtual unit_vector get_normal() const;
    // 1 when the curve was cut at p, 0 when only the end parameter moved.
    virtual int change_start_pt(position const &p);
    virtual int change_end_pt(position const &p);
    // A new edge over a copy of the curve, null when it cannot be made.
    virtual EDGE *make_edge() const;
    virtual int is_in_parallel_plane(unit_vector const &n) const;
    virtual int is_in_plane(position const &p, unit_vector const &n) const;

    // ---- non-virtual operations
    double param(position const &p, double const *guess) const;
    curve *get_obri_curve() const { return curve_; }
    double get_start_param() const { return start_; }
    double get_end_param() const { return end_; }
    position get_start_pt() const { return eval_position(start_); }
    position get_end_pt() const { return eval_position(end_); }
    unit_vector get_start_dir() const { return eval_direction(start_); }
    unit_vector get_end_dir() const { return eval_direction(end_); }
    double get_range() const { return end_ - start_; }
    double param_from_01(double x) const { return start_ + (end_ - start_) * x; }
    double param_to_01(double t) const;
    void set_parameter_range(double t0, double t1);
    double set_start_param(double t);
    double set_end_param(double t);
    double set_start_t(position const &p, parameter const &guess = NULL_REF);
    double set_end_t(position const &p, parameter const &guess = NULL_REF);
    // A copy over the curve's whole range, when it has a non-empty one.
    bounded_curve *get_full_curve() const;
    box bound() const;
    int test_point(position const &p, parameter const &guess = NULL_REF, parameter &param = NULL_REF) const;
    unit_vector eval_direction(double t, int repeat = 0, int approx_ok = 0) const;
    // A new B-spline between start and end, owned by the caller (bs3_curve_delete).
    bs3_curve make_bs3_curve() const;
    // Which side of the curve p lies, seen along n: 1, -1, or 0 on it.
    int get_side(unit_vector const &n, position const &p) const;
    // The parameter step that moves about tol along the curve at t.
    double get_parameter_tolerance(double t, double tol) const;
    // Into the range by whole periods; a t in the gap of a short periodic range goes to the
    // nearer end's side.
    double adjust_parameter(double t) const;
    int obri_type() const;
    char const *type_name() const;
    // A new bounded curve on the plane, owned by the caller; null for a kind not handled
    // (only straights, ellipses and intcurves are) or an ellipse that fails.
    bounded_curve *project_to_plane(plane const &pl) const;
};

class bounded_arc : public bounded_curve {
public:
    // The unit circle about the origin in the xy plane, a whole turn.
    bounded_arc();
    bounded_arc(bounded_arc const &other);
    bounded_arc &operator=(bounded_arc const &other) = default;
    // A whole circle, its start on the x axis that compute_axes_from_z gives for the normal.
    bounded_arc(position const &centre, double radius, unit_vector const &normal);
    bounded_arc(position const &centre, unit_vector const &normal, vector const &major_axis, double ratio,
                double start, double end);
    // The circle through three points from p1, to p3 unless full; COLLINEAR_POINTS for
    // collinear points.
    bounded_arc(position const &p1, position const &p2, position const &p3, int full);
    // From start to end about centre, turning about a x b (or normal when that is zero or
    // along normal); a zero angle makes a whole circle.
    bounded_arc(position const &centre, position const &start, position const &end, unit_vector const &normal);
    // On the diameter p1 p2: a half circle, or a whole one when full.
    bounded_arc(position const &p1, position const &p2, unit_vector const &normal, int full);
    bounded_arc(EDGE *edge, transf const *t);
    ~bounded_arc() override;

    int is_arc() const override;
    bounded_curve *copy(transf const *t = nullptr) const override;
    unit_vector get_normal() const override;
    int change_start_pt(position const &p) override;
    int change_end_pt(position const &p) override;

    position get_center() const;
    double get_radius() const;
    double get_radius_ratio() const;
    vector get_major_axis() const;
    double get_subtend() const { return get_range(); }
    // 0 (forward) when the normal's z component is positive, else 1 (reversed).
    int get_sense() const;
    void set_center(position const &c);
    void set_normal(unit_vector const &n);
    void set_major_axis(vector const &v);
    void set_radius(double r);
    void set_radius_ratio(double r);
};

class bounded_line : public bounded_curve {
public:
    // Along +x from the origin over 0 to 1.
    bounded_line();
    bounded_line(bounded_line const &other);
    bounded_line &operator=(bounded_line const &other) = default;
    bounded_line(position const &p1, position const &p2);
    bounded_line(straight &s, double t0, double t1);
    bounded_line(position const &root, unit_vector const &dir, double length);
    bounded_line(EDGE *edge, transf const *t);
    ~bounded_line() override;

    int is_line() const override;
    bounded_curve *copy(transf const *t = nullptr) const override;
    // Not clamped to the range.
    double eval_t(pick_ray const &ray) const override;
    int change_start_pt(position const &p) override;
    int change_end_pt(position const &p) override;
    EDGE *make_edge() const override;
};

class bounded_point : public bounded_curve {
public:
    bounded_point();
    bounded_point(bounded_point const &other);
    bounded_point &operator=(bounded_point const &other) = default;
    explicit bounded_point(position const &p);
    explicit bounded_point(degenerate_curve const &d);
    // At the edge's start under t, over the edge's range.
    bounded_point(EDGE *edge, transf const *t);
    ~bounded_point() override;

    int is_point() const override;
    bounded_curve *copy(transf const *t = nullptr) const override;
};

// The edge's bounded curve, in model space when model is set; null when none is made.
bounded_curve *get_bounded_curve(EDGE *edge, int model);
// A plain bounded curve (not an arc) over that ellipse.
bounded_curve *new_ellipse(position const &centre, unit_vector const &normal, vector const &major_axis,
                           double ratio, double start, double end);
bounded_curve *new_line(position const &p1, position const &p2);
bounded_curve *new_point(position const &p);
// The line moved by distance in its plane with normal n; null for a null line or one that
// runs along n either way.
bounded_line *create_line_offset(bounded_line *line, double distance, unit_vector const &n);
double degrees_to_radians(double x);
double radians_to_degrees(double x);
// t brought below e by whole periods p, then up to s or beyond (unmoved when p is not
// positive): whether it then lies in [s, e].
bool fold_into_range(double &t, double s, double e, double p);
