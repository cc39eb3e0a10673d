/*
 * Samples the simplified law's point and direction at seven evenly spaced parameters, both ends
 * included, and builds an interpolated curve from them; from 0 to 6 the samples fall at 0, 1, 2
 * and so on.
 */
#include "kernel/kernutil/law/zk_curve_law.h"

#include "kernel/derived/law_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/law/law.h"

void zk_curve_law(law *l, double start, double end, double tol, curve **result) {
    if (result)
        *result = nullptr;
    // The result is nulled before this test, so a null law leaves null there.
    if (l == nullptr || result == nullptr)
        return;
    law_use simple(l->simplify(0, 0));
    interval range(start, end);
    int const n = 7;
    position points[n];
    vector dirs[n];
    double params[n];
    for (int i = 0; i < n; ++i) {
        params[i] = start + i * (end - start) / 6.0;
        zk_point_on_law(simple.get(), params[i], points[i], dirs[i]);
    }
    law_int_interp fitter(simple.get(), range, n, points, dirs, params, tol);
    *result = new intcurve(fitter, NULL_REF);
}
