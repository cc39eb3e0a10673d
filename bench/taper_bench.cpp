// Speed of the three tapers: the 4 x 3 x 2 block's four sides tapered by 0.1 about the plane
// z = 0, its side x = 4 tapered by 0.1 about its bottom edge with the draft +z, and the dome on
// the block drafted at 10 degrees from +z from its silhouette (no peer operation drafts from
// silhouettes). Each an API call on a body built in an outermost board of its own, rolled back
// and discarded after (the frame joins that board).

#include <benchmark/benchmark.h>

#include "bench/lop_rounds.h"
#include "facemover/api/edge_taper.h"
#include "facemover/api/shadow_taper.h"
#include "facemover/api/taper.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"

namespace {

position const origin(0, 0, 0);
unit_vector const up(0, 0, 1);

// The block's four sides, picked outside the timing.
struct sides {
    FACE *f[4];
};
sides block_sides() {
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
    return {{b.faces[0], b.faces[1], b.faces[2], b.faces[3]}};
}

// The block's side x = 4 and its bottom edge.
struct side_and_hinge {
    FACE *f;
    EDGE *e;
};
side_and_hinge block_side() {
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
    return {b.faces[1], obri_test::block_detail::edge_between(b, 1, 3)};
}

void BM_taper_block_sides(benchmark::State &state) {
    lop_rounds(state, "the taper failed", block_sides,
               [](sides &s) { return api_taper_faces(4, s.f, origin, up, 0.1, origin, origin); });
}
BENCHMARK(BM_taper_block_sides)->Unit(benchmark::kMicrosecond);

void BM_edge_taper_block_side(benchmark::State &state) {
    lop_rounds(state, "the edge taper failed", block_side,
               [](side_and_hinge &s) { return api_edge_taper_faces(1, &s.f, &s.e, up, 0.1, origin, origin); });
}
BENCHMARK(BM_edge_taper_block_side)->Unit(benchmark::kMicrosecond);

FACE *dome() { return obri_test::make_domed_block_body().faces.back(); }

void BM_shadow_taper_dome(benchmark::State &state) {
    double const angle = 10 * 3.14159265358979323846 / 180;
    lop_rounds(state, "the taper failed", dome,
               [angle](FACE *f) { return api_shadow_taper_faces(1, &f, up, angle, origin, origin); });
}
BENCHMARK(BM_shadow_taper_dome)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
