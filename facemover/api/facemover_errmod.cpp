/*
 * Supplies the message table of the local operations and the one module object that serves it. An
 * entry is found by its position, which the macros in facemover_errmod.h pass to message_code, so
 * the table and those macros form a pair that must change together.
 */
#include "facemover/api/facemover_errmod.h"

namespace {
// The order is the contract: LOP_TWK_FREE_EDGE stands at index 4 because its macro asks for
// message_code(4). An entry inserted in the middle would shift the later ones onto wrong texts; a
// new one goes just before the null pair that closes the table.
message_list const facemover_messages[] = {
    {"LOP_TWK_NO_FACE", "no faces supplied"},
    {"LOP_TWK_BAD_FACE", "face(s) supplied invalid, duplicate or from different bodies"},
    {"LOP_TWK_BAD_SURFACE", "invalid tool surface supplied"},
    {"LOP_TWK_NON_MANIFOLD", "non-manifold edge detected"},
    {"LOP_TWK_FREE_EDGE", "free edge detected"},
    {"LOP_TWK_MULTIPLE_EDGE", "multiple solutions for an edge"},
    {"LOP_TWK_MULTIPLE_VERT", "multiple solutions for a vertex"},
    {"LOP_TWK_NO_EDGE", "no solution for an edge"},
    {"LOP_TWK_NO_VERT", "no solution for a vertex"},
    {"LOP_TWK_ZERO_LEN_EDGE", "open edge with coincident vertices generated"},
    {"LOP_TWK_INTERNAL", "internal error"},
    {"LOP_TWK_BAD_OP_ON_ATT", "invalid operation on lop attribute"},
    {"LOP_TWK_TOPOL_CHANGE", "change in topology detected"},
    {"LOP_OFF_BAD_OFFSET", "offset null or will make body too thin or inside out"},
    {"LOP_OFF_NO_SURF", "could not offset surface as requested"},
    {"LOP_HOL_MULTI_SHELL", "body to be hollowed has more than one shell"},
    {"LOP_HOL_ALL_OPEN", "all faces specified open"},
    {"LOP_TAP_BAD_NORMAL", "invalid taper plane normal"},
    {"LOP_TAP_BAD_ANGLE", "invalid taper angle"},
    {"LOP_TAP_NO_SURF", "could not taper surface as requested"},
    {"LOP_MOVE_BAD_TRANSFORM", "invalid transform ( identity or non rigid body )"},
    {"LOP_NOT_IMPLEMENTED", "not yet implemented"},
    {"LOP_BAD_BOX", "invalid box supplied"},
    {"LOP_TWK_NO_LOOP", "no loop through new edges and vertices"},
    {nullptr, nullptr},
};
}  // namespace

message_module facemover_api_errmod("facemover/api", facemover_messages);
