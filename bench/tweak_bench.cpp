// Speed of a whole local operation: the 4 x 3 x 2 block's top face onto the plane z = 3, and the
// holed block's cylinder onto a coaxial one of radius 0.7, each as the tweak driver runs it in
// an API frame. Each round builds its body in an outermost board of its own, rolled back and
// discarded after, so the frame joins that board.

#include <benchmark/benchmark.h>

#include "bench/lop_rounds.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"

namespace {

outcome tweak_face(FACE *f, surface const &s) {
    API_BEGIN
        lop_init();
        SURFACE *tool = make_surface(s);
        int ok = 0;
        TWEAK *t = new TWEAK(1, &f, &tool, 1, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
        int const done = ok ? t->compute() : 0;
        delete t;
        lop_term();
        result = api_result(done);
    API_END
    return result;
}

void BM_block_top_raised(benchmark::State &state) {
    plane const raised(position(0, 0, 3), unit_vector(0, 0, 1));
    lop_rounds(
        state, "the raise failed", [] { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)); },
        [&](obri_test::block_body &b) { return tweak_face(b.faces[5], raised); });
}
BENCHMARK(BM_block_top_raised)->Unit(benchmark::kMicrosecond);

void BM_hole_widened(benchmark::State &state) {
    cone const wider(position(2, 1.5, 0), unit_vector(0, 0, 1), vector(0.7, 0, 0), 1.0, 0.0, 1.0);
    lop_rounds(
        state, "the widening failed", [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5); },
        [&](obri_test::lop_body &b) { return tweak_face(b.faces.back(), wider); });
}
BENCHMARK(BM_hole_widened)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
