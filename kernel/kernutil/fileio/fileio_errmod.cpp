/*
 * Holds the texts of the stream layer's messages and the module that numbers them. The macros of
 * the header reach a message by its place in the table.
 */
#include "kernel/kernutil/fileio/fileio_errmod.h"

namespace {
// Row order is part of the interface: RESTORE_EOF is message_code(2) because its row is the third.
// Moving a row means changing its macro too; the null pair ends the table.
message_list const fileio_messages[] = {
    {"ID_OVERFLOW", "entity identifier in save file too long"},
    {"INFINITE_INTERVAL", "cannot save infinite interval bound: large value used instead"},
    {"RESTORE_EOF", "unexpected end of restore file"},
    {"RESTORE_NO_LOGICAL", "missing logical in restore file"},
    {"RESTORE_NO_INT", "missing integer in restore file"},
    {"RESTORE_NO_REAL", "missing double in restore file"},
    {"UNKNOWN_SUBTYPE_BINARY", "subtype object of unknown type in binary save file"},
    {"UNKNOWN_SUBTYPE_OLD", "subtype object of unknown type in old_style save file"},
    {"ERROR_IN_FWRITE", "error writing to output stream"},
    {"RESTORE_NO_ENUM", "missing enumeration in restore file"},
    {"SAVE_BAD_ENUM", "unknown value for enumeration in save"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_fileio_errmod("kernel/kernutil/fileio", fileio_messages);
