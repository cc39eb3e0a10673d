/*
 * Starts and stops the libraries that skinning depends on, through a shared use count. Only the
 * start that raises the count from 0 and the stop that brings it back to 0 reach those libraries;
 * calls between them just move the count. The api functions wrap the same pair and hand the answer
 * back as an outcome.
 */
#include "lofter/skinning_life.h"

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/buildkit/constructors_life.h"
#include "outside/nurbkit/spline_life.h"

namespace {
constinit int use_count = 0;
constinit int start_result = 1;
constinit skinning_start_hook start_hook = nullptr;

// A dependency's start, told to the hook (whose 0 counts as a failed start).
int started(char const *name, int ok) { return start_hook ? start_hook(name) && ok : ok; }
}  // namespace

skinning_start_hook set_skinning_start_hook(skinning_start_hook hook) {
    skinning_start_hook const old = start_hook;
    start_hook = hook;
    return old;
}

int skinning_start_result(int reset) {
    int const r = start_result;
    if (reset)
        start_result = 1;
    return r;
}

int initialize_skinning() {
    // The count goes up even when a start fails, so that start still needs its own stop, and a
    // second start answers the kept 0 without trying again.
    if (use_count++ != 0)
        return start_result;
    // The call stands left of && so that a failure before it cannot skip this library's start.
    start_result = started("boolkit", initialize_booleans()) && start_result;
    start_result = started("buildkit", initialize_constructors()) && start_result;
    start_result = started("crossings", initialize_intersectors()) && start_result;
    start_result = started("solidcore", initialize_kernel()) && start_result;
    start_result = started("nurbkit", initialize_spline()) && start_result;
    return start_result;
}

int terminate_skinning() {
    if (use_count == 0)
        return 0;
    // After two starts the first stop takes 2 to 1 and answers 1 with everything still running.
    if (--use_count != 0)
        return 1;
    int ok = 1;
    ok = terminate_booleans() && ok;
    ok = terminate_constructors() && ok;
    ok = terminate_intersectors() && ok;
    ok = terminate_kernel() && ok;
    ok = terminate_spline() && ok;
    return ok;
}

outcome api_initialize_skinning() {
    API_BEGIN
        result = api_result(initialize_skinning());
    API_END
    return result;
}

outcome api_terminate_skinning() {
    API_BEGIN
        result = api_result(terminate_skinning());
    API_END
    return result;
}
