#pragma once
// A straight, an ellipse or an intersection curve against one flat triangle of a mesh: the
// curve's crossings of the triangle's plane judged against the triangle itself, a curve lying
// in the plane cut at the triangle's boundary. Each record carries a cselements naming the
// element.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class curve;
class ELEM2D;
class ellipse;
class intcurve;
class straight;

// The records, the caller's, or null. The bounds and box go to the curve-plane intersector as
// given (it may complete the bounds). Raise UNKNOWN_ELEMENT unless the element is a triangle.
curve_surf_int *int_elem_curve(ELEM2D const *e, straight const &cu, curve_bounds &bounds, box const &region);
curve_surf_int *int_elem_curve(ELEM2D const *e, ellipse const &cu, curve_bounds &bounds, box const &region);
curve_surf_int *int_elem_curve(ELEM2D const *e, intcurve const &cu, curve_bounds &bounds, box const &region);
// By the curve's type (straight, ellipse, intcurve); another raises UNKNOWN_CURVE.
curve_surf_int *int_elem_curve(ELEM2D const *e, curve const &cu, curve_bounds &bounds, box const &region);
