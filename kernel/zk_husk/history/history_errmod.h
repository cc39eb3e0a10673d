#pragma once
// The message module of the history manager, "kernel/zk_husk/history" (numbers computed when
// used): distribution, and saving and restoring history.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_history_errmod;
#define HM_DISTRIBUTE_OPEN_BB kernel_history_errmod.message_code(0)
#define HM_ENTITY_NOT_IN_STREAM kernel_history_errmod.message_code(1)
#define HM_SAVE_ERROR kernel_history_errmod.message_code(2)
#define HM_SAVE_EARLY_VERSION kernel_history_errmod.message_code(3)
#define HM_RESTORE_ERROR kernel_history_errmod.message_code(4)
#define HM_SAVE_DURING_DELETE kernel_history_errmod.message_code(5)
#define HM_SAVE_UNLINKED_STREAM kernel_history_errmod.message_code(6)
#define HM_ENTITY_IN_TWO_STREAMS kernel_history_errmod.message_code(7)
