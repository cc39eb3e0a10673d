// Speed of the surface-surface slice derivative calculator, ball formulation, on the closed-form
// test kind (the ball of radius 1 + v/8 between z = 0 and x = 0): one to three levels of one
// slice per call, with the heap allocations made per call.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

static long allocations = 0;

void *operator new(std::size_t n) {
    ++allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

closed_form_blend const &blend() {
    static closed_form_blend *made = [] {
        initialize_kernel();
        std::unique_ptr<curve> def(y_axis_line());
        closed_form_blend *b = new closed_form_blend(plane(position(0, 0, 0), unit_vector(0, 0, 1)),
                                                     plane(position(0, 0, 0), unit_vector(1, 0, 0)), *def,
                                                     interval(0, 8), new var_rad_two_ends(1, 2));
        b->calibrate_radius(0, 8);
        return b;
    }();
    return *made;
}

void BM_srf_srf_levels(benchmark::State &state) {
    closed_form_blend const &b = blend();
    std::unique_ptr<v_bl_contacts> s(b.eval_springs(4.0, 0));
    int const nderiv = (int)state.range(0);
    long const before = allocations;
    long calls = 0;
    for (auto _ : state) {
        s->num_derivs = 0;
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs(&b, nderiv, s.get());
        benchmark::DoNotOptimize(s->off_pt_dv);
        ++calls;
    }
    state.counters["allocs_per_call"] = calls ? (double)(allocations - before) / (double)calls : 0.0;
    state.counters["level"] = s->num_derivs;
}

}  // namespace

BENCHMARK(BM_srf_srf_levels)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK_MAIN();
