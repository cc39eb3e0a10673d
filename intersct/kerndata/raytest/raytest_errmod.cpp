/*
 * Supplies the texts behind the ray test message codes.
 */
#include "intersct/kerndata/raytest/raytest_errmod.h"

namespace {
// The header's macros pick entries by position, 0 to 5, so reordering or inserting here changes
// which message each name raises.
message_list const raytest_messages[] = {
    {"EDGE_NOT_FOUND", "failed to find an edge for find_shell_point"},
    {"RAYTEST_NO_HIT", "ray test failed to find intersection"},
    {"SPLINE_EDGE", "raytest - cannot pick intersection edge yet"},
    {"UNKNOWN_CURVE", "unknown curve type of edge"},
    {"UNKNOWN_SURF", "unknown surface type of edgeless face"},
    {"WRONG_ENTITY_TYPE", "ray test hit unexpected entity type"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_raytest_errmod("intersct/kerndata/raytest", raytest_messages);
