#pragma once
// The message module of the save-file stream layer, "kernel/kernutil/fileio" (numbers computed
// when used, through the module).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_fileio_errmod;
#define ID_OVERFLOW kernel_fileio_errmod.message_code(0)
#define INFINITE_INTERVAL kernel_fileio_errmod.message_code(1)
#define RESTORE_EOF kernel_fileio_errmod.message_code(2)
#define RESTORE_NO_LOGICAL kernel_fileio_errmod.message_code(3)
#define RESTORE_NO_INT kernel_fileio_errmod.message_code(4)
#define RESTORE_NO_REAL kernel_fileio_errmod.message_code(5)
// The subtype module has messages with the same two identifiers and other numbers; these
// macros carry a prefix so that both headers can be included together.
#define FILEIO_UNKNOWN_SUBTYPE_BINARY kernel_fileio_errmod.message_code(6)
#define FILEIO_UNKNOWN_SUBTYPE_OLD kernel_fileio_errmod.message_code(7)
#define ERROR_IN_FWRITE kernel_fileio_errmod.message_code(8)
#define RESTORE_NO_ENUM kernel_fileio_errmod.message_code(9)
#define SAVE_BAD_ENUM kernel_fileio_errmod.message_code(10)
