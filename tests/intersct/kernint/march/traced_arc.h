#pragma once
// Traced curves made by hand on the circle u = pi/6 of the sphere with the height function, as
// the tracer makes them: each step judged, then its end point recorded.

#include <math.h>

#include "kernel/numeric/two_param/step.h"
#include "tests/intersct/kernint/march/height_fn.h"

// n points at longitudes v0 .. v1 (either way), recorded forwards (or at the front, as a
// backward march records them, when backwards is set).
inline SFN_CURVE *trace_arc(height_fn &f, double v0, double v1, int n, bool backwards = false,
                            double u = 0.52359877559830) {
    f.start_new_curve();
    SFN_CURVE *c = f.current_sfn_curve();
    std::unique_ptr<FVAL_2V> prev;
    for (int i = 0; i < n; ++i) {
        double t = backwards ? v1 + (v0 - v1) * i / (n - 1) : v0 + (v1 - v0) * i / (n - 1);
        SURF_FVAL &w = f.surf_fval();
        w.overwrite_svec(par_pos(u, t));
        std::unique_ptr<FVAL_2V> cur(w.copy());
        par_dir d = cur->tangent();
        if (v1 < v0)
            d = -d;
        if (prev) {
            STEP s(*prev, *cur, backwards ? 1 : 0);
            f.judge_step(s);
        }
        // The direction recorded is the curve's, whichever way the march runs.
        f.add_curve_point(f.make_curve_point(*cur, d), backwards ? 0 : 1);
        prev = std::move(cur);
    }
    return c;
}

inline int point_count(FN2_CURVE const &c) {
    int n = 0;
    for (FN2_CURVE_POINT *p = c.start(); p; p = p->next())
        ++n;
    return n;
}
