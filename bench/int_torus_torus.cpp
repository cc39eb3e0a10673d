// Speed of torus pairs through the dispatch: the closed forms (equal tori, coaxial tori whose
// tubes cross or touch, perpendicular tori touching along circles) and a general pair traced
// by marching, with and without its special points, the records freed each time.

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"

namespace {

// Times one fixed torus against others whose sizes and positions select different kinds of
// contact. The runner pushes two options, repeats the dispatch call, frees the records, and pops
// the options before shutting the intersectors down. The closed-form pairs keep the default option
// values, while one general pair is run under three settings, so differences between those three
// come from the options alone.
unit_vector const zax(0, 0, 1), yax(0, 1, 0);
torus const ring(position(0, 0, 0), zax, 10.0, 2.0);

void run(benchmark::State &state, torus const &a, torus const &b, int special = 1, int march = 1) {
    initialize_intersectors();
    error_begin();
    d3_special_cases_option().push(special);
    d3_inttoto_option().push(march);
    // The largest second torus reaches x = 10 + 18 = 28, outside this box, but its contact circles
    // stay within it.
    box const region(position(-20, -20, -20), position(20, 20, 20));
    int records = 0;
    for (auto _ : state) {
        surf_surf_int *r = int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, region);
        records = 0;
        for (surf_surf_int *n; r; r = n, ++records) {
            n = r->next;
            delete r;
        }
    }
    state.counters["records"] = records;
    // Popped in the reverse order of the pushes, so later benchmarks in the same program do not
    // inherit these values.
    d3_inttoto_option().pop();
    d3_special_cases_option().pop();
    error_end();
    terminate_intersectors();
}

void BM_TorusTorus_Equal(benchmark::State &state) { run(state, ring, torus(ring)); }
void BM_TorusTorus_CoaxialCrossing(benchmark::State &state) {
    // In a half-plane through the axis the tube circles have centres (10, 0) and (12, 1), sqrt(5)
    // apart. That is less than 2 + 2, so they cross twice and the tori meet in two circles.
    run(state, ring, torus(position(0, 0, 1), zax, 12.0, 2.0));
}
void BM_TorusTorus_CoaxialTouching(benchmark::State &state) {
    // The tube centres are 14 - 10 = 4 = 2 + 2 apart, so the tubes touch along the circle of
    // radius 12.
    run(state, ring, torus(position(0, 0, 0), zax, 14.0, 2.0));
}
void BM_TorusTorus_PerpendicularOneCircle(benchmark::State &state) {
    // The second hole has radius 3 - 1 = 2, exactly the first tube's, and closes round it at (10,
    // 0, 0).
    run(state, ring, torus(position(10, 0, 0), yax, 3.0, 1.0));
}
void BM_TorusTorus_PerpendicularTwoCircles(benchmark::State &state) {
    // The hole is again 10 - 8 = 2. The second tube, of radius 8, also fills the first torus's
    // hole, 10 - 2 = 8, which gives the second circle.
    run(state, ring, torus(position(10, 0, 0), yax, 10.0, 8.0));
}
torus const linked(position(8, 1, 0.5), normalise(vector(0.2, 1, 0.3)), 3.0, 1.5);
void BM_TorusTorus_General_Seeded(benchmark::State &state) { run(state, ring, linked, 1); }
void BM_TorusTorus_General_Unseeded(benchmark::State &state) { run(state, ring, linked, 0); }
void BM_TorusTorus_General_Subdivision(benchmark::State &state) { run(state, ring, linked, 1, 0); }

BENCHMARK(BM_TorusTorus_Equal);
BENCHMARK(BM_TorusTorus_CoaxialCrossing);
BENCHMARK(BM_TorusTorus_CoaxialTouching);
BENCHMARK(BM_TorusTorus_PerpendicularOneCircle);
BENCHMARK(BM_TorusTorus_PerpendicularTwoCircles);
BENCHMARK(BM_TorusTorus_General_Seeded);
BENCHMARK(BM_TorusTorus_General_Unseeded);
BENCHMARK(BM_TorusTorus_General_Subdivision);

}  // namespace

BENCHMARK_MAIN();
