// Steady-state allocate/discard pairs of 64-byte items: a free list against the runtime's
// malloc/free. Build in release (OBRI_FREE_LISTS on) to measure the free lists themselves.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "kernel/kernutil/heap/freelist.h"

namespace {

free_list_desc bench_list("bench_freelist_64", 64);

void BM_FreeListPair(benchmark::State &state) {
    // Warm: one block carved, so the loop is pure reuse.
    bench_list.discard(bench_list.allocate());
    for (auto _ : state) {
        void *p = bench_list.allocate();
        benchmark::DoNotOptimize(p);
        bench_list.discard(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeListPair);

void BM_MallocPair(benchmark::State &state) {
    free(malloc(64));
    for (auto _ : state) {
        void *p = malloc(64);
        benchmark::DoNotOptimize(p);
        free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocPair);

// A working set of live items, so the lists hold more than one free item.
void BM_FreeListBatch(benchmark::State &state) {
    int const n = (int)state.range(0);
    void **items = (void **)malloc(sizeof(void *) * n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            items[i] = bench_list.allocate();
        benchmark::DoNotOptimize(items);
        for (int i = 0; i < n; ++i)
            bench_list.discard(items[i]);
        benchmark::ClobberMemory();
    }
    free(items);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FreeListBatch)->Arg(1000);

void BM_MallocBatch(benchmark::State &state) {
    int const n = (int)state.range(0);
    void **items = (void **)malloc(sizeof(void *) * n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            items[i] = malloc(64);
        benchmark::DoNotOptimize(items);
        for (int i = 0; i < n; ++i)
            free(items[i]);
        benchmark::ClobberMemory();
    }
    free(items);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MallocBatch)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
