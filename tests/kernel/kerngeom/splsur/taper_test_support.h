#pragma once
// Support for the taper tests: defining surfaces and curves on them with closed forms, an
// evaluation of all three derivative levels, and differences of the position to check them.
//   cylinder2():     radius 2 about z; u along the axis, v the angle (left-handed).
//   ball():          the sphere of radius 1.5 about the origin; u latitude, v longitude.
//   swept_sheet():   an exact spline c0(u) + v·z, c0 a cubic in the plane z = 0, so that S_v
//                    is the draft z everywhere; on_sheet() a cubic lying exactly on it.

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/ruled_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/shadow_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace taper_test {

using namespace splsur_test;

inline cone cylinder2() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }
inline sphere ball() { return sphere(position(0, 0, 0), 1.5); }

// The cylinder cut by the plane z = 0.5 + 0.3x: both surface parameters change along it.
inline ellipse slanted_on_cylinder() {
    vector const major(2, 0, 0.6);
    return ellipse(position(0, 0, 0.5), normalise(vector(-0.3, 0, 1)), major, 2.0 / major.len());
}

// A circle on the ball, in a tilted plane: both parameters change along it.
inline ellipse tilted_on_ball() {
    unit_vector const n = normalise(vector(0.3, -0.2, 1));
    double const d = 0.6, r = sqrt(1.5 * 1.5 - d * d);
    vector const m = normalise(n * vector(1, 0, 0));
    return ellipse(position(0, 0, 0) + d * static_cast<vector const &>(n), n, r * m, 1.0);
}

// The ball's line of constant longitude v (its parameter the latitude) and of constant
// latitude u (its parameter the longitude).
inline std::unique_ptr<curve> meridian(double v) { return std::unique_ptr<curve>(ball().u_param_line(v)); }
inline std::unique_ptr<curve> parallel_at(double u) { return std::unique_ptr<curve>(ball().v_param_line(u)); }

// A cubic in z = 0 fitted to an ellipse; points and full knots.
struct flat_cubic {
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    std::vector<position> P;
    std::vector<double> K;
    flat_cubic() {
        ellipse e(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.6);
        bs3_curve c = bs3_curve_make_cur(e, 0.2, 2.8, 1e-5, NULL_REF);
        position *cp = nullptr;
        double *w = nullptr, *kv = nullptr;
        bs3_curve_to_array(c, degree, rational, form, n, cp, w, nk, kv);
        P.assign(cp, cp + n);
        K.assign(kv, kv + nk);
        delete[] cp;
        delete[] w;
        delete[] kv;
        bs3_curve_delete(c);
    }
    // The cubic with its points lifted by h(i).
    template <class H>
    bs3_curve lifted(H h) const {
        std::vector<position> Q(P);
        for (int i = 0; i < n; ++i)
            Q[(size_t)i] = position(P[(size_t)i].x(), P[(size_t)i].y(), P[(size_t)i].z() + h(i));
        return bs3_curve_from_ctrlpts(degree, 0, 0, 0, n, Q.data(), nullptr, 1e-9, nk, K.data(), 1e-12);
    }
};

inline spline swept_sheet() {
    flat_cubic f;
    bs3_curve c0 = f.lifted([](int) { return 0.0; });
    bs3_curve c1 = f.lifted([](int) { return 1.0; });
    bs3_surface s = bs3_surface_ruled(c0, c1);
    bs3_curve_delete(c0);
    bs3_curve_delete(c1);
    return spline(new exact_spl_sur(s));
}
inline intcurve on_sheet() {
    flat_cubic f;
    return intcurve(f.lifted([](int i) { return 0.3 + 0.05 * i - 0.004 * i * i; }), 0.0);
}

// A taper's evaluation with every level.
struct eval3 {
    position P;
    vector d[3][4];
    int n = -1;
};
inline eval3 ev(spl_sur const &s, double u, double v, int nd = 3,
                evaluate_surface_quadrant q = evaluate_surface_unknown) {
    eval3 e;
    vector *slots[3] = {e.d[0], e.d[1], e.d[2]};
    e.n = s.evaluate(par_pos(u, v), e.P, slots, nd, q);
    return e;
}
inline position at(spl_sur const &s, double u, double v) { return s.eval_position(par_pos(u, v)); }

inline double dist(vector const &a, vector const &b) { return (a - b).len(); }

// Every level delivered against central differences of the level below (the first against the
// position), in u and in v; derivatives with two or more v's are zero.
inline void expect_derivs_match_differences(spl_sur const &s, double u, double v, double tol,
                                            std::string const &what, int min_levels = 3) {
    double const h = 1e-4;
    eval3 const e = ev(s, u, v);
    ASSERT_EQ(e.n, s.accurate_derivs() < 3 ? s.accurate_derivs() : 3) << what;
    ASSERT_GE(e.n, min_levels) << what;
    vector const Pu = (at(s, u + h, v) - at(s, u - h, v)) / (2 * h);
    vector const Pv = (at(s, u, v + h) - at(s, u, v - h)) / (2 * h);
    EXPECT_LT(dist(e.d[0][0], Pu), tol) << what << " Pu";
    EXPECT_LT(dist(e.d[0][1], Pv), tol) << what << " Pv";
    for (int level = 1; level < e.n; ++level) {
        eval3 const up = ev(s, u + h, v, level), um = ev(s, u - h, v, level);
        eval3 const vp = ev(s, u, v + h, level), vm = ev(s, u, v - h, level);
        for (int j = 0; j <= level; ++j) {
            vector const du = (up.d[level - 1][j] - um.d[level - 1][j]) / (2 * h);
            vector const dv = (vp.d[level - 1][j] - vm.d[level - 1][j]) / (2 * h);
            EXPECT_LT(dist(e.d[level][j], du), tol) << what << " level " << level + 1 << " u-difference " << j;
            EXPECT_LT(dist(e.d[level][j + 1], dv), tol) << what << " level " << level + 1 << " v-difference " << j;
        }
    }
    for (int level = 1; level < e.n; ++level)
        for (int j = 2; j <= level + 1; ++j)
            EXPECT_EQ(e.d[level][j].len(), 0.0) << what << " two or more v, level " << level + 1;
}

}  // namespace taper_test
