#pragma once
// The workers of the torus-torus intersector: the pairs solved in closed form, the point that
// seeds the marching intersector, the apex points of degenerate tori, the circles along which
// two tori touch, and the special points handed to the marching or the subdivision solver.
// Exactly one of region and ssi is given wherever both appear.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class SSI;
class SVEC;
class TERMINATOR;
class ellipse;
class HELP_POINT;
class dc_region;
class rat_poly_vec;
class surface;
class torus;

// ---- closed forms
// 1 when the pair was solved (list filled, possibly empty), 0 when it is left to the solvers.
int tor_tor_special_cases(torus const &first, torus const &second, box const &region, surf_surf_int *&list);
// The tangent surface of the torus at p, the caller's: the tangent plane where the torus has a
// normal, else the cone tangent at its apex p.
surface *tor_tor_apex_cone(torus const &t, position const &p);
// True when B's centre lies on A's spine with B's axis along the spine's tangent there (within
// resabs and resnor): the perpendicular pairs whose circles lie on both tori.
bool tor_tor_centred_on_spine(torus const &A, torus const &B);

// ---- seeding of the marching intersector
// Point kinds.
enum { tor_tor_help = 0, tor_tor_terminator = 1, tor_tor_isolated = 2, tor_tor_by_conic = 7 };
// The help point or terminator placed at p (on both tori), or null. uv1 and uv2 are the
// parameters on the intersector's first and second surface when known. Out of bounds sets
// completeness 3; a terminator where the value is not flat sets completeness 5, safe area 0.
HELP_POINT *tor_tor_add_point(SSI &ssi, int kind, position const &p, par_pos const *uv1, par_pos const *uv2,
                              int keep_boundary);

// The same for any pair of surface points: placed on first (at its parameters when given) and
// then on second, first tested first for a closing boundary; out of bounds sets completeness 3
// only when asked.
HELP_POINT *place_special_point(SSI &ssi, int kind, position const &p, SVEC &first, par_pos const *uv_first,
                                SVEC &second, par_pos const *uv_second, int keep_boundary,
                                bool mark_out_of_bounds);

// The point lies on a boundary of its bounded surface across which the surface does not go on.
bool on_closing_boundary(SVEC &sv);

// The surface point moved to the foot of p on its surface.
void tor_tor_place(SVEC &sv, position const &p);

// ---- apexes
surf_surf_int *tor_tor_apex_int(dc_region *region, torus const &t1, torus const &t2, position const &p, SSI *ssi);
par_pos &tor_tor_apex_uv(par_pos &uv, position const &p, vector const &dir, torus const &t);
TERMINATOR *tor_tor_apex_terminator(SSI &ssi, position const &p, torus const &t, torus const &other);
// A terminator just placed at an apex on the marching path, one of `records` records there: a
// black hole when it is alone or has no branch direction, else its branches along or leaving
// the base surface's degenerate boundary pruned unless visited.
void settle_apex_terminator(SSI &ssi, TERMINATOR *term, int records);

// ---- tangent circles
void tor_tor_spine_touch(position const &p, torus const &t1, torus const &t2, dc_region *region, SSI *ssi);
// 1 when the pair was handled (no further special points are wanted).
int perp_circle_tangency(torus const &t1, torus const &t2, dc_region *&region, SSI *ssi);
void tor_tor_mark_boundaries(SSI &ssi, position const &centre, double radius);
// The terminator at X on a tangent circle handed to the marcher (cone-torus or torus-torus):
// its circle branches are taken, the crossing along k is left to trace; null out of bounds.
TERMINATOR *tangent_circle_terminator(SSI &ssi, position const &X, unit_vector const &k);

// ---- special points
// Subdivision path: the apex records (caller's), possibly null. Marching path: null.
surf_surf_int *tor_tor_special_points(torus const &t1, torus const &t2, dc_region *region, SSI *ssi);
// The points of the rational curve X over [lo, hi] where it is square to the line to the
// nearest or farthest point of T's spine; the count, points new (null for none).
int tor_tor_spine_normals(rat_poly_vec const &X, double lo, double hi, torus const &T, position *&points);
// The crossings with `other` of a circle of the torus base through p: its latitude when latitude
// is set, else its meridian circle about the spine point q, each spine point once (recorded in
// used, which grows by 10); a meridian of a degenerate torus runs from apex to apex the way the
// tube turns. Null when the circle was used or cannot be made.
curve_surf_int *torus_circle_crossings(torus const &base, surface const &other, position const &q,
                                       position const &p, position *&used, int &count, int &capacity, int latitude);
void tor_tor_circle_seeds(SSI &ssi, torus const &t1, torus const &t2, position const &spine_point,
                          position const &p, position *&used, int &count, int &capacity, int latitude);
HELP_POINT *tor_tor_hit_point(torus const &t1, torus const &t2, SSI &ssi, curve_surf_int const &hit);
curve_surf_int *tor_tor_outer_equator(torus const &T, torus const &S);
int tor_tor_perp_equal(torus const &t1, torus const &t2, SSI &ssi);
void tor_tor_coplanar_points(torus const &t1, torus const &t2, SSI &ssi);

// The spine of T: centre, axis and major axis R·e (e square to the axis from y or x).
ellipse tor_tor_spine(torus const &T);
