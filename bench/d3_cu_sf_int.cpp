// Speed of one curve-surface intersection: a cubic intcurve across a bicubic spline patch
// (a gentle bump over the unit square) that it crosses twice; with the number of subdivision
// steps the search takes.

#include <benchmark/benchmark.h>

#include <memory>

#include "intersct/crossings.h"
#include "intersct/kernint/cusf/csi.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Intersects one curve with one patch in the timed loop and counts the crossings, then runs the
// subdivision search once more, untimed, to report its steps. bump_patch and arch give the two
// shapes as single Bezier pieces.
bs3_surface bump_patch() {
    position pts[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            bool const inner = (i == 1 || i == 2) && (j == 1 || j == 2);
            // Only the four inner control points are raised. At the centre they carry a weight of
            // 0.75 * 0.75, so the patch peaks at about 0.17, not at 0.3.
            pts[i * 4 + j] = position(i / 3.0, j / 3.0, inner ? 0.3 : 0.0);
        }
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 8, knots, 0.0);
}

// The ends lie at z = -0.3 and the middle reaches (2 * -0.3 + 6 * 0.9) / 8 = 0.6, above the bump,
// so the curve passes through the patch once going up and once coming down.
bs3_curve arch() {
    position pts[4] = {position(0.1, 0.45, -0.3), position(0.35, 0.5, 0.9), position(0.65, 0.55, 0.9),
                       position(0.9, 0.5, -0.3)};
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 0.0);
}

void BM_CubicAcrossBicubic(benchmark::State &state) {
    initialize_intersectors();
    error_begin();
    {
        // The inner block destroys the spline and the curve before the error scope ends and the
        // intersectors are shut down.
        spline sp(bump_patch());
        intcurve ic(arch(), 0.0);
        int found = 0;
        for (auto _ : state) {
            curve_surf_int *list = d3_cu_sf_int(ic, sp, resabs, 0.0);
            found = 0;
            // The caller owns the list, so next is read before its record is deleted. Freeing the
            // list is part of the timed work.
            while (list) {
                curve_surf_int *n = list->next;
                delete list;
                list = n;
                ++found;
            }
            benchmark::DoNotOptimize(found);
        }
        state.counters["crossings"] = found;
        // The steps of the search alone.
        std::unique_ptr<BOUNDED_CURVE> bc(new BOUNDED_CURVE(&ic, ic.param_range()));
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
        {
            // The search works on bc and bs, so its block ends before they are destroyed.
            CSI csi(bc.get(), bs.get(), resabs, 0.0);
            csi.produce_close_regions();
            state.counters["subdivision_steps"] = csi_subdivision_steps();
        }
    }
    error_end();
    terminate_intersectors();
}

}  // namespace

BENCHMARK(BM_CubicAcrossBicubic);
BENCHMARK_MAIN();
