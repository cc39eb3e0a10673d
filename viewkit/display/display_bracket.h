#pragma once
// The bracket that display work changing the model runs in: a nested board, the error trap and
// the interrupt poll "API", the update hook on success when outermost. The outcome is the
// caller's to drop, so that display never raises into the application's operations.

#include "kernel/kernapi/api/api_frame.h"

template <class Work>
outcome display_bracket(Work &&work) {
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        work();
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    return result;
}
