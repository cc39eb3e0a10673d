#pragma once
// Parameter-space B-spline curves: the bs2_curve_ calls, in (u, v). Ownership as for bs3_curve.

#include <stdio.h>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs_handles.h"

bs2_curve bs2_curve_copy(bs2_curve c);
void bs2_curve_delete(bs2_curve &c);

// Control points as positions (x = u, y = v, z ignored); knots as for bs3_curve_from_ctrlpts.
bs2_curve bs2_curve_from_ctrlpts(int degree, int rational, int closed, int periodic, int num_pts,
                                 position const *ctrlpts, double const *weights, double ctrlpt_tol,
                                 int num_knots, double const *knots, double knot_tol);
// Control points as positions (x = u, y = v, z = 0); arrays new (delete[]).
void bs2_curve_to_array(bs2_curve c, int &degree, int &rational, int &form, int &num_pts,
                        position *&ctrlpts, double *&weights, int &num_knots, double *&knots);
// The straight line p0 to p1 over [0, 1].
bs2_curve bs2_curve_make_line(par_pos const &p0, par_pos const &p1, double tol, double &achieved);
bs2_curve bs2_curve_interp(int n, par_pos const *pts, par_vec const &start_dir, par_vec const &end_dir,
                           double tol, double &achieved);
bs2_curve bs2_curve_construct(int n, par_pos const *ctrl, double const *params, int k);

void bs2_curve_eval(double t, bs2_curve c, par_pos &P, par_vec &D1 = NULL_REF, par_vec &D2 = NULL_REF);
par_pos bs2_curve_position(double t, bs2_curve c);
int bs2_curve_evaluate(double t, bs2_curve c, par_pos &P, par_vec **derivs = nullptr, int nd = 0,
                       int side = 0);
double bs2_curve_invert(par_pos const &P, bs2_curve c, double const &guess = NULL_REF);

interval bs2_curve_range(bs2_curve c);
int bs2_curve_periodic(bs2_curve c);
int bs2_curve_closed(bs2_curve c);
double bs2_curve_period(bs2_curve c);
int bs2_curve_degree(bs2_curve c);
int bs2_curve_rational(bs2_curve c);
int bs2_curve_nspans(bs2_curve c);
interval bs2_curve_span_range(int i, bs2_curve c);
void bs2_curve_knots(bs2_curve c, int &num_knots, double *&knots);
double bs2_curve_knottol();
par_box bs2_curve_box(bs2_curve c, double tol);
int bs2_curve_same(bs2_curve a, bs2_curve b, double tol);
// 1 when every point has one u (v), written to value; flag 1 when exactly so.
int bs2_curve_constant_u(bs2_curve c, double &value, int &flag);
int bs2_curve_constant_v(bs2_curve c, double &value, int &flag);

// In place; shift, reparam and trans accept null. trans leaves (u, v) alone: a surface keeps
// its parameterisation under a transform.
void bs2_curve_shift(double d, bs2_curve c);
void bs2_curve_reparam(double a, double b, bs2_curve c);
void bs2_curve_reverse(bs2_curve c);
void bs2_curve_trans(bs2_curve c, transf const &T);
void bs2_curve_set_periodic(bs2_curve c);
void bs2_curve_set_closed(bs2_curve c);
void bs2_curve_set_open(bs2_curve c);
bs2_curve bs2_curve_split(bs2_curve &c, double t, par_pos const &P = NULL_REF, par_vec const &D = NULL_REF);
bs2_curve bs2_curve_subset(bs2_curve c, interval const &I, double tol = 0.0, double &achieved = NULL_REF);
bs2_curve bs2_curve_join(bs2_curve a, bs2_curve b);
// a then b, when a ends where b starts (null otherwise, both left as they were).
bs2_curve bs2_curve_connect(bs2_curve a, bs2_curve b);
// Extends c in place towards R, each end by at most limit times the present range length when
// limit is above 0; the new range.
interval bs2_curve_extend(bs2_curve &c, interval const &R, double limit = 0.0);

void bs2_curve_save(bs2_curve c);
bs2_curve bs2_curve_restore();
void bs2_curve_debug(bs2_curve c, char const *leader, FILE *fp);
