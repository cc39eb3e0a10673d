#pragma once
// The rounds of the local operations' benchmarks: the kernel and the local operations started,
// then in each round make builds what the call needs outside the timing, in an outermost board
// of its own (so the operation's frame joins it), the call on it is timed and answers its
// outcome, and the board is rolled back and discarded after.

#include <benchmark/benchmark.h>

#include "facemover/api/local_ops_life.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"

template <class Make, class Call>
void lop_rounds(benchmark::State &state, char const *failure, Make make, Call call) {
    initialize_kernel();
    initialize_local_ops();
    for (auto _ : state) {
        state.PauseTiming();
        open_bulletin_board(0);
        auto made = make();
        state.ResumeTiming();
        if (!call(made).ok())
            state.SkipWithError(failure);
        state.PauseTiming();
        close_bulletin_board(0, 1);
        state.ResumeTiming();
    }
    terminate_local_ops();
    terminate_kernel();
}
