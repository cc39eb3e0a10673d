#pragma once
// The two frames of renderkit's api functions, traced under a name given (a few trace under
// names of their own), and the list check they share.
//   changing: a nested board kept at the end, the interrupt poll "API", the update hook;
//   enquiry: a stacked board always discarded, no poll, no hook.

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/list/entity_list.h"

#define RH_API_BEGIN_AS(NAME)                                                                    \
    api_trace_entry(NAME);                                                                       \
    error_begin();                                                                               \
    api_bb_begin(1);                                                                             \
    API_FRAME_TRY_(1)

#define RH_API_END_AS(NAME)                                                                      \
    API_FRAME_CATCH_(1)                                                                          \
    api_bb_end(result, 1);                                                                       \
    error_end();                                                                                 \
    api_trace_exit(NAME, result);

#define RH_API_ENQUIRY_BEGIN_AS(NAME)                                                            \
    api_trace_entry(NAME);                                                                       \
    error_begin();                                                                               \
    api_bb_begin(0);                                                                             \
    API_FRAME_TRY_(0)

#define RH_API_ENQUIRY_END_AS(NAME)                                                              \
    API_FRAME_CATCH_(0)                                                                          \
    api_bb_end(result, 0);                                                                       \
    error_end();                                                                                 \
    api_trace_exit(NAME, result);

// A whole function body: the frame, the checks under "api_checking", the work. RH_R takes the
// wrapped call's logical result (0 is API_FAILED); RH_I drops it.
#define RH_CHANGING(NAME, CHECKS, WORK)                                                          \
    RH_API_BEGIN_AS(NAME)                                                                        \
    if (api_check_on()) {                                                                        \
        CHECKS;                                                                                  \
    }                                                                                            \
    WORK;                                                                                        \
    RH_API_END_AS(NAME)                                                                          \
    return result;

#define RH_ENQUIRY(NAME, CHECKS, WORK)                                                           \
    RH_API_ENQUIRY_BEGIN_AS(NAME)                                                                \
    if (api_check_on()) {                                                                        \
        CHECKS;                                                                                  \
    }                                                                                            \
    WORK;                                                                                        \
    RH_API_ENQUIRY_END_AS(NAME)                                                                  \
    return result;

#define RH_R(CALL) result = api_result(CALL)
#define RH_I(CALL) (void)(CALL)

// check_entity on every entry that is not a removed slot.
void rh_check_list_entries(ENTITY_LIST const &entities);
