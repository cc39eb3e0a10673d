#pragma once
// The error module of the directory "kernel/kerngeom/d3_vbl", the vertex blends (numbers
// computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_d3_vbl_errmod;
#define UNRECOGNIZED_BDY_GEOM kernel_d3_vbl_errmod.message_code(0)
