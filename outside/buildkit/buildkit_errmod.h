#pragma once
// The message module of the construction library, "outside/buildkit" (numbers computed when
// used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module outside_buildkit_errmod;
#define BK_PCURVE_NO_FIT outside_buildkit_errmod.message_code(0)
#define BK_WIRE_POINTS outside_buildkit_errmod.message_code(1)
#define BK_WIRE_ADD_TO_BODY outside_buildkit_errmod.message_code(2)
#define BK_NO_SPLINE outside_buildkit_errmod.message_code(3)
