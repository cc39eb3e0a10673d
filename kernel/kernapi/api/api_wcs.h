#pragma once
// The api functions of working coordinate systems.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class WCS;

// Plain frame: the active system, null when none.
outcome api_wcs_get_active(WCS *&wcs);
// Plain frame: makes wcs (or none) active and tells the callbacks.
outcome api_wcs_set_active(WCS *wcs);
// In the full frame: a new WCS entity (lost like any other entity); COLLINEAR_POINTS of
// "kernel/geomhusk" and null for collinear points.
outcome api_wcs_create(position const &origin, position const &x_point, position const &y_point, WCS *&wcs);
