#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/kernint/march/sphere_fn.h"

namespace {
using BoundaryPoint = CrossingsTest;

// Zero on the line u = 1.3 + 0.2 (v - 1.4), which leaves the patch [0.1, 1.3] x [-1, 1.5]
// through its u = 1.3 side at v = 1.4.
sfn_values slanted(double u, double v) { return {{(u - 1.3) - 0.2 * (v - 1.4), 1, -0.2, 0, 0, 0}}; }
// Zero on the line u = 0.6 - 0.1 (v - 1.5), which leaves through v = 1.5 at u = 0.6.
sfn_values upright(double u, double v) { return {{(u - 0.6) + 0.1 * (v - 1.5), 1, 0.1, 0, 0, 0}}; }

struct ends {
    par_pos in, out;
};
}  // namespace

TEST_F(BoundaryPoint, FindsWhereTheCurveLeaves) {
    struct Case {
        char const *what;
        sfn_closed_form g;
        ends e;
        par_pos crossing;
    } const cases[] = {
        {"straight through a side", upright, {par_pos(0.61, 1.4), par_pos(0.58, 1.7)}, par_pos(0.6, 1.5)},
        // The nearer side's line is cut outside the patch: the search goes on from there.
        {"through the other side", slanted, {par_pos(1.28, 1.3), par_pos(1.34, 1.6)}, par_pos(1.3, 1.4)},
    };
    sphere_patch sp(default_patch());
    for (Case const &c : cases) {
        sphere_fn f(sp.bs.get(), c.g);
        SURF_FVAL in(&f), out(&f);
        in.overwrite_svec(c.e.in);
        out.overwrite_svec(c.e.out);
        FVAL_2V &b = f.boundary_point(in, out);
        ASSERT_FALSE(is_null_ref(b)) << c.what;
        SURF_FVAL &s = static_cast<SURF_FVAL &>(b);
        EXPECT_NEAR(s.base().uv().u, c.crossing.u, 1e-9) << c.what;
        EXPECT_NEAR(s.base().uv().v, c.crossing.v, 1e-9) << c.what;
        EXPECT_TRUE(s.zero()) << c.what;
        EXPECT_EQ(SFN_boundary_search_depth(), 0);
    }
}

TEST_F(BoundaryPoint, ErrorsInANestedSearchLeaveLaterSearchesWhole) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), slanted);
    SURF_FVAL in(&f), out(&f);
    in.overwrite_svec(par_pos(1.28, 1.3));
    out.overwrite_svec(par_pos(1.34, 1.6));
    f.raise_number = MATH_ERROR;
    f.raise_nested = true;
    // More errors than the nesting limit: each must give its depth back.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(raised_by([&] { f.boundary_point(in, out); }), MATH_ERROR) << i;
        EXPECT_EQ(SFN_boundary_search_depth(), 0) << i;
    }
    f.raise_nested = false;
    FVAL_2V &b = f.boundary_point(in, out);
    ASSERT_FALSE(is_null_ref(b));
    EXPECT_NEAR(static_cast<SURF_FVAL &>(b).base().uv().v, 1.4, 1e-9);
}

TEST_F(BoundaryPoint, NoneWhenTheSideHasNoZero) {
    sphere_patch sp(default_patch());
    // Zero on u = 1.4, beyond the patch: the u = 1.3 side carries no zero.
    sphere_fn f(sp.bs.get(), [](double u, double) { return sfn_values{{u - 1.4, 1, 0, 0, 0, 0}}; });
    SURF_FVAL in(&f), out(&f);
    in.overwrite_svec(par_pos(1.2, 1.3));
    out.overwrite_svec(par_pos(1.35, 1.3));
    EXPECT_TRUE(is_null_ref(f.boundary_point(in, out)));
}
