#pragma once
// The message module of the history directory's api functions, "kernel/zk_husk/api" (numbers
// computed when used). The first 23 messages are the entity checker's.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_zkapi_errmod;
// The delta state given to api_prune_history is not in the stream given.
#define ZKAPI_STATE_NOT_IN_STREAM kernel_zkapi_errmod.message_code(23)
