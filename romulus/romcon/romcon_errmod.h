#pragma once
// The transmit-file reader's message module, "romulus/romcon", and its debug module
// "read_romulus".

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module romulus_romcon_errmod;
extern module_debug read_romulus_module_header;

#define ROM_ASSEMBLY romulus_romcon_errmod.message_code(0)
#define ROM_BAD_CURVE romulus_romcon_errmod.message_code(1)
#define ROM_BAD_INT romulus_romcon_errmod.message_code(2)
#define ROM_BAD_INTDIR romulus_romcon_errmod.message_code(3)
#define ROM_BAD_RECORD romulus_romcon_errmod.message_code(4)
#define ROM_BAD_SURF romulus_romcon_errmod.message_code(5)
#define ROM_BAD_TORUS romulus_romcon_errmod.message_code(6)
#define ROM_NO_PROP romulus_romcon_errmod.message_code(7)
#define ROM_NO_SPLINES romulus_romcon_errmod.message_code(8)
#define ROM_NULL_INTCUR romulus_romcon_errmod.message_code(9)
#define ROM_NULL_SURF romulus_romcon_errmod.message_code(10)
#define ROM_READ_FAILED romulus_romcon_errmod.message_code(11)
#define ROM_TOO_MANY romulus_romcon_errmod.message_code(12)
#define ROM_SCALE_TOO_SMALL romulus_romcon_errmod.message_code(13)

// Writes the text to the debug file when "read_romulus" is at the level or above.
void rom_trace(unsigned level, char const *format, ...) __attribute__((format(printf, 2, 3)));
