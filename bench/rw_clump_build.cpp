// Building the RenderWare clump of a faceted torus of about 10 000 triangles through the
// library builder (the mesh is made once, outside the timing, and kept by incremental faceting).

#include <benchmark/benchmark.h>

#include "bench/faceter_bench_main.h"
#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/zk_husk/api/api_option.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/body.h"
#include "outside/renderware/renderware.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/facet_entity.h"
#include "outside/tesskit/faceter_life.h"
#include "outside/tesskit/indexed_mesh.h"
#include "rwlink/rwlink.h"
#include "tests/support/round_bodies.h"

namespace {

long triangles(INDEXED_MESH *m) {
    long n = 0;
    for (int i = 0; m != nullptr && i < m->get_num_polygon(); ++i)
        n += m->get_polygon(i)->num_vertex() - 2;
    return n;
}

void BM_ClumpOfTorus(benchmark::State &state) {
    RwOpen("MSWindows");
    open_bulletin_board(0);
    obri_test::round_body torus = obri_test::make_torus_body(10, 3);
    // The chord tolerance that brings the mesh to about 10 000 triangles.
    long tris = 0;
    for (double chord = 0.5; chord > 1e-4; chord *= 0.95) {
        set_facet_tolerance_override(chord, 30);
        FacetEntity(torus.body, 0);
        tris = triangles(GetMesh(torus.side));
        if (tris >= 10000)
            break;
    }
    close_bulletin_board(1, 0);
    CRwInterface builder;
    long polygons = 0;
    for (auto _ : state) {
        _clump *c = CreateClumpFromEntity(&builder, torus.body, nullptr, nullptr);
        polygons = RwGetClumpNumPolygons(c);
        DestroyEntityClump(c);
    }
    state.counters["triangles"] = (double)tris;
    state.counters["polygons"] = (double)polygons;
    set_facet_tolerance_override(0, 0);
    open_bulletin_board(0);
    torus.body->lose();
    close_bulletin_board(1, 0);
    rw_set_current_material(nullptr);
    RwClose();
}

}  // namespace

BENCHMARK(BM_ClumpOfTorus)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return run_faceter_benchmarks(argc, argv); }
