// Speed of one judged marching step of a surface function: the Hermite fit of the step, its
// error search and the judgement, on the circle where a unit sphere meets the plane z = 0.5.

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>

#include "intersct/crossings.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/numeric/two_param/step.h"

namespace {

class height_fn : public SURF_FUNC {
public:
    height_fn(BOUNDED_SURFACE *bs, double tol) : SURF_FUNC(bs, box(), tol, resabs, 5, 0) {}
    int evaluate_surf_fval(SURF_FVAL &v) override {
        double u = v.base().uv().u;
        v.set_values(sin(u) - 0.5, cos(u), 0, -sin(u), 0, 0, v.uv());
        return 1;
    }
};

void BM_JudgedStep(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        sphere sp(position(0, 0, 0), 1.0);
        std::unique_ptr<BOUNDED_SURFACE> bs(
            BSF_make_bounded_surface(&sp, par_box(interval(0.1, 1.3), interval(-1.0, 1.5))));
        height_fn f(bs.get(), 1e-5);
        f.start_new_curve();
        double const u = 3.1415926535898 / 6;
        SURF_FVAL a(&f), b(&f);
        a.overwrite_svec(par_pos(u, 0.0));
        b.overwrite_svec(par_pos(u, 0.1));
        STEP s(a, b, 0);
        double r = 0;
        for (auto _ : state) {
            r = f.judge_step(s);
            benchmark::DoNotOptimize(r);
        }
        state.counters["ratio"] = r;
    }
    error_end();
    terminate_intersectors();
}
BENCHMARK(BM_JudgedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
