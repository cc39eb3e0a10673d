/*
 * Keeps one use count for the library and walks a table of six start and stop calls when the count
 * leaves zero and when it returns there. The api functions wrap the two plain ones in the standard
 * frame and turn their int into an outcome.
 */
#include "facemover/api/local_ops_life.h"

#include "facedrop/api/face_removal_life.h"
#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/nurbkit/spline_life.h"
#include "outside/roundkit/blending_life.h"

namespace {

// Both loops run to a fixed 6, so a replacement table needs six entries too.
local_ops_dependency const real_dependencies[6] = {
    {initialize_face_removal, terminate_face_removal}, {initialize_blending, terminate_blending},
    {initialize_booleans, terminate_booleans},         {initialize_intersectors, terminate_intersectors},
    {initialize_kernel, terminate_kernel},             {initialize_spline, terminate_spline},
};

constinit int use_count = 0;
// ANDed with every start ever run: a failed dependency keeps every later start failing.
constinit int start_result = 1;
constinit local_ops_dependency const *dependencies = nullptr;

local_ops_dependency const *in_force() { return dependencies ? dependencies : real_dependencies; }

}  // namespace

int initialize_local_ops() {
    // The count rises even when a start fails, so a failed start still has to be paired with a
    // stop.
    if (use_count++ != 0)
        return start_result;
    for (int k = 0; k < 6; ++k) {
        // Called before the AND, so that an earlier failure does not short-circuit the remaining
        // starts.
        int const ok = in_force()[k].start();
        start_result = start_result && ok;
    }
    return start_result;
}

int terminate_local_ops() {
    if (use_count == 0)
        return 0;
    if (--use_count != 0)
        return 1;
    int ok = 1;
    for (int k = 0; k < 6; ++k)
        ok = in_force()[k].stop() && ok;
    return ok;
}

outcome api_initialize_local_ops() {
    API_BEGIN
        result = api_result(initialize_local_ops());
    API_END
    return result;
}

outcome api_terminate_local_ops() {
    API_BEGIN
        result = api_result(terminate_local_ops());
    API_END
    return result;
}

int local_ops_use_count() { return use_count; }

local_ops_dependency const *set_local_ops_dependencies(local_ops_dependency const *table) {
    // Null here stands for the real calls, so handing the answer back restores the former state.
    local_ops_dependency const *old = dependencies;
    dependencies = table;
    return old;
}
