// The extension of blend supports: the surface and curve taken from an intersection-curve
// spine by side, unlimited geometry with its bounded curve rebuilt, zero curves continued by
// bridges that keep their distance from the spine without twist, and bridges with a target.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

class BlendSupportExtendTest : public SplsurTest {};

plane const plane_a(position(0, 0, 0), unit_vector(1, 0, 0));
plane const plane_b(position(0, 0, 0), unit_vector(0, 1, 0));

// The spine x = y = 2 over [0, 20] as an intersection curve between plane_a and the given second
// surface.
intcurve spine_between(surface const &second) {
    return intcurve(bs3_curve_make_line(position(2, 2, 0), position(2, 2, 20), 0.0, 20.0), 0.0, plane_a, second);
}

TEST_F(BlendSupportExtendTest, ASurfaceSupportTakesTheSpinesSurfaceOnItsSide) {
    intcurve const spine = spine_between(plane_b);
    intcurve const reversed = -spine;
    struct scase {
        char const *what;
        intcurve const *spine;
        int side;
        plane const *want;
    };
    for (scase const c : {scase{"left, unreversed: the second surface", &spine, 1, &plane_b},
                          scase{"right, unreversed: the first", &spine, 0, &plane_a},
                          scase{"left, reversed: the first", &reversed, 1, &plane_a},
                          scase{"right, reversed: the second", &reversed, 0, &plane_b}}) {
        SCOPED_TRACE(c.what);
        blend_support_surface sup(plane(position(5, 5, 5), unit_vector(0, 0, 1)), nullptr);
        sup.extend(*c.spine, c.side);
        ASSERT_NE(sup.support_surf(), nullptr);
        EXPECT_TRUE(*sup.support_surf() == *c.want);
        ASSERT_NE(sup.svec(), nullptr);
    }
    // Not an intersection curve: the surface is unlimited.
    std::unique_ptr<straight> line(limited_line(position(2, 2, 0), z_axis, 0, 20));
    plane limited(position(0, 0, 0), unit_vector(0, 0, 1));
    limited.limit(par_box(interval(0, 1), interval(0, 1)));
    blend_support_surface sup(limited, nullptr);
    sup.extend(*line, 1);
    EXPECT_FALSE(sup.support_surf()->param_range().u_range().finite());
}

TEST_F(BlendSupportExtendTest, ACurveSupportTakesABlendsSpineOrIsUnlimited) {
    // Beside a blend: the blend's defining curve.
    spline const blend(new two_plane_ball(true));
    {
        SCOPED_TRACE("beside a blend");
        intcurve const spine = spine_between(blend);
        std::unique_ptr<straight> edge(limited_line(position(0, 0, 0), x_axis, 0, 1));
        blend_support_curve sup(*edge, nullptr);
        sup.extend(spine, 1);
        ASSERT_NE(sup.support_cur(), nullptr);
        blend_spl_sur const *b = static_cast<blend_spl_sur const *>(blend.get_spl_sur());
        EXPECT_TRUE(*sup.support_cur() == *b->defining_curve());
    }
    // Beside a strip (parametric, not a spline) and beside a spline that is no blend: the curve
    // is unlimited and its bounded curve covers the new range.
    std::unique_ptr<straight> along(limited_line(position(0, 0, 0), z_axis, 0, 20));
    stripc const strip(*along, plane_a);
    spline const square(flat_square());
    for (surface const *s : {static_cast<surface const *>(&strip), static_cast<surface const *>(&square)}) {
        SCOPED_TRACE(s->type());
        intcurve const spine = spine_between(*s);
        std::unique_ptr<straight> edge(limited_line(position(0, 0, 0), x_axis, 0, 1));
        blend_support_curve sup(*edge, nullptr);
        ASSERT_NE(sup.cvec(), nullptr);
        EXPECT_EQ(sup.cvec()->bcu()->range(), interval(0, 1));
        sup.extend(spine, 1);
        ASSERT_NE(sup.support_cur(), nullptr);
        EXPECT_EQ(sup.support_cur()->type(), edge->type());
        EXPECT_FALSE(sup.support_cur()->param_range().finite());
        ASSERT_NE(sup.cvec(), nullptr);
        EXPECT_EQ(sup.cvec()->bcu()->range(), sup.support_cur()->param_range());
    }
}

TEST_F(BlendSupportExtendTest, ZeroCurves) {
    std::unique_ptr<straight> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    {
        SCOPED_TRACE("not an intcurve: unlimited, the bounded curve rebuilt");
        std::unique_ptr<straight> zero(limited_line(position(3, 0, 0), z_axis, 0, 10));
        blend_support_zero_curve sup(*zero);
        sup.extend(*spine, 1);
        EXPECT_FALSE(sup.support_cur()->param_range().finite());
        EXPECT_EQ(sup.cvec()->bcu()->range(), sup.support_cur()->param_range());
    }
    {
        SCOPED_TRACE("periodic: unchanged");
        ellipse const e(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0);
        double got = 0.0;
        bs3_curve bs = bs3_curve_make_cur(static_cast<curve const &>(e), 0.0, TWO_PI, 1e-8, got);
        bs3_curve_set_periodic(bs);
        intcurve const round(bs, 0.0);
        ASSERT_TRUE(round.periodic());
        blend_support_zero_curve sup(round);
        curve const *before = sup.support_cur();
        sup.extend(*spine, 1);
        EXPECT_EQ(sup.support_cur(), before);
    }
    {
        SCOPED_TRACE("covering the spine: rebuilt without a bridge");
        intcurve const zero(bs3_curve_make_line(position(3, 0, -5), position(3, 0, 15), -5, 15), 1e-3);
        blend_support_zero_curve sup(zero);
        sup.extend(*spine, 1);
        ASSERT_NE(sup.support_cur(), nullptr);
        EXPECT_EQ(sup.support_cur()->param_range(), interval(-5, 15));
        intcurve const *now = static_cast<intcurve const *>(sup.support_cur());
        EXPECT_EQ(now->fitol(), 0.0);
        EXPECT_EQ(now->surf1(), nullptr);
        for (double t : {-5.0, 0.0, 15.0})
            expect_near(sup.support_cur()->eval_position(t), position(3, 0, t), 1e-12, "same points");
    }
    {
        SCOPED_TRACE("short of the spine at both ends: bridged");
        intcurve const zero(bs3_curve_make_line(position(3, 0, 0), position(3, 0, 10), 0, 10), 0.0);
        blend_support_zero_curve sup(zero);
        sup.extend(*spine, 1);
        EXPECT_EQ(sup.support_cur()->param_range(), interval(-5, 15));
        for (double t : {-5.0, -2.0, 0.0, 5.0, 12.0, 15.0})
            expect_near(sup.support_cur()->eval_position(t), position(3, 0, t), 1e-9, "along the spine");
        // The lower bridge meets the zero curve with its own derivative.
        position P;
        vector lo, hi;
        sup.support_cur()->eval(-1e-9, P, lo);
        sup.support_cur()->eval(1e-9, P, hi);
        expect_near(lo, vector(0, 0, 1), 1e-6, "derivative below the junction");
        expect_near(hi, vector(0, 0, 1), 1e-6, "derivative above it");
    }
}

TEST_F(BlendSupportExtendTest, BridgesKeepTheStartDistanceWithoutTwist) {
    // Along a helix of radius 4 rising 1 per radian, starting half a unit outwards.
    std::unique_ptr<intcurve> helix(make_helix(4.0, 1.0, -10, 10));
    helix_shape const h{4.0, 1.0};
    double const a = 0.0, b = 3.0;
    position const K0 = h.point(a);
    vector const out(1, 0, 0);  // radial at s = 0, normal to the tangent (0, 4, 1)
    position const X0 = K0 + 0.5 * out;
    vector const D0 = h.deriv(a, 1) * 1.125;  // the speed of the offset curve at 4.5 radius
    bs3_curve c = blend_support_bridge(*helix, a, b, X0, D0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bs3_curve_range(c), interval(a, b));
    // The start distance, and the offset normal to the spine tangent at the nodes' parameters.
    for (double t : {0.0, 0.75, 1.5, 2.25, 3.0}) {
        SCOPED_TRACE(t);
        position const X = bs3_curve_position(t, c);
        vector const off = X - h.point(t);
        EXPECT_NEAR(off.len(), 0.5, 0.02);
        EXPECT_NEAR(off % normalise(h.deriv(t, 1)), 0.0, 0.02);
    }
    // Without twist: the start offset carried along the helix by fine steps, each removing
    // the part along the new tangent.
    vector carried = out;
    int const steps = 30000;
    for (int i = 1; i <= steps; ++i) {
        vector const T = normalise(h.deriv(a + (b - a) * i / steps, 1));
        carried = normalise(carried - (carried % T) * T);
    }
    vector const got = normalise(bs3_curve_position(b, c) - h.point(b));
    // The bridge's steps turn the tangent by up to 0.39 radians, which the projection carries
    // to within a fraction of the turn; an offset held in the helix's own frame (radially
    // outwards) would be 0.73 radians away.
    vector const held(cos(b), sin(b), 0);
    EXPECT_LT((got - carried).len(), 0.25);
    EXPECT_LT((got - carried).len(), 0.5 * (got - held).len());
    bs3_curve_delete(c);
    // With a target: lands on it with its derivative.
    position const target = h.point(b) + 0.5 * normalise(z_axis * h.deriv(b, 1));
    vector const Dt(0.3, -0.2, 1.0);
    bs3_curve d = blend_support_bridge(*helix, a, b, X0, D0, target, Dt);
    ASSERT_NE(d, nullptr);
    expect_near(bs3_curve_position(b, d), target, 1e-9, "on the target");
    position P;
    vector D;
    bs3_curve_eval(b, d, P, D);
    expect_near(D, Dt, 1e-9, "the target derivative");
    expect_near(bs3_curve_position(a, d), X0, 1e-12, "from the start");
    bs3_curve_delete(d);
}

TEST_F(BlendSupportExtendTest, ABridgeAlongAStraightSpineStaysInItsStartDirection) {
    std::unique_ptr<straight> spine(limited_line(position(0, 0, 0), z_axis, -20, 20));
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        double const a = 1.0, b = up ? 9.0 : -7.0;
        bs3_curve c = blend_support_bridge(*spine, a, b, position(0, 2, 1), vector(0, 0, 1));
        ASSERT_NE(c, nullptr);
        for (int i = 0; i <= 16; ++i) {
            double const t = a + (b - a) * i / 16.0;
            expect_near(bs3_curve_position(t, c), position(0, 2, t), 1e-9, "at the start distance");
        }
        bs3_curve_delete(c);
    }
}

}  // namespace
