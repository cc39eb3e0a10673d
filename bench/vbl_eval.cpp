// Speed of the exact evaluation of a five-sided vertex blend (two straight sides, two quarter
// circles of the unit sphere and a side collapsed to the pole): position with first and second
// derivatives at 100 interior points, and four levels through evaluate (the third and fourth by
// differences).

#include <benchmark/benchmark.h>
#include <math.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/vector/constants.h"

// Heap allocations made by this program, counted to show that evaluation makes none once the
// sides have their caches.
static long allocations = 0;

void *operator new(std::size_t n) {
    ++allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The replacements pair with each other; the compiler sees only the free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

VBL_SURF *blend() {
    static VBL_SURF *made = [] {
        initialize_kernel();
        VBL_SURF *s = new VBL_SURF(5);
        position const N(0, 0, 1), A(1, 0, 0), B(0, 1, 0), C(-0.6, 1.0, 0.2);
        s->set_geometry(0, ellipse(position(0, 0, 0), unit_vector(0, 1, 0), N - position(0, 0, 0), 1.0), 0.0,
                        HALF_PI, 1.0, 0, 1, 1);
        s->set_geometry(1, ellipse(position(0, 0, 0), unit_vector(0, 0, 1), A - position(0, 0, 0), 1.0), 0.0,
                        HALF_PI, 1.0, 0, 1, 1);
        s->set_geometry(2, straight(B, normalise(C - B)), unit_vector(0, 1, 0), 0.0, (C - B).len(), 1.0, 0, 0, 0);
        s->set_geometry(3, straight(C, normalise(N - C)), unit_vector(-6, 10, 17), 0.0, (N - C).len(), 1.0, 0, 0, 0);
        s->set_geometry(4, N, unit_vector(-6, 10, 17), unit_vector(0, 0, 1), 1.0, 0, 1, 1);
        return s;
    }();
    return made;
}

std::vector<par_pos> const &points() {
    static std::vector<par_pos> const pts = [] {
        std::vector<par_pos> p;
        for (int i = 0; i < 100; ++i) {
            double const r = 0.75 * (i % 10 + 0.5) / 10.0, a = 2.0 * PI * (i / 10) / 10.0 + 0.1 * i;
            p.push_back(par_pos(r * cos(a), r * sin(a)));
        }
        return p;
    }();
    return pts;
}

void BM_vbl_eval(benchmark::State &state) {
    VBL_SURF const *s = blend();
    position P;
    vector d1[2], d2[3];
    long calls = 0;
    s->eval(points()[0], P, d1, d2);
    long const allocs0 = allocations;
    for (auto _ : state) {
        for (par_pos const &p : points()) {
            s->eval(p, P, d1, d2);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d2);
        }
        calls += 100;
    }
    state.counters["allocs_per_call"] = calls ? (double)(allocations - allocs0) / (double)calls : 0.0;
    state.counters["per_call_ns"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_vbl_evaluate4(benchmark::State &state) {
    VBL_SURF const *s = blend();
    position P;
    vector l1[2], l2[3], l3[4], l4[5];
    vector *d[4] = {l1, l2, l3, l4};
    long calls = 0;
    for (auto _ : state) {
        for (par_pos const &p : points()) {
            s->evaluate(p, P, d, 4);
            benchmark::DoNotOptimize(l4);
        }
        calls += 100;
    }
    state.counters["per_call_ns"] =
        benchmark::Counter((double)calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_vbl_eval);
BENCHMARK(BM_vbl_evaluate4);
BENCHMARK_MAIN();
