#pragma once
// The error module of the directory "kernel/kernutil/vector", whose two errors the
// transforms raise. Numbers are computed when used, through the module.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_vector_errmod;
#define SHEAR_INVERSE kernel_vector_errmod.message_code(0)
#define SHEAR_UNIT kernel_vector_errmod.message_code(1)
