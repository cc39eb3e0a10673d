// Speed of the exact evaluation of the curve where the plane z = -2 meets the cylinder of
// radius 3 about z: 200 parameters along it, value and two derivatives, with one cache carried
// along and with none. The counter "passes" is the mean number of relaxation passes a call.

#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/int_int_interp.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {

intcurve *arc() {
    static intcurve *made = [] {
        initialize_kernel();
        plane pl(position(0, 0, -2), unit_vector(0, 0, 1));
        cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0);
        std::vector<position> pts;
        std::vector<vector> dirs;
        int const n = 9;
        for (int i = 0; i < n; ++i) {
            double a = 0.2 + 2.6 * i / (n - 1);
            pts.push_back(position(3 * cos(a), 3 * sin(a), -2));
            dirs.push_back(vector(-sin(a), cos(a), 0));
        }
        int_int_interp fitter(pl, cyl, n, pts.data(), dirs.data(), 1e-4);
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
    state.counters["per_call_ns"] = benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete cache;
}

void BM_IntIntCurEvaluateCached(benchmark::State &state) { run(state, true); }
void BM_IntIntCurEvaluateUncached(benchmark::State &state) { run(state, false); }
BENCHMARK(BM_IntIntCurEvaluateCached);
BENCHMARK(BM_IntIntCurEvaluateUncached);

}  // namespace

BENCHMARK_MAIN();
