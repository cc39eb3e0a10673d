// Speed of straight lines against each surface kind through the dispatch, with curve bounds so
// that the clean-up is timed too: a plane, a cylinder, a cone, a sphere, a torus (a line in a
// plane parallel to its mid-plane, one parallel to its axis and a general one) and a bicubic
// spline; and arcs of ellipses through a sphere, a cone and a torus. The records are freed each
// time.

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

void run(benchmark::State &state, curve const &cu, surface const &sf, double t0 = -10.0, double t1 = 10.0) {
    initialize_intersectors();
    error_begin();
    position const a = cu.eval_position(t0), b = cu.eval_position(t1);
    int records = 0;
    for (auto _ : state) {
        curve_bounds bounds(&a, t0, &b, t1);
        curve_surf_int *r = int_cur_sur(cu, sf, bounds);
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

// Arcs of ellipses (not circles) over parameters 0 to 5.
void BM_Ellipse_Sphere(benchmark::State &state) {
    run(state, ellipse(position(0.5, 0, 0.2), normalise(vector(0.1, 0.3, 1)), vector(1, 0, 0), 0.6),
        sphere(position(0, 0, 0), 1.0), 0.0, 5.0);
}
void BM_Ellipse_Cone(benchmark::State &state) {
    double const h = sqrt(0.5);
    run(state, ellipse(position(0.3, 0, 1.2), normalise(vector(0.2, 0, 1)), vector(1.2, 0, 0), 0.5),
        cone(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), h, h), 0.0, 5.0);
}
void BM_Ellipse_Torus(benchmark::State &state) {
    run(state, ellipse(position(0, 0, 0.1), normalise(vector(0.1, 0, 1)), vector(3.5, 0, 0), 0.5),
        torus(position(0, 0, 0), zax, 3.0, 1.0), 0.0, 5.0);
}

BENCHMARK(BM_Line_Plane);
BENCHMARK(BM_Line_Cylinder);
BENCHMARK(BM_Line_Cone);
BENCHMARK(BM_Line_Sphere);
BENCHMARK(BM_Line_Torus_MidPlane);
BENCHMARK(BM_Line_Torus_AxisParallel);
BENCHMARK(BM_Line_Torus_General);
BENCHMARK(BM_Line_Spline);
BENCHMARK(BM_Ellipse_Sphere);
BENCHMARK(BM_Ellipse_Cone);
BENCHMARK(BM_Ellipse_Torus);

}  // namespace

BENCHMARK_MAIN();
