#pragma once
// Silhouette curves of one surface for a view, by marching the silhouette function within a
// box (null: unbounded), seeded with the caller's hints. Vertex blends are marched trimmed
// back from their collapsed sides and the curves extended to the singular points after.

#include "intersct/kernint/makesil/view_spec.h"
#include "intersct/kernint/march/help_point.h"
#include "kernel/kernutil/vector/box.h"

class surface;
class surf_surf_int;

// The records, owned by the caller (null when none). aborted (may be NULL_REF) receives
// whether the marching gave up. An error deletes everything made and is raised again.
surf_surf_int *d3_sf_silh(surface const &sf, view_spec const &view, box const &region, double fitol,
                          help_point const *hints, int completeness, int safe_area, int &aborted);
