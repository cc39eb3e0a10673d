#pragma once
// The extender of net surfaces: the net evaluates beyond its curves, so the approximation is
// made again over the request (a periodic direction keeps its range) and the discontinuities
// are gathered again from the curves.

#include "intersct/kernint/extend/extend_registry.h"

par_box net_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext);

// Keeps the unit, and with it the registration, in the library.
void net_spl_sur_extend_anchor();
