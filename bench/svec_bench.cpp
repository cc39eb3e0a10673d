// Speed of surface points: one point moved along a torus, asking for every order up to the
// fourth at each step, with the heap allocations made after the first steps counted.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <new>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/surface/torus.h"

namespace {
long allocations = 0;
}  // namespace

// The replacement pair allocates with malloc and frees with free, which the compiler cannot
// see as one pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(size_t n) {
    ++allocations;
    if (void *p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }

namespace {

void BM_SvecAlongTorus(benchmark::State &state) {
    torus t(position(0.0, 0.0, 0.0), normalise(vector(0.0, 0.0, 1.0)), 3.0, 1.0);
    std::unique_ptr<BOUNDED_SURFACE> bs(
        BSF_make_bounded_surface(&t, par_box(interval(-3.0, 3.0), interval(-3.0, 3.0))));
    SVEC p(bs.get(), 0.0, 0.0, 99, 99);
    double u = -3.0;
    for (int i = 0; i < 4; ++i) {  // the first steps allocate the arrays
        p.overwrite(u, 0.5 * u, 99, 99);
        p.prepare_data(4);
        p.N();
    }
    long const before = allocations;
    for (auto _ : state) {
        u += 1e-4;
        if (u > 3.0)
            u = -3.0;
        p.overwrite(u, 0.5 * u, 99, 99);
        p.prepare_data(4);
        benchmark::DoNotOptimize(p.P());
        benchmark::DoNotOptimize(p.Pu());
        benchmark::DoNotOptimize(p.Puv());
        benchmark::DoNotOptimize(p.Puuv());
        benchmark::DoNotOptimize(p.Puuvv());
        benchmark::DoNotOptimize(p.N());
    }
    state.counters["allocations"] = double(allocations - before);
}
BENCHMARK(BM_SvecAlongTorus);

}  // namespace

BENCHMARK_MAIN();
