// Speed of the two tapers on the 4 x 3 x 2 block: its four sides tapered by 0.1 about the plane
// z = 0, and its side x = 4 tapered by 0.1 about its bottom edge with the draft +z, each an
// API call on a body built in an outermost board of its own, rolled back and discarded after.

#include <benchmark/benchmark.h>

#include "facemover/api/edge_taper.h"
#include "facemover/api/local_ops_life.h"
#include "facemover/api/taper.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/support/block_body.h"

namespace {

position const origin(0, 0, 0);
unit_vector const up(0, 0, 1);

void BM_taper_block_sides(benchmark::State &state) {
    initialize_kernel();
    initialize_local_ops();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *sides[4] = {b.faces[0], b.faces[1], b.faces[2], b.faces[3]};
        state.ResumeTiming();
        if (!api_taper_faces(4, sides, origin, up, 0.1, origin, origin).ok())
            state.SkipWithError("the taper failed");
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    terminate_local_ops();
    terminate_kernel();
}
BENCHMARK(BM_taper_block_sides)->Unit(benchmark::kMicrosecond);

void BM_edge_taper_block_side(benchmark::State &state) {
    initialize_kernel();
    initialize_local_ops();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *f = b.faces[1];
        EDGE *e = obri_test::block_detail::edge_between(b, 1, 3);
        state.ResumeTiming();
        if (!api_edge_taper_faces(1, &f, &e, up, 0.1, origin, origin).ok())
            state.SkipWithError("the edge taper failed");
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    terminate_local_ops();
    terminate_kernel();
}
BENCHMARK(BM_edge_taper_block_side)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
