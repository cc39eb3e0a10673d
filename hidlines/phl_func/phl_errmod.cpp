/*
 * Defines the message table of the hidden-line interface; its order must match the indices in the
 * header's macros.
 */
#include "hidlines/phl_func/phl_errmod.h"

namespace {
message_list const phl_func_messages[] = {
    {"PHL_CAMERA_MISMATCH", "Camera definitions not the same for all bodies"},
    {"PHL_COMPUTE_FAILED", "Could not compute hidden line data"},
    {nullptr, nullptr},
};
}  // namespace

message_module hidlines_phl_func_errmod("hidlines/phl_func", phl_func_messages);
