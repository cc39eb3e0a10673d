// Speed of parameter curves on coedges: zk_add_pcurve_to_coedge on the four coedges of a face
// on a skin through three straight sections (two sides, two sections with their boundary
// kinds), each round on coedges whose curves were taken off.

#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "outside/buildkit/buildkit.h"

namespace {

curve *segment(position const &from, position const &to) {
    curve *c = new straight(from, normalise(to - from), 1.0);
    c->limit(interval(0.0, (to - from).len()));
    return c;
}

void BM_skin_face_pcurves(benchmark::State &state) {
    initialize_kernel();
    initialize_constructors();
    error_begin();
    curve *sections[3] = {segment(position(0, 0, 0), position(2, 0, 0)), segment(position(0, 1, 1), position(2, 1, 1)),
                          segment(position(0, 3, 0), position(2, 3, 0.5))};
    double knots[3] = {0, 1, 2};
    {
        spline const skin(new skin_spl_sur(0, 3, sections, knots));
        int const kinds[4] = {3, 2, 4, 1};
        for (auto _ : state) {
            state.PauseTiming();
            // Each round in an outermost board of its own, rolled back and discarded after.
            open_bulletin_board(0);
            FACE *f = make_face_spline(skin, *sections[0], *sections[2], NULL_REF, NULL_REF);
            std::vector<COEDGE *> cs;
            for (COEDGE *c = f->loop()->start(); cs.empty() || c != cs.front(); c = c->next())
                cs.push_back(c);
            for (COEDGE *c : cs)
                c->set_geometry(nullptr);
            state.ResumeTiming();
            for (size_t i = 0; i < cs.size(); ++i)
                zk_add_pcurve_to_coedge(cs[i], 0, kinds[i]);
            state.PauseTiming();
            close_bulletin_board(0, 1);
            state.ResumeTiming();
        }
    }
    for (curve *c : sections)
        delete c;
    error_end();
    terminate_constructors();
    terminate_kernel();
}

}  // namespace

BENCHMARK(BM_skin_face_pcurves)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
