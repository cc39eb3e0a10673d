// Speed of skinning: five closed sections of four arcs each (not planar), no simplification,
// through zk_skin_wires, the sections and the sheet built in a board rolled back after each
// round. bench/peer/skin_wires.cpp times the peer on the same sections.

#include <benchmark/benchmark.h>

#include "bench/skin_wires_sections.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/kernel_init.h"

void BM_skin_five_arc_sections(benchmark::State &state) {
    initialize_kernel();
    initialize_skinning();
    error_begin();
    int faces = 0;
    double const area = skin_sections::obri_round(true, &faces);
    state.counters["faces"] = faces;
    state.counters["area"] = area;
    for (auto _ : state)
        benchmark::DoNotOptimize(skin_sections::obri_round(false));
    error_end();
    terminate_skinning();
    terminate_kernel();
}
BENCHMARK(BM_skin_five_arc_sections)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
