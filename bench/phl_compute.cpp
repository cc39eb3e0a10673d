// Speed of a whole hidden-line computation through api_phl_compute: the scene of 100 cylinders
// and 117 blocks (1002 planar and cylindrical faces) seen obliquely, parallel and perspective,
// and n x n grids of unit blocks of pitch 2 (apart) or 1 (each touching its neighbours face to
// face) seen from (1, 1, 1) in parallel or from (60, 50, 40) towards the grid's centre in
// perspective, each computation in a board rolled back afterwards.
// The counters: result edges and the peak of the library's own memory.

#include <benchmark/benchmark.h>

#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "bench/block_grid.h"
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

// An n x n grid of unit blocks at the pitch (1: each touching its neighbours face to face).
void grid_phl_compute(benchmark::State &state, double pitch) {
    initialize_kernel();
    initialize_precise_hidden_line();
    int const n = (int)state.range(0), perspective = (int)state.range(1);
    ENTITY_LIST bodies;
    obri_bench::add_blocks(bodies, obri_bench::block_grid(n, pitch));
    double const middle = 0.5 * (pitch * (n - 1) + 1);
    position const target = perspective ? position(middle, middle, 0.5) : position(0, 0, 0);
    position const eye = perspective ? position(60, 50, 40) : position(100, 100, 100);
    int edges = 0;
    for (auto _ : state) {
        ENTITY_LIST results;
        open_bulletin_board(0);
        api_phl_compute(bodies, 0, eye, target, perspective, results);
        edges = results.count();
        close_bulletin_board(0, 1);
    }
    state.counters["edges"] = edges;
    state.counters["peak_bytes"] = peak_memory();
    obri_bench::lose_bodies(bodies);
    terminate_precise_hidden_line();
    terminate_kernel();
}

void BM_grid_phl_compute(benchmark::State &state) { grid_phl_compute(state, 2.0); }
void BM_touching_grid_phl_compute(benchmark::State &state) { grid_phl_compute(state, 1.0); }

// The grids' sizes and views: n, then 0 parallel or 1 perspective.
void grid_views(benchmark::internal::Benchmark *b) {
    for (int n : {5, 10, 20, 40})
        b->Args({n, 0});
    for (int n : {20, 40})
        b->Args({n, 1});
}

BENCHMARK(BM_grid_phl_compute)->Apply(grid_views)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_touching_grid_phl_compute)->Apply(grid_views)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
