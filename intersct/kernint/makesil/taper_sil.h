#pragma once
// Taper silhouettes (the curves where the surface normal's component along a draft direction
// is a given sine; sine 0 is the parallel silhouette) and evenly spaced parameter lines. Both
// return caller-owned lists of surface-surface records, null when there are none.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/unit_vector.h"

class surface;
class surf_surf_int;

// Closed forms for planes, circular cones and cylinders, spheres and tori whose axis is along
// the draft; everything else is marched. Taper curves carry no terms.
surf_surf_int *make_taper_sil(surface const &sf, unit_vector draft, box const &region, double sine);
// nu lines along u (spaced in v) and nv lines along v within the box; terms at the ends of a
// direction that is not periodic. Raises nothing itself.
surf_surf_int *make_surf_par(surface const &sf, int nu, int nv, box const &region = NULL_REF);
