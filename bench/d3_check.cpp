// Speed of the curve check on a long intersection curve, a flat spiral of many turns crossing
// itself nowhere, and of the surface check on the spiral extruded into a many-patch spline: every
// pair of leaves whose boxes meet is intersected. With the numbers of leaves and of pairs tested.

#include <benchmark/benchmark.h>

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/crossings.h"
#include "intersct/kernint/check/curve_check.h"
#include "intersct/kernint/check/surface_check.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// The C2 cubic through a flat spiral r = 1 + 0.05 (angle / 2pi), turns times round: the boxes
// of spans a turn apart overlap, and nothing crosses.
bs3_curve long_spiral(int turns) {
    int const n = 16 * turns + 1;
    std::vector<position> pts;
    std::vector<double> knots;
    double const w = 2 * 3.14159265358979 * turns;
    auto P = [&](double t) {
        double const r = 1 + 0.05 * turns * t, a = w * t;
        return position(r * cos(a), r * sin(a), 0);
    };
    auto D = [&](double t) {
        double const r = 1 + 0.05 * turns * t, a = w * t, dr = 0.05 * turns;
        return vector(dr * cos(a) - r * w * sin(a), dr * sin(a) + r * w * cos(a), 0);
    };
    for (int i = 0; i < n; ++i) {
        double const t = double(i) / (n - 1);
        pts.push_back(P(t));
        for (int k = 0; k < (i == 0 || i == n - 1 ? 3 : 1); ++k)
            knots.push_back(t);
    }
    return bs3_curve_interp_knots(n, pts.data(), knots.data(), D(0), D(1));
}

int count_leaves(SPAN *s) {
    if (!s->subdivided())
        return 1;
    return count_leaves(s->sub_span0()) + count_leaves(s->sub_span1());
}

void BM_CurveCheckOfALongSpiral(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        intcurve ic(long_spiral(int(state.range(0))), 0.0);
        int found = 0;
        for (auto _ : state) {
            check_status_list *l = d3_cu_check(ic);
            found = l ? 1 : 0;
            delete_check_status_list(l);
            benchmark::DoNotOptimize(found);
        }
        state.counters["found"] = found;
        BOUNDED_CURVE bc(&ic, ic.param_range());
        find_irregular_span(bc.root());
        SPAN *a = nullptr, *b = nullptr;
        int pairs = 0;
        find_crossing_spans(&bc, a, b, &pairs);
        state.counters["leaves"] = count_leaves(bc.root());
        state.counters["pairs_tested"] = pairs;
    }
    error_end();
    terminate_intersectors();
}

// The spiral extruded from z = 0 to z = 1 (u along the spiral, v up).
bs3_surface spiral_sheet(int turns) {
    bs3_curve c = long_spiral(turns);
    int degree, rational, form, n, nk;
    position *cp = nullptr;
    double *w = nullptr, *kn = nullptr;
    bs3_curve_to_array(c, degree, rational, form, n, cp, w, nk, kn);
    bs3_curve_delete(c);
    std::vector<position> net;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 2; ++j)
            net.push_back(cp[i] + vector(0, 0, j));
    double const kv[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(degree, 0, 0, 0, n, 1, 0, 0, 0, 2, net.data(), nullptr, 0.0, nk, kn, 4,
                                             kv, 0.0);
    delete[] cp;
    delete[] w;
    delete[] kn;
    return s;
}

int count_patches(BISPAN *b) {
    if (!b->subdivided())
        return 1;
    return count_patches(b->sub_bispan0()) + count_patches(b->sub_bispan1());
}

void BM_SurfaceCheckOfASpiralSheet(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        spline sp(spiral_sheet(int(state.range(0))));
        int found = 0;
        for (auto _ : state) {
            check_status_list *l = d3_sf_check(sp);
            found = l ? 1 : 0;
            delete_check_status_list(l);
            benchmark::DoNotOptimize(found);
        }
        state.counters["found"] = found;
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
        int splits = 0;
        find_irregular_bispan(bs->root(), splits);
        BISPAN *a = nullptr, *b = nullptr;
        int pairs = 0;
        find_crossing_patches(bs.get(), a, b, &pairs);
        state.counters["leaves"] = count_patches(bs->root());
        state.counters["pairs_tested"] = pairs;
    }
    error_end();
    terminate_intersectors();
}

}  // namespace

BENCHMARK(BM_SurfaceCheckOfASpiralSheet)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveCheckOfALongSpiral)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
