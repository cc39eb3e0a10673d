/*
 * Defines the table of messages; codes count its rows from 0, so order matters.
 */
#include "offset/zk_husk/cur_off/cur_off_errmod.h"

namespace {
message_list const cur_off_messages[] = {
    {"OFFSET_BRANCHED_WIRE", "Cannot offset a branched wire"},
    {nullptr, nullptr},
};
}  // namespace

message_module offset_cur_off_errmod("offset/zk_husk/cur_off", cur_off_messages);
