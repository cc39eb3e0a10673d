// One input read as a saved B-spline surface; a surface that restores is deleted again.

#include "fuzz/bs_restore.h"
#include "fuzz/fuzz_support.h"
#include "outside/nurbkit/bs3_surface.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    fuzz::clean_scope clean;
    fuzz::with_bs_stream(data, size, [] {
        bs3_surface s = bs3_surface_restore();
        bs3_surface_delete(s);
    });
    return 0;
}
