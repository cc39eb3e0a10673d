/*
 * Checks relax, which moves a surface value onto both the zero set and a plane, and
 * extra_help_points, which looks for a zero in regions not yet visited. The zero sets are circles
 * of constant u on a sphere, so the expected answers have closed forms. The function gets only a
 * raw pointer to the patch's surface, so the patch is declared first and outlives it. The
 * evaluation counter shows how much work a call did.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/kernint/march/sphere_fn.h"

namespace {
double const pi = 3.1415926535898;
double const half_pi = 1.5707963267949;

using Relax = CrossingsTest;

// sin u - sin uc: zero on the circle u = uc.
sfn_closed_form latitude(double uc) {
    // Value first, then the derivatives u, v, uu, uv, vv; those with a v in them are zero because
    // the value depends on u alone.
    return [uc](double u, double) { return sfn_values{{sin(u) - sin(uc), cos(u), 0, -sin(u), 0, 0}}; };
}
}  // namespace

TEST_F(Relax, APointOnTheZeroSetAndInThePlaneStays) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), latitude(0.5));
    SURF_FVAL x(&f);
    x.overwrite_svec(par_pos(0.5, 0.3));
    ASSERT_EQ(x.value(), 0.0);
    unit_vector n = x.T(par_vec(0, 1));
    position const p = x.P();
    // Read after value() and T() have done their work, so the difference below is what relax alone
    // costs.
    int const before = f.evaluations;
    EXPECT_EQ(x.relax(p, n), 1);
    EXPECT_EQ(x.base().uv().u, 0.5);
    EXPECT_EQ(x.base().uv().v, 0.3);
    EXPECT_EQ(f.evaluations, before + 1) << "only the first evaluation";
}

TEST_F(Relax, WithoutANormalTheCurvesOwnNormalPlaneIsUsed) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    double const r = sqrt(0.75);
    // Off the circle, in the circle's normal plane at v = 0.5.
    position const target(1.3 * r * cos(0.5), 1.3 * r * sin(0.5), 0.8);
    SURF_FVAL x(&f);
    x.overwrite_svec(par_pos(pi / 6 + 0.05, 0.3));
    EXPECT_EQ(x.relax(target), 1);
    EXPECT_NEAR(x.base().uv().u, pi / 6, 1e-9);
    EXPECT_NEAR(x.base().uv().v, 0.5, 1e-9);

    // With a fixed plane the answer is where that plane cuts the circle instead.
    unit_vector const n(-sin(0.3), cos(0.3), 0);
    SURF_FVAL y(&f);
    y.overwrite_svec(par_pos(pi / 6 + 0.05, 0.3));
    EXPECT_EQ(y.relax(target, n), 1);
    EXPECT_NEAR(y.base().uv().u, pi / 6, 1e-9);
    EXPECT_NEAR((target - y.P()) % n, 0, 1e-9);
    // sin(v - 0.3) = 1.3 sin(0.2): the plane meets the circle there.
    EXPECT_NEAR(y.base().uv().v, 0.3 + asin(1.3 * sin(0.2)), 1e-9);
}

TEST_F(Relax, ARegionWithoutZerosIsTriedOnce) {
    // sin u > 0.5 everywhere on this patch: no zero.
    sphere_patch sp(par_box(interval(0.8, 1.3), interval(-1, 1)));
    sphere_fn f(sp.bs.get(), height);
    f.add_region(*sp.bs->root());
    ASSERT_NE(f.regions(), nullptr);
    EXPECT_EQ(f.extra_help_points(), 0);
    EXPECT_TRUE(f.regions()->visited());
    int const after_first = f.evaluations;
    EXPECT_GT(after_first, 0);
    EXPECT_EQ(f.extra_help_points(), 0);
    EXPECT_EQ(f.evaluations, after_first) << "a ticked region is not tried again";
}

TEST_F(Relax, ARegionWithAZeroGivesOneHelpPoint) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    f.add_region(*sp.bs->root());
    EXPECT_EQ(f.extra_help_points(), 1);
    ASSERT_NE(f.help_points(), nullptr);
    SURF_FVAL *h = static_cast<SURF_FVAL *>(f.help_points()->fval());
    EXPECT_NEAR(h->base().uv().u, pi / 6, 1e-6);
    // The region is used up by its success as well, so a second call adds nothing.
    EXPECT_EQ(f.extra_help_points(), 0);
}

TEST_F(Relax, HelpPointsTooNearADegenerateBoundaryAreRefused) {
    par_box const to_pole(interval(0.1, half_pi), interval(-1, 1.5));
    // This patch serves only to find the pole boundary and work out the bound; the cases build
    // their own.
    sphere_patch probe(to_pole);
    BOUNDARY *pole = nullptr;
    for (int i = 0; i < probe.bs->number_of_parametric_boundaries(); ++i)
        if (probe.bs->boundary(i)->degenerate())
            pole = probe.bs->boundary(i);
    ASSERT_NE(pole, nullptr);
    double const len = pole->u_boundary() ? half_pi - 0.1 : 2.5;
    // If the pole is a u boundary, len is 1.4708 and the bound 0.000735, or 0.0735 after the
    // factor 100. The gap of 0.2 lies above 1.5 times either.
    double bound = 0.0005 * len;
    if (static_cast<DEGENERATE_BOUNDARY *>(pole)->svec_type() == 4)
        bound *= 100;
    struct Case {
        double gap;  // parameter distance of the zero circle from the pole
        int accepted;
    } const cases[] = {{0.5 * bound, 0}, {0.9 * bound, 0}, {1.5 * bound, 1}, {0.2, 1}};
    for (auto const &c : cases) {
        // A new patch and function for each case, because visited regions and accepted help points
        // would carry over.
        sphere_patch sp(to_pole);
        sphere_fn f(sp.bs.get(), latitude(half_pi - c.gap));
        f.add_region(*sp.bs->root());
        EXPECT_EQ(f.extra_help_points(), c.accepted) << c.gap;
    }
}
