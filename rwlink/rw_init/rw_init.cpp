// The driver's counted start and stop and its api_ functions.

#include "rwlink/rw_init/rw_init.h"

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/tesskit/faceter_life.h"
#include "part/pmhusk/pm_api.h"
#include "renderkit/intrface/render_start.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "rwlink/rw_utl/rw_utils.h"
#include "viewkit/gi/graphic_interaction.h"

namespace {

// Starts not yet matched by a stop. The libraries run while it is above 0, and a failed first
// start counts too, so it still needs its stop.
int use_count = 0;
// Only ever ANDed: a dependency that failed once fails every later first start.
int stored_result = 1;

}  // namespace

int initialize_renderware_rendering() {
    // The count goes up before the outcome is known. A nested start, finding 1 or more, starts
    // nothing and repeats the stored answer.
    if (use_count++ != 0)
        return stored_result;
    // Each start has its own statement, so one that fails does not keep the later ones from
    // running, as a chain of && would.
    int const rendering = initialize_rendering();
    int const interaction = initialize_graphic_interaction();
    int const faceter = initialize_faceter();
    int const parts = initialize_part_manager();
    int const intersectors = initialize_intersectors();
    int const kernel = initialize_kernel();
    // The & works on bits, so each library has to answer exactly 0 or 1: an answer of 2 would
    // count as failure, since 2 & 1 is 0.
    stored_result &= rendering & interaction & faceter & parts & intersectors & kernel;
    return stored_result;
}

int terminate_renderware_rendering() {
    if (use_count == 0)
        return 0;
    // With two starts outstanding, the first stop takes the count from 2 to 1 and answers 1 with
    // everything still running; the second reaches 0 and goes on.
    if (--use_count > 0)
        return 1;
    // The stops run in the order of the starts, not in reverse, with the kernel last. All six run
    // even when one fails, and the count stays 0 then.
    int const rendering = terminate_rendering();
    int const interaction = terminate_graphic_interaction();
    int const faceter = terminate_faceter();
    int const parts = terminate_part_manager();
    int const intersectors = terminate_intersectors();
    int const kernel = terminate_kernel();
    return 1 & rendering & interaction & faceter & parts & intersectors & kernel;
}

outcome api_initialize_renderware_rendering() {
    API_BEGIN
        if (!initialize_renderware_rendering())
            sys_error(API_FAILED);
    API_END
    return result;
}

outcome api_terminate_renderware_rendering() {
    API_BEGIN
        if (!terminate_renderware_rendering())
            sys_error(API_FAILED);
    API_END
    return result;
}

outcome api_rw_create_clump_from_entity(ENTITY *entity, _clump *&clump) {
    API_BEGIN
        CRwInterface builder;
        builder.ModelBegin();
        clump = CreateClumpFromEntity(&builder, entity, nullptr, nullptr);
        builder.ModelEnd();
    API_END
    return result;
}

outcome api_rw_get_default_reflection(double &ambient, double &diffuse, double &specular) {
    API_BEGIN
        GetDefaultRwSurfaceReflection(ambient, diffuse, specular);
    API_END
    return result;
}

outcome api_rw_set_default_reflection(double ambient, double diffuse, double specular) {
    API_BEGIN
        SetDefaultRwSurfaceReflection(ambient, diffuse, specular);
    API_END
    return result;
}

outcome api_rw_get_default_opacity(double &opacity) {
    API_BEGIN
        opacity = GetDefaultRwSurfaceOpacity();
    API_END
    return result;
}

outcome api_rw_set_default_opacity(double opacity) {
    API_BEGIN
        SetDefaultRwSurfaceOpacity(opacity);
    API_END
    return result;
}

outcome api_rw_get_texture_dithering(int &on) {
    API_BEGIN
        on = GetTextureDithering();
    API_END
    return result;
}

outcome api_rw_set_texture_dithering(int on) {
    API_BEGIN
        SetTextureDithering(on);
    API_END
    return result;
}

outcome api_rw_get_texture_gamma_correction(int &on) {
    API_BEGIN
        on = GetTextureGammaCorrection();
    API_END
    return result;
}

outcome api_rw_set_texture_gamma_correction(int on) {
    API_BEGIN
        SetTextureGammaCorrection(on);
    API_END
    return result;
}
