// Speed of straight lines against each surface kind through the dispatch, with curve bounds so
// that the clean-up is timed too: a plane, a cylinder, a cone, a sphere, a torus (a line in a
// plane parallel to its mid-plane, one parallel to its axis and a general one) and a bicubic
// spline. The records are freed each time.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// A bicubic patch over [0, 8]^2 with random heights.
spline *bicubic() {
    int const spans = 8, n = spans + 3;
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> r(-0.3, 0.3);
    std::vector<position> P;
    std::vector<double> k;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            P.push_back(position(i * spans / (n - 1.0), j * spans / (n - 1.0), r(gen)));
    for (int i = 0; i < 4; ++i)
        k.push_back(0.0);
    for (int i = 1; i < spans; ++i)
        k.push_back(i);
    for (int i = 0; i < 4; ++i)
        k.push_back(spans);
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, n, 3, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(),
                                               k.data(), (int)k.size(), k.data(), 1e-10));
}

void run(benchmark::State &state, straight const &line, surface const &sf) {
    initialize_intersectors();
    error_begin();
    position const a = line.eval_position(-10.0), b = line.eval_position(10.0);
    int records = 0;
    for (auto _ : state) {
        curve_bounds bounds(&a, -10.0, &b, 10.0);
        curve_surf_int *r = int_cur_sur(line, sf, bounds);
        records = 0;
        for (curve_surf_int *n; r; r = n, ++records) {
            n = r->next;
            delete r;
        }
    }
    state.counters["records"] = records;
    error_end();
    terminate_intersectors();
}

unit_vector const zax(0, 0, 1);

void BM_Line_Plane(benchmark::State &state) {
    run(state, straight(position(0.3, 0.2, -5), normalise(vector(0.1, 0.2, 1))), plane(position(0, 0, 0), zax));
}
void BM_Line_Cylinder(benchmark::State &state) {
    run(state, straight(position(-5, 0.3, 0.1), normalise(vector(1, 0.05, 0.1))),
        cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0));
}
void BM_Line_Cone(benchmark::State &state) {
    double const h = sqrt(0.5);
    run(state, straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0))),
        cone(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), h, h));
}
void BM_Line_Sphere(benchmark::State &state) {
    run(state, straight(position(-5, 0.3, 0.2), normalise(vector(1, 0.01, 0.02))), sphere(position(0, 0, 0), 1.0));
}
void BM_Line_Torus_MidPlane(benchmark::State &state) {
    run(state, straight(position(-5, 0.5, 0.2), unit_vector(1, 0, 0)), torus(position(0, 0, 0), zax, 3.0, 1.0));
}
void BM_Line_Torus_AxisParallel(benchmark::State &state) {
    run(state, straight(position(3.4, 0.2, -5), zax), torus(position(0, 0, 0), zax, 3.0, 1.0));
}
void BM_Line_Torus_General(benchmark::State &state) {
    run(state, straight(position(-6, 0.5, -1), normalise(vector(1, 0, 0.2))), torus(position(0, 0, 0), zax, 3.0, 1.0));
}
void BM_Line_Spline(benchmark::State &state) {
    spline *sp = bicubic();
    run(state, straight(position(1.3, 2.7, 5), normalise(vector(0.05, 0.1, -1))), *sp);
    delete sp;
}

BENCHMARK(BM_Line_Plane);
BENCHMARK(BM_Line_Cylinder);
BENCHMARK(BM_Line_Cone);
BENCHMARK(BM_Line_Sphere);
BENCHMARK(BM_Line_Torus_MidPlane);
BENCHMARK(BM_Line_Torus_AxisParallel);
BENCHMARK(BM_Line_Torus_General);
BENCHMARK(BM_Line_Spline);

}  // namespace

BENCHMARK_MAIN();
