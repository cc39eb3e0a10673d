// Ray tests of whole bodies: 10,000 seeded rays through the box of each of a block, a cylinder,
// a sphere and a ring torus, radius 1e-3, all hits kept. Each body first answers a ray with
// closed-form hits; the time is per ray, and the counter "hits" gives hits per ray.

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

// Ray i is roots[i] with dirs[i]; the two arrays grow together and must keep equal lengths.
struct ray_case {
    BODY *body = nullptr;
    std::vector<position> roots;
    std::vector<unit_vector> dirs;
};

// Rays aimed at points spread over the body's box from 10 units away, in random directions.
void make_rays(ray_case &c, box const &b) {
    // The generator starts afresh with the same seed for each body, so the four bodies get the
    // same random numbers, scaled to their own boxes.
    std::mt19937 gen(20261230);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 10000; ++i) {
        position const p(b.low().x() + u(gen) * (b.high().x() - b.low().x()),
                         b.low().y() + u(gen) * (b.high().y() - b.low().y()),
                         b.low().z() + u(gen) * (b.high().z() - b.low().z()));
        // A uniform height z and a uniform angle spread the directions evenly over the sphere; s
        // is the radius of the circle at that height, 0.8 for z = 0.6.
        double const z = 2.0 * u(gen) - 1.0, phi = 6.2831853071796 * u(gen), s = sqrt(1.0 - z * z);
        unit_vector const d(s * cos(phi), s * sin(phi), z);
        // Stepping back 10 puts the root outside the body, with the whole passage through it
        // ahead. The largest body, the torus of 5 by 5 by 1, has a diagonal of about 7.14; a much
        // larger body would need a longer step.
        c.roots.push_back(p - 10.0 * d);
        c.dirs.push_back(d);
    }
}

// Shoots along +x and compares the hits in list order, so the wanted parameters must be given in
// ascending order. Any difference ends the program before a time is reported.
void check(BODY *body, position const &root, std::vector<double> const &want) {
    ray r(root, x_axis, 1e-3, 0);
    hit *hits = nullptr;
    API_NOP_BEGIN
        hits = raytest_body(r, body);
    API_NOP_END
    bool ok = result.ok() && enquire_hit_list(hits) == (int)want.size();
    // With a wrong number of hits ok is already false and the loop does not start, so want is not
    // read past its end.
    int i = 0;
    for (hit *h = hits; ok && h; h = h->next, ++i)
        ok = fabs(h->ray_param - want[i]) < 1e-9;
    delete_hit_list(hits);
    if (!ok) {
        fprintf(stderr, "a closed-form ray test is wrong\n");
        exit(2);
    }
}

// Built once, on the first call; rays are made only after every body has passed its check.
ray_case &body_case(int which) {
    static ray_case cases[4];
    static bool made = false;
    if (!made) {
        made = true;
        API_BEGIN
            cases[0].body = obri_test::make_block_body(position(-1, -1, -1), position(1, 1, 1)).body;
            cases[1].body = obri_test::make_cylinder_body(1, 2).body;
            cases[2].body = obri_test::make_sphere_body(1).body;
            cases[3].body = obri_test::make_torus_body(2, 0.5).body;
        API_END
        if (!result.ok()) {
            fprintf(stderr, "the bodies could not be built\n");
            exit(2);
        }
        // From x = -5 the faces at x = -1 and x = 1 are met at 4 and 6.
        check(cases[0].body, position(-5, 0, 0), {4, 6});
        // The ray runs at half height, z = 1, clear of the edges and caps.
        check(cases[1].body, position(-5, 0, 1), {4, 6});
        check(cases[2].body, position(-5, 0, 0), {4, 6});
        // The ray crosses the tube on both sides of the hole, at x = -2.5, -1.5, 1.5 and 2.5.
        check(cases[3].body, position(-5, 0, 0), {2.5, 3.5, 6.5, 7.5});
        for (ray_case &c : cases)
            make_rays(c, get_body_box(c.body));
    }
    return cases[which];
}

// Argument: 0 block, 1 cylinder, 2 sphere, 3 torus.
void BM_RaytestBody(benchmark::State &state) {
    ray_case &c = body_case((int)state.range(0));
    size_t i = 0;
    long hits = 0, rays = 0;
    for (auto _ : state) {
        ray r(c.roots[i], c.dirs[i], 1e-3, 0);
        API_NOP_BEGIN
            hit *h = raytest_body(r, c.body);
            // Counting and deleting the hits are timed with the ray test; without the deletion the
            // lists would pile up over the iterations.
            hits += enquire_hit_list(h);
            delete_hit_list(h);
        API_NOP_END
        ++rays;
        if (++i == c.roots.size())
            i = 0;
    }
    state.counters["hits"] = benchmark::Counter((double)hits / (double)(rays ? rays : 1));
}

}  // namespace

BENCHMARK(BM_RaytestBody)->DenseRange(0, 3);

// The kernel and the intersectors must be up before the first benchmark builds its bodies, and
// they are closed in reverse order after the last.
int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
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
