/*
 * Turns a failed outcome into a raised error; success returns quietly.
 */
#include "kernel/geomhusk/check_outcome.h"

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/errorsys/errorsys.h"

void check_outcome(outcome const &result) {
    if (!result.ok())
        sys_error(result.error_number());
}
