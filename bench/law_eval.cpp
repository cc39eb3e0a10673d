// Scalar evaluation of a parsed law and of its cached derivative. The counter "allocs" is the
// number of operator new calls per evaluation, which should be 0.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <new>

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_parser.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/law/path_law_data.h"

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

// CUR(EDGE1) on an ellipse item, with its first and second derivative laws: the position and
// both derivatives at one parameter (after the first round every request hits the item's
// cache), or at a fresh parameter each round (the position misses, the derivatives hit).
void cur_rounds(benchmark::State &state, bool fresh) {
    ellipse const e(position(1, 2, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5);
    law_data *item = new curve_law_data(&e, 0.0, 6.2831853071796);
    law *cur = str_to_law("CUR(EDGE1)", &item, 1);
    law *d1 = cur->derivative(0);
    law *d2 = d1->derivative(0);
    double t = 0.25, out[3];
    double sum = 0.0;
    long const before = allocations;
    for (auto _ : state) {
        if (fresh)
            t += 1e-9;
        cur->evaluate(&t, out);
        sum += out[0];
        d1->evaluate(&t, out);
        sum += out[1];
        d2->evaluate(&t, out);
        sum += out[2];
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs"] =
        benchmark::Counter((double)(allocations - before), benchmark::Counter::kAvgIterations);
    d2->remove();
    d1->remove();
    cur->remove();
    item->remove();
}

void BM_CurItemSameParameter(benchmark::State &state) { cur_rounds(state, false); }
BENCHMARK(BM_CurItemSameParameter);

void BM_CurItemFreshParameter(benchmark::State &state) { cur_rounds(state, true); }
BENCHMARK(BM_CurItemFreshParameter);

// One position request at a fresh parameter (a miss) and at a kept one (a hit).
void cur_single(benchmark::State &state, bool fresh) {
    ellipse const e(position(1, 2, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5);
    law_data *item = new curve_law_data(&e, 0.0, 6.2831853071796);
    law *cur = str_to_law("CUR(EDGE1)", &item, 1);
    double t = 0.25, out[3];
    double sum = 0.0;
    for (auto _ : state) {
        if (fresh)
            t += 1e-9;
        cur->evaluate(&t, out);
        sum += out[0];
        benchmark::DoNotOptimize(sum);
    }
    cur->remove();
    item->remove();
}

// The item alone, without the law around it.
void item_single(benchmark::State &state, bool fresh) {
    ellipse const e(position(1, 2, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5);
    curve_law_data *item = new curve_law_data(&e, 0.0, 6.2831853071796);
    double t = 0.25;
    double sum = 0.0;
    for (auto _ : state) {
        if (fresh)
            t += 1e-9;
        sum += item->eval(t, 0).x();
        benchmark::DoNotOptimize(sum);
    }
    item->remove();
}

void BM_CurveItemHit(benchmark::State &state) { item_single(state, false); }
BENCHMARK(BM_CurveItemHit);

void BM_CurveItemMiss(benchmark::State &state) { item_single(state, true); }
BENCHMARK(BM_CurveItemMiss);

void BM_CurItemHit(benchmark::State &state) { cur_single(state, false); }
BENCHMARK(BM_CurItemHit);

void BM_CurItemMiss(benchmark::State &state) { cur_single(state, true); }
BENCHMARK(BM_CurItemMiss);

}  // namespace

BENCHMARK_MAIN();
