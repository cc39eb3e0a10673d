/*
 * Carries the work behind the api_ frame macros: opening and closing a call's bulletin board,
 * tracing its entry and exit, and holding the switch for argument checks. The begin and end of a
 * call must get the same flag, because both pass its inverse to the board functions.
 */
#include "kernel/kernapi/api/api_frame.h"

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/heap/freelist.h"

module_debug api_module_header("api");
option_header api_checking_option("api_checking", 1);

int api_check_on() { return api_checking_option.on(); }
void set_api_checking(int on) { api_checking_option.set(on ? 1 : 0); }

// The board opens before the frame's trap is armed and closes after it: no interrupt poll
// may raise there.
void api_bb_begin(int flag) {
    free_list_poll_hold hold;
    open_bulletin_board(!flag);
}

void api_bb_end(outcome &result, int flag) {
    free_list_poll_hold hold;
    // The success is read here, so any error the frame trapped must already be in result.
    BULLETIN_BOARD *bb = close_bulletin_board(result.ok() ? 1 : 0, !flag);
    result.set_bb(bb);
}

void api_bb_delete() { release_bb(); }

void api_trace_entry(char const *name) {
    if (api_module_header.level >= DEBUG_CALLS && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "calling %s\n", name);
}

void api_trace_exit(char const *name, outcome const &result) {
    if (api_module_header.level >= DEBUG_FLOW && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "leaving %s: %s\n", name, find_err_ident(result.error_number()));
}
