/*
 * Holds the blending library's messages as pairs of identifier and text, and builds the message
 * module from them. An entry's position is its number: the RK_ macros pass that index to
 * message_code, so RK_NOT_TWO_FACES is 0 and RK_BAD_RESULT is 16.
 */
#include "outside/roundkit/blending_errmod.h"

namespace {
// A new message goes just before the closing null pair, with a macro for the next index. Inserting
// or removing one earlier would shift the later entries away from their macros.
message_list const blending_messages[] = {
    {"RK_NOT_TWO_FACES", "blend edge does not lie between two faces"},
    {"RK_NOT_STRAIGHT", "blend edge is not straight"},
    {"RK_CURVED_SUPPORT", "blends on curved supports not supported"},
    {"RK_SMOOTH_EDGE", "blend edge lies between tangent faces"},
    {"RK_BAD_RADIUS", "blend radius must be positive and finite"},
    {"RK_RADIUS_TOO_BIG", "blend radius takes a spring line outside its face"},
    {"RK_OPEN_VERTEX", "blend edge ends at a vertex of fewer than three edges"},
    {"RK_END_FACE_CURVED", "face at the end of the blend edge is not planar"},
    {"RK_END_EDGE_CURVED", "edge at the end of the blend edge is not straight"},
    {"RK_END_FACE_ALONG", "face at the end of the blend edge runs along the blend"},
    {"RK_CLOSED_EDGE", "blend edge is closed"},
    {"RK_NOT_IN_BODY", "blend edge does not lie in a face of a body"},
    {"RK_VARIABLE_RADIUS", "variable radius blend not supported"},
    {"RK_NO_SUPPORTS", "blend face has no planar supports"},
    {"RK_NOT_RECOMPUTED", "blend could not be recomputed"},
    {"RK_VERTEX_BLEND", "vertex blend not supported"},
    {"RK_BAD_RESULT", "blend leaves the body unsound"},
    {nullptr, nullptr},
};
}  // namespace

message_module blend_blending_errmod("outside/roundkit/blending", blending_messages);
