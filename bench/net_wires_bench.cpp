// Speed of net surfaces: the 5 x 5 net of bench/net_wires_grid.h through zk_net_wires, the
// wires and the face built in a board rolled back after each round. The counter
// "by_distance" is the number of crossings the distance minimum found: none, as the curves
// cross.

#include <benchmark/benchmark.h>

#include "bench/net_wires_grid.h"
#include "kernel/kernutil/heap/kernel_init.h"

void BM_net_five_by_five_splines(benchmark::State &state) {
    initialize_kernel();
    initialize_skinning();
    error_begin();
    zk_net_distance_crossings(1);
    state.counters["made"] = net_grid::net_round(false) >= 0.0;
    state.counters["by_distance"] = zk_net_distance_crossings(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(net_grid::net_round(false));
    error_end();
    terminate_skinning();
    terminate_kernel();
}
BENCHMARK(BM_net_five_by_five_splines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
