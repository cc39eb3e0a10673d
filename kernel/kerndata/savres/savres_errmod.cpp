/*
 * Ties the names and texts of the save and restore messages to one message module, whose macros
 * turn a row's position in the table into a message number.
 */
#include "kernel/kerndata/savres/savres_errmod.h"

namespace {
// Row order is part of the interface: the header's macros pass positions, so BAD_SAVE_VERSION is
// message_code(3), the fourth row. A new row goes just before the closing null pair, because one
// inserted higher up would shift every later code.
message_list const savres_messages[] = {
    {"BAD_ENTITY_ID", "malformed entity identifier"},
    {"BAD_RESTORE_FILE", "could not open restore file"},
    {"BAD_SAVE_FILE", "could not open save file"},
    {"BAD_SAVE_VERSION", "save file version illegal or later than current"},
    {"EARLIER_VERSION", "save file is from an earlier version of Obri"},
    {"LATER_VERSION", "save file is from a later version of Obri"},
    {"MULTIPLE_ENT", "saving multiple entities as multiple single entity units"},
    {"NOT_BODY", "restore file does not contain a saved body"},
    {"TOO_MANY_ENTS", "more than one entity in file, only the first returned"},
    {"UNKNOWN_ENTITY", "unknown entity type(s) found"},
    {"UNKNOWN_SUBTYPE", "unknown entity subtype(s) found"},
    {"UNKNOWN_TOP_ENTITY", "unknown first entity type in restore file"},
    {"HISTORY_SYNC", "not at eof after restoring history"},
    {"TOLERANCE_MISMATCH", "Tolerances of restored file do not match current tolerances"},
    {"BAD_RESTORE_LOCALE", "Unsupported restore_locale option specified"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_savres_errmod("kernel/kerndata/savres", savres_messages);
