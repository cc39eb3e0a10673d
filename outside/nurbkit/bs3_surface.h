#pragma once
// B-spline surfaces: the bs3_surface_ calls. Tensor products, rational and periodic in either
// direction; control point (i, j) at i * nv + j. Every maker, copy and restore returns a new
// surface owned by the caller (null on failure); delete frees it and clears the handle.
//
// The calls typed on the core library's classes join with those classes as thin adaptors:
// make_sur on a `surface` over bs3_surface_evaluator, make_pipe and make_pipe_boundary on a
// spine `curve`, revolve_curve on a `straight` axis (here a root and a direction), check on a
// `spline` and check_status_list over bs3_surface_check_codes, bispan_poly as a rat_bipoly_vec
// over bs3_surface_bispan_bezier.

#include <stdio.h>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

// A cone of normals: unit axis, half angle (radians), split hint (0 none, 1 u, 2 v).
struct bs3_surface_normcone {
    unit_vector axis;
    double angle;
    int split;
};

// A surface to approximate: position and derivatives at (u, v), and the parameter box of its
// part within a 3D box.
class bs3_surface_evaluator {
public:
    virtual ~bs3_surface_evaluator();
    // P, Pu, Pv at uv; the mixed derivative when Puv is not null.
    virtual void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const = 0;
    // The parameters over which to fit for the part within region (NULL_REF: all of it).
    virtual par_box param_range(box const &region) const = 0;
    // The most grid nodes a fit may evaluate (0: no bound of its own): a source whose points
    // cost much bounds its refits, and the fit then reports the error it reached.
    virtual size_t max_nodes() const;
};

// ---- copy, delete, comparison, transform, print
bs3_surface bs3_surface_copy(bs3_surface s);
void bs3_surface_delete(bs3_surface &s);
// Same surface within tol; tol 0: identical data.
int bs3_surface_same(bs3_surface a, bs3_surface b, double tol);
// Transforms the control points; the parameterisation stays.
void bs3_surface_trans(bs3_surface s, transf const &T);
void bs3_surface_debug(bs3_surface s, char const *leader, FILE *fp);

// ---- making
// Bicubic over [0, 1]^2 from corner data, each array in the corner order 00, 10, 01, 11.
bs3_surface bs3_surface_hermite(position const P[4], vector const Ps[4], vector const Pt[4], vector const Pst[4]);
// Bicubic through every node (i, j), data at index i * nv + j, with those derivatives; the
// values are its node parameters (increasing).
bs3_surface bs3_surface_hermite_intp(int nu, int nv, position const *P, vector const *Pu, vector const *Pv,
                                     vector const *Puv, double const *u_values, double const *v_values);
// Bicubic through the grid (point (i, j) at j * nu + i, u running fastest), the knots being
// the node parameters with the first and last written three times (nu + 4, nv + 4). du: the u
// derivatives at the low u end for each v node, then at the high end (2 nv); dv: the v
// derivatives at the low v end for each u node, then at the high end (2 nu); twists at the
// corners (low u, low v), (high u, low v), (low u, high v), (high u, high v).
bs3_surface bs3_surface_interp_knots(int nu, int nv, position const *pts, double const *knots_u,
                                     double const *knots_v, vector const *du, vector const *dv,
                                     vector const *twists);
// From control data: per direction degree, rational flag, form (0 open, 1 closed, 2 periodic),
// pole code (not needed: poles are found from the net) and count; points at i * nv + j,
// weights only when rational, knots full (n + degree + 1) or without the outermost pair.
bs3_surface bs3_surface_from_ctrlpts(int deg_u, int rational_u, int form_u, int pole_u, int num_u, int deg_v,
                                     int rational_v, int form_v, int pole_v, int num_v, position const *ctrlpts,
                                     double const *weights, double ctrlpt_tol, int num_knots_u,
                                     double const *knots_u, int num_knots_v, double const *knots_v, double knot_tol);
// New arrays (delete[]) in the order from_ctrlpts takes them. Pole codes: 1 the low boundary
// collapses to a point, 2 the high, 3 both. Weights null unless rational; knots full.
void bs3_surface_to_array(bs3_surface s, int &deg_u, int &rational_u, int &form_u, int &pole_u, int &num_u,
                          int &deg_v, int &rational_v, int &form_v, int &pole_v, int &num_v, position *&ctrlpts,
                          double *&weights, int &num_knots_u, double *&knots_u, int &num_knots_v,
                          double *&knots_v);
// The ruled surface c0 (v = 0) to c1 (v = 1); c1 taken over c0's range.
bs3_surface bs3_surface_ruled(bs3_curve c0, bs3_curve c1);
// The strip through u curves c0 at v0 and c1 at v1 with v derivatives d0 and d1 (curves of
// vectors, all taken over c0's range), cubic in v. Exact for polynomial curves; with rational
// ones the Hermite strip is fitted within resabs (the error kept as the fit tolerance).
bs3_surface bs3_surface_loft_u_curves(bs3_curve c0, bs3_curve c1, bs3_curve d0, bs3_curve d1, double v0, double v1);
// The point a(u) + b(v) - b(v start) at (u, v); exact (err 0).
bs3_surface bs3_surface_sum_curves(bs3_curve a, bs3_curve b, double tol, double &err);
// Bicubic fit of the evaluator over its part within region, within tol (0: resabs); the
// error achieved written when given.
bs3_surface bs3_surface_make_sur(bs3_surface_evaluator const &source, box const &region, double tol,
                                 double &achieved);
// A new surface offset by the signed d along the parametric normal Su x Sv, within tol.
bs3_surface bs3_surface_offset(bs3_surface s, double d, double tol);
// The profile turned about the axis from angle v0 to v1 (radians, right-handed about dir):
// exact (rational quadratic arcs of at most a quarter turn in v, the angle equal to v at their
// knots), err 0.
bs3_surface bs3_surface_revolve_curve(bs3_curve profile, position const &root, unit_vector const &dir, double v0,
                                      double v1, double tol, double &err);

// The pipe of radius r about the spine: u the angle in u_range from the zero-u direction (towards
// the guide, made normal to the spine), v the spine's parameter; fitted within tol (0: resabs),
// the error achieved in err.
bs3_surface bs3_surface_make_pipe(double r, bs3_curve spine, bs3_curve guide, interval const &u_range, double tol,
                                  double &err);

// The pipe of radius r about the spine between two boundaries on it: u runs from 0 on b1 to 1 on
// b2 (the fraction of the turn between them, the shorter way), v the spine's parameter. The
// boundaries' parameter curves are handed back: the lines u = 0 and u = 1 over the v range.
bs3_surface bs3_surface_make_pipe_boundary(double r, bs3_curve spine, bs3_curve b1, bs3_curve b2, double tol,
                                           double &err, bs2_curve &pc1, bs2_curve &pc2);

// ---- evaluation
// Position, first derivatives (Su, Sv) and second (Suu, Suv, Svv), each optional (null).
void bs3_surface_eval(par_pos const &uv, bs3_surface s, position &P, vector *first = nullptr,
                      vector *second = nullptr);
position bs3_surface_position(par_pos const &uv, bs3_surface s);
// Levels 1..nd (at most 5) into derivs[L - 1], an array of L + 1 vectors d^L S / du^(L-k) dv^k
// (null slots skipped); sides +1 above, -1 below, 0 none. Returns the levels delivered.
int bs3_surface_evaluate(par_pos const &uv, bs3_surface s, position &P, vector **derivs = nullptr, int nd = 0,
                         int u_side = 0, int v_side = 0);
int bs3_surface_accurate_derivs(bs3_surface s);
// Principal directions and curvatures (k1 >= k2, sign with respect to Su x Sv).
void bs3_surface_prin_curv(par_pos const &uv, bs3_surface s, unit_vector &d1, double &k1, unit_vector &d2,
                           double &k2);
// Normal curvature across dir (in the tangent direction normal x dir).
double bs3_surface_cross(par_pos const &uv, bs3_surface s, unit_vector const &dir);

// ---- nearest points
par_pos bs3_surface_invert(position const &P, bs3_surface s, par_pos const &guess = NULL_REF);
void bs3_surface_perp(position const &P, bs3_surface s, position &foot, unit_vector &normal,
                      par_pos const &guess, par_pos &uv);
int bs3_surface_testpt(position const &P, double tol, bs3_surface s, par_pos const &guess, par_pos &uv);
par_pos bs3_surface_estimate_param(position const &P, bs3_surface s);

// ---- enquiries
par_box bs3_surface_range(bs3_surface s);
interval bs3_surface_range_u(bs3_surface s);
interval bs3_surface_range_v(bs3_surface s);
int bs3_surface_nspans_u(bs3_surface s);
int bs3_surface_nspans_v(bs3_surface s);
interval bs3_surface_span_range_u(int i, bs3_surface s);
interval bs3_surface_span_range_v(int i, bs3_surface s);
int bs3_surface_periodic_u(bs3_surface s);
int bs3_surface_periodic_v(bs3_surface s);
int bs3_surface_closed_u(bs3_surface s);
int bs3_surface_closed_v(bs3_surface s);
double bs3_surface_period_u(bs3_surface s);
double bs3_surface_period_v(bs3_surface s);
// 1 when the v line at u (the u line at v) collapses to a point.
int bs3_surface_singular_u(double u, bs3_surface s);
int bs3_surface_singular_v(double v, bs3_surface s);
int bs3_surface_rational_u(bs3_surface s);
int bs3_surface_rational_v(bs3_surface s);
int bs3_surface_degree_u(bs3_surface s);
int bs3_surface_degree_v(bs3_surface s);
// 1 planar (normal written), 0 not.
int bs3_surface_planar(bs3_surface s, unit_vector &normal);
double bs3_surface_knottol();
double bs3_surface_fitol(bs3_surface s);

// ---- containing shapes
box bs3_surface_box(bs3_surface s);
// approx 0: the cone holds every unit normal Su x Sv; 1: a lower bound may do.
bs3_surface_normcone bs3_surface_normal_cone(bs3_surface s, int approx);
// Largest turning of the tangent along the boundaries running in u, and in v.
void bs3_surface_boundary_angle(bs3_surface s, double &u_angle, double &v_angle);
// Six planes (point, outward unit normal) whose half spaces enclose the surface; 1 when made.
int bs3_surface_hull_planes(bs3_surface s, position P[6], unit_vector N[6]);
// Upper bound of the distance from the singular point to the parameter line at p: direction
// 0 the v line at u = p (trimming u), 1 the u line at v = p. The trimmed end is not needed.
double bs3_surface_max_size_to_param_line(bs3_surface s, position const &singular, double p, int trimmed_end,
                                          int direction);
// The Bezier net of bispan (i, j) in its own parameters 0 to 1: (pu + 1) (pv + 1) homogeneous
// points (w x, w y, w z, w) at a * (pv + 1) + b, into a new array (delete[]).
double *bs3_surface_bispan_bezier(int i, int j, bs3_surface s, int &deg_u, int &deg_v);

// ---- editing in place
void bs3_surface_shift_u(double d, bs3_surface s);
void bs3_surface_shift_v(double d, bs3_surface s);
void bs3_surface_reparam_u(double a, double b, bs3_surface s);
void bs3_surface_reparam_v(double a, double b, bs3_surface s);
void bs3_surface_set_periodic_u(bs3_surface s);
void bs3_surface_set_periodic_v(bs3_surface s);
void bs3_surface_set_closed_u(bs3_surface s);
void bs3_surface_set_closed_v(bs3_surface s);
void bs3_surface_set_open_u(bs3_surface s);
void bs3_surface_set_open_v(bs3_surface s);
// Returns the part below t and leaves the part above in s (either null at an end; at the seam
// of a periodic surface nothing below and the surface opened there).
bs3_surface bs3_surface_split_u(bs3_surface &s, double t);
bs3_surface bs3_surface_split_v(bs3_surface &s, double t);
// b after a (b moved to start where a ends); both consumed on success, null and both left on
// failure.
bs3_surface bs3_surface_join_u(bs3_surface a, bs3_surface b);
bs3_surface bs3_surface_join_v(bs3_surface a, bs3_surface b);
// The part over the box (null: none, the caller copies).
bs3_surface bs3_surface_subset(bs3_surface s, par_box const &region, double tol = 0.0,
                               double &achieved = NULL_REF);
// Extends s in place to cover region by continuing its end spans (not across a periodic
// direction); the new range. original (may be NULL_REF): the range before the first extension.
par_box bs3_surface_extend(bs3_surface &s, par_box const &region, par_box const &original = NULL_REF);

// ---- checks
// The check codes found, each once, ascending (2 closure wrong, 3 no surface, 4 coincident
// control points, 7 not G0, 8 not G1, 9 not G2, 10 not G2 in size only) into codes (room for
// max); returns how many. Prints each finding with "check_output" on.
int bs3_surface_check_codes(bs3_surface s, int *codes, int max);

// ---- save
void bs3_surface_save(bs3_surface s);
bs3_surface bs3_surface_restore();

// ---- parameter lines
// The u line at v (a space curve over the u range) and the v line at u.
bs3_curve bs3_curve_u_param_line(bs3_surface s, double v);
bs3_curve bs3_curve_v_param_line(bs3_surface s, double u);
// The straight (u, v) lines of those: (u start, v) to (u end, v) over the u range, and the
// v partner.
bs2_curve bs2_curve_u_param_line(bs3_surface s, double v);
bs2_curve bs2_curve_v_param_line(bs3_surface s, double u);
