// Speed of cone-torus pairs through the dispatch: coaxial cylinder and cone against a doughnut
// in closed form, and an off-axis cylinder traced by marching, the records freed each time.

#include <math.h>

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"

namespace {

// Times the intersection of one fixed torus with three cones, two of them cylinders given as cones
// of zero half-angle. The benchmarks supply only the cone; the shared runner starts the
// intersectors, sets the option, repeats the dispatch call, frees the resulting list and then
// undoes the set-up in reverse order. The torus is built from the axis, so the axis must stay
// defined above it.
unit_vector const zax(0, 0, 1);
torus const ring(position(0, 0, 0), zax, 10.0, 2.0);

void run(benchmark::State &state, cone const &c) {
    initialize_intersectors();
    error_begin();
    d3_intcoto_option().push(1);
    box const region(position(-20, -20, -20), position(20, 20, 20));
    int records = 0;
    for (auto _ : state) {
        surf_surf_int *r = int_surf_surf(c, nullptr, NULL_REF, ring, nullptr, NULL_REF, region);
        // Restarted every round, so the counter shows the records of one call, not a running sum.
        records = 0;
        for (surf_surf_int *n; r; r = n, ++records) {
            n = r->next;
            delete r;
        }
    }
    state.counters["records"] = records;
    d3_intcoto_option().pop();
    error_end();
    terminate_intersectors();
}

void BM_ConeTorus_CoaxialCylinder(benchmark::State &state) {
    // At radius 11 the wall is 1 off the tube's centre circle, so it cuts the tube at z = ±sqrt(4
    // - 1), about ±1.73: two circles.
    run(state, cone(position(0, 0, -5), zax, vector(11, 0, 0), 1.0, 0.0, 1.0));
}
void BM_ConeTorus_CoaxialCone(benchmark::State &state) {
    // The last two arguments are sine and cosine of the half-angle and must agree: 0.04 + 0.96 =
    // 1.
    run(state, cone(position(0, 0, 0), zax, vector(10.5, 0, 0), 1.0, 0.2, sqrt(0.96)));
}
void BM_ConeTorus_OffAxisCylinder(benchmark::State &state) {
    run(state, cone(position(1, 0.5, -5), zax, vector(11, 0, 0), 1.0, 0.0, 1.0));
}

BENCHMARK(BM_ConeTorus_CoaxialCylinder);
BENCHMARK(BM_ConeTorus_CoaxialCone);
BENCHMARK(BM_ConeTorus_OffAxisCylinder);

}  // namespace

BENCHMARK_MAIN();
