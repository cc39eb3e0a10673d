#include "facemover/api/lop_error.h"

#include "kernel/kernutil/errorsys/errorsys.h"

namespace {
constinit int pending = -1;
}  // namespace

void lop_init() { pending = -1; }

void lop_error(int err, int raise) {
    if (raise)
        sys_error(err);
    pending = err;
}

int lop_error_set() { return pending != -1; }

int lop_pending_error() { return pending; }

void lop_term() {
    if (pending != -1)
        sys_error(pending);
}
