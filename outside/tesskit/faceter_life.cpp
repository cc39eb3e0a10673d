/*
 * Keeps one process-wide count of starts, which a stop lowers but never below zero.
 */
#include "outside/tesskit/faceter_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_faceter() {
    ++use_count;
    return 1;
}

int terminate_faceter() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int faceter_use_count() { return use_count; }
