// Speed of views judged by the lines of sight (an eye whose model reaches the eye plane)
// against the same model's ordinary perspective views, in one run: the 40 x 40 grid of unit
// blocks of pitch 2 seen from a gap inside it, rods 1,000 long and 0.01 thick before a block
// whose far side lies behind the eye, and two cubes of side 1e-3 on a block of 1e4 seen from
// just above the block. The counters: each view's time in milliseconds and their ratio.

#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "bench/block_grid.h"
#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"

namespace {

struct model_views {
    std::vector<std::pair<position, position>> blocks;
    position sight_eye, sight_target;  // down the lines of sight
    position eye, target;              // the ordinary view
};

model_views grid() {
    model_views m;
    int const n = 40;
    m.blocks = obri_bench::block_grid(n, 2.0);
    m.sight_eye = position(39.5, 39.5, 0.5);
    m.sight_target = position(0, 10, 0.5);
    m.eye = position(60, 50, 40);
    m.target = position(n - 0.5, n - 0.5, 0.5);
    return m;
}

model_views rods() {
    model_views m;
    for (int k = 0; k < 5; ++k) {
        double const y = 0.6 + 0.2 * k, z = 3 + k;
        m.blocks.push_back({position(-500, y - 0.005, z - 0.005), position(500, y + 0.005, z + 0.005)});
    }
    m.blocks.push_back({position(-40, 2, -30), position(40, 40, 30)});
    m.sight_eye = position(0, 0, 0);
    m.sight_target = position(0, 0.5, 1);
    m.eye = position(0, -200, -300);
    m.target = position(0, 20, 0);
    return m;
}

model_views cubes() {
    model_views m;
    m.blocks.push_back({position(0, 0, 0), position(1e4, 1e4, 1e4)});
    m.blocks.push_back({position(5000, 5000, 1e4), position(5000.001, 5000.001, 10000.001)});
    m.blocks.push_back({position(5000, 5000, 10001), position(5000.001, 5000.001, 10001.001)});
    m.sight_eye = position(5000.0004, 4999.99, 10000.0006);
    m.sight_target = position(5000.0005, 5000.0005, 10000.0005);
    m.eye = position(3e4, -2e4, 3e4);
    m.target = position(5000, 5000, 5000);
    return m;
}

// The process's own time: the views run on one thread, and a busy machine does not skew
// their ratio.
double milliseconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

void BM_lines_of_sight_against_picture(benchmark::State &state) {
    initialize_kernel();
    initialize_precise_hidden_line();
    model_views const m = state.range(0) == 0 ? grid() : state.range(0) == 1 ? rods() : cubes();
    ENTITY_LIST bodies;
    obri_bench::add_blocks(bodies, m.blocks);
    double sight = 0, ordinary = 0;
    int edges = 0, sight_edges = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            ENTITY_LIST results;
            open_bulletin_board(0);
            double const start = milliseconds();
            if (k == 0)
                api_phl_compute(bodies, 0, m.sight_eye, m.sight_target, 1, results);
            else
                api_phl_compute(bodies, 0, m.eye, m.target, 1, results);
            (k == 0 ? sight : ordinary) += milliseconds() - start;
            (k == 0 ? sight_edges : edges) = results.count();
            close_bulletin_board(0, 1);
        }
    }
    double const n = (double)state.iterations();
    state.counters["sight_ms"] = sight / n;
    state.counters["ordinary_ms"] = ordinary / n;
    state.counters["ratio"] = ordinary > 0 ? sight / ordinary : 0;
    state.counters["sight_edges"] = sight_edges;
    state.counters["edges"] = edges;
    obri_bench::lose_bodies(bodies);
    terminate_precise_hidden_line();
    terminate_kernel();
}

// 0 the grid, 1 the rods, 2 the small cubes on the big block.
BENCHMARK(BM_lines_of_sight_against_picture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
