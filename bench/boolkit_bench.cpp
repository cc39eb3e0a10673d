// Speed of the Boolean library's topology work: two unit squares stitched into one sheet
// (api_stitch), the edge between two coplanar squares of one sheet merged away with the
// vertices it leaves (merge_edge_list, merge_vertex_list), and the line x = 5 imprinted across
// the top face of a 10-unit block (the whole imprint: start, attribute, intersection, edges).
// Each round builds its bodies in an outermost board of its own, rolled back and discarded
// after.

#include <benchmark/benchmark.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/make_surface.h"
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
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/boolkit/boolkit.h"

namespace {

// Times three Boolean-library operations on small bodies that helper functions assemble by hand
// from vertices, edges, coedges, loops and faces. make_square and make_block return the faces and
// coedges an operation has to name, and sheet_of wraps a chain of faces into a body. Each
// benchmark starts the kernel, then the Booleans, then the error scope, and shuts them down in
// reverse. Inside the loop the timer is stopped while bodies are built and the board is closed, so
// the figures cover the library calls alone.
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
        // Each edge is registered at its start vertex; going round the square, that gives every
        // vertex exactly one edge.
        v[k]->add_edge(e);
        c[k] = new COEDGE(e, 0, k ? c[k - 1] : nullptr, nullptr);
    }
    // c[0] had no predecessor when it was made, so the ring is still open here; these two calls
    // join its ends before the loop takes it.
    c[3]->set_next(c[0]);
    c[0]->set_previous(c[3]);
    // c[1] runs up the side x = x0 + 1 and c[3] runs down the side x = x0, so the right of square
    // 0 and the left of square 1 lie on x = 1 in opposite directions.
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
        // The squares cover x from 0 to 1 and from 1 to 2; along x = 1 each body has its own edge
        // and its own two vertices.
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
        // The faces are chained before sheet_of is called, so that one shell receives both.
        a.face->set_next(b.face);
        BODY *body = sheet_of(a.face);
        zk_make_partners(a.right, b.left, body, 1);
        ENTITY_LIST edges, vertices;
        // The edge is asked for after the pairing, so the list holds the one a.right has as a
        // partner of b.left.
        edges.add(a.right->edge());
        state.ResumeTiming();
        // The first merge collects in vertices what the second works on, so the order is fixed.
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

// The block [0, 10]³ of six planar faces; its top face (z = 10) answered.
FACE *make_block(BODY *&body) {
    VERTEX *v[8];
    // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z, so i = 5 is (10, 0,
    // 10).
    for (int i = 0; i < 8; ++i)
        v[i] = new VERTEX(new APOINT(position(i & 1 ? 10 : 0, i & 2 ? 10 : 0, i & 4 ? 10 : 0)));
    EDGE *edge[8][8] = {};
    // Makes an edge on first request and returns the same one when the neighbouring face asks for
    // it. Edges run from the lower to the higher vertex index: the bottom face walks 1 to 0 and
    // gets sense 1, the face y = 0 walks 0 to 1 and gets sense 0, both on edge[0][1].
    auto edge_of = [&](int a, int b, int &sense) {
        int const lo = a < b ? a : b, hi = a < b ? b : a;
        sense = a < b ? 0 : 1;
        if (!edge[lo][hi]) {
            position const p = v[lo]->geometry()->coords(), q = v[hi]->geometry()->coords();
            edge[lo][hi] = new EDGE(v[lo], v[hi], new STRAIGHT(p, normalise(q - p)), 0);
            v[lo]->add_edge(edge[lo][hi]);
        }
        return edge[lo][hi];
    };
    // Each face's corners anticlockwise seen from outside, with its outward normal.
    int const corners[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Row f belongs to row f of corners; the test for the top face below also relies on this
    // order.
    unit_vector const normals[6] = {unit_vector(0, 0, -1), unit_vector(0, 0, 1), unit_vector(0, -1, 0),
                                    unit_vector(0, 1, 0),  unit_vector(-1, 0, 0), unit_vector(1, 0, 0)};
    FACE *faces = nullptr, *top = nullptr;
    // Each new face is put in front of the chain so far, so counting down leaves face 0 at its
    // head.
    for (int f = 5; f >= 0; --f) {
        COEDGE *first = nullptr, *prev = nullptr;
        for (int k = 0; k < 4; ++k) {
            int sense = 0;
            EDGE *e = edge_of(corners[f][k], corners[f][(k + 1) % 4], sense);
            prev = new COEDGE(e, sense, prev, nullptr);
            if (!first)
                first = prev;
        }
        prev->set_next(first);
        first->set_previous(prev);
        faces = new FACE(new LOOP(first, nullptr), faces, new PLANE(v[corners[f][0]]->geometry()->coords(), normals[f]),
                         0);
        if (f == 1)
            top = faces;
    }
    body = sheet_of(faces);
    return top;
}

void BM_imprint_line_on_block_top(benchmark::State &state) {
    initialize_kernel();
    initialize_booleans();
    error_begin();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        BODY *blank = nullptr;
        FACE *top = make_block(blank);
        // The tool face has no loop: it carries the plane x = 5 without a boundary.
        FACE *tf = new FACE(nullptr, nullptr, make_surface(plane(position(5, 0, 0), unit_vector(1, 0, 0))), 0);
        BODY *tool = sheet_of(tf);
        state.ResumeTiming();
        zk_boolean_start(tool, blank);
        // The intersection is supplied ready made: x = 5 and z = 10 meet in the line through (5,
        // 0, 10) along y, which crosses the top face from y = 0 to y = 10.
        new ATTRIB_FACEINT(tf, top,
                           new surf_surf_int(new straight(position(5, 0, 10), unit_vector(0, 1, 0)), nullptr, nullptr,
                                             nullptr));
        zk_selectively_intersect(1, &tf, &top);
        int const made = zk_imprint_complete(tool, blank);
        state.PauseTiming();
        // The line crosses the square top once, so exactly one edge is expected; the test runs
        // with the timer stopped.
        if (made != 1)
            state.SkipWithError("no edge imprinted");
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    error_end();
    terminate_booleans();
    terminate_kernel();
}
BENCHMARK(BM_imprint_line_on_block_top);

}  // namespace

BENCHMARK_MAIN();
