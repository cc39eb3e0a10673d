#pragma once
// The machinery shared by the builders of the skin, net and sweep approximations: the bicubic
// Hermite interpolation of a grid of exact surface data, the distinct knot values of a B-spline
// curve, a one-pass Hermite refinement of equally spaced values, the sampled measure of an
// approximation's error, and the turning of a defining curve's irregularities into surface
// discontinuities. These are free functions so that the surface extender of the intersection
// library, which rebuilds approximations over enlarged ranges, can call them as the surfaces do.
//
// Grid data are held at index i * nv + j for node (u_i, v_j), u outer and v inner.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class spl_sur;
class intcurve;
class discontinuity_info;
struct bs3_curve_irregularity;

// The bicubic through the true surface's position, u and v derivatives and mixed derivative at
// every node of u_values x v_values (both strictly increasing, at least two each), which become
// its node parameters; a new surface owned by the caller. With trace on, at "surface" level 30
// the grid is written to the debug file (the skin and net builders trace, the sweep builder
// does not). Errors of the evaluation and a pending interrupt are raised again after the grid
// is freed; lists that make no surface raise NO_SPLINE_APPROX. Never answers null.
bs3_surface make_grid_approx(spl_sur const &sur, int nu, int nv, double const *u_values, double const *v_values,
                             int trace);

// The knots of c once each, leaving out the first knot itself: the count, and a new array
// (delete[]) in values (null when the count is 0).
int bs3_curve_distinct_knots(bs3_curve c, double *&values);
// The same over a knot array k[0..m-1] into out (room for m - 1); the count.
int distinct_knot_values(int m, double const *k, double *out);

// Equally spaced values over the ranges (nu and nv of them on entry, two or more), refined in a
// single pass where a Hermite curve through them misses the surface by more than tol: first v
// along the line at the middle of the u range, then u along the middle of the v range. On exit
// nu and nv are the new counts and u_values and v_values new arrays (delete[]) owned by the
// caller. Errors are raised again after everything made is freed; counts below two raise
// NO_SPLINE_APPROX.
void hermite_refined_values(spl_sur const &sur, interval const &u_range, interval const &v_range, double tol,
                            int &nu, double *&u_values, int &nv, double *&v_values);

// What a measure of an approximation did.
struct grid_tolerance_counts {
    int projections;  // feet of perpendiculars onto the approximation
    int segments;     // segment bounds taken
};

// The estimated largest distance between approx and the true surface: the surface sampled on a
// 20 x 20 grid of its own ranges (those of the approximation it holds), each sample projected
// onto approx from the matching parameter of approx's range, the error between neighbouring
// samples bounded by cubic Hermite segments. approx is not changed; a null one raises
// NO_SPLINE_APPROX. counts, when given, receives what was done.
double grid_surface_tolerance(spl_sur const &sur, bs3_surface approx, grid_tolerance_counts *counts = nullptr);

// The sum over the coordinates of the squared largest size of the cubic Hermite segment from p0
// (derivative d0) at 0 to p1 (derivative d1) at 1.
double segment_error_bound(vector const &p0, vector const &d0, vector const &p1, vector const &d1);
// The least and greatest value over [0, 1] of the cubic Hermite function with f(0) = p0,
// f'(0) = d0, f(1) = p1, f'(1) = d1.
void cubic_hermite_range(double p0, double d0, double p1, double d1, double &min, double &max);

// Adds each irregularity of the list, its parameter normalised to the curve's own range, to
// target: kinds 0 and 1 with order 1, kinds 2 and 3 with order 2, other kinds not at all.
void apply_curve_irregularities(intcurve const &c, bs3_curve_irregularity const *list, discontinuity_info &target);
// The smoothness check of the curve's B-spline and the application of what it finds, under a
// trap: the chain of irregularities is freed on every path and an error is raised again after.
void add_curve_irregularities(intcurve const &c, discontinuity_info &target);
