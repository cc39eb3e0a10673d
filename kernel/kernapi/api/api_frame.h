#pragma once
// The three frames of every api_ function, built on the local trap of errorsys.h:
//
//   outcome api_x(...) {                       full frame (changes the model)
//       API_BEGIN
//           if (api_check_on()) check_...(...);
//           result = work();                   an outcome, or api_result(logical)
//       API_END
//       return result;
//   }
//
// API_NOP_BEGIN/API_NOP_END: the plain frame (enquiries and settings): traces and the trap only.
// API_TRIAL_BEGIN/API_TRIAL_END: the discard frame: a stacked board that is always rolled back,
// without the interrupt poll and the update hook.
// Inside the frame `result` is the outcome; an error raised below becomes its number.

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"

// "api": 10 traces entries, 20 exits.
extern module_debug api_module_header;
// "api_checking" (on): the frames run their argument checks.
extern option_header api_checking_option;

int api_check_on();
void set_api_checking(int on);

// Opens the board of a call: flag 1 joins the open board (or opens one at the outermost
// level), flag 0 always opens a stacked board.
void api_bb_begin(int flag);
// Closes it with the result's success; flag 1 keeps the changes, 0 rolls them back. Stores the
// board that closing hands out (outermost, logging on) in result.
void api_bb_end(outcome &result, int flag);
// Releases the current board.
void api_bb_delete();

// The frames' traces: "calling %s\n" at level 10, "leaving %s: %s\n" at level 20.
void api_trace_entry(char const *name);
void api_trace_exit(char const *name, outcome const &result);

// A logical result of work: 0 for TRUE, API_FAILED for FALSE.
inline outcome api_result(int ok) { return outcome(ok ? 0 : API_FAILED); }

#define API_FRAME_TRY_(POLL)                                                                     \
    outcome result(0);                                                                           \
    int api_update_flag = 0;                                                                     \
    (void)api_update_flag;                                                                       \
    EXCEPTION_BEGIN                                                                              \
    EXCEPTION_TRY                                                                                \
    if (POLL) {                                                                                  \
        OBRIExceptionCheck("API");                                                               \
        api_update_flag = 1;                                                                     \
    }

#define API_FRAME_CATCH_(UPDATE)                                                                 \
    if ((UPDATE) && result.ok() && api_update_flag)                                              \
        update_from_bb();                                                                        \
    EXCEPTION_CATCH(false)                                                                       \
    result = outcome(error_no);                                                                  \
    EXCEPTION_END_NO_RESIGNAL                                                                    \
    }

#define API_BEGIN API_BEGIN_AS(__func__)
#define API_END API_END_AS(__func__)

// The standard frame traced under a name given.
#define API_BEGIN_AS(NAME)                                                                       \
    api_trace_entry(NAME);                                                                       \
    error_begin();                                                                               \
    api_bb_begin(1);                                                                             \
    API_FRAME_TRY_(1)

#define API_END_AS(NAME)                                                                         \
    API_FRAME_CATCH_(1)                                                                          \
    api_bb_end(result, 1);                                                                       \
    error_end();                                                                                 \
    api_trace_exit(NAME, result);

#define API_NOP_BEGIN API_NOP_BEGIN_AS(__func__)
#define API_NOP_END API_NOP_END_AS(__func__)

// The plain frame traced under a name given: a helper that serves several api_ functions
// takes the caller's __func__, so each still traces as itself.
#define API_NOP_BEGIN_AS(NAME)                                                                   \
    api_trace_entry(NAME);                                                                       \
    API_FRAME_TRY_(0)

#define API_NOP_END_AS(NAME)                                                                     \
    API_FRAME_CATCH_(0)                                                                          \
    api_trace_exit(NAME, result);

#define API_TRIAL_BEGIN                                                                          \
    api_trace_entry(__func__);                                                                   \
    error_begin();                                                                               \
    api_bb_begin(0);                                                                             \
    API_FRAME_TRY_(0)

#define API_TRIAL_END                                                                            \
    API_FRAME_CATCH_(0)                                                                          \
    api_bb_end(result, 0);                                                                       \
    error_end();                                                                                 \
    api_trace_exit(__func__, result);

// The work in a stacked board that is always rolled back; an error inside is raised again once
// the board is gone.
template <class F>
void api_discarded(F work) {
    error_begin();
    api_bb_begin(0);
    outcome result(0);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work();
    EXCEPTION_CATCH(false)
        result = outcome(error_no);
    EXCEPTION_END_NO_RESIGNAL
    }
    api_bb_end(result, 0);
    error_end();
    if (!result.ok())
        sys_error(result.error_number());
}

// For the frames' users: update_from_bb lives with the boards.
#include "kernel/kerndata/bulletin/bulletin_board.h"
