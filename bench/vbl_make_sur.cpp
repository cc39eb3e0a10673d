// Speed of the B-spline approximation of a five-sided vertex blend (two straight sides, two
// quarter circles of the unit sphere and a side collapsed to the pole) at tolerance 0.05, the
// work every restore of a vertex blend does; with the number of surface evaluations of a pass.

#include <benchmark/benchmark.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

// The blend, counting its evaluations.
class counted_blend : public VBL_SURF {
public:
    mutable long evals = 0;
    counted_blend() : VBL_SURF(5) {}
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override {
        ++evals;
        VBL_SURF::eval(uv, P, first, second);
    }
};

counted_blend *blend() {
    static counted_blend *made = [] {
        initialize_kernel();
        counted_blend *s = new counted_blend;
        position const N(0, 0, 1), A(1, 0, 0), B(0, 1, 0), C(-0.6, 1.0, 0.2);
        s->set_geometry(0, ellipse(position(0, 0, 0), unit_vector(0, 1, 0), N - position(0, 0, 0), 1.0), 0.0,
                        HALF_PI, 1.0, 0, 1, 1);
        s->set_geometry(1, ellipse(position(0, 0, 0), unit_vector(0, 0, 1), A - position(0, 0, 0), 1.0), 0.0,
                        HALF_PI, 1.0, 0, 1, 1);
        s->set_geometry(2, straight(B, normalise(C - B)), unit_vector(0, 1, 0), 0.0, (C - B).len(), 1.0, 0, 0, 0);
        s->set_geometry(3, straight(C, normalise(N - C)), unit_vector(-6, 10, 17), 0.0, (N - C).len(), 1.0, 0, 0, 0);
        s->set_geometry(4, N, unit_vector(-6, 10, 17), unit_vector(0, 0, 1), 1.0, 0, 1, 1);
        return s;
    }();
    return made;
}

void BM_vbl_make_sur(benchmark::State &state) {
    counted_blend *s = blend();
    long runs = 0;
    s->evals = 0;
    int grid = 0;
    for (auto _ : state) {
        grid = 0;
        benchmark::DoNotOptimize(s->make_sur(0.05, grid));
        ++runs;
    }
    state.counters["grid"] = grid;
    state.counters["evals_per_run"] = runs ? (double)s->evals / (double)runs : 0.0;
}

}  // namespace

BENCHMARK(BM_vbl_make_sur)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
