/*
 * Defines the faceter's message table and the module object its error numbers come from.
 */
#include "outside/tesskit/tesskit_errmod.h"

namespace {
// The header's macros pick entries by position, so reordering these would change which message
// each macro names.
message_list const tesskit_messages[] = {
    {"TESS_NO_EDGE_GEOMETRY", "edge without geometry cannot be faceted"},
    {"TESS_BAD_EDGE_RANGE", "edge has no finite parameter range to facet"},
    {"TESS_BAD_MESH", "mesh polygon names a vertex the mesh does not have"},
    {"TESS_MESH_TOO_BIG", "mesh too big to count"},
    {"TESS_FACE_NOT_CLOSED", "face's loops bound no region of its surface"},
    {"TESS_NO_MESH", "face could not be faceted"},
    {nullptr, nullptr},
};
}  // namespace

message_module outside_tesskit_errmod("outside/tesskit", tesskit_messages);
