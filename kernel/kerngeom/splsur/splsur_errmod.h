#pragma once
// The error module of the directory "kernel/kerngeom/splsur" (numbers computed when used).
// Every message is registered now, in its fixed order, so that numbers do not shift when the
// procedural kinds that raise them arrive.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_splsur_errmod;
#define NO_QUADRATIC_ROOTS kernel_splsur_errmod.message_code(0)
#define OLD_PIPE_SPLSUR kernel_splsur_errmod.message_code(1)
#define OLD_ROT_SPLSUR kernel_splsur_errmod.message_code(2)
#define OLD_SUM_SPLSUR kernel_splsur_errmod.message_code(3)
#define OLD_TUBE_SPLSUR kernel_splsur_errmod.message_code(4)
#define SHEAR_TUBE kernel_splsur_errmod.message_code(5)
#define SWEEP_UNBOUNDED kernel_splsur_errmod.message_code(6)
#define NO_SPLINE_APPROX kernel_splsur_errmod.message_code(7)
