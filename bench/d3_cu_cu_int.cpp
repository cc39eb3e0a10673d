// Speed of one curve-curve intersection: two cubic intcurves, y = x^3 - x and
// y = -(x^3 - x) / 5 over x in [-1.5, 1.5], crossing three times (x = -1, 0, 1); with the number
// of span pairs the subdivision looks at.

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "intersct/kernint/cucu/cci.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// x = -1.5 + 3t, y = s (x^3 - x) as one Bezier piece: the power-basis coefficients of y in t
// turned into control values.
bs3_curve cubic_wave(double s) {
    double const a0 = s * (-3.375 + 1.5), a1 = s * (20.25 - 3.0), a2 = s * -40.5, a3 = s * 27.0;
    double const y[4] = {a0, a0 + a1 / 3, a0 + 2 * a1 / 3 + a2 / 3, a0 + a1 + a2 + a3};
    position pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = position(-1.5 + i, y[i], 0);
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 0.0);
}

void BM_TwoCubicsCrossingThreeTimes(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        intcurve a(cubic_wave(1.0), 0.0);
        intcurve b(cubic_wave(-0.2), 0.0);
        int found = 0;
        for (auto _ : state) {
            curve_curve_int *list = d3_cu_cu_int(a, NULL_REF, b, NULL_REF, 0.0);
            found = 0;
            while (list) {
                curve_curve_int *n = list->next;
                delete list;
                list = n;
                ++found;
            }
            benchmark::DoNotOptimize(found);
        }
        state.counters["crossings"] = found;
        BOUNDED_CURVE b0(&a, a.param_range()), b1(&b, b.param_range());
        CCI cci(&b0, &b1, resabs);
        cci.produce_close_regions();
        state.counters["span_pairs"] = cci_span_pairs();
    }
    error_end();
    terminate_intersectors();
}

}  // namespace

BENCHMARK(BM_TwoCubicsCrossingThreeTimes);
BENCHMARK_MAIN();
