/*
 * Builds the conversion's message module from a null-ended table, in which INSIDE_WIRE must stay
 * entry 0.
 */
#include "kernel/kerndata/convert/convert_errmod.h"

namespace {
message_list const convert_messages[] = {
    {"INSIDE_WIRE", "Interior wires (wormholes) cannot be represented in pre-1.7 structures"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_convert_errmod("kernel/kerndata/convert", convert_messages);
