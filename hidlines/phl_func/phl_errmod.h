#pragma once
// The hidden-line interface's message module, "hidlines/phl_func".

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module hidlines_phl_func_errmod;
#define PHL_CAMERA_MISMATCH hidlines_phl_func_errmod.message_code(0)
#define PHL_COMPUTE_FAILED hidlines_phl_func_errmod.message_code(1)
