// Faceting a sphere of radius 10 at chord tolerance 0.01 with FacetEntity, whole and cut, the
// body built afresh each time (as the peer's row builds its shape); the triangle count is a
// counter.

#include <benchmark/benchmark.h>

#include "bench/faceter_bench_main.h"
#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/zk_husk/api/api_option.h"
#include "outside/tesskit/tesskit.h"
#include "tests/support/round_bodies.h"

namespace {

void BM_FacetSphere(benchmark::State &state) {
    set_facet_tolerance_override(0.01, 0);
    long long triangles = 0;
    for (auto _ : state) {
        API_NOP_BEGIN
            obri_test::round_body b = obri_test::make_sphere_body(10);
            FacetEntity(b.body, 0);
            INDEXED_MESH *m = GetMesh(b.side);
            triangles = m ? m->get_num_polygon() : 0;
        API_NOP_END
    }
    state.counters["triangles"] = (double)triangles;
    set_facet_tolerance_override(0, 0);
}
BENCHMARK(BM_FacetSphere)->Unit(benchmark::kMillisecond);

// The same sphere cut by an oblique plane (x·n <= 4): its face is triangulated in its
// parameters, beside the flat disc.
void BM_FacetCutSphere(benchmark::State &state) {
    set_facet_tolerance_override(0.01, 0);
    long long triangles = 0;
    unit_vector const n = normalise(vector(0.3, 0.2, 1));
    for (auto _ : state) {
        API_NOP_BEGIN
            obri_test::round_body b = obri_test::make_cut_sphere_body(10, n, 4);
            FacetEntity(b.body, 0);
            INDEXED_MESH *m = GetMesh(b.side);
            triangles = m ? m->get_num_polygon() : 0;
        API_NOP_END
    }
    state.counters["triangles"] = (double)triangles;
    set_facet_tolerance_override(0, 0);
}
BENCHMARK(BM_FacetCutSphere)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return run_faceter_benchmarks(argc, argv); }
