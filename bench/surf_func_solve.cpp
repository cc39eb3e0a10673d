// Speed of the whole march of a surface function: boundaries, subdivision into regions,
// tracing with judged steps and conversion into a fitted record, for the circle where a unit
// sphere meets the plane z = 0.5, over a patch holding the whole circle.

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>

#include "intersct/crossings.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

class height_fn : public SURF_FUNC {
public:
    int judged = 0;
    height_fn(BOUNDED_SURFACE *bs, double tol) : SURF_FUNC(bs, box(), tol, resabs, 5, 0) {}
    int evaluate_surf_fval(SURF_FVAL &v) override {
        double u = v.base().uv().u;
        v.set_values(sin(u) - 0.5, cos(u), 0, -sin(u), 0, 0, v.uv());
        return 1;
    }
    // The function cannot exclude a bispan: subdivision makes regions to seed from.
    int no_root_in_bispan(BISPAN &) override { return 0; }
    double judge_step(STEP &s) override {
        ++judged;
        return SURF_FUNC::judge_step(s);
    }
};

void BM_SolveWholeCircle(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        double const pi = 3.1415926535898;
        sphere sp(position(0, 0, 0), 1.0);
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, par_box(interval(0.1, 1.3), interval(-pi, pi))));
        int judged = 0, records = 0;
        for (auto _ : state) {
            height_fn f(bs.get(), 1e-3);
            surf_surf_int *r = f.solve();
            benchmark::DoNotOptimize(r);
            judged = f.judged;
            records = r ? 1 + (r->next != nullptr) : 0;
        }
        state.counters["judged_steps"] = judged;
        state.counters["records"] = records;
    }
    error_end();
    terminate_intersectors();
}
BENCHMARK(BM_SolveWholeCircle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
