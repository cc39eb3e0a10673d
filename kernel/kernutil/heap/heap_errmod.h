/*
 * Gives each heap error a name that asks the shared module for its code at the place of use.
 */
#pragma once
// The message module of the heap directory, "kernel/kernutil/heap" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_heap_errmod;
// The argument is the row in heap_messages counted from 0, so 7 must stay the row of
// FREE_STORE_OVERFLOW. Rows and macros have to change together.
#define BAD_REALLOC kernel_heap_errmod.message_code(0)
#define BAD_REQUEST kernel_heap_errmod.message_code(1)
#define BAD_ARRAY kernel_heap_errmod.message_code(2)
#define BAD_ARRAY_ITEM kernel_heap_errmod.message_code(3)
#define BAD_ARRAY_LENGTH kernel_heap_errmod.message_code(4)
#define DOUBLE_ALLOC kernel_heap_errmod.message_code(5)
#define DOUBLE_DELETE kernel_heap_errmod.message_code(6)
#define FREE_STORE_OVERFLOW kernel_heap_errmod.message_code(7)
#define NULL_FREE kernel_heap_errmod.message_code(8)
#define TABLE_OVERFLOW kernel_heap_errmod.message_code(9)
#define WATCH_POINT kernel_heap_errmod.message_code(10)
#define FREELIST_IN_USE kernel_heap_errmod.message_code(11)
