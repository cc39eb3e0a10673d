/*
 * Names each Boolean error by a macro that asks the module object for its number at every use, so
 * these names cannot serve as case labels.
 */
#pragma once
// The message module of the Boolean library, "outside/boolkit" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module outside_boolkit_errmod;
// The argument is the entry's position in boolkit_messages, counted from 0.
#define BOOL_VERTEX_OFF_EDGE outside_boolkit_errmod.message_code(0)
#define BOOL_NOT_WIRE_BODIES outside_boolkit_errmod.message_code(1)
#define BOOL_TYPE_UNKNOWN outside_boolkit_errmod.message_code(2)
#define BOOL_NO_SPLINE outside_boolkit_errmod.message_code(3)
#define BOOL_BAD_EDGE outside_boolkit_errmod.message_code(4)
#define BOOL_NOT_COINCIDENT outside_boolkit_errmod.message_code(5)
#define BOOL_NO_STITCH outside_boolkit_errmod.message_code(6)
#define BOOL_BAD_IMPRINT outside_boolkit_errmod.message_code(7)
#define BOOL_BAD_OP_ON_ATT outside_boolkit_errmod.message_code(8)
