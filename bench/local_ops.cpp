// Speed of the local operations through their api functions: the 4 x 3 x 2 block's top face
// moved by (0, 0, 1), the holed block's cylinder moved by (0.5, 0, 0), and the top tweaked onto
// the plane z = 3. Each round builds its body in an outermost board of its own, rolled back and
// discarded after, so the operation's frame joins that board; microseconds per call.

#include <benchmark/benchmark.h>

#include "bench/lop_rounds.h"
#include "facemover/api/move.h"
#include "facemover/api/tweak_faces.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"

namespace {

position const none(0, 0, 0);

FACE *block_top() { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).faces[5]; }
FACE *hole() { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).faces.back(); }

void BM_move_block_top_up(benchmark::State &state) {
    transf const up = translate_transf(vector(0, 0, 1));
    lop_rounds(state, "the move failed", block_top, [&](FACE *f) { return api_move_faces(1, &f, up, none, none); });
}
BENCHMARK(BM_move_block_top_up)->Unit(benchmark::kMicrosecond);

void BM_move_hole_sideways(benchmark::State &state) {
    transf const side = translate_transf(vector(0.5, 0, 0));
    lop_rounds(state, "the move failed", hole, [&](FACE *f) { return api_move_faces(1, &f, side, none, none); });
}
BENCHMARK(BM_move_hole_sideways)->Unit(benchmark::kMicrosecond);

void BM_tweak_block_top(benchmark::State &state) {
    plane const raised(position(0, 0, 3), unit_vector(0, 0, 1));
    lop_rounds(state, "the tweak failed", block_top, [&](FACE *f) {
        SURFACE *tool = make_surface(raised);
        return api_tweak_faces(1, &f, &tool, nullptr, none, none);
    });
}
BENCHMARK(BM_tweak_block_top)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
