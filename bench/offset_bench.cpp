// Speed of offsetting a whole body: the 4 x 3 x 2 block grown and shrunk by 0.5, and the block
// with a fillet of radius 1 grown by 0.5, each by api_offset_body. Each round builds its body in
// an outermost board of its own, rolled back and discarded after, so the call joins that board.

#include <benchmark/benchmark.h>

#include "bench/lop_rounds.h"
#include "facemover/api/offset.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"

namespace {

template <class Make>
void offset_rounds(benchmark::State &state, Make make, double d) {
    lop_rounds(state, "the offset failed", make,
               [d](BODY *b) { return api_offset_body(b, d, position(0, 0, 0), position(0, 0, 0)); });
}

BODY *block() { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body; }
BODY *filleted_block() { return obri_test::make_fillet_block_body(4, 3, 2, 1).body; }

void BM_block_grown(benchmark::State &state) { offset_rounds(state, block, 0.5); }
void BM_block_shrunk(benchmark::State &state) { offset_rounds(state, block, -0.5); }
void BM_filleted_block_grown(benchmark::State &state) { offset_rounds(state, filleted_block, 0.5); }

BENCHMARK(BM_block_grown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_block_shrunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_filleted_block_grown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
