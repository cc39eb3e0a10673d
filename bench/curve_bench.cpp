// Speed of curve evaluation: evaluate on a straight and an ellipse, the ellipse's eval with and
// without the kept minor axis, and the evaluator poll.

#include <benchmark/benchmark.h>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"

namespace {

// Times single evaluations of two fixed curves and of the evaluator poll. The curves are shared
// constants, and the parameter advances by 0.001 a round so that successive evaluations differ.
// DoNotOptimize keeps the compiler from dropping results that are not otherwise used.
straight const line(position(1.0, 2.0, 3.0), normalise(vector(1.0, 2.0, 2.0)), 2.0);
// The major axis is perpendicular to the normal (2 - 2 + 0 = 0), as an ellipse needs; its length 3
// and the ratio 0.5 give a minor radius of 1.5.
ellipse const oval(position(1.0, -1.0, 2.0), normalise(vector(1.0, 2.0, 2.0)), 3.0 * normalise(vector(2.0, -1.0, 0.0)),
                   0.5);

void BM_StraightEvaluate(benchmark::State &state) {
    position P;
    vector d[2];
    // evaluate writes the derivatives through these pointers, the first into d[0] and the second
    // into d[1].
    vector *slots[2] = {&d[0], &d[1]};
    double t = 0.0;
    for (auto _ : state) {
        line.evaluate(t, P, slots, 2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(d);
        t += 1e-3;
    }
}
BENCHMARK(BM_StraightEvaluate);

void BM_EllipseEvaluate(benchmark::State &state) {
    position P;
    vector d[2];
    vector *slots[2] = {&d[0], &d[1]};
    double t = 0.0;
    for (auto _ : state) {
        oval.evaluate(t, P, slots, 2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(d);
        t += 1e-3;
    }
}
BENCHMARK(BM_EllipseEvaluate);

// Argument 0: repeat off, 1: repeat on.
void BM_EllipseEval(benchmark::State &state) {
    int repeat = (int)state.range(0);
    position P;
    vector D1, D2;
    double t = 0.0;
    // An untimed call with repeat off comes first, so that the runs with repeat on have a minor
    // axis to reuse from their first round.
    oval.eval(t, P, D1, D2, 0);
    for (auto _ : state) {
        oval.eval(t, P, D1, D2, repeat);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(D1);
        t += 1e-3;
    }
}
BENCHMARK(BM_EllipseEval)->Arg(0)->Arg(1);

void BM_EllipsePositionOnly(benchmark::State &state) {
    int repeat = (int)state.range(0);
    double t = 0.0;
    // Primes the kept axis as above, with no outputs requested.
    oval.eval(t, NULL_REF, NULL_REF, NULL_REF, 0);
    for (auto _ : state) {
        position P = oval.eval_position(t, repeat);
        benchmark::DoNotOptimize(P);
        t += 1e-3;
    }
}
BENCHMARK(BM_EllipsePositionOnly)->Arg(0)->Arg(1);

void BM_EvaluatorPoll(benchmark::State &state) {
    for (auto _ : state) {
        curve_evaluator_poll();
        // The poll returns nothing to hold on to, so memory is marked as touched to keep the
        // rounds apart.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluatorPoll);

}  // namespace

BENCHMARK_MAIN();
