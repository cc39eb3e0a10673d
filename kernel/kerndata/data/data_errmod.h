/*
 * Gives the entity data errors names that expand to calls on one shared module object, which must
 * be constructed before they are used.
 */
#pragma once
// The message module of the entity data directory, "kernel/kerndata/data" (numbers computed
// when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_data_errmod;
// The index is the row in data_messages: CHANGE_LOST_ENT is 8, the ninth row. Both sides must
// change together.
#define ALREADY_FREE kernel_data_errmod.message_code(0)
#define ALREADY_LOST kernel_data_errmod.message_code(1)
#define BAD_ENTITY kernel_data_errmod.message_code(2)
#define BAD_CURVE kernel_data_errmod.message_code(3)
#define BAD_PCURVE kernel_data_errmod.message_code(4)
#define BAD_SURFACE kernel_data_errmod.message_code(5)
#define BAD_ATTRIB kernel_data_errmod.message_code(6)
#define BAD_ALLOC kernel_data_errmod.message_code(7)
#define CHANGE_LOST_ENT kernel_data_errmod.message_code(8)
#define ILLEGAL_DELETE kernel_data_errmod.message_code(9)
#define NULL_ASSIGN kernel_data_errmod.message_code(10)
#define NO_ROLLBACK kernel_data_errmod.message_code(11)
#define RECORD_TYPE kernel_data_errmod.message_code(12)
