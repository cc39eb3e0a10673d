/*
 * Counts starts against stops; a stop with none outstanding returns 0 and changes nothing.
 */
#include "outside/patchkit/covering_life.h"

namespace {
constinit int use_count = 0;
}  // namespace

int initialize_covering() {
    ++use_count;
    return 1;
}

int terminate_covering() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int covering_use_count() { return use_count; }
