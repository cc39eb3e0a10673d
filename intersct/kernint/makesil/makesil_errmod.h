#pragma once
// The message module of the silhouette makers, "intersct/kernint/makesil" (numbers computed
// when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_makesil_errmod;
#define PAR_BAD_SURFACE intersct_makesil_errmod.message_code(0)
#define SIL_BAD_SURFACE intersct_makesil_errmod.message_code(1)
