#pragma once
// B-spline curves against surfaces, the records carrying the B-spline's own parameter: the
// analytic surfaces span by span through the rational polynomial intersectors, a spline
// surface through the general curve-surface intersector.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "outside/nurbkit/bs_handles.h"

class surface;
class plane;
class cone;
class sphere;
class torus;
class spline;

// The four are one routine. The region (NULL_REF: everywhere) is widened by a tolerance above
// resabs; spans whose box misses it are skipped. Caller-owned, null when none.
curve_surf_int *bs3_curve_pla_int(bs3_curve cu, plane const &sf, double tol, box const &region = NULL_REF);
curve_surf_int *bs3_curve_con_int(bs3_curve cu, cone const &sf, double tol, box const &region = NULL_REF);
curve_surf_int *bs3_curve_sph_int(bs3_curve cu, sphere const &sf, double tol, box const &region = NULL_REF);
curve_surf_int *bs3_curve_tor_int(bs3_curve cu, torus const &sf, double tol, box const &region = NULL_REF);
// The shared routine, for any of the four surface kinds.
curve_surf_int *bs3_curve_sur_int(bs3_curve cu, surface const &sf, double tol, box const &region = NULL_REF);

// The curve wrapped as an exact intersection curve (on a copy, freed on every path) against the
// spline; the box is not used.
curve_surf_int *bs3_curve_spl_int(bs3_curve cu, spline const &sf, double tol, box const &region = NULL_REF);
