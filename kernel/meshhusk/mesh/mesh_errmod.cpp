/*
 * Builds the message module behind the mesh error macros, pairing an identifier with its text in
 * each entry.
 */
#include "kernel/meshhusk/mesh/mesh_errmod.h"

namespace {
// The header's macros pass message_code fixed positions from 0 to 7, so existing entries keep
// their places and a new one goes just before the null pair.
message_list const mesh_messages[] = {
    {"CANT_FIND_NEW_TRI", "unable to find valid node in retriangulation algorithm"},
    {"CURVE_REMESH_NOT_IMPL", "remeshing on curved intersections is not implemented"},
    {"UNKNOWN_ELEMENT", "element class is unknown to the mesh husk"},
    {"FREE_NODE_OFF_SIDE", "ATTRIB_NODE not on triangle side"},
    {"MISSING_SURF_ATT", "surface element should have ATTRIB_SURFBACK but doesn't"},
    {"OFF_SIDE_AND_NODE", "ATTRIB_SURBACK should end on side or node but doesn't"},
    {"CANT_BUILD_ELEM_LOOP", "unable to construct closed loop on boundary element"},
    {"LEFTOVER_STUFF_IN_REMESH", "remesh did not use all trimming nodes or curves"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_meshhusk_mesh_errmod("kernel/meshhusk/mesh", mesh_messages);
