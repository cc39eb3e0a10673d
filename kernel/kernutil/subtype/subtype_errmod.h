#pragma once
// The message module of the shared subtype objects, "kernel/kernutil/subtype" (numbers
// computed when used, through the module).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_subtype_errmod;
#define UNKNOWN_SUBTYPE_BINARY kernel_subtype_errmod.message_code(0)
#define UNKNOWN_SUBTYPE_OLD kernel_subtype_errmod.message_code(1)
#define SUBTYPE_USE_COUNT_ERROR kernel_subtype_errmod.message_code(2)
