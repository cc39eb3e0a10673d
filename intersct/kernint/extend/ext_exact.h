#pragma once
// The extender of exact B-spline definitions: the B-spline surface itself is continued, with a
// discontinuity where each side first leaves its original range.

#include "intersct/kernint/extend/extend_registry.h"

par_box exact_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                               extension_info &v_ext);

void exact_spl_sur_extend_anchor();
