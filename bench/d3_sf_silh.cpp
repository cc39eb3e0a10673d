// Speed of the parallel silhouette of a bicubic dome seen from the side: one curve where the
// dome's normal turns perpendicular to the view.

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "intersct/kernint/march/silh_march.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Times the search for the silhouette of one dome-shaped Bezier patch under a fixed view
// direction, and reports how many curves the last round returned. The records belong to the caller
// and are deleted inside the timed loop.
bs3_surface dome() {
    position pts[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            bool const inner = (i == 1 || i == 2) && (j == 1 || j == 2);
            pts[i * 4 + j] = position(i / 3.0, j / 3.0, inner ? 0.6 : 0.0);
        }
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 8, knots, 0.0);
}

void BM_ParallelSilhouetteOfDome(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        spline sp(dome());
        // The patch has height 5.4 x(1 - x) y(1 - y), and its silhouette lies where the slope
        // along x equals 0.2; at y = 0.5 that is x of about 0.43. With a view exactly along x, the
        // whole edges y = 0 and y = 1 would meet the condition too.
        view_spec view(normalise(vector(1, 0, 0.2)));
        int found = 0;
        for (auto _ : state) {
            surf_surf_int *list = d3_sf_silh(sp, view, NULL_REF, 1e-3, nullptr, 5, 0, NULL_REF);
            found = 0;
            while (list) {
                surf_surf_int *n = list->next;
                delete list;
                list = n;
                ++found;
            }
            benchmark::DoNotOptimize(found);
        }
        state.counters["curves"] = found;
    }
    error_end();
    terminate_intersectors();
}

}  // namespace

BENCHMARK(BM_ParallelSilhouetteOfDome)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
