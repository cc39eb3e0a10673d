#pragma once
// Ellipses (and circles) against each kind of surface, and the repair of lists where a curve
// runs through the apex of a cone or of a lemon or apple torus. Plane, and circles in special
// positions, in closed form; otherwise the ellipse is taken as two rational quadratic halves
// through the polynomial intersectors and the lists joined. The lists go back untrimmed
// (int_cur_sur cleans them).

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/numeric/rat_poly_vec.h"

class curve;
class ellipse;
class plane;
class cone;
class sphere;
class torus;
class spline;
class stripc;

curve_surf_int *int_ell_pla(ellipse const &e, plane const &pl, curve_bounds &bounds, box const &region);
curve_surf_int *int_ell_con(ellipse const &e, cone const &co, curve_bounds &bounds, box const &region);
curve_surf_int *int_ell_sph(ellipse const &e, sphere const &sph, curve_bounds &bounds, box const &region);
curve_surf_int *int_ell_tor(ellipse const &e, torus const &tor, curve_bounds &bounds, box const &region);
curve_surf_int *int_ell_spl(ellipse const &e, spline const &spl, curve_bounds &bounds, box const &region);
curve_surf_int *int_ell_stc(ellipse const &e, stripc const &strip, curve_bounds &bounds, box const &region);

// int_ell_pla's two steps past its bounds: whether the ellipse lies in a plane parallel to the
// plane (its list is then one of coincidence or none), and otherwise the cut itself. Without
// `params` two crossings come unordered, F - v (going in) then F + v, with no ellipse
// parameters; a touch always comes with its parameter and range.
bool ellipse_in_parallel_plane(ellipse const &e, plane const &pl);
curve_surf_int *ellipse_plane_cut(ellipse const &e, plane const &pl, bool params);
// The two steps in one for the plane through Q with normal N, sharing their products:
// `parallel` says which; a is e.major_axis.len().
curve_surf_int *ellipse_plane_cut_unless_parallel(ellipse const &e, double a, position const &Q, unit_vector const &N,
                                                  bool params, bool &parallel);

// What int_cur_sur_points(e, co) gives with neither bound where int_ell_con cuts a circle square
// to the axis of a circular cone in closed form, for a caller that reads only the crossings'
// points, their low relations and their order: none of their parameters or fuzz is worked out
// and no record is made. The count (at most 2, in at and rel), -1 when the ellipse lies on the
// cone, or -2 when the case is another (or traced, or the pair has another intersector): nothing
// is done then, and the caller asks int_cur_sur_points. `e` is of the ellipse class itself.
int square_circle_cone_points(ellipse const &e, cone const &co, position at[2], curve_surf_rel rel[2]);

// The repaired list (its head may change); a raise part-way deletes it.
curve_surf_int *fix_cone_apex(curve_surf_int *list, curve const &cu, cone const &co, box const &region);
curve_surf_int *fix_torus_apex(curve_surf_int *list, curve const &cu, torus const &tor, box const &region);

// The ellipse's halves over t in [-1, 1]: first the angles -pi..0 (from O - M through O - m
// to O + M), second 0..pi.
rat_poly_vec ellipse_half(ellipse const &e, int second);

void int_ell_pla_anchor();
void int_ell_con_anchor();
void int_ell_sph_anchor();
void int_ell_tor_anchor();
void int_ell_spl_anchor();
void int_ell_stc_anchor();
