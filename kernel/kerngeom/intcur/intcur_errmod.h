#pragma once
// The error module of the directory "kernel/kerngeom/intcur" (numbers computed when used).
// Every message is registered now, in its fixed order, so that error numbers do not shift when
// the intersection curves that raise most of them arrive.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_intcur_errmod;
#define EXPLODING_STEP kernel_intcur_errmod.message_code(0)
#define ITER_LIMIT_CUR kernel_intcur_errmod.message_code(1)
#define OLD_FIT_CUR kernel_intcur_errmod.message_code(2)
#define OLD_OFFSET_CUR kernel_intcur_errmod.message_code(3)
#define OLD_PAR_CUR kernel_intcur_errmod.message_code(4)
#define OLD_PAR2_CUR kernel_intcur_errmod.message_code(5)
#define OLD_PROJ_CUR kernel_intcur_errmod.message_code(6)
#define OLD_SURF_CUR kernel_intcur_errmod.message_code(7)
#define OLD_SURF2_CUR kernel_intcur_errmod.message_code(8)
#define UNIMPL_PCUR_CUR kernel_intcur_errmod.message_code(9)
#define TANGENT_EVAL kernel_intcur_errmod.message_code(10)
#define PARALLEL_SURF_DERIVS kernel_intcur_errmod.message_code(11)
#define EXTENSION_TOO_BIG kernel_intcur_errmod.message_code(12)
#define NULL_EXTENSION kernel_intcur_errmod.message_code(13)
#define CLOSED_EXTENSION kernel_intcur_errmod.message_code(14)
