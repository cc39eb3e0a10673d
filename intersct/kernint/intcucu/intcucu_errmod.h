#pragma once
// The message module of the curve-curve dispatch, "intersct/kernint/intcucu" (numbers computed
// when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_intcucu_errmod;
#define CURCUR_NOT_IMPL intersct_intcucu_errmod.message_code(0)
