/*
 * Builds the directory's message module from a null-ended table whose row order fixes the macros'
 * indexes.
 */
#include "kernel/kernutil/vector/vector_errmod.h"

namespace {
message_list const vector_errmod_table[] = {
    {"SHEAR_INVERSE", "attempt to invert a transform with shear"},
    {"SHEAR_UNIT", "attempt to shear a unit vector"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_vector_errmod("kernel/kernutil/vector", vector_errmod_table);
