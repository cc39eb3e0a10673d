/*
 * Gives the intersectors symbolic names for their errors, each a macro that asks the shared module
 * object for the code of one table entry.
 */
#pragma once
// The error module of the directory "kernel/kernint/intsfsf", whose identifiers the
// intersectors raise (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_intsfsf_errmod;
// The argument is the zero-based position in intsfsf_messages: PARTIAL_COINCIDENCE passes 7 for
// the eighth entry. A new error needs both a table entry and a macro here.
#define BAD_ORDER kernel_intsfsf_errmod.message_code(0)
#define BAD_TAN_DIR kernel_intsfsf_errmod.message_code(1)
#define CROSS_NOT_TAN kernel_intsfsf_errmod.message_code(2)
#define INCONS_INT_PTS kernel_intsfsf_errmod.message_code(3)
#define NO_GEN_INT kernel_intsfsf_errmod.message_code(4)
#define NO_INT_POINT kernel_intsfsf_errmod.message_code(5)
#define NO_SHOULDER kernel_intsfsf_errmod.message_code(6)
#define PARTIAL_COINCIDENCE kernel_intsfsf_errmod.message_code(7)
#define TOO_MANY_INTS kernel_intsfsf_errmod.message_code(8)
#define MISSING_NEIGHBOR_ELEMENT kernel_intsfsf_errmod.message_code(9)
#define MESH_HUSK_NOT_LINKED kernel_intsfsf_errmod.message_code(10)
#define SEGMENT_REVISITED kernel_intsfsf_errmod.message_code(11)
