// Speed of the rolling ball of radius 2 between the planes x = 0 and y = 0: a row of 50 u
// values at one v (one section, each support searched once) against 50 points at 50 v values
// (a section and two contact searches each), value and first derivatives.

#include <benchmark/benchmark.h>

#include <memory>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {

spline const &ball() {
    static spline *made = [] {
        initialize_kernel();
        straight spine(position(2, 2, 0), unit_vector(0, 0, 1));
        spine.limit(interval(-1, 11));
        return new spline(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(1, 0, 0)),
                                               plane(position(0, 0, 0), unit_vector(0, 1, 0)), nullptr, nullptr,
                                               spine, interval(0, 10), 2.0, 2.0, CLOSURE_OPEN, CLOSURE_OPEN));
    }();
    return *made;
}

void run(benchmark::State &state, bool row) {
    spl_sur const &d = *ball().get_spl_sur();
    position P;
    vector d1[2];
    vector *slots[1] = {d1};
    long calls = 0;
    int sweep = 0;
    for (auto _ : state) {
        // A new v for every row, so that no row starts from the previous one's section.
        double const base = 0.1 + 0.01 * (sweep++ % 900);
        for (int i = 0; i < 50; ++i) {
            double const u = i / 49.0;
            double const v = row ? base : base + 0.002 * i;
            d.evaluate(par_pos(u, v), P, slots, 1);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d1);
        }
        calls += 50;
    }
    state.counters["per_point_ns"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_row_at_one_v(benchmark::State &state) { run(state, true); }
void BM_scattered_v(benchmark::State &state) { run(state, false); }

}  // namespace

BENCHMARK(BM_row_at_one_v);
BENCHMARK(BM_scattered_v);
BENCHMARK_MAIN();
