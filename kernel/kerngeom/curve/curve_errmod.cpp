/*
 * Builds the error module of the curve code from a table of identifiers and messages.
 */
#include "kernel/kerngeom/curve/curve_errmod.h"

namespace {
// The header's macros pick rows by position, counted from 0, so ZERO_LINE_DIR must stay row 4.
message_list const curve_messages[] = {
    {"BOUNDED_CURVE", "save file version too early for bounded curve"},
    {"MIDDLE_OF_UNDEFC", "attempt to evaluate the middle of an undefined curve"},
    {"MULT_USE", "attempt to transform a shared geometry"},
    {"UNIMPLEMENTED_CURVE", "stream not yet provided for this type of curve"},
    {"ZERO_LINE_DIR", "attempt to evaluate a straight line with zero direction"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_curve_errmod("kernel/kerngeom/curve", curve_messages);
