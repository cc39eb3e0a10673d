#include "part/pmhusk/pm_errmod.h"

namespace {
message_list const pmhusk_messages[] = {
    {"PM_HM_RESTORE_NOT_EMPTY", "Part not empty.  History not restored"},
    {"PM_HM_RESTORE_UNDISTRIBUTED", "Not distributing history.  History not restored"},
    {"PM_HM_SAVE_UNDISTRIBUTED", "Not distributing history.  History not saved"},
    {"PM_HM_CANT_CHANGE_DISTRIBUTE_MODE", "History mode already established.  Option reset."},
    {"PM_HM_HISTORY_CONFLICT", "attempt to merge history by moving entities between parts"},
    {"PM_NO_PART_NAME", "No part name set for PART::save"},
    {"PM_NO_STATE_TO_NAME", "attempt to name state when no state exists"},
    {"PM_CANNOT_OPEN_FILE", "cannot open file"},
    {"PM_UNBALANCED_STATES", "api_pm_start_state and api_pm_note_state unbalanced when balance expected"},
    {nullptr, nullptr},
};
}  // namespace

message_module part_pmhusk_errmod("part/pmhusk", pmhusk_messages);
