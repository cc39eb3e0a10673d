/*
 * Counts starts and stops of the library; a stop without a start returns 0.
 */
#include "outside/buildkit/constructors_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_constructors() {
    ++use_count;
    return 1;
}

int terminate_constructors() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int constructors_use_count() { return use_count; }
