#pragma once
// The error module of the directory "kernel/zk_husk/skin" (numbers computed when used). The
// lofting library raises the ones after the first while it makes skins and lofts.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_skin_errmod;
#define BAD_UV_VALUE kernel_skin_errmod.message_code(0)
#define G1_DISCONT_LOFT kernel_skin_errmod.message_code(1)
#define BAD_LOFT_DIR kernel_skin_errmod.message_code(2)
#define BAD_UV_SKIN_DIR kernel_skin_errmod.message_code(3)
#define BAD_UV_LOFT_DIR kernel_skin_errmod.message_code(4)
#define SECTIONS_COINCIDE kernel_skin_errmod.message_code(5)
#define SECTION_OFF_VERTEX kernel_skin_errmod.message_code(6)
#define SECTION_TOO_SMALL kernel_skin_errmod.message_code(7)
#define SECTION_RETURNS kernel_skin_errmod.message_code(8)
