/*
 * Builds the geometry directory's message module and its debug module.
 */
#include "kernel/kerndata/geometry/geometry_errmod.h"

namespace {
// The header's macros pick these rows by position, 0 to 3; the null pair ends the table.
message_list const geometry_messages[] = {
    {"NULL_FACE_DERIV", "null face for finding derivatives"},
    {"NULL_SURFACE_DERIV", "null surface for finding derivatives"},
    {"NULL_VERTEX", "null vertex for finding surface derivatives"},
    {"NULL_SURFACE_GEOM", "face without surface"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_geometry_errmod("kernel/kerndata/geometry", geometry_messages);
module_debug geometry_module_header("geometry");
