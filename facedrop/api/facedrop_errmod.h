#pragma once
// The message module of the face-removal library, "facedrop/api" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module facedrop_api_errmod;
#define FD_NO_FACES facedrop_api_errmod.message_code(0)
#define FD_NOT_ONE_BODY facedrop_api_errmod.message_code(1)
#define FD_GAP_NOT_CLOSED facedrop_api_errmod.message_code(2)
