#pragma once
// The extender of skin surfaces: every section is carried the same proportion of its length
// further, as far as all of them can go, and the surface keeps its u range [0, 1] with the
// longer sections spread over it. Across the sections (v) the surface continues its end spans,
// except at a degenerate end section.

#include "intersct/kernint/extend/extend_registry.h"

par_box skin_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                              extension_info &v_ext);

// extend_curve for skin sections: a curve of a kind without extender that is subsetted is cut
// to exactly the request (a periodic one to at most one period from the request's start), with
// statuses 0; one that is not is left as it is, with statuses 1. Answers the curve's new range.
interval extend_skin_curve(curve &cu, interval const &request, int flag, extension_info &ext);

// Keeps the unit, and with it the registration, in the library.
void skin_spl_sur_extend_anchor();
