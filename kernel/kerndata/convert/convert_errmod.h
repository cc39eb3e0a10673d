#pragma once
// The message module of the wire conversion, "kernel/kerndata/convert" (numbers computed when
// used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_convert_errmod;
#define INSIDE_WIRE kernel_convert_errmod.message_code(0)
