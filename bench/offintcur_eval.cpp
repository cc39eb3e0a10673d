// Speed of the exact evaluation of the curve where the plane z = 0 offset by 0.5 meets the
// cylinder of radius 2 about z offset by -0.5 (the circle of radius 1.5 at height 0.5): 200
// parameters along it, value and two derivatives, with one cache carried along and with none.
// The counter "passes" is the mean number of relaxation passes a call.

#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/intcur/off_int_interp.h"
#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {

intcurve *arc() {
    static intcurve *made = [] {
        initialize_kernel();
        plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
        cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
        std::vector<position> pts;
        std::vector<vector> dirs;
        int const n = 9;
        for (int i = 0; i < n; ++i) {
            double a = 0.2 + 2.6 * i / (n - 1);
            pts.push_back(position(1.5 * cos(a), 1.5 * sin(a), 0.5));
            dirs.push_back(vector(-sin(a), cos(a), 0));
        }
        off_int_interp fitter(pl, cyl, 0.5, -0.5, n, pts.data(), dirs.data(), nullptr, nullptr, 1e-4);
        return new intcurve(fitter, NULL_REF);
    }();
    return made;
}

void run(benchmark::State &state, bool with_cache) {
    int_cur const &d = arc()->get_int_cur();
    interval r = d.param_range();
    curve_evaldata *cache = with_cache ? d.make_evaldata() : nullptr;
    position P;
    vector D[2];
    vector *slots[2] = {&D[0], &D[1]};
    long calls = 0, passes0 = relax_pass_count;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            double t = r.interpolate((i + 0.5) / 200.0);
            d.evaluate_iter(t, cache, P, slots, 2);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(D);
        }
        calls += 200;
    }
    state.counters["passes"] = calls ? (double)(relax_pass_count - passes0) / (double)calls : 0.0;
    state.counters["per_call_ns"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete cache;
}

void BM_OffIntCurCarriedCache(benchmark::State &state) { run(state, true); }
void BM_OffIntCurNoCache(benchmark::State &state) { run(state, false); }
BENCHMARK(BM_OffIntCurCarriedCache);
BENCHMARK(BM_OffIntCurNoCache);

}  // namespace

BENCHMARK_MAIN();
