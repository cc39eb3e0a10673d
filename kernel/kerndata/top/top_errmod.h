#pragma once
// The message module of the topology directory, "kernel/kerndata/top" (numbers computed when
// used). The topology classes raise these as warnings when a model is saved in a version that
// cannot hold some of its information.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_top_errmod;
#define OLD_DOUBLE_SIDE kernel_top_errmod.message_code(0)
#define OLD_EDGE_PARAM kernel_top_errmod.message_code(1)
#define OLD_INSIDE_WIRE kernel_top_errmod.message_code(2)
#define OLD_MULTI_LUMP kernel_top_errmod.message_code(3)
#define OLD_SHELL_WIRE kernel_top_errmod.message_code(4)
