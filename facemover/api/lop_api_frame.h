#pragma once
// The frame of the local operations' api functions: the standard frame (board, trap, interrupt
// poll "API", update hook) whose trace is the entry line alone; these functions write no
// leaving line.

#include "kernel/kernapi/api/api_frame.h"

#define LOP_API_BEGIN(NAME)                                                                      \
    api_trace_entry(NAME);                                                                       \
    error_begin();                                                                               \
    api_bb_begin(1);                                                                             \
    API_FRAME_TRY_(1)

#define LOP_API_END                                                                              \
    API_FRAME_CATCH_(1)                                                                          \
    api_bb_end(result, 1);                                                                       \
    error_end();
