/*
 * Starts and stops five libraries as one group behind a use count, and wraps this and the cull and
 * fill settings in functions that return an outcome. Only the first start and the last stop reach
 * the libraries; the calls between them just move the count.
 */
#include "gllink/gl_intf/gl_api.h"

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/option/option.h"
#include "outside/tesskit/faceter_life.h"
#include "renderkit/intrface/render_start.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/gi/graphic_interaction.h"

// Registered at load in this order, in this one file so that the order holds.
option_header gl_single_buffer_option("gl_single#_buffer", 0);
rendering_context_type const GL_Context_Type("gl_context");
module_debug gl_utl_module_header("gl_utl");
option_header gl_vertex_array_option("gl_vertex_array", 0);

namespace {

gl_dependency const real[5] = {
    {initialize_graphic_interaction, terminate_graphic_interaction},
    {initialize_rendering, terminate_rendering},
    {initialize_faceter, terminate_faceter},
    {initialize_intersectors, terminate_intersectors},
    {initialize_kernel, terminate_kernel},
};
gl_dependency const *dependencies = real;

int use_count = 0;
// Only ever ANDed: a dependency that failed once fails every later first start.
int stored_result = 1;

}  // namespace

// Only the pointer is kept, so the caller's table must hold five entries and stay alive while it
// is in use.
void set_gl_dependencies(gl_dependency const *five) { dependencies = five != nullptr ? five : real; }

void reset_gl_start_state() {
    use_count = 0;
    stored_result = 1;
}

int initialize_opengl_rendering() {
    // The count rises even when the start fails, so a failed start still needs its terminate call.
    if (use_count++ != 0)
        return stored_result;
    // No early exit: after a failure the remaining libraries are still started, and the result
    // stays 0.
    for (int i = 0; i < 5; ++i)
        stored_result &= dependencies[i].start() ? 1 : 0;
    return stored_result;
}

int terminate_opengl_rendering() {
    // An unmatched stop leaves the count at 0 rather than taking it negative.
    if (use_count == 0)
        return 0;
    if (--use_count > 0)
        return 1;
    int result = 1;
    // Goes down the table in the same order as the start, and a failed stop does not hold back the
    // rest.
    for (int i = 0; i < 5; ++i)
        result &= dependencies[i].stop() ? 1 : 0;
    return result;
}

outcome api_initialize_opengl_rendering() {
    API_BEGIN
        result = api_result(initialize_opengl_rendering());
    API_END
    return result;
}

outcome api_terminate_opengl_rendering() {
    API_BEGIN
        result = api_result(terminate_opengl_rendering());
    API_END
    return result;
}

// Lists take in the cull mode while they are compiled, so those already built keep the old one
// until they are rebuilt.
outcome api_gl_set_cull_mode(GL_CullMode mode) {
    API_BEGIN_AS("api_gl_set_cull_mode")
        SetGLCullMode(mode);
    API_END_AS("api_gl_set_cull_mode")
    return result;
}

outcome api_gl_get_cull_mode(GL_CullMode &mode) {
    API_BEGIN_AS("api_gl_get_cull_mode")
        mode = GetGLCullMode();
    API_END_AS("api_gl_get_cull_mode")
    return result;
}

outcome api_gl_set_fill_style(unsigned mode) {
    API_BEGIN_AS("api_gl_set_fill_mode")
        SetGLFillMode(mode);
    API_END_AS("api_gl_set_fill_mode")
    return result;
}

outcome api_gl_get_fill_style(unsigned &mode) {
    API_BEGIN_AS("api_gl_get_fill_mode")
        mode = GetGLFillMode();
    API_END_AS("api_gl_get_fill_mode")
    return result;
}
