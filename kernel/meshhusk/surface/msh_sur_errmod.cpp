/*
 * Holds the mesh surface error messages in a null-terminated table, whose order must match the
 * macros: LOOPING_FINDING_SEAM is message_code(0), so it stays first.
 */
#include "kernel/meshhusk/surface/msh_sur_errmod.h"

namespace {
message_list const meshsur_messages[] = {
    {"LOOPING_FINDING_SEAM", "getting stuck walking around a seam of a surface"},
    {"UNIMPLEMENTED_MSH_SUR", "unimplemented msh_sur type read"},
    {"POINT_IN_MESH_ERROR", "point in mesh loop function did not succeed"},
    {"CANT_WRITE_MESH", "cannot save out mesh class in old version format"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_meshsur_errmod("kernel/meshhusk/surface", meshsur_messages);
