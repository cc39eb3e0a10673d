// Speed of plane and sphere cuts of a torus through the dispatch: the closed forms (a plane
// square to the axis, a plane with the axis, the bitangent plane, a sphere on the axis) and
// the traced sections (an oblique plane, a sphere off the axis), the records freed each time.

#include <math.h>

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

torus const ring(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);

void run(benchmark::State &state, surface const &a, surface const &b) {
    initialize_intersectors();
    error_begin();
    box const region(position(-10, -10, -10), position(10, 10, 10));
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
    error_end();
    terminate_intersectors();
}

void BM_PlaneTorus_SquareToAxis(benchmark::State &state) {
    run(state, plane(position(0, 0, 0.5), unit_vector(0, 0, 1)), ring);
}
void BM_PlaneTorus_WithAxis(benchmark::State &state) {
    run(state, plane(position(0, 0, 0), unit_vector(1, 0, 0)), ring);
}
void BM_PlaneTorus_Bitangent(benchmark::State &state) {
    double const s = 1.0 / 3.0;
    run(state, plane(position(0, 0, 0), normalise(vector(-s, 0, sqrt(1 - s * s)))), ring);
}
void BM_PlaneTorus_Oblique(benchmark::State &state) {
    run(state, plane(position(0, 0, 0.3), normalise(vector(0.1, 0, 1))), ring);
}
void BM_SphereTorus_OnAxis(benchmark::State &state) { run(state, sphere(position(0, 0, 0.5), 3.0), ring); }
void BM_SphereTorus_OffAxis(benchmark::State &state) { run(state, sphere(position(0.3, 0, 0.2), 3.0), ring); }

// The intersector alone, without the dispatch's coincidence tests and post-pass.
void BM_PlaneTorus_SquareToAxis_Direct(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    plane const pl(position(0, 0, 0.5), unit_vector(0, 0, 1));
    box const region(position(-10, -10, -10), position(10, 10, 10));
    for (auto _ : state) {
        surf_surf_int *r = int_plane_torus(pl, ring, 0, region);
        for (surf_surf_int *n; r; r = n) {
            n = r->next;
            delete r;
        }
    }
    error_end();
    terminate_intersectors();
}

BENCHMARK(BM_PlaneTorus_SquareToAxis);
BENCHMARK(BM_PlaneTorus_SquareToAxis_Direct);
BENCHMARK(BM_PlaneTorus_WithAxis);
BENCHMARK(BM_PlaneTorus_Bitangent);
BENCHMARK(BM_PlaneTorus_Oblique);
BENCHMARK(BM_SphereTorus_OnAxis);
BENCHMARK(BM_SphereTorus_OffAxis);

}  // namespace

BENCHMARK_MAIN();
