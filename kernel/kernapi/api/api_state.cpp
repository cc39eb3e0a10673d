/*
 * Notes, rolls to and deletes history states inside the plain frame, which opens no board around
 * the call.
 */
#include "kernel/kernapi/api/api_state.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"

namespace {

bool history_checks() { return api_check_on() && logging_opt_on() && logging_option.on(); }

}  // namespace

outcome api_note_state(DELTA_STATE *&ds) {
    API_NOP_BEGIN
        ds = note_state();
        // With the internal flag off, a null state still counts as success.
        if (ds == nullptr && logging_opt_on())
            result = outcome(API_FAILED);
    API_NOP_END
    return result;
}

outcome api_change_state(DELTA_STATE *ds) {
    API_NOP_BEGIN
        if (history_checks())
            check_delta(ds);
        // A null state that gets this far rolls nothing, and the call succeeds.
        if (ds)
            change_state(ds, get_default_stream());
    API_NOP_END
    return result;
}

outcome api_delete_ds(DELTA_STATE *ds) {
    API_NOP_BEGIN
        delete ds;
    API_NOP_END
    return result;
}
