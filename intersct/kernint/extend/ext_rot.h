#pragma once
// The extender of surfaces of revolution: the profile is extended, but not past the axis; the
// angle grows up to one full turn.

#include "intersct/kernint/extend/extend_registry.h"

par_box rot_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext);

void rot_spl_sur_extend_anchor();
