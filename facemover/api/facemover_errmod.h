/*
 * Gives the error conditions of the local operations names that can be used like constants. Each
 * macro expands to a message_code call on the shared module, with the index of the entry of the
 * same name in the table of facemover_errmod.cpp.
 */
#pragma once
// The message module of the local-operation library, "facemover/api" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module facemover_api_errmod;
// The indices run from 0 without gaps in table order. The compiler does not check them against the
// table, so a wrong index would silently report another message.
#define LOP_TWK_NO_FACE facemover_api_errmod.message_code(0)
#define LOP_TWK_BAD_FACE facemover_api_errmod.message_code(1)
#define LOP_TWK_BAD_SURFACE facemover_api_errmod.message_code(2)
#define LOP_TWK_NON_MANIFOLD facemover_api_errmod.message_code(3)
#define LOP_TWK_FREE_EDGE facemover_api_errmod.message_code(4)
#define LOP_TWK_MULTIPLE_EDGE facemover_api_errmod.message_code(5)
#define LOP_TWK_MULTIPLE_VERT facemover_api_errmod.message_code(6)
#define LOP_TWK_NO_EDGE facemover_api_errmod.message_code(7)
#define LOP_TWK_NO_VERT facemover_api_errmod.message_code(8)
#define LOP_TWK_ZERO_LEN_EDGE facemover_api_errmod.message_code(9)
#define LOP_TWK_INTERNAL facemover_api_errmod.message_code(10)
#define LOP_TWK_BAD_OP_ON_ATT facemover_api_errmod.message_code(11)
#define LOP_TWK_TOPOL_CHANGE facemover_api_errmod.message_code(12)
#define LOP_OFF_BAD_OFFSET facemover_api_errmod.message_code(13)
#define LOP_OFF_NO_SURF facemover_api_errmod.message_code(14)
#define LOP_HOL_MULTI_SHELL facemover_api_errmod.message_code(15)
#define LOP_HOL_ALL_OPEN facemover_api_errmod.message_code(16)
#define LOP_TAP_BAD_NORMAL facemover_api_errmod.message_code(17)
#define LOP_TAP_BAD_ANGLE facemover_api_errmod.message_code(18)
#define LOP_TAP_NO_SURF facemover_api_errmod.message_code(19)
#define LOP_MOVE_BAD_TRANSFORM facemover_api_errmod.message_code(20)
#define LOP_NOT_IMPLEMENTED facemover_api_errmod.message_code(21)
#define LOP_BAD_BOX facemover_api_errmod.message_code(22)
// Index 23 is the last entry before the table's null pair; a further message would take 24.
#define LOP_TWK_NO_LOOP facemover_api_errmod.message_code(23)
