#pragma once
// The error module of the directory "kernel/zk_husk/net". Only the first is raised here (by the
// net evaluator and the net checks); the lofting library raises the rest by index, so the order
// is fixed.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_net_errmod;
#define BAD_UV_VALUE_NET kernel_net_errmod.message_code(0)
#define V_WIRE_MULTI_COEDGE kernel_net_errmod.message_code(1)
#define U_WIRE_MULTI_COEDGE kernel_net_errmod.message_code(2)
#define CRVS_DO_NOT_INT kernel_net_errmod.message_code(3)
#define V_WIRE_DEGENERATE kernel_net_errmod.message_code(4)
#define U_WIRE_DEGENERATE kernel_net_errmod.message_code(5)
#define CRVS_INT_CROSS kernel_net_errmod.message_code(6)
#define BAD_UV_NET_DIR kernel_net_errmod.message_code(7)
