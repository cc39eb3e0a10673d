#pragma once
// Space B-spline curves: the bs3_curve_ calls. Every maker, copy and restore returns a new
// curve owned by the caller (null on failure); delete frees it and clears the handle.
//
// The calls typed on the core library's curve classes (make_cur, make_str and make_ell on a
// `curve`, intcurve_invert on an `intcurve`, bs3_curve_check on a check_status_list) join with
// those classes, as thin adaptors over bs3_curve_evaluator, make_line, make_ellipse, invert and
// bs3_curve_check_codes: nurbkit cannot see the classes from below.

#include <stdio.h>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

// A cone of directions: unit axis and half angle (radians).
struct bs3_curve_tancone {
    unit_vector axis;
    double angle;
};

// A cylinder about a line: a point on the axis, the unit axis, the radius (negative: none).
struct bs3_cylinder {
    position root;
    unit_vector axis;
    double radius;
};

// A point of the fitted curve's source: position and derivatives at a parameter.
class bs3_curve_evaluator {
public:
    virtual ~bs3_curve_evaluator();
    // P and D1 at t; D2 may be requested (null pointer: not wanted).
    virtual void eval(double t, position &P, vector &D1, vector *D2) const = 0;
    // A bound on the distance over [a, b] between the source and the cubic through its points
    // and first derivatives at a and b, as evaluated (rounding included); HUGE_VAL when none is
    // known. A fit not asked for its error keeps a span so bounded within its target unmeasured.
    virtual double hermite_bound(double a, double b) const;
    // The most samples a fit may take (0: the library's own bound, which a smaller one lowers):
    // a source whose fit feeds a costlier one bounds it, and the fit reports the error reached.
    virtual size_t max_points() const;
};

// ---- copy and delete
bs3_curve bs3_curve_copy(bs3_curve c);
void bs3_curve_delete(bs3_curve &c);

// ---- making
// knots: num_pts + degree + 1 (full) or num_pts + degree - 1 (without the outermost pair);
// weights only when rational. Null when the data do not make a curve.
bs3_curve bs3_curve_from_ctrlpts(int degree, int rational, int closed, int periodic, int num_pts,
                                 position const *ctrlpts, double const *weights, double ctrlpt_tol,
                                 int num_knots, double const *knots, double knot_tol,
                                 int const &dimension = NULL_REF);
// New arrays (delete[]): degree, rational flag, form (0 open, 1 closed, 2 periodic), points,
// weights (null unless rational), the full knot vector.
void bs3_curve_to_array(bs3_curve c, int &degree, int &rational, int &form, int &num_pts,
                        position *&ctrlpts, double *&weights, int &num_knots, double *&knots);
// Fit to the evaluator over [t0, t1] within tol (0: resabs); achieved written when given.
bs3_curve bs3_curve_make_cur(bs3_curve_evaluator const &source, double t0, double t1, double tol,
                             double &achieved);
// The straight line P0 to P1 over [t0, t1].
bs3_curve bs3_curve_make_line(position const &P0, position const &P1, double t0, double t1);
// The ellipse centre + major cos a + (normal x major) ratio sin a, for a in [a0, a1]: rational
// quadratic arcs with knots at their angles.
bs3_curve bs3_curve_make_ellipse(position const &centre, vector const &normal, vector const &major,
                                 double ratio, double a0, double a1);
bs3_curve bs3_curve_make_rho_conic(position const &P0, position const &Xc, position const &P1,
                                   double rho, double tol, double &achieved);
// Through the points in order (chord-length parameters), end directions when given.
bs3_curve bs3_curve_interp(int n, position const *pts, unit_vector const &start_dir,
                           unit_vector const &end_dir, double tol, double &achieved);
// Cubic through the points with end derivatives; knots: n + 4 (first and last three times).
bs3_curve bs3_curve_interp_knots(int n, position const *pts, double const *knots, vector const &d0,
                                 vector const &d1);
bs3_curve bs3_curve_hermite_interp(int n, position const *pts, vector const *derivs,
                                   double const *params);
// Cubic Bezier spans over the parameters: k = 2, 2n points (interior points implied, C1);
// k = 3, 3n - 2 points (C0).
bs3_curve bs3_curve_construct(int n, position const *ctrl, double const *params, int k);
bs3_curve bs3_curve_from_bs2(bs2_curve c);
bs3_curve bs3_curve_cub_fit_to_conic(bs3_curve c, double tol);

// ---- evaluation
void bs3_curve_eval(double t, bs3_curve c, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF);
position bs3_curve_position(double t, bs3_curve c);
// The number of derivatives delivered (up to 5) into the non-null slots of derivs; side +1
// from above, -1 below, 0 none.
int bs3_curve_evaluate(double t, bs3_curve c, position &P, vector **derivs = nullptr, int nd = 0,
                       int side = 0);
int bs3_curve_accurate_derivs(bs3_curve c);
position bs3_curve_start(bs3_curve c);
position bs3_curve_end(bs3_curve c);
unit_vector bs3_curve_start_tangent(bs3_curve c);
unit_vector bs3_curve_end_tangent(bs3_curve c);

// ---- nearest points
double bs3_curve_invert(position const &P, double tol, bs3_curve c, double const &guess = NULL_REF);
void bs3_curve_perp(position const &P, bs3_curve c, position &foot, unit_vector &tangent,
                    double const &guess, double &t);
int bs3_curve_testpt(position const &P, double tol, bs3_curve c, double const &guess, double &t);
double bs3_curve_estimate_param(bs3_curve c, position const &P);

// ---- enquiries
interval bs3_curve_range(bs3_curve c);
int bs3_curve_periodic(bs3_curve c);
int bs3_curve_closed(bs3_curve c);
double bs3_curve_period(bs3_curve c);
int bs3_curve_degree(bs3_curve c);
int bs3_curve_rational(bs3_curve c);
int bs3_curve_nspans(bs3_curve c);
interval bs3_curve_span_range(int i, bs3_curve c);
// A new ascending array (delete[]) with repeats.
void bs3_curve_knots(bs3_curve c, int &num_knots, double *&knots);
double bs3_curve_knottol();
double bs3_curve_param_length(bs3_curve c, double t0, double t1);
double bs3_curve_length_param(bs3_curve c, double t0, double len);
box bs3_curve_box(bs3_curve c, double tol);
// flag 0: the cone holds every tangent; 1: a lower bound may do.
bs3_curve_tancone bs3_curve_tangent_cone(bs3_curve c, int flag);
bs3_cylinder bs3_curve_cylinder(bs3_curve c);
double bs3_curve_max_dist_to_point_bound(position const &P, bs3_curve c);
// 1 planar (normal written), 0 not, -1 straight, -2 a single point.
int bs3_curve_planar(bs3_curve const &c, unit_vector &normal);
// Same curve within tol; tol 0: identical data.
int bs3_curve_same(bs3_curve a, bs3_curve b, double tol);
double bs3_curve_set_fitol(int n, position const *pts);

// ---- editing in place
void bs3_curve_shift(double d, bs3_curve c);
void bs3_curve_reparam(double a, double b, bs3_curve c);
void bs3_curve_reverse(bs3_curve c);
void bs3_curve_trans(bs3_curve c, transf const &T);
void bs3_curve_set_periodic(bs3_curve c);
void bs3_curve_set_closed(bs3_curve c);
void bs3_curve_set_open(bs3_curve c);
// Returns the piece below t and leaves the piece above in c (either null at an end).
bs3_curve bs3_curve_split(bs3_curve &c, double t, position const &P = NULL_REF, vector const &D = NULL_REF);
bs3_curve bs3_curve_subset(bs3_curve c, interval const &I, double tol = 0.0, double &achieved = NULL_REF);
// Both consumed on success; on failure null and both left to the caller.
bs3_curve bs3_curve_join(bs3_curve a, bs3_curve b);
bs3_curve bs3_curve_connect(bs3_curve a, bs3_curve b);
// Extends c in place so that its range covers R (continuing its end spans); the new range.
// original: the range before the first extension (may be NULL_REF); the extension is made from
// the present ends, which already carry any earlier one.
interval bs3_curve_extend(bs3_curve &c, interval const &R, interval const &original = NULL_REF);
// Inserts t (multiplicity at most the degree); removes a knot when the curve moves by <= tol.
int bs3_curve_add_knot(bs3_curve c, double t, int times);
int bs3_curve_remove_knot(bs3_curve c, double t, double tol);

// ---- save and debug
void bs3_curve_save(bs3_curve c);
bs3_curve bs3_curve_restore();
void bs3_curve_debug(bs3_curve c, char const *leader, FILE *fp);
