#include "kernel/kerndata/bulletin/logging.h"

#include "kernel/kernutil/errorsys/errorsys.h"

option_header logging_option("logging", 1);
option_header bb_immediate_close_option("bb_immediate_close", 0);
option_header compress_bb_option("compress#_bb", 0);
option_header delete_forward_states_option("delete_for#ward_states", 0);
module_debug bulletin_module_header("bulletin");

int restoring_history = 0;
void (*update_func)() = nullptr;

namespace {
constinit int internal_logging = 1;
}  // namespace

void set_application_logging(int on) { logging_option.set(on ? 1 : 0); }
int application_logging_on() { return logging_option.on(); }

void set_logging(int on) { internal_logging = on; }
int logging_opt_on() { return internal_logging; }

logging_off_scope::logging_off_scope() : saved_(internal_logging) { internal_logging = 0; }
logging_off_scope::~logging_off_scope() { internal_logging = saved_; }

history_edit_scope::history_edit_scope() : open_(true) { error_harden(); }

void history_edit_scope::end() {
    if (open_) {
        open_ = false;
        error_soften();
    }
}

history_edit_scope::~history_edit_scope() {
    if (!open_)
        return;
    open_ = false;
    // Only reached while an error unwinds: the error already on its way wins over a deferred
    // interrupt.
    try {
        error_soften();
    } catch (...) {
    }
}
