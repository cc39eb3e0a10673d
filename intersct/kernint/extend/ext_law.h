#pragma once
// The extender of law surfaces: the law is defined everywhere, so the ranges become the request
// and the approximation is made again over them.

#include "intersct/kernint/extend/extend_registry.h"

par_box law_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext);

// Keeps the unit, and with it the registration, in the library.
void law_spl_sur_extend_anchor();
