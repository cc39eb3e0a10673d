#pragma once
// The extender of sum surfaces: each of the two curves is extended in its own direction.

#include "intersct/kernint/extend/extend_registry.h"

par_box sum_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext);

void sum_spl_sur_extend_anchor();
