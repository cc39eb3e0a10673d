// The cost of an outermost error trap around a small piece of work: with the signal handlers
// installed for the modeller's life, and installed and put back by every outermost trap (as
// before the modeller starts).

#include <benchmark/benchmark.h>

#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

__attribute__((noinline)) double trapped_work(double x) {
    double r = 0.0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        r = x * 0.5 + 1.0;
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return r;
}

void BM_OutermostTrap(benchmark::State &state) {
    bool const kept = state.range(0) != 0;
    if (kept)
        error_signals_start();
    double x = 0.25, sum = 0.0;
    for (auto _ : state) {
        sum += trapped_work(x);
        x += 1e-9;
        benchmark::DoNotOptimize(sum);
    }
    if (kept)
        error_signals_stop();
    state.SetLabel(kept ? "handlers kept" : "handlers per trap");
}
BENCHMARK(BM_OutermostTrap)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
