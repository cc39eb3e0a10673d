/*
 * Defines the omitted-curvature sentinel as one function-local static, built on first use.
 */
#include "kernel/kerngeom/surface/surf_princurv.h"

template <>
surf_princurv &null_ref_object<surf_princurv>() {
    static surf_princurv sentinel(null_unitvec, 0.0, null_unitvec, 0.0);
    return sentinel;
}
