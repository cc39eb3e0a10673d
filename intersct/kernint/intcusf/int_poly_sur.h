#pragma once
// Curves given as rational polynomial vectors X(t) = P(t)/w(t) over [t0, t1] (a line, a half
// ellipse, a Bezier span) against the analytic surfaces: the curve substituted into the
// surface's implicit equation gives one rational polynomial in t, positive outside, whose zeros
// become the records. The joins sew together the lists of adjacent pieces of one curve.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/numeric/rat_poly_vec.h"
#include "kernel/numeric/small_poly.h"

class surface;
class plane;
class cone;
class sphere;
class torus;
class poly_zero;
class module_debug;

// By the surface's type; null for a NULL_REF surface or a type other than the four.
curve_surf_int *int_poly_sur(rat_poly_vec const &X, double t0, double t1, surface const &sf, double tol);
curve_surf_int *int_poly_pla(rat_poly_vec const &X, double t0, double t1, plane const &pl, double tol);
curve_surf_int *int_poly_con(rat_poly_vec const &X, double t0, double t1, cone const &co, double tol);
curve_surf_int *int_poly_sph(rat_poly_vec const &X, double t0, double t1, sphere const &sph, double tol);
curve_surf_int *int_poly_tor(rat_poly_vec const &X, double t0, double t1, torus const &tor, double tol);
// int_poly_sph, int_poly_con and int_poly_tor of the curve (x, y, z) / w held on the stack,
// without the heap curve; made false (and null) when the heap curve is needed after all (tracing,
// or degrees beyond the stack forms): the caller then calls the heap form.
curve_surf_int *int_poly_sph_stacked(small_poly const &x, small_poly const &y, small_poly const &z,
                                     small_poly const &w, double t0, double t1, sphere const &sph, double tol,
                                     bool &made);
curve_surf_int *int_poly_con_stacked(small_poly const &x, small_poly const &y, small_poly const &z,
                                     small_poly const &w, double t0, double t1, cone const &co, double tol,
                                     bool &made);
curve_surf_int *int_poly_tor_stacked(small_poly const &x, small_poly const &y, small_poly const &z,
                                     small_poly const &w, double t0, double t1, torus const &tor, double tol,
                                     bool &made);

// The records of the zeros, in their order; deletes the array.
curve_surf_int *make_int_list(poly_zero *zeros, int count, rat_poly_vec const &X, double t0, double t1);

// The second list after the first, the records at the joint merged.
curve_surf_int *join_lists(curve_surf_int *first, curve_surf_int *second);
// The list of a closed curve with its last and first record merged; null when nothing is left.
curve_surf_int *join_ends(curve_surf_int *list);
// The first two records merged when the first starts a coincidence that the second ends.
curve_surf_int *fix_start(curve_surf_int *list);

// Inside and outside exchanged, every other relation kept.
curve_surf_rel opposite_rel(int rel);
// Inside becomes in-tangent and outside out-tangent, every other relation kept.
curve_surf_rel tangent_rel(int rel);

// The debug module "intpysf".
module_debug &intpysf_module();

void int_poly_sur_anchor();
