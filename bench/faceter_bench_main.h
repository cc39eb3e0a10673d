#pragma once
// The main of a benchmark program over faceted models: the modeller, the intersectors and the
// faceter started, the history off (it would keep every lost body), the benchmarks run, all
// stopped again.

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/zk_husk/api/api_option.h"
#include "outside/tesskit/faceter_life.h"

inline int run_faceter_benchmarks(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    initialize_faceter();
    api_set_int_option("logging", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    terminate_faceter();
    terminate_intersectors();
    api_terminate_kernel();
    return 0;
}
