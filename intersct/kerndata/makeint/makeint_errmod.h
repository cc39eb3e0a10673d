#pragma once
// The message module "intersct/kerndata/makeint" of the face-surface intersection (numbers
// computed when used) and the debug module "makeint" that gates its traces from level 30.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_makeint_errmod;
#define BODY_VERTEX_CRUMBLE intersct_makeint_errmod.message_code(0)
#define CONT_CRUMBLE intersct_makeint_errmod.message_code(1)
#define GRAZING_VERT_SMOOTH intersct_makeint_errmod.message_code(2)
#define MULTI_CALL intersct_makeint_errmod.message_code(3)
#define NO_AUX_INT intersct_makeint_errmod.message_code(4)
#define TOLERANCE_CRUMBLE intersct_makeint_errmod.message_code(5)
// Declared for callers that test for it; nothing here raises it.
#define TOO_MANY_AUX_INTS intersct_makeint_errmod.message_code(6)
#define UNEXPECTED_TAN intersct_makeint_errmod.message_code(7)
// Declared for callers that test for it; nothing here raises it.
#define VERTEX_INT intersct_makeint_errmod.message_code(8)
#define FF_MERGE_FAILURE intersct_makeint_errmod.message_code(9)

extern module_debug makeint_module_header;
