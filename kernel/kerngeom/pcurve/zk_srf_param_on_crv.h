#pragma once
// The surface parameters of a point of a curve lying on a surface, where plain inversion is
// ambiguous: on the seam of a closed surface (which end of the range the curve uses there) and
// at a pole (where one parameter is free).

#include "kernel/kernutil/vector/param.h"

class curve;
class surface;

// end: 0 at the start of the curve's use, 1 at its end, -1 inside; reversed: the curve is used
// against its direction.
par_pos zk_srf_param_on_crv(surface const &s, double t, curve const &c, int reversed, int end);
