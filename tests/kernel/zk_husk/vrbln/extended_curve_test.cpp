// The extended view of a curve: evaluation and feet beyond the ends along the end tangents.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

class ExtendedCurveTest : public SplsurTest {};

// The parabola B(t) = (2t, 2t(1 - t), 0) over [0, 1]: end point (2, 0, 0), end tangent (2, -2, 0).
intcurve parabola() {
    position const pts[3] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    return intcurve(bs3_curve_from_ctrlpts(2, 0, 0, 0, 3, pts, nullptr, 0.0, 6, knots, 0.0), 0.0);
}

void expect_near(position const &a, position const &b, double tol) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST_F(ExtendedCurveTest, EvaluationBeyondAndInsideTheEnds) {
    intcurve c = parabola();
    extended_curve x(&c);
    struct eval_case {
        double t;
        position P;
        vector D1;
    };
    eval_case const table[] = {
        {1.5, position(3, -1, 0), vector(2, -2, 0)},   // beyond the end
        {-0.5, position(-1, -1, 0), vector(2, 2, 0)},  // before the start
        {1.0 - 0.5 * resabs, position(2 - resabs, 2 * (1 - 0.5 * resabs) * 0.5 * resabs, 0),
         vector(2, -2 + 2 * resabs, 0)},  // inside: the curve itself
        {0.5, position(1, 0.5, 0), vector(2, 0, 0)},
    };
    for (eval_case const &k : table) {
        SCOPED_TRACE(k.t);
        position P;
        vector d[3] = {vector(9, 9, 9), vector(9, 9, 9), vector(9, 9, 9)};
        vector *dp[3] = {&d[0], &d[1], &d[2]};
        x.eval(k.t, 3, P, dp);
        expect_near(P, k.P, 1e-12);
        EXPECT_NEAR(d[0].x(), k.D1.x(), 1e-9);
        EXPECT_NEAR(d[0].y(), k.D1.y(), 1e-9);
        if (k.t > 1.0 || k.t < 0.0) {
            EXPECT_EQ(d[1].len(), 0.0);
            EXPECT_EQ(d[2].len(), 0.0);
        } else {
            // Inside, the parabola's own second derivative (0, -4, 0).
            EXPECT_NEAR(d[1].y(), -4.0, 1e-9);
        }
    }
    EXPECT_EQ(x.start_set(), 1);
    EXPECT_EQ(x.end_set(), 1);
    // A fresh view computes only the end it needs.
    extended_curve y(&c);
    position P;
    y.eval(2.0, 0, P, nullptr);
    y.eval(3.0, 0, P, nullptr);
    EXPECT_EQ(y.end_set(), 1);
    EXPECT_EQ(y.start_set(), 0);
}

TEST_F(ExtendedCurveTest, AFootBeyondTheEndLiesOnTheEndTangent) {
    intcurve c = parabola();
    extended_curve x(&c);
    position const E(2, 0, 0);
    vector const T(2, -2, 0);
    for (double s : {0.3, 1.0, 2.5}) {
        SCOPED_TRACE(s);
        position const P = E + s * T;
        position foot;
        unit_vector tan;
        double t = 0;
        x.point_perp(P, foot, tan, NULL_REF, t);
        expect_near(foot, P, 1e-9);
        EXPECT_NEAR(t, 1.0 + ((P - E) % T) / (T % T), 1e-9);
        // The tangent stays the curve's unit tangent at its end.
        EXPECT_NEAR(tan.x(), 1 / sqrt(2.0), 1e-9);
        EXPECT_NEAR(tan.y(), -1 / sqrt(2.0), 1e-9);
    }
    EXPECT_FALSE(c.subsetted());
}

TEST_F(ExtendedCurveTest, TheCurvesSubsetRangeIsKeptExactly) {
    // An unlimited straight keeps no subset range and saves unbounded.
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    ASSERT_FALSE(line.subsetted());
    std::string const before = saved_text(300, [&] { line.save_curve(); });
    extended_curve x(&line);
    position foot;
    double t = 0;
    x.point_perp(position(5, 1, 0), foot, NULL_REF, t);
    EXPECT_NEAR(t, 5.0, 1e-12);
    EXPECT_FALSE(line.subsetted());
    EXPECT_EQ(saved_text(300, [&] { line.save_curve(); }), before);
    EXPECT_NE(before.find("I I"), std::string::npos) << before;
    // A limited one keeps its own range.
    straight lim(position(0, 0, 0), unit_vector(1, 0, 0));
    lim.limit(interval(0.25, 1.5));
    extended_curve y(&lim);
    y.point_perp(position(5, 1, 0), foot, NULL_REF, t);
    EXPECT_NEAR(t, 5.0, 1e-12);
    ASSERT_TRUE(lim.subsetted());
    EXPECT_EQ(lim.subset_range_of().start_pt(), 0.25);
    EXPECT_EQ(lim.subset_range_of().end_pt(), 1.5);
}

// A periodic curve runs round, never along an end tangent: the unit circle as a periodic
// intcurve, evaluated a period beyond its range and with a foot beyond its end's tangent.
TEST_F(ExtendedCurveTest, APeriodicCurveIsNeverExtended) {
    intcurve c(bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, -PI, PI), 0.0);
    ASSERT_TRUE(c.periodic());
    interval const R = c.param_range();
    double const per = R.length();
    extended_curve x(&c);
    for (double d : {0.5, 2.0}) {
        SCOPED_TRACE(d);
        position P;
        vector D1;
        vector *dp[1] = {&D1};
        x.eval(R.end_pt() + d, 1, P, dp);
        EXPECT_NEAR((P - position(0, 0, 0)).len(), 1.0, 1e-12);
        EXPECT_NEAR((P - c.eval_position(R.end_pt() + d - per)).len(), 0.0, 1e-12);
        x.eval(R.start_pt() - d, 0, P, nullptr);
        EXPECT_NEAR((P - position(0, 0, 0)).len(), 1.0, 1e-12);
    }
    // (-2, -0.5) lies beyond the end (-1, 0) along its tangent (0, -1); its foot on the circle is
    // the point in its own direction.
    position const X(-2, -0.5, 0);
    position foot;
    unit_vector tan;
    double t = 0;
    x.point_perp(X, foot, tan, NULL_REF, t);
    vector const want = normalise(X - position(0, 0, 0));
    EXPECT_NEAR((foot - (position(0, 0, 0) + want)).len(), 0.0, 1e-9);
    EXPECT_NEAR(fabs(vector(tan) % want), 0.0, 1e-9);
    EXPECT_EQ(x.start_set() + x.end_set(), 0);
}

}  // namespace
