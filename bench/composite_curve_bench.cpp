// A composite curve of 10 000 straight elements along a zigzag: the element at scattered
// parameters, and the parameter of scattered points without a guess.

#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/meshhusk/mesh/com_cur.h"

namespace {

// Times two lookups on one long composite curve, from parameter to element and from point to
// parameter. curve_holder builds the curve and holds a use of it for the length of a benchmark,
// while scattered supplies the same pseudo-random parameters on every run.
constexpr int elements = 10000;

position corner(int i) { return position(i, (i & 1) ? 0.5 : 0.0, 0.0); }

struct curve_holder {
    com_cur *c;
    curve_holder() {
        std::vector<curve *> curves;
        std::vector<position> points;
        for (int i = 0; i <= elements; ++i)
            points.push_back(corner(i));
        for (int i = 0; i < elements; ++i) {
            vector const d = points[i + 1] - points[i];
            straight *s = new straight(points[i], normalise(d), 1.0);
            s->limit(interval(0, d.len()));
            curves.push_back(s);
        }
        c = new com_cur(elements, curves.data(), points.data(), 0);
        add_use(c);
    }
    ~curve_holder() { release_use(c); }
};

// The fixed seed makes runs comparable. The division gives fractions from 0 up to 0.999999, so hi
// itself is not reached.
std::vector<double> scattered(int n, double hi) {
    std::vector<double> out;
    unsigned x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out.push_back((x >> 8) % 1000000 / 1000000.0 * hi);
    }
    return out;
}

void BM_CompositeGetElement(benchmark::State &state) {
    // Declared before the holder, so it is destroyed after it and still in force when the curve is
    // released.
    logging_off_scope quiet;
    curve_holder h;
    std::vector<double> const at = scattered(1024, h.c->param_range().end_pt());
    // The mask 1023 wraps the index without a division, which works because the table has 1024
    // entries, a power of two.
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(h.c->get_element(at[i++ & 1023]));
}
BENCHMARK(BM_CompositeGetElement);

void BM_CompositeParamNoGuess(benchmark::State &state) {
    logging_off_scope quiet;
    curve_holder h;
    std::vector<double> const at = scattered(1024, h.c->param_range().end_pt());
    // The points are lifted 0.3 in z off the curve, so none of them lies on it.
    std::vector<position> points;
    for (double t : at)
        points.push_back(h.c->eval_position(t) + vector(0, 0, 0.3));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(h.c->param(points[i++ & 1023]));
}
BENCHMARK(BM_CompositeParamNoGuess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
