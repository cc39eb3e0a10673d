#pragma once
// The message module of the sweeping operations, "kernel/zk_husk/sweep": inside the system
// only the sweep surface raises one (SELF_INTER, a sheet that folds over itself); the sweeping
// library outside reaches them through this module.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_sweep_errmod;
