#pragma once
// The error module of the directory "kernel/kerngeom/curve" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_curve_errmod;
// The class of curves restricted to a range holds the plain name BOUNDED_CURVE, so the warning
// of that identifier is reached by this macro.
#define BOUNDED_CURVE_WARN kernel_curve_errmod.message_code(0)
#define MIDDLE_OF_UNDEFC kernel_curve_errmod.message_code(1)
#define MULT_USE kernel_curve_errmod.message_code(2)
#define UNIMPLEMENTED_CURVE kernel_curve_errmod.message_code(3)
// A line saved with a zero direction has no parameters: raised where one would be divided by
// its scale.
#define ZERO_LINE_DIR kernel_curve_errmod.message_code(4)
