#pragma once
// Infinite straight lines against each kind of surface: the ray test's road. Plane, sphere and
// cone in closed form, the torus in closed form for lines parallel to its axis or its mid-plane
// and as a quartic otherwise, the spline through a B-spline copy of the line, the strip as the
// meet of two planes. The lists go back untrimmed (int_cur_sur cleans them), but the plane's,
// which is cleaned here as well since the mesh code calls it directly.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class straight;
class plane;
class cone;
class sphere;
class torus;
class spline;
class stripc;

curve_surf_int *int_str_pla(straight const &s, plane const &pl, curve_bounds &bounds, box const &region);
curve_surf_int *int_str_con(straight const &s, cone const &co, curve_bounds &bounds, box const &region);
curve_surf_int *int_str_sph(straight const &s, sphere const &sph, curve_bounds &bounds, box const &region);
curve_surf_int *int_str_tor(straight const &s, torus const &tor, curve_bounds &bounds, box const &region);
// A missing bound takes the end of the line's range within the spline's box (its kind stays
// "no bound"); the B-spline copy of the line is freed on every path, an error included.
curve_surf_int *int_str_spl(straight const &s, spline const &spl, curve_bounds &bounds, box const &region);
curve_surf_int *int_str_stc(straight const &s, stripc const &strip, curve_bounds &bounds, box const &region);

void int_str_pla_anchor();
void int_str_con_anchor();
void int_str_sph_anchor();
void int_str_tor_anchor();
void int_str_spl_anchor();
void int_str_stc_anchor();
