#pragma once
// The driver the tapers share: the pipes among the faces and their neighbours converted first,
// then the operation make builds (setting its ok) computed; 0 when anything fails or raises.

#include <memory>

#include "facemover/api/lop_error.h"
#include "facemover/api/lop_pipes.h"
#include "kernel/kernutil/errorsys/errorsys.h"

class FACE;

template <class Op, class Make>
int lop_converted_run(int n, FACE **faces, Make make) {
    lop_init();
    int result = 0;
    EXCEPTION_BEGIN
        std::unique_ptr<Op> op;
    EXCEPTION_TRY
        if (replace_pipes(n, faces, 1)) {
            int ok = 0;
            op.reset(make(ok));
            if (ok)
                result = op->compute();
        }
        op.reset();
    EXCEPTION_CATCH(false)
        result = 0;
    EXCEPTION_END
    lop_term();
    return result;
}
