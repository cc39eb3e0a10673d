#include "kernel/kernutil/heap/kernel_init.h"

#include "outside/nurbkit/nurbkit.h"

// The vertex blend's restore registrations (kernel/kerngeom/d3_vbl).
void VBL_SURF_savres_anchor();
// The sweep surface's (kernel/zk_husk/sweep).
void sweep_spl_sur_anchor();
// The variable-radius blend's (kernel/zk_husk/vrbln).
void var_blend_spl_sur_anchor();
// The surface-surface variable-radius blend's (kernel/zk_husk/vrbln).
void srf_srf_v_bl_spl_sur_anchor();
// The curve-curve variable-radius blend's.
void crv_crv_v_bl_spl_sur_anchor();
// The curve-surface variable-radius blend's.
void crv_srf_v_bl_spl_sur_anchor();
// The surface-curve free blend's.
void sfcv_free_bl_spl_sur_anchor();

namespace {
int kernel_use_count = 0;
int kernel_result = 1;  // remembered from load on, ANDed with nurbkit's start
}  // namespace

// The start hooks of the core library's objects do nothing at run time: every registration
// happens at load, and solidcore is one shared library whose every object file is linked and
// initialised whole, so no hook is needed to pull a registering object into the link.
int initialize_kernel() {
    VBL_SURF_savres_anchor();
    sweep_spl_sur_anchor();
    var_blend_spl_sur_anchor();
    srf_srf_v_bl_spl_sur_anchor();
    crv_crv_v_bl_spl_sur_anchor();
    crv_srf_v_bl_spl_sur_anchor();
    sfcv_free_bl_spl_sur_anchor();
    if (kernel_use_count++ == 0)
        kernel_result = (initialize_spline() != 0) && kernel_result;
    return kernel_result;
}

int terminate_kernel() {
    if (kernel_use_count == 0)
        return 0;
    if (--kernel_use_count == 0)
        return terminate_spline() != 0;
    return 1;
}
