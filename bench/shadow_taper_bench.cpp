// Speed of the shadow taper: the dome on the block drafted at 10 degrees from +z through the
// API, each round in an outermost board of its own, rolled back and discarded after (the
// frame joins that board). No peer operation drafts from silhouettes.

#include <benchmark/benchmark.h>

#include "facemover/api/local_ops_life.h"
#include "facemover/api/shadow_taper.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/support/lop_bodies.h"

namespace {

void BM_shadow_taper_dome(benchmark::State &state) {
    initialize_kernel();
    initialize_local_ops();
    double const angle = 10 * 3.14159265358979323846 / 180;
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        obri_test::lop_body b = obri_test::make_domed_block_body();
        FACE *dome = b.faces.back();
        state.ResumeTiming();
        if (!api_shadow_taper_faces(1, &dome, unit_vector(0, 0, 1), angle, position(0, 0, 0), position(0, 0, 0))
                 .ok())
            state.SkipWithError("the taper failed");
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    terminate_local_ops();
    terminate_kernel();
}
BENCHMARK(BM_shadow_taper_dome)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
