#pragma once
// The message module of the sweeping library, "outside/pathkit" (numbers computed when used).
// Refusals that the sweep directory's own module names (a path parallel to the shape, a
// surface that bounds no face) are raised with its messages.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module outside_pathkit_errmod;
#define PK_NOT_ONE_COEDGE outside_pathkit_errmod.message_code(0)
#define PK_NOT_TOUCHING outside_pathkit_errmod.message_code(1)
#define PK_CLOSED_PATH outside_pathkit_errmod.message_code(2)
#define PK_DRAFT outside_pathkit_errmod.message_code(3)
#define PK_SOLID outside_pathkit_errmod.message_code(4)
#define PK_NO_CURVE outside_pathkit_errmod.message_code(5)
