// Speed of the four-sided output patches of a five-sided vertex blend (two straight sides, two
// quarter circles of the unit sphere and a side collapsed to the pole) at tolerances 1e-3 and
// 1e-3, with the final number of points of each patch in u and v and the errors reported.

#include <benchmark/benchmark.h>

#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

VBL_SURF *blend() {
    static VBL_SURF *made = [] {
        initialize_kernel();
        VBL_SURF *s = new VBL_SURF(5);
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

void BM_vbl_output_surs(benchmark::State &state) {
    VBL_SURF *s = blend();
    int nu[5] = {0}, nv[5] = {0};
    double pos = 0.0, norm = 0.0;
    for (auto _ : state) {
        int count = 0;
        pos = 1e-3;
        norm = 1e-3;
        bs3_surf_def **p = s->make_output_surs(count, pos, norm);
        benchmark::DoNotOptimize(p);
        for (int a = 0; a < count; ++a) {
            if (a < 5 && p[a] != nullptr) {
                nu[a] = bs3_surface_nspans_u(p[a]) + 1;
                nv[a] = bs3_surface_nspans_v(p[a]) + 1;
            }
            if (p[a] != nullptr)
                bs3_surface_delete(p[a]);
        }
        delete[] p;
    }
    for (int a = 0; a < 5; ++a) {
        state.counters["nu" + std::to_string(a)] = nu[a];
        state.counters["nv" + std::to_string(a)] = nv[a];
    }
    state.counters["pos_err"] = pos;
    state.counters["norm_err"] = norm;
}

}  // namespace

BENCHMARK(BM_vbl_output_surs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
