// The offsetting library: planar offsets of a cubic B-spline curve of 20 spans by a constant
// and by a linear distance law, and the offset of a face on a B-spline surface.

#include <benchmark/benchmark.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law_parser.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/spacer.h"
#include "outside/buildkit/face_spline.h"
#include "tests/offset/spacer_shapes.h"

namespace {

struct started {
    started() {
        initialize_kernel();
        initialize_offsetting();
    }
    ~started() {
        terminate_offsetting();
        terminate_kernel();
    }
};

void offset_wave(benchmark::State &state, law *dist) {
    started running;
    error_begin();
    intcurve wave(spacer_test::wave_bs3(20), 0.0);
    interval range = wave.param_range();
    unit_vector normal(0, 0, 1);
    law_use zero(new constant_law(0.0));
    for (auto _ : state) {
        curve *c = zk_offset_planar_curve(wave, range, resfit, dist, zero.get(), normal, 0, resabs);
        benchmark::DoNotOptimize(c);
        delete c;
    }
    error_end();
}

void BM_PlanarCurveConstant(benchmark::State &state) {
    law_use d(new constant_law(0.5));
    offset_wave(state, d.get());
}
BENCHMARK(BM_PlanarCurveConstant)->Unit(benchmark::kMicrosecond);

void BM_PlanarCurveLinear(benchmark::State &state) {
    law_use d(str_to_law("0.3+0.02*x", nullptr, 0));
    offset_wave(state, d.get());
}
BENCHMARK(BM_PlanarCurveLinear)->Unit(benchmark::kMicrosecond);

void BM_OffsetSplineFace(benchmark::State &state) {
    started running;
    open_bulletin_board(0);
    spline bump(spacer_test::bump_bs3());
    FACE *face = make_face_spline(bump);
    for (auto _ : state) {
        FACE *moved = nullptr;
        outcome o = api_offset_face(face, 0.25, moved);
        if (!o.ok())
            state.SkipWithError("offset failed");
        if (moved)
            delete_face(moved);
    }
    if (face)
        delete_face(face);
    close_bulletin_board(1, 0);
}
BENCHMARK(BM_OffsetSplineFace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
