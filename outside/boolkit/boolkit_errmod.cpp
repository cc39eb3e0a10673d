/*
 * Builds the library's message module from one table of identifiers and texts, in which an entry's
 * position is its code.
 */
#include "outside/boolkit/boolkit_errmod.h"

namespace {
// The order must match the header: BOOL_BAD_OP_ON_ATT, the ninth entry, is message_code(8). The
// null pair ends the table.
message_list const boolkit_messages[] = {
    {"BOOL_VERTEX_OFF_EDGE", "vertex does not lie on the edge"},
    {"BOOL_NOT_WIRE_BODIES", "only wire bodies are combined"},
    {"BOOL_TYPE_UNKNOWN", "unknown Boolean type"},
    {"BOOL_NO_SPLINE", "entity cannot be converted to splines"},
    {"BOOL_BAD_EDGE", "edge has no curve or no vertices"},
    {"BOOL_NOT_COINCIDENT", "coedges do not lie on one another"},
    {"BOOL_NO_STITCH", "bodies have no coincident edges to join along, or would join inconsistently"},
    {"BOOL_BAD_IMPRINT", "imprint curve does not meet the face's boundary as its crossings say"},
    {"BOOL_BAD_OP_ON_ATT", "invalid operation on boolean attribute"},
    {nullptr, nullptr},
};
}  // namespace

message_module outside_boolkit_errmod("outside/boolkit", boolkit_messages);
