#pragma once
// A cone (or cylinder) and a torus. A circular cone on the torus axis is solved in closed form
// from one distance in a meridian half-plane; every other pair goes to the marching
// intersector ("d3_intcoto" on) or to the subdivision solver, each first given the special
// points of the pair. Exactly one of root and marcher is given wherever both appear; ic is the
// index of the cone in the caller's pair (reversed) and 1 - ic that of the torus.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class HELP_POINT;
class SSI;
class TERMINATOR;
class cone;
class dc_region;
class option_header;
class rat_poly_vec;
class surface;
class torus;

// The records after the box split; reversed: the caller's pair was (torus, cone). Errors of the
// solvers reach the caller with their numbers, nothing of the work kept.
surf_surf_int *int_cone_torus(cone const &co, torus const &to, int reversed, box const &region = NULL_REF);
// 1 when the pair is coaxial (list, possibly empty, is the answer), else 0; list comes in empty.
int int_cone_torus_coaxial(cone const &co, torus const &to, int reversed, box const &region, surf_surf_int *&list);

// "d3_intcoto" (integer, 1): marching (1) or subdivision (0).
option_header &d3_intcoto_option();
void int_cone_torus_anchor();

// ---- seeding of the marching intersector
enum { cone_torus_help = 0, cone_torus_terminator = 1, cone_torus_isolated = 2, cone_torus_by_conic = 7 };
// The help point, terminator or isolated point made at P, or null (off a surface, out of
// bounds, on a closing boundary unless skip is set). A terminator where the value is not flat
// sets completeness 5 and safe area 0 instead.
HELP_POINT *add_special_point(SSI *marcher, int kind, position const &P, par_pos const *torus_uv,
                              par_pos const *cone_uv, int skip);
// The parameters of an apex point P seen along d.
par_pos torus_apex_par_pos(position const &P, vector const &d, torus const &to);
par_pos cone_apex_par_pos(position const &P, vector const &d, cone const &co);

// ---- special points
// Subdivision: the apex records (caller's), possibly null. Marching: null.
surf_surf_int *cone_torus_special_points(cone const &co, torus const &to, int reversed, dc_region *root,
                                         SSI *marcher);
// The points of the arc over [t0, t1] where a normal of the cone crosses the arc square to it;
// the count, points new (null for none).
int spine_cone_common_normals(rat_poly_vec const &arc, double t0, double t1, cone const &co, position *&points);
void meridian_circle_points(SSI *marcher, torus const &to, cone const &co, position const &S, position const &Q,
                            position *&spine, int &count, int &capacity, int parallel);
HELP_POINT *cone_torus_help_point(torus const &to, cone const &co, SSI *marcher, curve_surf_int const &crossing);
surf_surf_int *cone_torus_apex_point(dc_region *root, cone const &co, torus const &to, int reversed,
                                     position const &P, SSI *marcher);
// New surfaces, the caller's: the tangent plane at P, or the cone itself (at its apex) or the
// torus's tangent cone (on its axis).
surface *cone_local_surface(cone const &co, position const &P);
surface *torus_local_surface(torus const &to, position const &P);

// ---- the cylinder inscribed in the tube along the meridian circle at S
void cone_torus_tangent_cylinder(position const &S, cone const &co, torus const &to, int reversed, dc_region *root,
                                 SSI *marcher);
TERMINATOR *torus_apex_terminator(SSI *marcher, position const &A, torus const &to, position const &S);
void mark_tangent_boundaries(SSI &marcher, position const &S, double radius);
