#pragma once
// A curve against a strip surface: the curve G is given as the meet of two surfaces S1 and S2;
// the strip's own curve K is intersected with S1 (and with S2 where K runs along S1 or the
// crossing is vague), the points that lie on G kept and classified against the strip by its
// normal and cross curvature.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class curve;
class surface;
class stripc;

// G must be the intersection of S1 and S2; the bounds are G's. Caller-owned, null for none.
curve_surf_int *int_cur_stc(curve const &G, surface const &S1, surface const &S2, stripc const &strip,
                            curve_bounds &bounds, box const &region);
