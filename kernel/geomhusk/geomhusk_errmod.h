#pragma once
// The message module of the geometry husk, "kernel/geomhusk" (numbers computed when used,
// through the module).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_geomhusk_errmod;
#define NOT_A_CURVE kernel_geomhusk_errmod.message_code(0)
#define NOT_AN_ELLIPSE kernel_geomhusk_errmod.message_code(1)
#define NOT_TOP_LEVEL kernel_geomhusk_errmod.message_code(2)
#define NOT_VALID_ENTITY kernel_geomhusk_errmod.message_code(3)
#define COLLINEAR_POINTS kernel_geomhusk_errmod.message_code(4)
