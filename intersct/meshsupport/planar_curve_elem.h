#pragma once
// A curve lying in the plane of a flat triangle, cut at the triangle's boundary: where it
// crosses the sides, each corner once, ordered along the curve. Used by the element-curve
// intersections; not exported.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class curve;
class ELEM2D;

// Relations: coincident where the curve runs over the triangle on that side of the point, 0
// elsewhere. Each record carries a cselements naming the element and the element's mesh
// parameters of its point. Null when the curve crosses no side.
curve_surf_int *int_planar_curve_elem(curve const &cu, ELEM2D const *e, curve_bounds &bounds, box const &region);

// The element's user data and mesh parameters of the record's point.
void mark_elem_record(curve_surf_int *rec, ELEM2D const *e);
