/*
 * Builds the message module for variable-radius blends from a table of identifier and text pairs.
 */
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"

namespace {
// Rows are addressed by position: the header's macros pass 0 to 9 to message_code(), so
// BL_BAD_SLICES, code 7, must stay the eighth row. Add a message just before the null row,
// together with its macro.
message_list const vrbln_messages[] = {
    {"UNRECOGNIZED_RADIUS_FORM", "Unrecognized radius form read"},
    {"BL_RADIUS_CALIBRATION", "unable to calibrate radius function"},
    {"BL_MARCH_FAILED", "marching failed for variable radius blend"},
    {"BL_GEOM_CONSTRUCTION_FAILED", "unable to construct Obri geometry for blend"},
    {"BL_NO_DEF_CURVE", "unable to find defining curve for variable radius blend"},
    {"BL_NO_BLEND_EDGE", "unable to find blended edge for variable radius blend"},
    {"BL_EMPTY_MARCH_INT", "interval of working curve to be marched is empty"},
    {"BL_BAD_SLICES", "error during variable radius marching"},
    {"BAD_VAR_BLEND", "Possibly corrupt variable radius blend - should be reapplied"},
    {"BAD_SAVE_FORMAT", "Unable to save variable radius blends in the requested file format"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_vrbln_errmod("kernel/zk_husk/vrbln", vrbln_messages);
