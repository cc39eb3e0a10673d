#pragma once
// The intersectors of a spline surface with a plane, cone, sphere, torus or another spline:
// no closed form, so the pair goes to the marching solver, whose result is completed (end
// terms) and checked for coincidence before the box split.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class surface;
class spline;
class plane;
class cone;
class sphere;
class torus;
class help_point;

// The spline with the other surface through the marching solver: (other, spline) with
// order_flag 1, (spline, other) with 0; the records describe the surfaces in that order. The
// curve-surface list is deleted and not otherwise used.
surf_surf_int *int_spl_ana(spline const &spl, surface const &other, int order_flag, curve_surf_int *cs_list,
                           box const &region);
// The same for two splines, in the order given.
surf_surf_int *int_spl_spl_divcon(spline const &s1, spline const &s2, box const &region);

surf_surf_int *int_plane_spline(plane const &pl, spline const &spl, int reversed, box const &region);
surf_surf_int *int_cone_spline(cone const &co, spline const &spl, int reversed, box const &region);
surf_surf_int *int_sphere_spline(sphere const &sp, spline const &spl, int reversed, box const &region);
surf_surf_int *int_torus_spline(torus const &to, spline const &spl, int reversed, box const &region);
surf_surf_int *int_spline_spline(spline const &s1, spline const &s2, box const &region);

// A solver curve with no end terms gets terms at the ends of its range (skipped when its
// parameter curve is periodic).
surf_surf_int *complete_end_terms(surf_surf_int *list);
// A list with a coincident record becomes one coincidence record; a coincidence mixed with
// other curves, or with coincidences of the other kind, raises PARTIAL_COINCIDENCE (the list
// freed first).
surf_surf_int *merge_coincident_results(surf_surf_int *list);

void int_plane_spline_anchor();
void int_cone_spline_anchor();
void int_sphere_spline_anchor();
void int_torus_spline_anchor();
void int_spline_spline_anchor();

// Test hook: the marching solver these intersectors call (null restores d3_sf_sf_int);
// answers the one it replaces.
typedef surf_surf_int *(*surf_surf_solver)(surface const &, surface const &, box const &, double,
                                           help_point const *, int, int, double, double);
surf_surf_solver set_int_spline_solver(surf_surf_solver f);
