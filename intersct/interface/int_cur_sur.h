#pragma once
// The curve-surface intersection keyed by the types of the pair. Until type-keyed
// intersectors are registered, every pair goes to the general curve-surface intersector over
// the bounded part of the curve.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class curve;
class surface;

// The records in curve-parameter order, the caller's (null for none). The bounds limit the
// curve (an end without a parameter: that end of the curve's range); the box, when given, keeps
// only the records whose point lies in it.
curve_surf_int *int_cur_sur(curve const &cu, surface const &sf, curve_bounds &bounds, box const &region = NULL_REF);
