/*
 * Keeps a count of starts that stops reduce but cannot take below zero.
 */
#include "outside/roundkit/blending_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_blending() {
    ++use_count;
    return 1;
}

int terminate_blending() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int blending_use_count() { return use_count; }
