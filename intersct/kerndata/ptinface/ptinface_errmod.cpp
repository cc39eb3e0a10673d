/*
 * Defines the error messages and the debug switch shared by the containment code.
 */
#include "intersct/kerndata/ptinface/ptinface_errmod.h"

namespace {
// Position is the message number: UNKNOWN_SURFACE is message_code(2), the third entry. The null
// pair ends the list.
message_list const ptinface_messages[] = {
    {"MISSING_PCURVE", "coedge on parametric surface with no pcurve"},
    {"NO_PCURVE_LEFT", "no pcurve after trimming to edge range"},
    {"UNKNOWN_SURFACE", "unknown surface for point-in-loop"},
    {"RAYINFACE_NO_HIT", "in-face ray misses intended loop"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_ptinface_errmod("intersct/kerndata/ptinface", ptinface_messages);

module_debug ptinface_module_header("ptinface");
