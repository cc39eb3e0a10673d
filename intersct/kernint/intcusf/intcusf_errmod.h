#pragma once
// The message module of the curve-surface intersectors, "intersct/kernint/intcusf" (numbers
// computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_intcusf_errmod;
#define NO_CURVE_BOUNDS intersct_intcusf_errmod.message_code(0)
