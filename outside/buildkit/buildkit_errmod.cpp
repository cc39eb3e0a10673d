/*
 * Registers the library's error texts as one message module.
 */
#include "outside/buildkit/buildkit_errmod.h"

namespace {
// The order is fixed: the header's macros pick entries by index, 0 to 3. The null pair ends the
// table.
message_list const buildkit_messages[] = {
    {"BK_PCURVE_NO_FIT", "edge does not lie on the face's surface: no parameter curve fits it"},
    {"BK_WIRE_POINTS", "wire needs at least two points, each apart from the one before"},
    {"BK_WIRE_ADD_TO_BODY", "a wire is made as a new body only"},
    {"BK_NO_SPLINE", "edge curve cannot be converted to a spline"},
    {nullptr, nullptr},
};
}  // namespace

message_module outside_buildkit_errmod("outside/buildkit", buildkit_messages);
