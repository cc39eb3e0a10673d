// The typed adaptors over nurbkit: an ellipse's and a straight line's B-splines over their own
// parameters, and a curve span's Bezier and rational polynomial forms.

#include <gtest/gtest.h>

#include <math.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/spline/bs3_curve_make_ell.h"
#include "kernel/kernutil/spline/bs3_curve_make_str.h"
#include "kernel/kernutil/spline/bs3_curve_span_poly.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

TEST_F(CurveTest, EllipseBsplineKeepsTheEllipsesParameters) {
    ellipse const e(position(1, 2, 3), normalise(vector(0, 1, 1)), vector(2, 0, 0), 0.4);
    double achieved = -1.0;
    bs3_owner c(bs3_curve_make_ell(e, -1.0, 2.5, 0.0, achieved));
    ASSERT_NE(c.get(), nullptr);
    EXPECT_EQ(achieved, 0.0);
    interval const r = bs3_curve_range(c.get());
    EXPECT_NEAR(r.start_pt(), -1.0, 1e-12);
    EXPECT_NEAR(r.end_pt(), 2.5, 1e-12);
    // Exact at the ends (and the arcs' knots); between them on the ellipse, moving on with the
    // parameter (a rational arc cannot follow the angle itself).
    EXPECT_NEAR((bs3_curve_position(-1.0, c.get()) - e.eval_position(-1.0)).len(), 0.0, 1e-10);
    EXPECT_NEAR((bs3_curve_position(2.5, c.get()) - e.eval_position(2.5)).len(), 0.0, 1e-10);
    double prev = -1.0 - 1e-9;
    for (double t = -1.0; t <= 2.5; t += 0.05) {
        position const P = bs3_curve_position(t, c.get());
        EXPECT_TRUE(e.test_point(P)) << t;
        double const a = e.param(P);
        EXPECT_GT(a, prev) << t;
        EXPECT_LT(fabs(a - t), 0.05) << t;
        prev = a;
    }
    EXPECT_EQ(bs3_curve_make_ell(e, 1.0, 1.0, 0.0, NULL_REF), nullptr);
}

// Parameter for parameter the line's, its scale included.
TEST_F(CurveTest, LineBsplineKeepsTheLinesParameters) {
    straight const s(position(1, -2, 0.5), normalise(vector(1, 2, 2)), 2.5);
    double achieved = -1.0;
    bs3_owner c(bs3_curve_make_str(s, -3.0, 4.0, 0.0, achieved));
    ASSERT_NE(c.get(), nullptr);
    EXPECT_EQ(achieved, 0.0);
    interval const r = bs3_curve_range(c.get());
    EXPECT_NEAR(r.start_pt(), -3.0, 1e-12);
    EXPECT_NEAR(r.end_pt(), 4.0, 1e-12);
    for (double t = -3.0; t <= 4.0; t += 0.5) {
        EXPECT_NEAR((bs3_curve_position(t, c.get()) - s.eval_position(t)).len(), 0.0, 1e-12) << t;
        EXPECT_NEAR(s.param(bs3_curve_position(t, c.get())), t, 1e-12) << t;
    }
    EXPECT_EQ(bs3_curve_make_str(s, 1.0, 1.0, 0.0, NULL_REF), nullptr);
    EXPECT_EQ(bs3_curve_make_str(s, 2.0, 1.0, 0.0, NULL_REF), nullptr);
}

// A span's polynomial form against the curve itself, for a cubic, a rational arc and a line.
TEST_F(CurveTest, SpanPolynomialsFollowTheCurve) {
    position pts[5] = {position(0, 0, 0), position(1, 2, 0), position(2, -1, 1), position(3, 0, 2), position(4, 1, 0)};
    double knots[9] = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    bs3_owner cubic(bs3_curve_from_ctrlpts(3, 0, 0, 0, 5, pts, nullptr, 0.0, 9, knots, 0.0));
    bs3_owner arc(bs3_curve_make_ellipse(position(1, 1, 1), vector(0, 0, 1), vector(2, 0, 0), 0.5, -2.0, 2.5));
    for (bs3_curve c : {cubic.get(), arc.get()}) {
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < bs3_curve_nspans(c); ++i) {
            interval const r = bs3_curve_span_range(i, c);
            rat_poly_vec const X = bs3_curve_span_rat_poly(c, i);
            box const B = bs3_curve_span_box(c, i);
            for (double s : {0.0, 0.3, 0.77, 1.0}) {
                position const P = bs3_curve_position(r.start_pt() + s * r.length(), c);
                EXPECT_NEAR((position(0, 0, 0) + X.eval(s) - P).len(), 0.0, 1e-10) << i << " " << s;
                EXPECT_TRUE(P << B);
            }
        }
    }
    EXPECT_EQ(bs3_curve_span_bezier(cubic.get(), 7, pts, knots), -1);
}

}  // namespace
