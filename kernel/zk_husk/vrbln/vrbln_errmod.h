#pragma once
// The message module of the variable-radius blends, "kernel/zk_husk/vrbln" (numbers computed
// when used). The blending library outside the kernel shares it.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_vrbln_errmod;
#define UNRECOGNIZED_RADIUS_FORM kernel_vrbln_errmod.message_code(0)
#define BL_RADIUS_CALIBRATION kernel_vrbln_errmod.message_code(1)
#define BL_MARCH_FAILED kernel_vrbln_errmod.message_code(2)
#define BL_GEOM_CONSTRUCTION_FAILED kernel_vrbln_errmod.message_code(3)
#define BL_NO_DEF_CURVE kernel_vrbln_errmod.message_code(4)
#define BL_NO_BLEND_EDGE kernel_vrbln_errmod.message_code(5)
#define BL_EMPTY_MARCH_INT kernel_vrbln_errmod.message_code(6)
#define BL_BAD_SLICES kernel_vrbln_errmod.message_code(7)
#define BAD_VAR_BLEND kernel_vrbln_errmod.message_code(8)
#define BAD_SAVE_FORMAT kernel_vrbln_errmod.message_code(9)
