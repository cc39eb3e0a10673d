#pragma once
// The extender of spline surfaces (type 10): frees the subset range, and when the natural
// range does not already cover the request, makes the definition single-owned and extends it
// through the definition registry.

#include "intersct/kernint/extend/extend_registry.h"

par_box spline_extender(surface &sf, par_box const &request, int flag, extension_info &u_ext,
                        extension_info &v_ext);

// Keeps the unit, and with it the registration, in the library.
void spline_extend_anchor();
