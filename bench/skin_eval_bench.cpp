// Speed of the skin surface's evaluation with second partials at scattered parameters: ten
// sections of varying spacing, in ISO and in arc-length mode (which also samples every section
// for the knots and their u-derivatives).

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"

namespace {

// Ten lines fanned out so that the chord lengths change along u.
spline ten_sections(int arc) {
    std::vector<std::unique_ptr<curve>> held;
    std::vector<curve *> ptrs;
    std::vector<double> knots;
    for (int i = 0; i < 10; ++i) {
        position const root(0, i * (1.0 + 0.1 * i), 0.2 * sin((double)i));
        vector const dir(2.0, 0.3 * i, 0.05 * i * i);
        curve *c = new straight(root, normalise(dir), 1.0);
        c->limit(interval(0, dir.len()));
        held.emplace_back(c);
        ptrs.push_back(c);
        knots.push_back(i);
    }
    return spline(new skin_spl_sur(arc, 10, ptrs.data(), knots.data()));
}

void run(benchmark::State &state, int arc) {
    spline s = ten_sections(arc);
    spl_sur const *def = s.get_spl_sur();
    std::vector<par_pos> at;
    unsigned seed = 12345;
    for (int i = 0; i < 256; ++i) {
        seed = seed * 1103515245u + 12345u;
        double const u = (seed >> 8 & 0xffff) / 65535.0;
        seed = seed * 1103515245u + 12345u;
        double const v = 9.0 * (seed >> 8 & 0xffff) / 65535.0;
        at.push_back(par_pos(u, v));
    }
    size_t k = 0;
    position P;
    vector d1[2], d2[3];
    for (auto _ : state) {
        def->eval(at[k++ & 255], P, d1, d2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(d2[2]);
    }
}

void BM_skin_eval_iso(benchmark::State &state) { run(state, 0); }
BENCHMARK(BM_skin_eval_iso);

void BM_skin_eval_arc(benchmark::State &state) { run(state, 1); }
BENCHMARK(BM_skin_eval_arc);

}  // namespace

BENCHMARK_MAIN();
