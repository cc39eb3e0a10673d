#pragma once
// The message module of the sweeping operations, "kernel/zk_husk/sweep": nothing inside the
// system raises these; the sweeping library outside reaches them through this module.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_sweep_errmod;
