#pragma once
// Intersection curves against each kind of surface: the curve's B-spline approximation is cut
// with the surface span by span, and the crossings so seeded are moved onto the true curve.
// Known coincidences (the curve defined on the very plane or sphere, or its approximation lying
// wholly on the surface) give the coincidence list of the bounds. The strip is met through its
// spine curve instead. The lists go back untrimmed (int_cur_sur cleans them).

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class intcurve;
class plane;
class cone;
class sphere;
class torus;
class spline;
class stripc;

curve_surf_int *int_int_pla(intcurve const &q, plane const &pl, curve_bounds &bounds, box const &region);
// A shallow cone goes to the general curve-surface solver, whose list is returned as it comes.
curve_surf_int *int_int_con(intcurve const &q, cone const &co, curve_bounds &bounds, box const &region);
curve_surf_int *int_int_sph(intcurve const &q, sphere const &sph, curve_bounds &bounds, box const &region);
curve_surf_int *int_int_tor(intcurve const &q, torus const &tor, curve_bounds &bounds, box const &region);
curve_surf_int *int_int_spl(intcurve const &q, spline const &spl, curve_bounds &bounds, box const &region);
curve_surf_int *int_int_stc(intcurve const &q, stripc const &strip, curve_bounds &bounds, box const &region);

void int_int_pla_anchor();
void int_int_con_anchor();
void int_int_sph_anchor();
void int_int_tor_anchor();
void int_int_spl_anchor();
void int_int_stc_anchor();
