// Speed of the closed-form surface-surface pairs through the dispatch: two planes, a plane and
// a sphere, two spheres, each crossing (a line or a circle) and touching (a coincidence or a
// point), the records freed each time.

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

// Times pairs of planes and spheres through one shared runner, which starts the intersectors,
// calls the dispatch once a round within a fixed box, and frees the list it returns. The
// benchmarks differ only in the two surfaces they pass, chosen so that a pair either crosses or
// just touches. The record count of the last round is reported beside the time.
void run(benchmark::State &state, surface const &a, surface const &b) {
    initialize_intersectors();
    error_begin();
    box const region(position(-10, -10, -10), position(10, 10, 10));
    int records = 0;
    for (auto _ : state) {
        surf_surf_int *r = int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, region);
        records = 0;
        for (surf_surf_int *n; r; r = n, ++records) {
            // The link is read before the record is deleted, as it lies inside the record.
            n = r->next;
            delete r;
        }
    }
    state.counters["records"] = records;
    error_end();
    terminate_intersectors();
}

void BM_PlanePlane_Crossing(benchmark::State &state) {
    run(state, plane(position(0, 0, 0), unit_vector(0, 0, 1)), plane(position(1, 2, 3), normalise(vector(1, 2, 2))));
}
void BM_PlanePlane_Coincident(benchmark::State &state) {
    // The second root also has z = 0, so the planes coincide although their normals are opposed.
    run(state, plane(position(0, 0, 0), unit_vector(0, 0, 1)), plane(position(4, -2, 0), unit_vector(0, 0, -1)));
}
void BM_PlaneSphere_Crossing(benchmark::State &state) {
    // The plane passes 0.5 / sqrt(1.04), about 0.49, from the centre, so it cuts a circle of
    // radius about 1.94.
    run(state, plane(position(0, 0, 0.5), normalise(vector(0.2, 0, 1))), sphere(position(0, 0, 0), 2.0));
}
void BM_PlaneSphere_Tangent(benchmark::State &state) {
    run(state, plane(position(0, 0, 2), unit_vector(0, 0, 1)), sphere(position(0, 0, 0), 2.0));
}
void BM_SphereSphere_Crossing(benchmark::State &state) {
    // The centres are sqrt(2.5), about 1.58, apart, between 2 - 1 and 2 + 1, so the spheres meet
    // in a circle.
    run(state, sphere(position(0, 0, 0), 2.0), sphere(position(1.5, 0.5, 0), 1.0));
}
void BM_SphereSphere_Tangent(benchmark::State &state) {
    // The centre distance 3 equals 2 + 1, so they touch from outside at (2, 0, 0).
    run(state, sphere(position(0, 0, 0), 2.0), sphere(position(3, 0, 0), 1.0));
}

BENCHMARK(BM_PlanePlane_Crossing);
BENCHMARK(BM_PlanePlane_Coincident);
BENCHMARK(BM_PlaneSphere_Crossing);
BENCHMARK(BM_PlaneSphere_Tangent);
BENCHMARK(BM_SphereSphere_Crossing);
BENCHMARK(BM_SphereSphere_Tangent);

}  // namespace

BENCHMARK_MAIN();
