#pragma once
// The extender of offset surfaces: the progenitor is extended, and the offset of it made again
// over the progenitor's new range.

#include "intersct/kernint/extend/extend_registry.h"

par_box off_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext);

// Keeps the unit, and with it the registration, in the library.
void off_spl_sur_extend_anchor();
