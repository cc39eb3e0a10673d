// Speed of a whole hidden-line computation through api_phl_compute: the scene of 100 cylinders
// and 117 blocks (1002 planar and cylindrical faces) seen obliquely, parallel and perspective,
// each computation in a board rolled back afterwards. The counters: result edges and the peak
// of the library's own memory.

#include <benchmark/benchmark.h>

#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/hidlines/view_model_scene.h"

namespace {

void BM_api_phl_compute(benchmark::State &state) {
    initialize_kernel();
    initialize_precise_hidden_line();
    obri_test::view_scene scene;
    obri_test::make_view_scene(scene, 117, 11, 2.6, vector(1.5, 1.5, 1));
    ENTITY_LIST bodies;
    for (BODY *b : scene.bodies)
        bodies.add(b);
    int const perspective = (int)state.range(0);
    int edges = 0;
    for (auto _ : state) {
        ENTITY_LIST results;
        open_bulletin_board(0);
        api_phl_compute(bodies, 0, position(13, -27, 31), position(0, 0, 0), perspective, results);
        edges = results.count();
        close_bulletin_board(0, 1);
    }
    state.counters["edges"] = edges;
    state.counters["peak_bytes"] = peak_memory();
    obri_test::lose_scene(scene);
    terminate_precise_hidden_line();
    terminate_kernel();
}

BENCHMARK(BM_api_phl_compute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
