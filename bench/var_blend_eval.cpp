// Speed of the variable-radius blend on the closed-form test kind (the ball of radius
// 1 + v/8 between z = 0 and x = 0): a row of 50 u values at one v with position and first
// derivatives, one slice solve per row, and the cost of building one section with three
// levels of v-derivatives.

#include <benchmark/benchmark.h>

#include <memory>

#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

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

void BM_row_at_one_v(benchmark::State &state) {
    closed_form_blend const &b = blend();
    position P;
    vector d1[2];
    vector *slots[1] = {d1};
    long calls = 0;
    int sweep = 0;
    for (auto _ : state) {
        // A new v for every row: each row solves its slice once.
        double const v = 0.1 + 0.01 * (sweep++ % 700);
        for (int i = 0; i < 50; ++i) {
            b.evaluate(par_pos(i / 49.0, v), P, slots, 1);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d1);
        }
        calls += 50;
    }
    state.counters["per_point_ns"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_section_three_levels(benchmark::State &state) {
    closed_form_blend const &b = blend();
    v_bl_contacts *s = b.get_slice(4.0, 3);
    for (auto _ : state) {
        std::unique_ptr<ratBez_section> sec(b.get_section(s, 3));
        benchmark::DoNotOptimize(sec.get());
    }
}

}  // namespace

BENCHMARK(BM_row_at_one_v);
BENCHMARK(BM_section_three_levels);
BENCHMARK_MAIN();
