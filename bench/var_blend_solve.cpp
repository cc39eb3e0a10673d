// Speed of the surface-surface variable-radius blend's slice solve: a fresh slice of the
// plane-cylinder blend (z = 0 and the outside of x^2 + y^2 = 4, spine the circle of radius 2,
// radius 0.5 to 1 over half a turn) with three derivative levels, at 100 spine parameters per
// round; and the approximation of that blend from slices, with the number of solves it takes.

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/srf_srf_v_bl_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

class counted_blend : public srf_srf_v_bl_spl_sur {
public:
    mutable long solves = 0;
    using srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int a, int b) const override {
        ++solves;
        return srf_srf_v_bl_spl_sur::set_save_slice(v, nderiv, guess, a, b);
    }
};

std::unique_ptr<counted_blend> plane_cylinder() {
    initialize_kernel();
    plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
    cone const cylinder(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    ellipse const spine(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    std::unique_ptr<counted_blend> b(new counted_blend(
        new blend_support_surface(floor, nullptr), new blend_support_surface(cylinder, nullptr), 0, spine,
        interval(0, M_PI), new var_rad_two_ends(0.5, 1.0), nullptr, nullptr, nullptr));
    b->calibrate_radius(0, M_PI);
    return b;
}

void BM_fresh_slice_three_levels(benchmark::State &state) {
    std::unique_ptr<counted_blend> b = plane_cylinder();
    long slices = 0, solved = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            double const v = M_PI * (i + 0.5) / 100.0;
            solved += b->set_save_slice(v, 3, nullptr, 0, 0);
            ++slices;
        }
        benchmark::DoNotOptimize(b->saved_slice()->off_pt_dvvv);
    }
    state.counters["level"] = b->saved_slice()->num_derivs;
    state.counters["solved_fraction"] = slices ? (double)solved / (double)slices : 0.0;
    // Seconds per million slices: microseconds per slice.
    state.counters["us_per_slice"] =
        benchmark::Counter((double)slices * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_fresh_slice_three_levels)->Unit(benchmark::kMicrosecond);

void BM_plane_cylinder_approximation(benchmark::State &state) {
    std::unique_ptr<counted_blend> b = plane_cylinder();
    long solves = 0, rounds = 0;
    for (auto _ : state) {
        b->solves = 0;
        int const ok = b->old_make_approximating_surface(resfit);
        benchmark::DoNotOptimize(ok);
        solves += b->solves;
        ++rounds;
    }
    state.counters["solves_per_approximation"] = rounds ? (double)solves / (double)rounds : 0.0;
}
BENCHMARK(BM_plane_cylinder_approximation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
