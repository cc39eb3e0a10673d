// One input read as a saved space B-spline curve; a curve that restores is deleted again.

#include "fuzz/bs_restore.h"
#include "fuzz/fuzz_support.h"
#include "outside/nurbkit/bs3_curve.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    fuzz::clean_scope clean;
    fuzz::with_bs_stream(data, size, [] {
        bs3_curve c = bs3_curve_restore();
        bs3_curve_delete(c);
    });
    return 0;
}
