#pragma once
// An auxiliary surface through a curve lying on a surface and crossing it: a plane or a
// cylinder where a simple choice exists for a line or an ellipse, else a strip surface along
// the curve. It lets one intersection curve be trimmed to a face without the second surface.

#include "kernel/kernutil/vector/null_ref.h"

class curve;
class pcurve;
class surface;

// A new surface owned by the caller; null when the curve or the surface is NULL_REF. The
// parameter curve may be NULL_REF.
surface *cross_surface(curve const &c, surface const &s, pcurve const &pc = NULL_REF);
