#pragma once
// The message module of the offsetting library, "offset/zk_husk/cur_off" (numbers computed
// when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module offset_cur_off_errmod;
#define OFFSET_BRANCHED_WIRE offset_cur_off_errmod.message_code(0)
