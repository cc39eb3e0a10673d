#pragma once
// What the history records and when: the internal logging flag, the options that steer the
// boards, and the flag the history reader sets.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"

// "logging" (on): off, only the operation in progress is recorded.
extern option_header logging_option;
// "bb_immediate_close" (off): settle a board when its outermost operation closes it.
extern option_header bb_immediate_close_option;
// "compress#_bb" (off): merge each successful board into the older one when it is settled.
extern option_header compress_bb_option;
// "delete_for#ward_states" (off): prune the branches ahead of the active state when a new
// delta state is added.
extern option_header delete_forward_states_option;

void set_application_logging(int on);
int application_logging_on();

// The internal flag: while 0 nothing is recorded and lose frees at once.
void set_logging(int on);
extern int internal_logging_flag;
inline int logging_opt_on() { return internal_logging_flag; }

// Keeps the internal logging flag off for a stretch; puts it back when it ends, also when an
// error unwinds.
class logging_off_scope {
    int saved_;

public:
    logging_off_scope() : saved_(internal_logging_flag) { internal_logging_flag = 0; }
    ~logging_off_scope() { internal_logging_flag = saved_; }
    logging_off_scope(logging_off_scope const &) = delete;
    logging_off_scope &operator=(logging_off_scope const &) = delete;
};

// While non-zero the constructors of BULLETIN, BULLETIN_BOARD and DELTA_STATE set nothing.
extern int restoring_history;

// The application's update hook, called after a successful outermost operation.
extern void (*update_func)();

// "bulletin": 10 traces opening and closing, 30 bulletins and rolls.
extern module_debug bulletin_module_header;

// Brackets a change of history links with error_harden and error_soften, so that an interrupt
// waits until the links are whole again. end() softens on the normal path (where a deferred
// interrupt may raise); an error unwinding through the bracket only lowers the count.
class history_edit_scope {
    bool open_;

public:
    history_edit_scope() : open_(true) { error_harden(); }
    ~history_edit_scope() {
        if (open_)
            unwound();
    }
    history_edit_scope(history_edit_scope const &) = delete;
    history_edit_scope &operator=(history_edit_scope const &) = delete;
    void end() {
        if (open_) {
            open_ = false;
            error_soften();
        }
    }

private:
    void unwound();
};
