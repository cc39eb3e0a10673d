// The offsetting library: planar offsets of a cubic B-spline curve of 20 spans by a constant
// and by a linear distance law, the offset of a face on a B-spline surface, the search for the
// self-intersections of an offset segment, and the offset of a closed wire of 100 lines and arcs
// outward and inward.

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "bench/rounded_polygon_wire.h"

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/curve/straight.h"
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

// A forward coedge on c over range, alone in a wire body.
COEDGE *lone_coedge(curve const &c, interval const &range) {
    VERTEX *a = new VERTEX(new APOINT(c.eval_position(range.start_pt())));
    VERTEX *b = new VERTEX(new APOINT(c.eval_position(range.end_pt())));
    EDGE *e = new EDGE(a, b, make_curve(c), 0);
    e->set_param_range(range);
    COEDGE *co = new COEDGE(e, 0, nullptr, nullptr);
    co->set_next(co);
    co->set_previous(co);
    WIRE *w = new WIRE(co, nullptr);
    co->set_wire(w);
    new BODY(w);
    return co;
}

// The arc of the ellipse of semi-axes 4 and 1 over [-0.5, 0.5] about (4, 0), offset by 0.5
// towards its centre: two cusps and one crossing. Each call works on a fresh segment, made and
// rolled back outside the timing: the search, and the cuts at the crossing, both cusps and the
// crossing again.
void BM_SelfIntersectEllipticalArc(benchmark::State &state) {
    started running;
    error_begin();
    ellipse const arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 0.25);
    interval const range(-0.5, 0.5);
    unit_vector const normal(0, 0, 1);
    law_use d(new constant_law(-0.5));
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        COEDGE *orig = lone_coedge(arc, range);
        curve *off = zk_offset_wire_curve(arc, normal, d.get(), nullptr, range);
        COEDGE *c = lone_coedge(*off, range);
        delete off;
        {
            offset_segment_list list(d.get(), normal, 0);
            auto *s = new offset_segment(c, orig);
            list.insert_segment(s, list.head());
            state.ResumeTiming();
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                s->do_self_intersect(d.get(), normal);
            EXCEPTION_CATCH(false)
            EXCEPTION_END_NO_RESIGNAL
            }
            state.PauseTiming();
        }
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    error_end();
}
BENCHMARK(BM_SelfIntersectEllipticalArc)->Unit(benchmark::kMicrosecond);

}  // namespace


namespace {

// api_offset_planar_wire of the rounded polygon by d, each call in a board rolled back.
void offset_rounded_polygon(benchmark::State &state, double d) {
    started running;
    error_begin();
    open_bulletin_board(0);
    BODY *wire = rounded_polygon::wire_body();
    close_bulletin_board(1, 0);
    {
        open_bulletin_board(0);
        BODY *out = nullptr;
        outcome const o = api_offset_planar_wire(wire, d, unit_vector(0, 0, 1), out);
        if (!o.ok() || !(fabs(rounded_polygon::body_length(out) - rounded_polygon::offset_length(d)) < 1e-6))
            state.SkipWithError("wrong offset length");
        close_bulletin_board(0, 1);
    }
    for (auto _ : state) {
        open_bulletin_board(0);
        BODY *out = nullptr;
        benchmark::DoNotOptimize(api_offset_planar_wire(wire, d, unit_vector(0, 0, 1), out));
        close_bulletin_board(0, 1);
    }
    open_bulletin_board(0);
    delete_body(wire);
    close_bulletin_board(1, 0);
    error_end();
}

void BM_OffsetRoundedPolygonOutward(benchmark::State &state) { offset_rounded_polygon(state, 0.1); }
BENCHMARK(BM_OffsetRoundedPolygonOutward)->Unit(benchmark::kMicrosecond);

void BM_OffsetRoundedPolygonInward(benchmark::State &state) { offset_rounded_polygon(state, -0.1); }
BENCHMARK(BM_OffsetRoundedPolygonInward)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
