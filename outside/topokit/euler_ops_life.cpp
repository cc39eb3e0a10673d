/*
 * Keeps a plain start count that a stop does not take below zero.
 */
#include "outside/topokit/euler_ops_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_euler_ops() {
    ++use_count;
    return 1;
}

int terminate_euler_ops() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int euler_ops_use_count() { return use_count; }
