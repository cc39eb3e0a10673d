/*
 * Builds the sweeping library's message module from a table of names and texts.
 */
#include "outside/pathkit/pathkit_errmod.h"

namespace {
// The header's macros pick entries by index: PK_DRAFT is message_code(3), so its row must stay
// fourth.
message_list const pathkit_messages[] = {
    {"PK_NOT_ONE_COEDGE", "shape and path must each be a wire body of one coedge, apart"},
    {"PK_NOT_TOUCHING", "path does not start or end at an end of the shape"},
    {"PK_CLOSED_PATH", "a closed path sweeps no face"},
    {"PK_DRAFT", "a drafted sweep is not built"},
    {"PK_SOLID", "a solid sweep is not built"},
    {"PK_NO_CURVE", "coedge has no bounded curve to sweep"},
    {nullptr, nullptr},
};
}  // namespace

message_module outside_pathkit_errmod("outside/pathkit", pathkit_messages);
