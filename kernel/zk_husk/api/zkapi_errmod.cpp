/*
 * Pairs each condition's identifier with its text and hands the table to one message module.
 * Callers ask for a code by row position, so the order of the rows is a contract.
 */
#include "kernel/zk_husk/api/zkapi_errmod.h"

namespace {
// Rows count from 0: DEGENERATE_FACE is 22 and STATE_NOT_IN_STREAM 23, the number
// ZKAPI_STATE_NOT_IN_STREAM passes to message_code. A row added above it would make that macro
// name the wrong message; the null pair closes the table.
message_list const zkapi_messages[] = {
    {"FACE_SELF_INTER", "self-intersecting face"},
    {"FACE_IRREGULAR", "twisted or scrunched up face"},
    {"SURF_BAD_CLOSURE", "surface closure is wrong"},
    {"BS3_SURF_NULL", "face has no underlying BS3 surface"},
    {"BS3_COI_VERTS", "error in control point coincidence"},
    {"BAD_DEGENERACIES", "degenerate edges on a surface"},
    {"UNTREAT_SING", "untreatable singularities in a surface"},
    {"SURF_NON_G0", "surface is not G0"},
    {"SURF_NON_G1", "surface is not G1"},
    {"SURF_NON_G2", "surface is not G2"},
    {"SURF_NON_C1", "surface is not C1"},
    {"NON_UNIQUE_CTRLPTS", "control points are not unique"},
    {"NON_UNIQUE_FITPTS", "coincident fit points"},
    {"BS3_CURVE_NULL", "edge has no underlying BS3 curve"},
    {"CURVE_SELF_INTER", "self-intersecting curve"},
    {"CURVE_IRREGULAR", "twisted or scrunched up curve"},
    {"CURVE_BAD_CLOSURE", "curve closure is wrong"},
    {"CURVE_NON_G0", "curve is not G0"},
    {"CURVE_NON_G1", "curve is not G1"},
    {"CURVE_NON_G2", "curve is not G2"},
    {"CURVE_NON_C1", "curve is not C1"},
    {"DEGENERATE_EDGE", "edge is degenerate"},
    {"DEGENERATE_FACE", "face is degenerate"},
    {"STATE_NOT_IN_STREAM", "delta state not in given history stream"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_zkapi_errmod("kernel/zk_husk/api", zkapi_messages);
