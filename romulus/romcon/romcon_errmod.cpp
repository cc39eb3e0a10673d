/*
 * Defines the Romulus reader's message table and a trace function that writes printf-style text to
 * the debug file, filtered by the level of "read_romulus".
 */
#include "romulus/romcon/romcon_errmod.h"

#include <stdarg.h>
#include <stdio.h>

namespace {
// Rows are found by position: ROM_BAD_RECORD is message_code(4), the fifth row. New rows go before
// the null pair, with a matching macro.
message_list const romcon_messages[] = {
    {"ROM_ASSEMBLY", "Romulus transmit file contains an assembly or instance"},
    {"ROM_BAD_CURVE", "Unknown curve type"},
    {"ROM_BAD_INT", "Could not find intersection curve"},
    {"ROM_BAD_INTDIR", "Intcurve direction is not consistent"},
    {"ROM_BAD_RECORD", "Invalid record"},
    {"ROM_BAD_SURF", "Unknown surface type"},
    {"ROM_BAD_TORUS", "Invalid torus"},
    {"ROM_NO_PROP", "Missing schema property"},
    {"ROM_NO_SPLINES", "Spline surfaces are not installed"},
    {"ROM_NULL_INTCUR", "NULL intersection curve"},
    {"ROM_NULL_SURF", "NULL surface"},
    {"ROM_READ_FAILED", "Failed while reading input"},
    {"ROM_TOO_MANY", "More than one body in Romulus transmit file"},
    {"ROM_SCALE_TOO_SMALL", "Scale below resabs: the model's lengths would fall below resabs"},
    {nullptr, nullptr},
};
}  // namespace

message_module romulus_romcon_errmod("romulus/romcon", romcon_messages);
module_debug read_romulus_module_header("read_romulus");

void rom_trace(unsigned level, char const *format, ...) {
    // Tested before the arguments are touched, so a silenced trace costs little. With the module
    // at level 2, a call at level 3 returns here.
    if (read_romulus_module_header.level < level || debug_file_ptr == nullptr)
        return;
    va_list ap;
    va_start(ap, format);
    vfprintf(debug_file_ptr, format, ap);
    va_end(ap);
}
