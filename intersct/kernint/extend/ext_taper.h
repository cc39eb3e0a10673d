#pragma once
// The extender of the taper kinds (swept, ruled, shadow and ortho): one function registered
// under the four ids. Along the edge (u) the edge curve is extended, and on a spline base
// surface no further than the taper stays on the base; across (v) the rulings lengthen up to a
// singular line.

#include "intersct/kernint/extend/extend_registry.h"

par_box taper_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                               extension_info &v_ext);

void taper_spl_sur_extend_anchor();
