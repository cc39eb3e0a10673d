#pragma once
// Extension of an intersection curve (intcurve): its definition is extended through the
// intersection-curve registry, in the curve's own direction.

#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kernutil/vector/interval.h"

class curve;

interval intcurve_extender(curve &cu, interval const &request, int flag, extension_info &ext);

void intcurve_extend_anchor();
