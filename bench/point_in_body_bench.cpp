// Point in body: 10,000 seeded points in and around each of a block, a cylinder, a sphere and
// a ring torus. Before timing, every point off a band of 10 resabs about the boundary is
// checked against the closed form; the time is per point, and the counters give the share of
// points inside and on.

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

// Signed distance to the solid of revolution of (0, 0), (r0, 0), (r1, h), (0, h).
double segment_distance(double px, double pz, double ax, double az, double bx, double bz) {
    double const dx = bx - ax, dz = bz - az;
    double const f = std::clamp(((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return hypot(px - (ax + f * dx), pz - (az + f * dz));
}

// The solid is judged in the half-plane of radius and height, where its boundary is three
// segments: the base, the side and the top. The axis belongs to the closed profile but not to the
// surface, so it is left out. The point (0.5, 0, 1) lies 1 from both caps and 0.5 from the side,
// which gives -0.5.
double cylinder_distance(position const &p) {
    double const rho = hypot(p.x(), p.y()), z = p.z();
    double d = std::min(segment_distance(rho, z, 0, 0, 1, 0), segment_distance(rho, z, 1, 0, 1, 2));
    d = std::min(d, segment_distance(rho, z, 1, 2, 0, 2));
    return z > 0 && z < 2 && rho < 1 ? -d : d;
}

// For each axis, m is how far the point lies beyond the nearer of the two faces, negative between
// them. Outside, the positive excesses combine as a root of squares; inside, the smallest depth
// counts, with a minus sign. (3, 4, 2) exceeds by 1 in x and in y and gives the square root of 2;
// (1, 1, 1) gives -1.
double block_distance(position const &p) {
    double const hi[3] = {2, 3, 4};
    double out = 0, in = 1e300;
    for (int a = 0; a < 3; ++a) {
        double const m = std::max(-p.coordinate(a), p.coordinate(a) - hi[a]);
        if (m > 0)
            out += m * m;
        in = std::min(in, -m);
    }
    return out > 0 ? sqrt(out) : -in;
}

// A body, the closed form that must describe that same body, and the points asked of both.
struct point_case {
    BODY *body = nullptr;
    double (*distance)(position const &) = nullptr;
    std::vector<position> points;
};

// The first call builds and checks all four cases, and later calls return the stored ones, so
// repeated runs of a benchmark ask the same points. The index must be 0 to 3.
point_case &body_case(int which) {
    static point_case cases[4];
    static bool made = false;
    if (!made) {
        made = true;
        API_BEGIN
            cases[0].body = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
            cases[1].body = obri_test::make_cylinder_body(1, 2).body;
            cases[2].body = obri_test::make_sphere_body(2).body;
            cases[3].body = obri_test::make_torus_body(3, 1).body;
        API_END
        if (!result.ok()) {
            fprintf(stderr, "the bodies could not be built\n");
            exit(2);
        }
        // These closed forms repeat the sizes and places of the bodies built above; a change to
        // one needs the same change in the other.
        cases[0].distance = block_distance;
        cases[1].distance = cylinder_distance;
        cases[2].distance = [](position const &p) { return (p - position(0, 0, 0)).len() - 2.0; };
        cases[3].distance = [](position const &p) { return hypot(hypot(p.x(), p.y()) - 3.0, p.z()) - 1.0; };
        // One generator with a fixed seed serves the four bodies in turn, so a new number of
        // points for one body also changes the points of those after it.
        std::mt19937 gen(20261230);
        for (point_case &c : cases) {
            // The margin lets points fall outside even the block, which fills its own box.
            box const b = enlarge_box(get_body_box(c.body), 0.5);
            std::uniform_real_distribution<double> ux(b.low().x(), b.high().x()), uy(b.low().y(), b.high().y()),
                uz(b.low().z(), b.high().z());
            for (int i = 0; i < 10000; ++i)
                c.points.push_back(position(ux(gen), uy(gen), uz(gen)));
            int wrong = 0;
            API_NOP_BEGIN
                for (position const &p : c.points) {
                    double const d = c.distance(p);
                    // So near the boundary the tolerance may decide the answer, and the sign of d
                    // proves nothing.
                    if (fabs(d) < 10 * resabs)
                        continue;
                    // An answer of "on" counts as wrong here too, because the point is clear of
                    // the band.
                    int const want = d < 0 ? point_body_inside : point_body_outside;
                    if (point_in_body(p, c.body) != want)
                        ++wrong;
                }
            API_NOP_END
            if (!result.ok() || wrong != 0) {
                fprintf(stderr, "point in body disagrees with the closed form at %d points\n", wrong);
                exit(2);
            }
        }
    }
    return cases[which];
}

// Argument: 0 block, 1 cylinder, 2 sphere, 3 torus.
void BM_PointInBody(benchmark::State &state) {
    // Building and checking happen here, ahead of the timed loop.
    point_case &c = body_case((int)state.range(0));
    size_t i = 0;
    long inside = 0, on = 0, points = 0;
    for (auto _ : state) {
        // A frame is opened for each point, so its cost is part of the time per point.
        API_NOP_BEGIN
            point_body_containment const r = point_in_body(c.points[i], c.body);
            inside += r == point_body_inside;
            on += r == point_body_boundary;
        API_NOP_END
        ++points;
        // The points are taken in a cycle, so the shares settle once whole passes dominate.
        if (++i == c.points.size())
            i = 0;
    }
    double const n = (double)(points ? points : 1);
    state.counters["inside"] = benchmark::Counter((double)inside / n);
    state.counters["on"] = benchmark::Counter((double)on / n);
}

}  // namespace

// The range must match the four entries of body_case.
BENCHMARK(BM_PointInBody)->DenseRange(0, 3);

// A main of its own brackets the benchmarks with the start and end of the kernel and the
// intersectors, which the bodies and queries need.
int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    // Set before any body is made, so that building, checking and timing all run with logging off.
    api_set_int_option("logging", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    terminate_intersectors();
    api_terminate_kernel();
    return 0;
}
