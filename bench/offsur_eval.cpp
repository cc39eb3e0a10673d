// Speed of the offset of a torus (major radius 5, minor 1.5, offset 0.5): evaluate with 2 and
// with 4 levels of derivatives over a row of 50 points (up to 4 levels the work arrays are
// local).

#include <benchmark/benchmark.h>

#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {

spline const &ring() {
    static spline *made = [] {
        initialize_kernel();
        torus const t(position(0, 0, 0), unit_vector(0, 0, 1), 5.0, 1.5);
        par_box const box(interval(-2.0, 2.0), interval(0.5, 2.5));
        return new spline(new off_spl_sur(t, 0.5, &box));
    }();
    return *made;
}

void run(benchmark::State &state, int levels) {
    spl_sur const &d = *ring().get_spl_sur();
    position P;
    vector d1[2], d2[3], d3[4], d4[5];
    vector *slots[4] = {d1, d2, d3, d4};
    long calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            double const u = -1.9 + 3.8 * i / 49.0, v = 0.6 + 1.8 * i / 49.0;
            benchmark::DoNotOptimize(d.evaluate(par_pos(u, v), P, slots, levels));
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d1);
        }
        calls += 50;
    }
    state.counters["per_point_ns"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OffsetTorusEvaluate2(benchmark::State &state) { run(state, 2); }
void BM_OffsetTorusEvaluate4(benchmark::State &state) { run(state, 4); }

BENCHMARK(BM_OffsetTorusEvaluate2);
BENCHMARK(BM_OffsetTorusEvaluate4);

}  // namespace

BENCHMARK_MAIN();
