#include "offset/zk_husk/cur_off/offsetting_life.h"

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "offset/zk_husk/cur_off/attrib_offrel.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/nurbkit/spline_life.h"

namespace {
constinit int use_count = 0;
constinit int start_result = 1;
constinit offsetting_dependencies const *stand_ins = nullptr;

using life_fn = int (*)();
constinit life_fn const real_starts[4] = {initialize_booleans, initialize_intersectors, initialize_kernel,
                                          initialize_spline};
constinit life_fn const real_stops[4] = {terminate_booleans, terminate_intersectors, terminate_kernel,
                                         terminate_spline};

int call_start(int i) { return stand_ins && stand_ins->start[i] ? stand_ins->start[i]() : real_starts[i](); }
int call_stop(int i) { return stand_ins && stand_ins->stop[i] ? stand_ins->stop[i]() : real_stops[i](); }
}  // namespace

// Keeps the pointer, not a copy, so the structure must outlive its use here.
void set_offsetting_dependencies(offsetting_dependencies const *deps) { stand_ins = deps; }

int offsetting_use_count() { return use_count; }

int initialize_offsetting() {
    // The count rises even if a start fails, so every call needs its own terminate.
    if (use_count++ != 0)
        return start_result;
    for (int i = 0; i < 4; ++i) {
        // Called before the AND, whose short circuit would otherwise skip the remaining starts
        // after a failure.
        int const ok = call_start(i);
        start_result = start_result && ok;
    }
    ATTRIB_OFFREL_anchor();
    return start_result;
}

int terminate_offsetting() {
    if (use_count == 0)
        return 0;
    if (--use_count > 0)
        return 1;
    int all = 1;
    for (int i = 0; i < 4; ++i) {
        int const ok = call_stop(i);
        all = all && ok;
    }
    return all;
}

outcome api_initialize_offsetting() {
    API_BEGIN
        result = api_result(initialize_offsetting());
    API_END
    return result;
}

outcome api_terminate_offsetting() {
    API_BEGIN
        result = api_result(terminate_offsetting());
    API_END
    return result;
}
