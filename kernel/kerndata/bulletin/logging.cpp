#include "kernel/kerndata/bulletin/logging.h"

#include "kernel/kernutil/errorsys/errorsys.h"

option_header logging_option("logging", 1);
option_header bb_immediate_close_option("bb_immediate_close", 0);
option_header compress_bb_option("compress#_bb", 0);
option_header delete_forward_states_option("delete_for#ward_states", 0);
module_debug bulletin_module_header("bulletin");

int restoring_history = 0;
void (*update_func)() = nullptr;

constinit int internal_logging_flag = 1;

void set_application_logging(int on) { logging_option.set(on ? 1 : 0); }
int application_logging_on() { return logging_option.on(); }

void set_logging(int on) { internal_logging_flag = on; }

void history_edit_scope::unwound() {
    open_ = false;
    // Only reached while an error unwinds: the error already on its way wins over a deferred
    // interrupt.
    try {
        error_soften();
    } catch (...) {
    }
}
