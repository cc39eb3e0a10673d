#pragma once
// The extender of sweep surfaces: the profile (u) and the path (v) are extended, and the
// approximation is made again over the request.

#include "intersct/kernint/extend/extend_registry.h"

par_box sweep_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                               extension_info &v_ext);

// Keeps the unit, and with it the registration, in the library.
void sweep_spl_sur_extend_anchor();
