// Mass and area properties of the block [0,4]×[0,3]×[0,2] at accuracy 1e-6, as built and
// under a rotation (a body transform): the drivers, the plane calculators and their closed
// forms for straight edges; and of round bodies (a cylinder of radius 1 and height 2, a
// frustum of radii 2 and 1 and height 3, a sphere of radius 2 and a ring torus 3/1) at
// accuracies 1e-6 and 1e-10. Each case first checks volume, centroid and area against the
// closed form (and prints the true relative errors); times are per call.

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "bench/mass_timing.h"
#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

// Builds each test body once, checks it against closed-form values, then hands its BODY pointer to
// the timing loops in mass_timing. The constructors of block_case and round_case do the building
// and checking, and block() and round() hold the results in function-local statics, so that work
// runs on the first call, before the timed loop. A failed build or check ends the process with
// exit code 2. The modeller and the intersectors must be started first, which main does before it
// runs the benchmarks.
struct block_case {
    BODY *body = nullptr;
    transf placing;
    explicit block_case(bool turned) {
        // The unturned block keeps the default placing, so check() can map the expected centroid
        // through placing in both cases.
        if (turned)
            placing = rotate_transf(0.6, vector(1, 2, 3));
        API_BEGIN
            body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
            // The block's own geometry stays axis-aligned and the rotation goes on as a body
            // transform, so the turned rows include the handling of that transform.
            if (turned)
                body->set_transform(new TRANSFORM(placing));
        API_END
        if (!result.ok()) {
            fprintf(stderr, "the block could not be built\n");
            exit(2);
        }
        check();
    }
    // Volume is 4·3·2 = 24 and area 2·(12 + 8 + 6) = 52. A rotation changes neither, so only the
    // centroid (2, 1.5, 1) is carried through placing.
    void check() const {
        mass_property m;
        double area = 0;
        API_NOP_BEGIN
            int count = 0;
            m = body_mass_pr(body, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0, 1e-6, count);
            double achieved = 0;
            area = body_area_prop(body, 1e-6, achieved).area();
        API_NOP_END
        position const c = position(2, 1.5, 1) * placing;
        // The bounds are absolute and far tighter than the 1e-6 asked for: they rely on the closed
        // forms for straight edges, so a result merely within the requested accuracy can fail
        // here.
        if (!result.ok() || fabs(m.volume() - 24) > 1e-12 || (m.centroid() - c).len() > 1e-12 ||
            fabs(area - 52) > 1e-12) {
            fprintf(stderr, "the block's properties are wrong\n");
            exit(2);
        }
    }
};

block_case &block(bool turned) {
    // Both blocks are built and checked on the first call, whichever one is asked for.
    static block_case plain(false), rotated(true);
    return turned ? rotated : plain;
}

// Argument: 0 as built, 1 under a rotation.
void BM_BodyMass(benchmark::State &state) {
    block_case &c = block(state.range(0) != 0);
    mass_timing::time_mass(state, c.body, 1e-6);
}
BENCHMARK(BM_BodyMass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BodyArea(benchmark::State &state) {
    block_case &c = block(state.range(0) != 0);
    mass_timing::time_area(state, c.body, 1e-6);
}
BENCHMARK(BM_BodyArea)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 0 cylinder, 1 frustum, 2 sphere, 3 torus.
struct round_case {
    BODY *body = nullptr;
    // The expected values, set by each case of the switch; height is the z of the centroid, not
    // the height of the body.
    double volume, height, area;
    explicit round_case(int kind) {
        double const pi = 3.14159265358979323846;
        API_BEGIN
            switch (kind) {
            // Volume π·1²·2 = 2π, area 2π·1·2 for the side plus 2π for the caps, centroid halfway
            // up at z = 1.
            case 0:
                body = obri_test::make_cylinder_body(1, 2).body;
                volume = 2 * pi, height = 1, area = 6 * pi;
                break;
            // Volume π·3/3·(4 + 2 + 1) = 7π and centroid 3/4·(4 + 4 + 3)/7 = 33/28 above the wide
            // end. The caps give 4π + π, the side π·(2 + 1)·√(3² + 1²).
            case 1:
                body = obri_test::make_cone_body(2, 1, 3).body;
                volume = 7 * pi, height = 33.0 / 28, area = 5 * pi + 3 * pi * sqrt(10.0);
                break;
            case 2:
                body = obri_test::make_sphere_body(2).body;
                volume = 32 * pi / 3, height = 0, area = 16 * pi;
                break;
            // Volume 2π²·3·1² = 6π² and area 4π²·3·1 = 12π².
            default:
                body = obri_test::make_torus_body(3, 1).body;
                volume = 6 * pi * pi, height = 0, area = 12 * pi * pi;
                break;
            }
        API_END
        if (!result.ok()) {
            fprintf(stderr, "a round body could not be built\n");
            exit(2);
        }
        // Both accuracies that accuracy_of can return are checked, so each timed combination has
        // been verified.
        for (double accuracy : {1e-6, 1e-10}) {
            mass_property m;
            double A = 0, achieved = 0;
            API_NOP_BEGIN
                int count = 0;
                m = body_mass_pr(body, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0, accuracy, count);
                A = body_area_prop(body, accuracy, achieved).area();
            API_NOP_END
            double const ev = fabs(m.volume() - volume) / volume, ea = fabs(A - area) / area;
            // The centroid error is a distance, not a ratio, because the expected height is 0 for
            // the sphere and the torus.
            double const ec = result.ok() ? (m.centroid() - position(0, 0, height)).len() : 1.0;
            if (!result.ok() || ev > accuracy || ea > accuracy || ec > accuracy) {
                fprintf(stderr, "the properties of round body %d are wrong\n", kind);
                exit(2);
            }
            printf("round body %d at %g: true errors volume %.2e centroid %.2e area %.2e; reported %.2e %.2e\n", kind,
                   accuracy, ev, ec, ea, m.zeroth_error() / m.volume(), achieved);
        }
    }
};

round_case &round(int kind) {
    // All four bodies are built together on the first call; kind indexes the array directly and
    // must be 0 to 3, as the benchmark arguments are.
    static round_case cases[4] = {round_case(0), round_case(1), round_case(2), round_case(3)};
    return cases[kind];
}

double accuracy_of(int64_t arg) { return arg == 0 ? 1e-6 : 1e-10; }

// Arguments: the body (0 cylinder, 1 frustum, 2 sphere, 3 torus), the accuracy (0: 1e-6, 1: 1e-10).
void BM_RoundMass(benchmark::State &state) {
    round_case &c = round((int)state.range(0));
    mass_timing::time_mass(state, c.body, accuracy_of(state.range(1)));
}
BENCHMARK(BM_RoundMass)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_RoundArea(benchmark::State &state) {
    round_case &c = round((int)state.range(0));
    mass_timing::time_area(state, c.body, accuracy_of(state.range(1)));
}
BENCHMARK(BM_RoundArea)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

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
    // Runs after the last benchmark, since the bodies held in the statics are used until then; the
    // shutdown order reverses the startup.
    terminate_intersectors();
    api_terminate_kernel();
    return 0;
}
