/*
 * Defines the message module for unknown surface types; the array's order must match the indices
 * passed to message_code.
 */
#include "intersct/kernint/makesil/makesil_errmod.h"

namespace {
message_list const makesil_messages[] = {
    {"PAR_BAD_SURFACE", "unknown surface type in make parameter lines"},
    {"SIL_BAD_SURFACE", "unknown surface type in make silhouettes"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_makesil_errmod("intersct/kernint/makesil", makesil_messages);
