// Speed of the surface-surface intersector's value: f and its first and second derivatives at
// a placed value (one distance call at the foot), and placing a value (relaxing the foot from
// the last one) then evaluating, on two crossing bicubic patches.

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// A bicubic Bezier patch over [0, 1]^2 through P(i, j) = O + (i/3) e1 + (j/3) e2 + h(i, j) n.
spline *bicubic(position const &O, vector const &e1, vector const &e2, vector const &n, double const h[16]) {
    std::vector<position> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P.push_back(O + (i / 3.0) * e1 + (j / 3.0) * e2 + h[i * 4 + j] * n);
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
}

struct two_patches {
    std::unique_ptr<spline> a, b;
    std::unique_ptr<BOUNDED_SURFACE> ba, bb;
    std::unique_ptr<SSI> ssi;
    two_patches() {
        double const ha[16] = {0, 0.2, 0.1, 0, 0.1, 0.4, 0.3, 0.1, 0.1, 0.3, 0.5, 0.2, 0, 0.1, 0.2, 0};
        double const hb[16] = {0, -0.1, 0.1, 0, 0.2, 0.3, -0.2, 0.1, -0.1, 0.2, 0.4, 0, 0, 0.1, -0.1, 0};
        a.reset(bicubic(position(-1, -1, 0), vector(2, 0, 0), vector(0, 2, 0), vector(0, 0, 1), ha));
        b.reset(bicubic(position(0, -1, -1), vector(0, 2, 0), vector(0.3, 0, 2), vector(1, 0, 0), hb));
        ba.reset(BSF_make_bounded_surface(a.get(), a->param_range()));
        bb.reset(BSF_make_bounded_surface(b.get(), b->param_range()));
        ssi.reset(new SSI(ba.get(), bb.get(), box(position(-5, -5, -5), position(5, 5, 5)), 1e-4, resabs, 5, 0, 1));
    }
};

void BM_EvaluateSurfFval(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        two_patches t;
        SSI_FVAL &v = t.ssi->ssi_fval();
        int const placed = v.overwrite_svec(par_pos(0.55, 0.5));
        int ok = 0;
        state.counters["placed"] = placed;
        for (auto _ : state) {
            // A fresh base point each time, so that its derivatives are computed again; the
            // framework's evaluate holds the points while evaluate_surf_fval stores the numbers.
            v.base().overwrite(par_pos(0.55, 0.5));
            ok = t.ssi->evaluate(v);
            benchmark::DoNotOptimize(ok);
        }
        state.counters["ok"] = ok;
    }
    error_end();
    terminate_intersectors();
}
BENCHMARK(BM_EvaluateSurfFval)->Unit(benchmark::kMicrosecond);

void BM_PlaceAndEvaluate(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        two_patches t;
        SSI_FVAL &v = t.ssi->ssi_fval();
        v.overwrite_svec(par_pos(0.55, 0.5));
        int ok = 0, k = 0;
        for (auto _ : state) {
            // Marching-sized moves back and forth along v.
            double const dv = 0.01 * ((k++ % 20) - 10);
            ok = v.overwrite_svec(par_pos(0.55, 0.5 + dv));
            benchmark::DoNotOptimize(ok);
        }
        state.counters["ok"] = ok;
    }
    error_end();
    terminate_intersectors();
}
BENCHMARK(BM_PlaceAndEvaluate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
