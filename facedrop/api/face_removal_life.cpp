/*
 * Shares one start of four libraries among many callers: a use count lets just the first start and
 * the last stop walk the dependency table, which a test can replace.
 */
#include "facedrop/api/face_removal_life.h"

#include "intersct/interface/intersectors.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/topokit/euler_ops_life.h"

namespace {

face_removal_dependency const real_dependencies[4] = {
    {initialize_booleans, terminate_booleans},
    {initialize_euler_ops, terminate_euler_ops},
    {initialize_intersectors, terminate_intersectors},
    {initialize_kernel, terminate_kernel},
};

constinit int use_count = 0;
constinit int start_result = 1;
constinit face_removal_dependency const *dependencies = nullptr;

face_removal_dependency const *in_force() { return dependencies ? dependencies : real_dependencies; }

}  // namespace

int initialize_face_removal() {
    // The count rises even when a dependency fails, so a failed start needs its stop too.
    if (use_count++ != 0)
        return start_result;
    int ok = 1;
    // The call stands left of && so that it runs even after a failure: answers 1, 0, 1, 1 make
    // four calls and give 0.
    for (int k = 0; k < 4; ++k)
        ok = in_force()[k].start() && ok;
    start_result = ok;
    return ok;
}

int terminate_face_removal() {
    if (use_count == 0)
        return 0;
    if (--use_count != 0)
        return 1;
    int ok = 1;
    for (int k = 0; k < 4; ++k)
        ok = in_force()[k].stop() && ok;
    return ok;
}

int face_removal_use_count() { return use_count; }

face_removal_dependency const *set_face_removal_dependencies(face_removal_dependency const *table) {
    face_removal_dependency const *old = dependencies;
    dependencies = table;
    return old;
}
