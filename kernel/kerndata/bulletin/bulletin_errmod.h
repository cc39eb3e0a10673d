#pragma once
// The message module of the history directory, "kernel/kerndata/bulletin" (numbers computed
// when used): bulletins, boards, delta states and streams share it.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_bulletin_errmod;
#define BAD_AUTO_CHECK kernel_bulletin_errmod.message_code(0)
#define BAD_DELETE_BB kernel_bulletin_errmod.message_code(1)
#define NO_CUR_BB kernel_bulletin_errmod.message_code(2)
#define NO_CUR_DS kernel_bulletin_errmod.message_code(3)
#define ROLL_NULL_BB kernel_bulletin_errmod.message_code(4)
#define UNNOTED_STATE kernel_bulletin_errmod.message_code(5)
#define WRONG_STATE kernel_bulletin_errmod.message_code(6)
#define STATE_NOT_IN_STREAM kernel_bulletin_errmod.message_code(7)
#define BAD_ATTACH kernel_bulletin_errmod.message_code(8)
#define BAD_DELETE_ALL_STATES kernel_bulletin_errmod.message_code(9)
#define ROLL_OVER_ROOT kernel_bulletin_errmod.message_code(10)
#define ROLL_DIRECTION_CONFUSED kernel_bulletin_errmod.message_code(11)
#define ROOT_DS_LOST kernel_bulletin_errmod.message_code(12)
