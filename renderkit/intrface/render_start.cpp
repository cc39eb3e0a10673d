/*
 * Counts starts and stops so that several users share one kernel: it starts when the count leaves
 * 0 and stops when the count returns to 0.
 */
#include "renderkit/intrface/render_start.h"

#include "kernel/kernutil/heap/kernel_init.h"
#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/shader_database.h"

namespace {
constinit int use_count = 0;
constinit int start_result = 1;
using life_fn = int (*)();
constinit life_fn kernel_start_fn = nullptr;
constinit life_fn kernel_stop_fn = nullptr;
}  // namespace

void set_rendering_dependencies(int (*kernel_start)(), int (*kernel_stop)()) {
    kernel_start_fn = kernel_start;
    kernel_stop_fn = kernel_stop;
}

int initialize_rendering() {
    // The count rises even after a failed start, so each call still needs its own
    // terminate_rendering.
    if (use_count++ != 0)
        return start_result;
    start_result = start_result && (kernel_start_fn ? kernel_start_fn() : initialize_kernel());
    // Short-circuits, so the shader table is not filled when the kernel did not start.
    start_result = start_result && rh_initialise_shader_table();
    rh_entities_anchor();
    attrib_render_anchor();
    return start_result;
}

int terminate_rendering() {
    if (use_count == 0)
        return 0;
    if (--use_count > 0)
        return 1;
    return (kernel_stop_fn ? kernel_stop_fn() : terminate_kernel()) != 0;
}
