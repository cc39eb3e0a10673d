#pragma once
// Starting and stopping the OpenGL driver, counted, and the api_gl_ functions over its cull and
// fill modes. Loading the library registers its options, its context type and its debug module.

#include "gllink/gl_utl/gl_modes.h"
#include "kernel/kernapi/api/outcome.h"

class option_header;
class module_debug;
class rendering_context_type;

// "gl_single#_buffer": windows take a single buffer in place of double buffering.
extern option_header gl_single_buffer_option;
extern rendering_context_type const GL_Context_Type;
extern module_debug gl_utl_module_header;

// 1 when every library started (now or at the first start), else 0.
int initialize_opengl_rendering();
// 0 without a matching start.
int terminate_opengl_rendering();
outcome api_initialize_opengl_rendering();
outcome api_terminate_opengl_rendering();

outcome api_gl_set_cull_mode(GL_CullMode mode);
outcome api_gl_get_cull_mode(GL_CullMode &mode);
outcome api_gl_set_fill_style(unsigned mode);
outcome api_gl_get_fill_style(unsigned &mode);

// Test hooks: the libraries the driver starts and stops, in their order (viewkit, renderkit,
// tesskit, crossings, solidcore); null puts the real ones back.
struct gl_dependency {
    int (*start)();
    int (*stop)();
};
void set_gl_dependencies(gl_dependency const *five);
// The use count back to 0 and the stored result back to 1, as at load.
void reset_gl_start_state();
