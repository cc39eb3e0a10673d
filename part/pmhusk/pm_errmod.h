#pragma once
// The part manager's messages, "part/pmhusk". The first four are given as warnings.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module part_pmhusk_errmod;
#define PM_HM_RESTORE_NOT_EMPTY part_pmhusk_errmod.message_code(0)
#define PM_HM_RESTORE_UNDISTRIBUTED part_pmhusk_errmod.message_code(1)
#define PM_HM_SAVE_UNDISTRIBUTED part_pmhusk_errmod.message_code(2)
#define PM_HM_CANT_CHANGE_DISTRIBUTE_MODE part_pmhusk_errmod.message_code(3)
#define PM_HM_HISTORY_CONFLICT part_pmhusk_errmod.message_code(4)
#define PM_NO_PART_NAME part_pmhusk_errmod.message_code(5)
#define PM_NO_STATE_TO_NAME part_pmhusk_errmod.message_code(6)
#define PM_CANNOT_OPEN_FILE part_pmhusk_errmod.message_code(7)
#define PM_UNBALANCED_STATES part_pmhusk_errmod.message_code(8)
