// Speed of the surface-surface intersection entry: two bicubic patches crossing in one curve,
// and two spheres meeting in a loop that touches no boundary (found from a region). The
// counter "surface_calls" is the number of counted surface evaluations of one intersection.

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Times the intersection of two splines on two pairs of surfaces, one open and one closed. bicubic
// and sphere_spline build the surfaces, and run does the timing, empties each result list and
// reports the records and evaluations of the last round. Each benchmark keeps its surfaces in an
// inner block, so they are gone before the intersectors are shut down.
spline *bicubic(position const &O, vector const &e1, vector const &e2, vector const &n, double const h[16]) {
    std::vector<position> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P.push_back(O + (i / 3.0) * e1 + (j / 3.0) * e2 + h[i * 4 + j] * n);
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
}

// The arc goes from the south pole (0, 0, -r) through (r, 0, 0) to the north pole, relative to c;
// a full turn about the z direction through c sweeps out the sphere.
spline *sphere_spline(position const &c, double r) {
    double const half_pi = 1.5707963267948966;
    bs3_curve arc = bs3_curve_make_ellipse(c, vector(0, -1, 0), vector(r, 0, 0), 1.0, -half_pi, half_pi);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(arc, c, unit_vector(0, 0, 1), 0.0, 6.283185307179586, 0.0, err);
    bs3_curve_delete(arc);
    return new spline(s);
}

void run(benchmark::State &state, surface const &a, surface const &b) {
    // Large enough to hold both surfaces of either benchmark, so the box cuts nothing off.
    box const bx(position(-5, -5, -5), position(5, 5, 5));
    int records = 0;
    long calls = 0;
    for (auto _ : state) {
        // The global count is saved, started a billion below zero, read back with the billion
        // added, and restored. After 2500 evaluations it stands at -999997500 and calls becomes
        // 2500. The reading comes before the list is freed.
        int const before = surface_evaluator_poll_count;
        surface_evaluator_poll_count = -1000000000;
        surf_surf_int *r = d3_sf_sf_int(a, b, bx, 1e-4, nullptr, 5, 0, 0.0, 0.0);
        calls = (long)surface_evaluator_poll_count + 1000000000L;
        surface_evaluator_poll_count = before;
        // Reset each round, so the counter tells the records of one intersection and not a running
        // sum.
        records = 0;
        while (r) {
            surf_surf_int *n = r->next;
            delete r;
            r = n;
            ++records;
        }
    }
    state.counters["records"] = records;
    state.counters["surface_calls"] = (double)calls;
}

void BM_CrossingBicubicPatches(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        double const ha[16] = {0, 0.2, 0.1, 0, 0.1, 0.4, 0.3, 0.1, 0.1, 0.3, 0.5, 0.2, 0, 0.1, 0.2, 0};
        double const hb[16] = {0, -0.1, 0.1, 0, 0.2, 0.3, -0.2, 0.1, -0.1, 0.2, 0.4, 0, 0, 0.1, -0.1, 0};
        std::unique_ptr<spline> a(bicubic(position(-1, -1, 0), vector(2, 0, 0), vector(0, 2, 0), vector(0, 0, 1), ha));
        // Patch a lies near the plane z = 0 and this one stands near x = 0, reaching from z = -1
        // to z = 1, so the two cut through each other; the 0.3 in the second direction makes it
        // lean.
        std::unique_ptr<spline> b(bicubic(position(0, -1, -1), vector(0, 2, 0), vector(0.3, 0, 2), vector(1, 0, 0), hb));
        run(state, *a, *b);
    }
    error_end();
    terminate_intersectors();
}
BENCHMARK(BM_CrossingBicubicPatches)->Unit(benchmark::kMillisecond);

void BM_SpheresMeetingInALoop(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        // Unit spheres with centres 1 apart meet at z = 0.5 in a circle of radius sqrt(0.75),
        // about 0.87.
        std::unique_ptr<spline> a(sphere_spline(position(0, 0, 0), 1.0)), b(sphere_spline(position(0, 0, 1), 1.0));
        run(state, *a, *b);
    }
    error_end();
    terminate_intersectors();
}
BENCHMARK(BM_SpheresMeetingInALoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
