/*
 * Keeps the number of starts not yet stopped; a stop at zero returns 0.
 */
#include "outside/pathkit/sweeping_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_sweeping() {
    ++use_count;
    return 1;
}

int terminate_sweeping() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int sweeping_use_count() { return use_count; }
