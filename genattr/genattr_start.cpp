/*
 * Counts the users of the library, so that the kernel is started when the count leaves zero and
 * stopped when it returns there.
 */
#include "genattr/genattr_start.h"

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {
constinit int use_count = 0;
// Never set back: after one failed kernel start every later start answers 0.
constinit int start_result = 1;
}  // namespace

int initialize_generic_attributes() {
    if (use_count++ == 0)
        start_result = start_result && initialize_kernel();
    return start_result;
}

int terminate_generic_attributes() {
    // A stop without a start answers 0 and leaves the count at zero.
    if (use_count == 0)
        return 0;
    // After three starts, the first two stops just count down and answer 1; the third stops the
    // kernel.
    if (--use_count > 0)
        return 1;
    return terminate_kernel() != 0;
}

outcome api_initialize_generic_attributes() {
    API_BEGIN
        result = api_result(initialize_generic_attributes());
    API_END
    return result;
}

outcome api_terminate_generic_attributes() {
    API_BEGIN
        result = api_result(terminate_generic_attributes());
    API_END
    return result;
}
