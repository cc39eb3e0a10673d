#pragma once
// The hidden-line interface's message module, "hidlines/phl_func", and the trap its evaluations
// run under.

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"

extern message_module hidlines_phl_func_errmod;
#define PHL_CAMERA_MISMATCH hidlines_phl_func_errmod.message_code(0)
#define PHL_COMPUTE_FAILED hidlines_phl_func_errmod.message_code(1)

// Runs the work under the kernel's frame (interrupt poll first); false when it raised.
template <class F>
bool phl_trapped(F const &work) {
    bool ok = true;
    error_begin();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    OBRIExceptionCheck("API");
    work();
    EXCEPTION_CATCH(false)
    ok = false;
    EXCEPTION_END_NO_RESIGNAL
    }
    error_end();
    return ok;
}
