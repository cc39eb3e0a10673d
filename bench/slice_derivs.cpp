// Speed of the surface-surface slice derivative calculator, ball formulation: one to three levels
// of one slice per call, with the heap allocations made per call, on the closed-form test kind
// (the ball of radius 1 + v/8 between z = 0 and x = 0) and on a slice between the plane z = 0
// and the cylinder of radius 2 about the z axis.

#include <benchmark/benchmark.h>

#include <math.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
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

// The spine the circle of radius 2 in z = 0, radius 1 + v/8 over [0, 3].
closed_form_blend const &cylinder_blend() {
    static closed_form_blend *made = [] {
        initialize_kernel();
        ellipse const def(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        closed_form_blend *b = new closed_form_blend(
            plane(position(0, 0, 0), unit_vector(0, 0, 1)),
            cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0), def, interval(0, 3),
            new var_rad_two_ends(1, 1.375));
        b->calibrate_radius(0, 3);
        return b;
    }();
    return *made;
}

void BM_srf_srf_plane_cylinder(benchmark::State &state) {
    closed_form_blend const &b = cylinder_blend();
    double const v = 0.7, r = 1 + v / 8;
    std::unique_ptr<v_bl_contacts> s(b.eval_springs(v, 0));
    // The slice in closed form: contacts (2 + r) u and 2 u + r z, centre (2 + r) u + r z.
    vector const u(cos(v), sin(v), 0), z(0, 0, 1);
    position const o(0, 0, 0);
    s->left_svec->overwrite(s->left_svec->sf().param(o + (2 + r) * u));
    s->right_svec->overwrite(s->right_svec->sf().param(o + 2.0 * u + r * z));
    s->off_pt = o + (2 + r) * u + r * z;
    s->left_rad = s->right_rad = r;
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
BENCHMARK(BM_srf_srf_plane_cylinder)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK_MAIN();
