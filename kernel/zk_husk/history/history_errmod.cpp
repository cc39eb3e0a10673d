/*
 * Holds the texts of the history errors and registers them as one module; the header's macros turn
 * a row's index into its message code.
 */
#include "kernel/zk_husk/history/history_errmod.h"

namespace {
// Row order matters: HM_SAVE_ERROR asks for index 2, the third row. A new message goes just before
// the null row, which ends the table.
message_list const history_messages[] = {
    {"HM_DISTRIBUTE_OPEN_BB", "distribute when open bulletin board exists"},
    {"HM_ENTITY_NOT_IN_STREAM", "distribute entity to stream it was not created in"},
    {"HM_SAVE_ERROR", "Could not save history"},
    {"HM_SAVE_EARLY_VERSION", "Cannot save history in save format earlier than 1.5"},
    {"HM_RESTORE_ERROR", "Could not restore history"},
    {"HM_SAVE_DURING_DELETE", "Attempt to save history while deleting it"},
    {"HM_SAVE_UNLINKED_STREAM", "Attempt to save history without delta state links"},
    {"HM_ENTITY_IN_TWO_STREAMS", "Entity in two different copy scans causes ambibuous distribute"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_history_errmod("kernel/zk_husk/history", history_messages);
