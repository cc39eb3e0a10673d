/*
 * Registers this directory's error messages, with entry 0 behind the code macro
 * UNRECOGNIZED_BDY_GEOM.
 */
#include "kernel/kerngeom/d3_vbl/d3_vbl_errmod.h"

namespace {
message_list const d3_vbl_messages[] = {
    {"UNRECOGNIZED_BDY_GEOM", "Unrecognized type for BDY_GEOM read"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_d3_vbl_errmod("kernel/kerngeom/d3_vbl", d3_vbl_messages);
