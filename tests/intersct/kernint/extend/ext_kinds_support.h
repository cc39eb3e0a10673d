#pragma once
// Support for the tests of the procedural-surface extenders: checks of an extended surface
// against a closed form over a grid of its range, and of its approximation against the surface.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/crossings_fixture.h"

namespace ext_kinds_test {

using closed_form = std::function<position(double u, double v)>;

inline double dist(position const &a, position const &b) { return (a - b).len(); }

// The true surface against the closed form on a 5 x 5 grid of box (the ends included).
inline void expect_closed_form(spl_sur const &s, par_box const &box, closed_form const &form, double tol,
                               char const *what) {
    interval const u = box.u_range(), v = box.v_range();
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            par_pos const uv(u.interpolate(i / 4.0), v.interpolate(j / 4.0));
            EXPECT_LE(dist(s.eval_position(uv), form(uv.u, uv.v)), tol)
                << what << " at (" << uv.u << ", " << uv.v << ")";
        }
}

// The approximation covers box and lies within the fit tolerance of the true surface.
inline void expect_approximation_covers(spl_sur const &s, par_box const &box, char const *what) {
    ASSERT_NE(s.sur(), nullptr) << what;
    interval const au = bs3_surface_range_u(s.sur()), av = bs3_surface_range_v(s.sur());
    EXPECT_NEAR(au.start_pt(), box.u_range().start_pt(), 1e-9) << what;
    EXPECT_NEAR(au.end_pt(), box.u_range().end_pt(), 1e-9) << what;
    EXPECT_NEAR(av.start_pt(), box.v_range().start_pt(), 1e-9) << what;
    EXPECT_NEAR(av.end_pt(), box.v_range().end_pt(), 1e-9) << what;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            par_pos const uv(au.interpolate(i / 6.0), av.interpolate(j / 6.0));
            EXPECT_LE(dist(bs3_surface_position(uv, s.sur()), s.eval_position(uv)), s.fitol() + 1e-9)
                << what << " at (" << uv.u << ", " << uv.v << ")";
        }
}

inline void expect_box(par_box const &got, par_box const &want, double tol, char const *what) {
    EXPECT_NEAR(got.u_range().start_pt(), want.u_range().start_pt(), tol) << what;
    EXPECT_NEAR(got.u_range().end_pt(), want.u_range().end_pt(), tol) << what;
    EXPECT_NEAR(got.v_range().start_pt(), want.v_range().start_pt(), tol) << what;
    EXPECT_NEAR(got.v_range().end_pt(), want.v_range().end_pt(), tol) << what;
}

// A record whose statuses hold a value no extender writes, so that an unwritten one shows.
inline extension_info unwritten_record() {
    extension_info e;
    e.set_start_status(7);
    e.set_end_status(7);
    return e;
}

inline void expect_statuses(extension_info const &e, int lo, int hi, char const *what) {
    EXPECT_EQ(e.start_status(), lo) << what;
    EXPECT_EQ(e.end_status(), hi) << what;
}

}  // namespace ext_kinds_test
