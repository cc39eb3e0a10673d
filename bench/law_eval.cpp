// Scalar evaluation of a parsed law and of its cached derivative. The counter "allocs" is the
// number of operator new calls per evaluation, which should be 0.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <new>

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_parser.h"

namespace {
long allocations = 0;
}  // namespace

// Counting replacements of the global allocation functions; GCC takes the malloc inside them
// for a mismatch with the frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(size_t n) {
    ++allocations;
    if (void *p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](size_t n) {
    ++allocations;
    if (void *p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { ::operator delete(p); }
void operator delete[](void *p, size_t) noexcept { ::operator delete[](p); }

namespace {

void run(benchmark::State &state, law *l) {
    double x = 0.25;
    double sum = 0.0;
    long const before = allocations;
    for (auto _ : state) {
        sum += l->eval(x);
        x += 1e-9;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs"] =
        benchmark::Counter((double)(allocations - before), benchmark::Counter::kAvgIterations);
}

void BM_LawEval(benchmark::State &state) {
    law *l = str_to_law("SIN(X)*X^2+1", nullptr, 0);
    run(state, l);
    l->remove();
}
BENCHMARK(BM_LawEval);

void BM_LawDerivativeEval(benchmark::State &state) {
    law *l = str_to_law("SIN(X)*X^2+1", nullptr, 0);
    law *d = l->derivative(0);
    run(state, d);
    d->remove();
    l->remove();
}
BENCHMARK(BM_LawDerivativeEval);

}  // namespace

BENCHMARK_MAIN();
