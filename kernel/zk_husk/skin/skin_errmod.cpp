/*
 * Pairs message identifiers with their texts and registers them as one module, from which the
 * header's macros get their codes by position.
 */
#include "kernel/zk_husk/skin/skin_errmod.h"

namespace {
// Row order must match the macros' indices: SECTIONS_COINCIDE is row 5, counted from 0, and uses
// message_code(5). A row inserted higher up would shift every later one, so add new rows just
// before the closing null pair, with a matching macro.
message_list const skin_messages[] = {
    {"BAD_UV_VALUE", "Skin Evaluator called with Bad UV values"},
    {"G1_DISCONT_LOFT", "Lofting G1 discontinuous sections, result will have gaps at vertices"},
    {"BAD_LOFT_DIR", "Lofting Bad loft take off direction found, perpendicular option was used to create the loft"},
    {"BAD_UV_SKIN_DIR", "Surface U and V are in the same or opposite direction."},
    {"BAD_UV_LOFT_DIR", "Surface U and V are in the same or opposite direction."},
    {"SECTIONS_COINCIDE", "Two consecutive sections coincide, or a section has no size."},
    {"SECTION_OFF_VERTEX", "A section's curve ends off its vertices: the section is too large for the tolerances."},
    {"SECTION_TOO_SMALL", "A section's curve ends off its vertices: the section is too small for the tolerances."},
    {"SECTION_RETURNS", "A section lies on an earlier section that is not the one before it: the sheet would meet itself there."},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_skin_errmod("kernel/zk_husk/skin", skin_messages);
