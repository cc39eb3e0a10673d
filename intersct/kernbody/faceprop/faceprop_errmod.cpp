/*
 * Defines the messages raised by the area calculators and the debug module that their tracing
 * tests.
 */
#include "intersct/kernbody/faceprop/faceprop_errmod.h"

namespace {
// The header's macros pick rows by position, TINY_AREA being row 1, so rows must keep their order
// and the null pair must stay last.
message_list const faceprop_messages[] = {
    {"NO_AREA", "cannot calculate an area for this entity type"},
    {"TINY_AREA", "area too small to calculate first and second moments"},
    {"UNDEF_FACE_GEOM", "face has undefined geometry"},
    {"UNDEF_EDGE_GEOM", "face has edge with undefined geometry"},
    {"UNDEF_COEDGE_GEOM", "parametric face has coedge with undefined geometry"},
    {"UNKNOWN_GEOM", "face has an unrecognised geometry type"},
    {"BAD_ISO_VERTEX", "coedge on isolated vertex has partner"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_faceprop_errmod("intersct/kernbody/faceprop", faceprop_messages);

module_debug faceprop_module_header("faceprop");
