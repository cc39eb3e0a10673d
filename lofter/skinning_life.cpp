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
}  // namespace

int initialize_skinning() {
    if (use_count++ != 0)
        return start_result;
    start_result = initialize_booleans() && start_result;
    start_result = initialize_constructors() && start_result;
    start_result = initialize_intersectors() && start_result;
    start_result = initialize_kernel() && start_result;
    start_result = initialize_spline() && start_result;
    return start_result;
}

int terminate_skinning() {
    if (use_count == 0)
        return 0;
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
