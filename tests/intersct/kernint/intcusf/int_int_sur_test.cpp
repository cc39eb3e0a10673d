// Intersection curves against planes, cones, spheres, tori, splines and strips.

#include <math.h>

#include <vector>

#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_int_sur.h"
#include "intersct/kernint/intcusf/intcusf_errmod.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"

namespace {

using cusf_test::cubic_bs;
using cusf_test::take;
using IntSur = CrossingsTest;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
double const pi = 3.1415926535898;

// The circle of radius rho about the z axis at height z, as a B-spline.
bs3_curve circle_bs(double rho, double z) {
    return bs3_curve_make_ellipse(position(0, 0, z), vector(0, 0, 1), vector(rho, 0, 0), 1.0, -pi, pi);
}

bool all_coincident(std::vector<cusf_test::record> const &got) {
    if (got.empty())
        return false;
    for (auto const &g : got)
        if (!(g.low_rel == 5 || g.low_rel == 6 || g.low_rel == 0) ||
            !(g.high_rel == 5 || g.high_rel == 6 || g.high_rel == 0))
            return false;
    return true;
}

// A curve defined on the given plane or on an equal sphere is coincident without any seeding:
// here its approximation lies well off the surface, which seeding would have found.
TEST_F(IntSur, DefiningSurfaceGivesTheCoincidenceList) {
    plane const pl(position(0, 0, 0.5), zax);
    sphere const sph(position(0, 0, 0), 1.0);
    intcurve const q(circle_bs(0.8, 0.6), 1e-3, pl, sph);
    curve_bounds b1(q, nullptr, nullptr);
    EXPECT_TRUE(all_coincident(take(int_int_pla(q, plane(position(1, 2, 0.5), zax), b1, NULL_REF))));
    curve_bounds b2(q, nullptr, nullptr);
    EXPECT_TRUE(all_coincident(take(int_int_pla(q, plane(position(0, 0, 0.5), -zax), b2, NULL_REF))));
    curve_bounds b3(q, nullptr, nullptr);
    EXPECT_TRUE(all_coincident(take(int_int_sph(q, sphere(position(0, 0, 0), -1.0), b3, NULL_REF))));
    // Another plane is seeded: the approximation at z = 0.6 misses z = 0.4.
    curve_bounds b4(q, nullptr, nullptr);
    EXPECT_EQ(int_int_pla(q, plane(position(0, 0, 0.4), zax), b4, NULL_REF), nullptr);
    curve_bounds b5(q, nullptr, nullptr);
    EXPECT_EQ(int_int_sph(q, sphere(position(0, 0, 0), 0.5), b5, NULL_REF), nullptr);
}

// An exact curve whose approximation lies wholly on the surface.
TEST_F(IntSur, ApproximationOnTheSurfaceIsCoincident) {
    double const r = sqrt(0.75);
    struct Case {
        char const *what;
        double rho, z;
        surface const *sf;
    };
    plane const pl(position(0, 0, 0.5), zax);
    sphere const sph(position(0, 0, 0), 1.0);
    cone const co(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), sqrt(0.5), sqrt(0.5));
    torus const tor(position(0, 0, 0), zax, 3.0, 1.0);
    Case const cases[] = {
        {"plane", r, 0.5, &pl},
        {"sphere", r, 0.5, &sph},
        {"cone", 1.5, 1.5, &co},
        {"torus", 3.0, 1.0, &tor},
    };
    for (Case const &c : cases) {
        intcurve const q(circle_bs(c.rho, c.z), 0.0);
        curve_bounds b(q, nullptr, nullptr);
        EXPECT_TRUE(all_coincident(take(int_cur_sur(q, *c.sf, b)))) << c.what;
    }
}

// A curve dipping through a plane twice, and its reversal: records in each curve's own
// increasing parameter, the relations by the curve's direction.
TEST_F(IntSur, ReversedCurveRecordsInItsOwnOrder) {
    plane const ground(position(0, 0, 0), zax);
    for (int rev = 0; rev < 2; ++rev) {
        intcurve q(cubic_bs(position(-2, 0, 1), position(-1, 0, -2), position(1, 0, -2), position(2, 0, 1)), 0.0);
        if (rev)
            q.negate();
        curve_bounds b(q, nullptr, nullptr);
        auto got = take(int_int_pla(q, ground, b, NULL_REF));
        ASSERT_EQ(got.size(), 2u) << rev;
        EXPECT_LT(got[0].param, got[1].param) << rev;
        for (auto const &g : got) {
            EXPECT_NEAR(g.point.z(), 0.0, 1e-9) << rev;
            EXPECT_NEAR((q.eval_position(g.param) - g.point).len(), 0.0, 1e-8) << rev;
            double const up = q.eval_deriv(g.param) % zax;
            EXPECT_EQ(g.low_rel, up > 0 ? 1 : 2) << rev;
        }
    }
}

// A shallow cone goes to the general solver, its list returned as it comes.
TEST_F(IntSur, ShallowConeTakesTheGeneralSolver) {
    double const c = 0.05, s = sqrt(1 - c * c);
    cone const co(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), s, c);
    intcurve const q(cubic_bs(position(2, 0, -0.5), position(2.1, 0, -0.2), position(2.1, 0, 0.2), position(2, 0, 0.5)),
                     0.0);
    box const bx = q.bound(position(0, 0, 0), position(0, 0, 0));
    curve_bounds b(q, nullptr, nullptr);
    auto got = take(int_int_con(q, co, b, NULL_REF));
    auto want = take(d3_cu_sf_int(q, interval(b.start_param, b.end_param), co, co.param_range(bx), resabs, 0.0));
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(got.empty());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].param, want[i].param) << i;
        EXPECT_EQ(got[i].low_rel, want[i].low_rel) << i;
    }
}

// Seeded and refined against the closed surfaces: the points lie on curve and surface.
TEST_F(IntSur, CrossingsAreRefinedOntoTheCurve) {
    cone const co(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), sqrt(0.5), sqrt(0.5));
    torus const tor(position(0, 0, 0), zax, 3.0, 1.0);
    sphere const sph(position(0, 0, 0), 1.0);
    struct Case {
        char const *what;
        surface const *sf;
        size_t count;
    } const cases[] = {{"cone", &co, 2}, {"torus", &tor, 4}, {"sphere", &sph, 2}};
    intcurve const q(cubic_bs(position(-5, 0.3, 1.2), position(-2, 0.3, 0.2), position(2, 0.3, 0.2), position(5, 0.3, 1.2)),
                     0.0);
    for (Case const &c : cases) {
        curve_bounds b(q, nullptr, nullptr);
        auto got = take(int_cur_sur(q, *c.sf, b));
        ASSERT_EQ(got.size(), c.count) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(c.sf->test_point(got[i].point)) << c.what << " " << i;
            EXPECT_NEAR((q.eval_position(got[i].param) - got[i].point).len(), 0.0, 1e-8) << c.what << " " << i;
            if (i > 0) {
                EXPECT_LT(got[i - 1].param, got[i].param) << c.what;
            }
        }
    }
}

// Against an exact spline sphere the crossings are those of the true sphere.
TEST_F(IntSur, CurveAgainstASpline) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    sphere const sph(position(0, 0, 0), 2.0);
    intcurve const q(cubic_bs(position(-3, 0.3, 0.2), position(-1, 0.3, 0.4), position(1, 0.3, 0.4), position(3, 0.3, 0.2)),
                     0.0);
    curve_bounds b(q, nullptr, nullptr);
    auto want = take(int_int_sph(q, sph, b, NULL_REF));
    curve_bounds b2(q, nullptr, nullptr);
    auto got = take(int_cur_sur(q, sp, b2));
    ASSERT_EQ(want.size(), 2u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i].param, want[i].param, 1e-6) << i;
}

// A strip is met through its spine: a crossing across the strip's plane takes its sides from
// the strip normal; one whose direction lies in that plane keeps both unknown.
TEST_F(IntSur, StripCrossingsBySpine) {
    stripc const strip(straight(position(0, 0, 0), xax), plane(position(0, 0, 0), zax));
    box const region(position(-2, -2, -2), position(2, 2, 2));
    struct Case {
        char const *what;
        position p0, p3;
        int low, high;
    } const cases[] = {
        {"across", position(0.5, -1, 0), position(0.5, 1, 0), 0, 0},
        {"in the strip's plane", position(0.5, 0, -1), position(0.5, 0, 1), 0, 0},
    };
    for (Case const &c : cases) {
        intcurve const q(cubic_bs(c.p0, interpolate(1.0 / 3, c.p0, c.p3), interpolate(2.0 / 3, c.p0, c.p3), c.p3), 0.0);
        curve_bounds b(q, nullptr, nullptr);
        auto got = take(int_int_stc(q, strip, b, region));
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_NEAR((got[0].point - position(0.5, 0, 0)).len(), 0.0, 1e-8) << c.what;
        double const d = q.eval_direction(got[0].param) % strip.point_normal(got[0].point);
        int const low = d < -resnor ? 2 : d > resnor ? 1 : 0;
        int const high = d < -resnor ? 1 : d > resnor ? 2 : 0;
        EXPECT_EQ(got[0].low_rel, low) << c.what;
        EXPECT_EQ(got[0].high_rel, high) << c.what;
        if (c.p0.z() != 0) {
            EXPECT_EQ(got[0].low_rel, 0) << c.what;
        }
    }
}

TEST_F(IntSur, MissingBoundsRaise) {
    intcurve const q(circle_bs(1.0, 0.0), 0.0);
    plane const pl(position(0, 0, 0), zax);
    sphere const sph(position(0, 0, 0), 1.0);
    EXPECT_EQ(raised_by([&] { int_int_pla(q, pl, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_int_sph(q, sph, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
}

}  // namespace
