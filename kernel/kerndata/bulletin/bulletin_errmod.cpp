/*
 * Supplies the texts of the history errors and registers them as one message module, which the
 * error macros ask for their codes by position.
 */
#include "kernel/kerndata/bulletin/bulletin_errmod.h"

namespace {
// Order matters: the macros pass fixed positions, so NO_CUR_BB, message_code(2), is the third
// entry. A new message goes just before the null pair, with a macro of its own.
message_list const bulletin_messages[] = {
    {"BAD_AUTO_CHECK", "auto-checkpoint stacking error"},
    {"BAD_DELETE_BB", "deleting bulletin board - not in list"},
    {"NO_CUR_BB", "no current bulletin board exists"},
    {"NO_CUR_DS", "no current delta state exists"},
    {"ROLL_NULL_BB", "rollback given null bulletin board"},
    {"UNNOTED_STATE", "rollback from unnoted state"},
    {"WRONG_STATE", "rollback from incorrect system state"},
    {"STATE_NOT_IN_STREAM", "rollback state not in (correct) history stream"},
    {"BAD_ATTACH", "attach delta state must be beginning of branch"},
    {"BAD_DELETE_ALL_STATES", "invalid links during delete"},
    {"ROLL_OVER_ROOT", "Attempt to roll over root state"},
    {"ROLL_DIRECTION_CONFUSED", "Roll direction not as expected"},
    {"ROOT_DS_LOST", "root state lost"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_bulletin_errmod("kernel/kerndata/bulletin", bulletin_messages);
