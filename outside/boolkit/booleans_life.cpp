/*
 * Keeps a plain count of starts that a stop never takes below zero.
 */
#include "outside/boolkit/booleans_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_booleans() {
    ++use_count;
    return 1;
}

int terminate_booleans() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int booleans_use_count() { return use_count; }
