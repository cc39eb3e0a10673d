// Speed of the Boolean library's topology work: two unit squares stitched into one sheet
// (api_stitch), and the edge between two coplanar squares of one sheet merged away with the
// vertices it leaves (merge_edge_list, merge_vertex_list). Each round builds its bodies in an
// outermost board of its own, rolled back and discarded after.

#include <benchmark/benchmark.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/boolkit/boolkit.h"

namespace {

struct square {
    FACE *face;
    COEDGE *right, *left;
};

square make_square(double x0) {
    position const p[4] = {position(x0, 0, 0), position(x0 + 1, 0, 0), position(x0 + 1, 1, 0), position(x0, 1, 0)};
    VERTEX *v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = new VERTEX(new APOINT(p[i]));
    COEDGE *c[4] = {};
    for (int k = 0; k < 4; ++k) {
        int const j = (k + 1) % 4;
        auto *e = new EDGE(v[k], v[j], new STRAIGHT(p[k], normalise(p[j] - p[k])), 0);
        v[k]->add_edge(e);
        c[k] = new COEDGE(e, 0, k ? c[k - 1] : nullptr, nullptr);
    }
    c[3]->set_next(c[0]);
    c[0]->set_previous(c[3]);
    return {new FACE(new LOOP(c[0], nullptr), nullptr, new PLANE(position(x0, 0, 0), unit_vector(0, 0, 1)), 0), c[1],
            c[3]};
}

BODY *sheet_of(FACE *f) { return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr)); }

void BM_stitch_two_squares(benchmark::State &state) {
    initialize_kernel();
    initialize_booleans();
    error_begin();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        BODY *b1 = sheet_of(make_square(0).face), *b2 = sheet_of(make_square(1).face);
        state.ResumeTiming();
        outcome const r = api_stitch(b1, b2, 0);
        benchmark::DoNotOptimize(r.ok());
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    error_end();
    terminate_booleans();
    terminate_kernel();
}
BENCHMARK(BM_stitch_two_squares);

void BM_merge_coplanar_squares(benchmark::State &state) {
    initialize_kernel();
    initialize_booleans();
    error_begin();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        square a = make_square(0), b = make_square(1);
        a.face->set_next(b.face);
        BODY *body = sheet_of(a.face);
        zk_make_partners(a.right, b.left, body, 1);
        ENTITY_LIST edges, vertices;
        edges.add(a.right->edge());
        state.ResumeTiming();
        merge_edge_list(edges, vertices, nullptr);
        merge_vertex_list(vertices, nullptr, NULL_REF);
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    error_end();
    terminate_booleans();
    terminate_kernel();
}
BENCHMARK(BM_merge_coplanar_squares);

}  // namespace

BENCHMARK_MAIN();
