// Speed of the blend approximation: the rolling ball of radius 2 between the planes x = 0 and
// y = 0 marched over a spine of length 10 at the default tolerance, with the sections the
// march evaluated (each once per v).

#include <benchmark/benchmark.h>

#include <memory>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/blend_approx.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {

void BM_two_plane_ball(benchmark::State &state) {
    initialize_kernel();
    straight spine(position(2, 2, 0), unit_vector(0, 0, -1));
    spine.limit(interval(-1, 11));
    long sections = 0, marches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spline hold(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(1, 0, 0)),
                                         plane(position(0, 0, 0), unit_vector(0, 1, 0)), nullptr, nullptr, spine,
                                         interval(0, 10), 2.0, 2.0, CLOSURE_OPEN, CLOSURE_OPEN));
        blend_spl_sur *b = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(hold.get_spl_sur()));
        reset_blend_approx_counters();
        state.ResumeTiming();
        benchmark::DoNotOptimize(b->make_approximating_surface(0.0, interval(0, 10)));
        state.PauseTiming();
        sections += blend_approx_counters().sections;
        ++marches;
        state.ResumeTiming();
    }
    state.counters["sections"] = marches ? (double)sections / marches : 0.0;
}

}  // namespace

BENCHMARK(BM_two_plane_ball)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
