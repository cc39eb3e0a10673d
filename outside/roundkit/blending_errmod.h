#pragma once
// The message module of the blending library, "outside/roundkit/blending" (numbers computed
// when used). Callers outside the library read message 15 by its place in the table, so the
// order is fixed.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module blend_blending_errmod;
#define RK_NOT_TWO_FACES blend_blending_errmod.message_code(0)
#define RK_NOT_STRAIGHT blend_blending_errmod.message_code(1)
#define RK_CURVED_SUPPORT blend_blending_errmod.message_code(2)
#define RK_SMOOTH_EDGE blend_blending_errmod.message_code(3)
#define RK_BAD_RADIUS blend_blending_errmod.message_code(4)
#define RK_RADIUS_TOO_BIG blend_blending_errmod.message_code(5)
#define RK_OPEN_VERTEX blend_blending_errmod.message_code(6)
#define RK_END_FACE_CURVED blend_blending_errmod.message_code(7)
#define RK_END_EDGE_CURVED blend_blending_errmod.message_code(8)
#define RK_END_FACE_ALONG blend_blending_errmod.message_code(9)
#define RK_CLOSED_EDGE blend_blending_errmod.message_code(10)
#define RK_NOT_IN_BODY blend_blending_errmod.message_code(11)
#define RK_VARIABLE_RADIUS blend_blending_errmod.message_code(12)
#define RK_NO_SUPPORTS blend_blending_errmod.message_code(13)
#define RK_NOT_RECOMPUTED blend_blending_errmod.message_code(14)
#define RK_VERTEX_BLEND blend_blending_errmod.message_code(15)
#define RK_BAD_RESULT blend_blending_errmod.message_code(16)
