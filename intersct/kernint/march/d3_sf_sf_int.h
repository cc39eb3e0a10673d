#pragma once
// The general surface-surface intersector: the intersection curves of two surfaces inside a
// box, marched by the surface-surface intersector over bounded forms of the two surfaces.

#include "intersct/kernint/march/help_point.h"

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"

class surf_surf_int;
class surface;

// A null-terminated list of records owned by the caller, in the order the march made them;
// null when there is no intersection. fitol below resabs is raised to resabs; hints (null or
// a chain) are placed in chain order; completeness and safe_area go to the march; offset0
// and offset1 move the surfaces along their normals (0: none). An error raised inside comes
// back to the caller with its number and no partial list.
surf_surf_int *d3_sf_sf_int(surface const &sf0, surface const &sf1, box const &region, double fitol,
                            help_point const *hints, int completeness, int safe_area, double offset0,
                            double offset1);

// The box the entry works in: each extent thinner than 5 resabs widened by that much each
// way, one of no thickness only for a single-curve request (completeness 1).
box d3_sf_sf_int_box(box const &region, int completeness);
// The parameter box of a surface within the box: a plane's ranges widened by 0.05 each way.
par_box d3_sf_sf_int_par_box(surface const &sf, box const &region);
