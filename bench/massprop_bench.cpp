// Mass and area properties of the block [0,4]×[0,3]×[0,2] at accuracy 1e-6, as built and
// under a rotation (a body transform): the drivers, the plane calculators and their closed
// forms for straight edges. Each case first checks volume, centroid and area against the closed
// form; times are per call.

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"

namespace {

struct block_case {
    BODY *body = nullptr;
    transf placing;
    explicit block_case(bool turned) {
        if (turned)
            placing = rotate_transf(0.6, vector(1, 2, 3));
        API_BEGIN
            body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
            if (turned)
                body->set_transform(new TRANSFORM(placing));
        API_END
        if (!result.ok()) {
            fprintf(stderr, "the block could not be built\n");
            exit(2);
        }
        check();
    }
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
        if (!result.ok() || fabs(m.volume() - 24) > 1e-12 || (m.centroid() - c).len() > 1e-12 ||
            fabs(area - 52) > 1e-12) {
            fprintf(stderr, "the block's properties are wrong\n");
            exit(2);
        }
    }
};

block_case &block(bool turned) {
    static block_case plain(false), rotated(true);
    return turned ? rotated : plain;
}

// Argument: 0 as built, 1 under a rotation.
void BM_BodyMass(benchmark::State &state) {
    block_case &c = block(state.range(0) != 0);
    plane const proj(position(0, 0, 0), unit_vector(0, 0, 1));
    for (auto _ : state) {
        API_NOP_BEGIN
            int count = 0;
            benchmark::DoNotOptimize(body_mass_pr(c.body, proj, 0, 1e-6, count));
        API_NOP_END
    }
}
BENCHMARK(BM_BodyMass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BodyArea(benchmark::State &state) {
    block_case &c = block(state.range(0) != 0);
    for (auto _ : state) {
        API_NOP_BEGIN
            double achieved = 0;
            benchmark::DoNotOptimize(body_area_prop(c.body, 1e-6, achieved));
        API_NOP_END
    }
}
BENCHMARK(BM_BodyArea)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
    terminate_intersectors();
    api_terminate_kernel();
    return 0;
}
