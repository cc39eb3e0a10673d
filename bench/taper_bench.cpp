// Speed of the three tapers: the 4 x 3 x 2 block's four sides tapered by 0.1 about the plane
// z = 0, its side x = 4 tapered by 0.1 about its bottom edge with the draft +z, and the dome on
// the block drafted at 10 degrees from +z from its silhouette (no peer operation drafts from
// silhouettes). Each an API call on a body built in an outermost board of its own, rolled back
// and discarded after (the frame joins that board).

#include <benchmark/benchmark.h>

#include "facemover/api/edge_taper.h"
#include "facemover/api/local_ops_life.h"
#include "facemover/api/shadow_taper.h"
#include "facemover/api/taper.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"

namespace {

position const origin(0, 0, 0);
unit_vector const up(0, 0, 1);

// Each round: make builds the body untimed in a board of its own and answers the timed call,
// which answers its outcome; the board is rolled back after.
template <class Make>
void rolled_back_rounds(benchmark::State &state, char const *failure, Make make) {
    initialize_kernel();
    initialize_local_ops();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        auto call = make();
        state.ResumeTiming();
        if (!call().ok())
            state.SkipWithError(failure);
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    terminate_local_ops();
    terminate_kernel();
}

void BM_taper_block_sides(benchmark::State &state) {
    rolled_back_rounds(state, "the taper failed", [] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *sides[4] = {b.faces[0], b.faces[1], b.faces[2], b.faces[3]};
        return [=]() mutable { return api_taper_faces(4, sides, origin, up, 0.1, origin, origin); };
    });
}
BENCHMARK(BM_taper_block_sides)->Unit(benchmark::kMicrosecond);

void BM_edge_taper_block_side(benchmark::State &state) {
    rolled_back_rounds(state, "the edge taper failed", [] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *f = b.faces[1];
        EDGE *e = obri_test::block_detail::edge_between(b, 1, 3);
        return [=]() mutable { return api_edge_taper_faces(1, &f, &e, up, 0.1, origin, origin); };
    });
}
BENCHMARK(BM_edge_taper_block_side)->Unit(benchmark::kMicrosecond);

void BM_shadow_taper_dome(benchmark::State &state) {
    double const angle = 10 * 3.14159265358979323846 / 180;
    rolled_back_rounds(state, "the taper failed", [angle] {
        obri_test::lop_body b = obri_test::make_domed_block_body();
        FACE *dome = b.faces.back();
        return [=]() mutable { return api_shadow_taper_faces(1, &dome, up, angle, origin, origin); };
    });
}
BENCHMARK(BM_shadow_taper_dome)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
