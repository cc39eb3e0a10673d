#pragma once
// The entry points of extension. Each changes the object in place and returns its whole new
// range, which may be larger than the request (a closed direction, a definition that already
// reached further) or smaller (an end that could not be carried so far: status 1). Without an
// extender for the object's kind the range is only freed of its subset (the natural range),
// with status 1 at every end. Records may be NULL_REF; errors raised by an extender pass
// through unchanged.

#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"

class surface;
class spl_sur;
class int_cur;
class curve;

par_box extend_surface(surface &sf, par_box const &request, int flag = 0, extension_info &u_ext = NULL_REF,
                       extension_info &v_ext = NULL_REF);
par_box extend_spl_sur(spl_sur &def, par_box const &request, int flag = 0, extension_info &u_ext = NULL_REF,
                       extension_info &v_ext = NULL_REF);
interval extend_int_cur(int_cur &def, interval const &request, int flag = 0, extension_info &ext = NULL_REF);
interval extend_curve(curve &cu, interval const &request, int flag = 0, extension_info &ext = NULL_REF);

// Sets both statuses of a record that is not NULL_REF.
inline void set_extension_statuses(extension_info &ext, int lo, int hi) {
    if (is_null_ref(ext))
        return;
    ext.set_start_status(lo);
    ext.set_end_status(hi);
}
