/*
 * Builds the message module of the entity data code from one table of names and texts.
 */
#include "kernel/kerndata/data/data_errmod.h"

namespace {
// A row's position is the index the header's macros pass to message_code: BAD_ENTITY, the third
// row, is 2 there. New rows go before the null pair, which ends the table.
message_list const data_messages[] = {
    {"ALREADY_FREE", "attempt to free record already on free list"},
    {"ALREADY_LOST", "attempt to delete record already marked as deleted"},
    {"BAD_ENTITY", "attempt to create ENTITY record"},
    {"BAD_CURVE", "attempt to create CURVE record"},
    {"BAD_PCURVE", "attempt to create PCURVE record"},
    {"BAD_SURFACE", "attempt to create SURFACE record"},
    {"BAD_ATTRIB", "attempt to create ATTRIB record"},
    {"BAD_ALLOC", "attempt to make data structure record static or on stack"},
    {"CHANGE_LOST_ENT", "attempt to change record marked as deleted"},
    {"ILLEGAL_DELETE", "direct deletion of ENTITY object not allowed"},
    {"NULL_ASSIGN", "writing to NULL data structure record"},
    {"NO_ROLLBACK", "changing unlogged record"},
    {"RECORD_TYPE", "data structure record of unknown type"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_data_errmod("kernel/kerndata/data", data_messages);
