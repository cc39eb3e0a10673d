/*
 * Each macro expands to a call on the shared module object, so an error code is looked up where it
 * is raised.
 */
#pragma once
// The message module of the divide-and-conquer solver, "intersct/kernint/divcon" (numbers
// computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_divcon_errmod;
// The argument is the row in the module's table: DISASTER passes 2, the third row.
#define CLOSED_LOOP intersct_divcon_errmod.message_code(0)
#define CORNER_TANGENCY intersct_divcon_errmod.message_code(1)
#define DISASTER intersct_divcon_errmod.message_code(2)
#define INFINITE_RECURSION intersct_divcon_errmod.message_code(3)
#define NO_END_PT intersct_divcon_errmod.message_code(4)
#define NO_START_PT intersct_divcon_errmod.message_code(5)
#define THREE_NEIGHBOURHOODS intersct_divcon_errmod.message_code(6)
#define UNMATCHED_POINT intersct_divcon_errmod.message_code(7)
