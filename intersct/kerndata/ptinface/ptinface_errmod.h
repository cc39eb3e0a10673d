#pragma once
// The message module "intersct/kerndata/ptinface" (numbers computed when used) and the debug
// module "ptinface" of point in face and loop, whose traces start at level 30.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_ptinface_errmod;
#define MISSING_PCURVE intersct_ptinface_errmod.message_code(0)
#define NO_PCURVE_LEFT intersct_ptinface_errmod.message_code(1)
#define UNKNOWN_SURFACE intersct_ptinface_errmod.message_code(2)
#define RAYINFACE_NO_HIT intersct_ptinface_errmod.message_code(3)

extern module_debug ptinface_module_header;
