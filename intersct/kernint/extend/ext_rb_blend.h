#pragma once
// The extender of rolling-ball blends: never across (u), only along the defining curve (v),
// within the legal range and up to stationary points of the supports close to the request's
// ends. A blend round a closed curve grows by at most one period from its old start.

#include "intersct/kernint/extend/extend_registry.h"

par_box rb_blend_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                                  extension_info &v_ext);

// Keeps the unit, and with it the registration, in the library.
void rb_blend_spl_sur_extend_anchor();
