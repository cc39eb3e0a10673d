/*
 * Checks CVEC, a point on a BOUNDED_CURVE given by parameter and side, against curves whose
 * derivatives, tangents and feet are known in closed form. Each test builds the curve, then a
 * BOUNDED_CURVE over its address, then the CVEC over that, so the three must be declared in this
 * order to be destroyed safely in reverse. Where cost matters, the helix's call counter shows
 * whether an answer came from cached data or from a new evaluation.
 */
#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "tests/kernel/bounded/bounded_test_support.h"

using namespace bounded_test;

namespace {

ellipse unit_circle() { return ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0); }

}  // namespace

TEST_F(BoundedTest, TangentsOnHelixMatchClosedForm) {
    helix_curve h(2.0, 0.5, interval(0.0, 10.0));
    BOUNDED_CURVE bc(&h, interval(0.0, 10.0));
    for (double t : {0.3, 1.7, 4.0}) {
        CVEC p(&bc, t, 0);
        // Order 4 fills slots 0 to 4, slot 0 being the unit tangent itself, so five are needed.
        vector out[5];
        ASSERT_EQ(p.tangents(out, 4), 4);
        for (int k = 0; k <= 4; ++k)
            expect_near(out[k], h.unit_tangent_deriv(t, k), 1e-12, "tangent order");
        expect_near(p.Tt(), h.unit_tangent_deriv(t, 1), 1e-12, "Tt");
        expect_near(p.T(), h.unit_tangent_deriv(t, 0), 1e-12, "T");
    }
    // A shorter request writes only what it asks for.
    CVEC q(&bc, 1.0, 0);
    // Exactly room for orders 0 to 2; writing one order more would run past the array.
    vector out[3];
    EXPECT_EQ(q.tangents(out, 2), 2);
}

TEST_F(BoundedTest, EachRequestCostsOneEvaluation) {
    helix_curve h(1.0, 1.0, interval(0.0, 10.0));
    BOUNDED_CURVE bc(&h, interval(0.0, 10.0));
    CVEC p(&bc, 2.0, 0);
    // Building the point evaluates nothing; the first request for data does.
    EXPECT_EQ(h.calls, 0);
    expect_near(p.P(), h.point(2.0), 1e-15);
    EXPECT_EQ(h.calls, 1);
    p.P();
    EXPECT_EQ(h.calls, 1);
    expect_near(p.Ptt(), h.deriv(2.0, 2), 1e-15);
    EXPECT_EQ(h.calls, 2);
    // The request for Ptt already brought the first derivative along, so Pt is free and Pttt makes
    // the third call.
    expect_near(p.Pt(), h.deriv(2.0, 1), 1e-15);
    expect_near(p.Pttt(), h.deriv(2.0, 3), 1e-15);
    EXPECT_EQ(h.calls, 3);
    expect_near(p.derivative(5), h.deriv(2.0, 5), 1e-15);
    EXPECT_EQ(h.calls, 4);
    // Orders above the fifth give a zero vector.
    expect_near(p.derivative(6), vector(0, 0, 0), 0.0);
    // A move drops the cache.
    p.overwrite(3.0, 0);
    // If the data for t = 2.0 had survived the move, the count would stay at 4 and the vector
    // would be the old one.
    expect_near(p.Pt(), h.deriv(3.0, 1), 1e-15);
    EXPECT_EQ(h.calls, 5);
}

TEST_F(BoundedTest, PrepareDataAnswersTheRequest) {
    helix_curve h(1.0, 1.0, interval(0.0, 10.0));
    BOUNDED_CURVE bc(&h, interval(0.0, 10.0));
    CVEC p(&bc, 2.0, 0);
    EXPECT_EQ(p.prepare_data(3), 3);
    // The answer is the order asked for, not the higher one already held; a request above 5 is
    // answered with 5.
    EXPECT_EQ(p.prepare_data(2), 2);
    EXPECT_EQ(p.prepare_data(9), 5);
    CVEC copy(p);
    // The copy takes the cached derivatives with it, so asking it for the fourth adds no call.
    int before = h.calls;
    expect_near(copy.derivative(4), h.deriv(2.0, 4), 1e-15);
    EXPECT_EQ(h.calls, before);
}

// On (t², t³) the first derivative (2t, 3t²) vanishes at 0, so the direction has to come from the
// second, (2, 0). Just after 0 the curve moves along +x, just before it along -x, hence the sign
// for sides 1 and -1. With side 0 the range decides: in the lower half the point is taken as just
// after, in the upper half as just before.
TEST_F(BoundedTest, StationaryPointTangentFollowsSecondDerivative) {
    cusp_curve c;
    BOUNDED_CURVE lower(&c, interval(0.0, 1.0));   // t = 0 in the lower half
    BOUNDED_CURVE upper(&c, interval(-1.0, 0.0));  // t = 0 in the upper half
    struct Case {
        BOUNDED_CURVE *bc;
        int side;
        double sign;
    } const cases[] = {{&lower, 1, 1}, {&lower, -1, -1}, {&lower, 0, 1}, {&upper, 0, -1}, {&upper, 1, 1}};
    for (Case const &k : cases) {
        CVEC p(k.bc, 0.0, k.side);
        expect_near(p.T(), vector(k.sign, 0, 0), 0.0, "T");
    }
    // The tangent of (t², t³) just after 0 is (2, 3t)/|.|, whose derivative at 0+ is (0, 1.5, 0).
    CVEC p(&lower, 0.0, 0);
    expect_near(p.Tt(), vector(0, 1.5, 0), 1e-12, "Tt");
    vector out[4];
    ASSERT_EQ(p.tangents(out, 3), 3);
    // (2, 3t)/sqrt(4 + 9t²) = (1 - 9t²/8, 3t/2, 0) + O(t³).
    expect_near(out[1], vector(0, 1.5, 0), 1e-12, "first tangent derivative");
    // Differentiating 1 - 9t²/8 twice gives -9/4 = -2.25.
    expect_near(out[2], vector(-2.25, 0, 0), 1e-12, "second tangent derivative");
}

TEST_F(BoundedTest, RelaxOnLineProjectsDirectly) {
    straight line(position(1, 2, 3), normalise(vector(1, 1, 0)), 2.0);
    BOUNDED_CURVE bc(&line, interval(0.0, 5.0));
    CVEC p(&bc, 4.0, 1);
    position X(5, -1, 7);
    EXPECT_EQ(p.relax(X), 1);
    // The point was built with side 1; relaxing leaves it with no side.
    EXPECT_EQ(p.side(), 0);
    position foot = p.P();
    // Checked by geometry, so the line's parameter scale does not matter: X - foot has no
    // component along the line, and the cross product shows that the foot lies on it.
    EXPECT_NEAR((X - foot) % line.direction, 0.0, 1e-12);
    EXPECT_NEAR(((foot - line.root_point) * line.direction).len(), 0.0, 1e-12);
}

TEST_F(BoundedTest, RelaxReachesClosedFormFootOnCircle) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-PI, PI));
    // The height of 1 is perpendicular to the circle's plane and does not move the foot, which is
    // (3, 4)/5 = (0.6, 0.8).
    position const X(3.0, 4.0, 1.0);
    double const foot_t = atan2(4.0, 3.0);
    // Starts near the foot reach it.
    for (double t0 : {foot_t + 0.1, foot_t - 0.5, foot_t + 1.2}) {
        CVEC p(&bc, t0, 0);
        EXPECT_EQ(p.relax(X), 1) << t0;
        expect_near(p.P(), position(0.6, 0.8, 0.0), 1e-6, "foot");
    }
    // Far starts, where the plain iteration gives way to the damped one, still end on a foot
    // of the perpendicular (the near one or its antipode).
    for (double t0 : {foot_t + 2.5, foot_t - 2.9, foot_t + 1.9}) {
        CVEC p(&bc, t0, 0);
        EXPECT_EQ(p.relax(X), 1) << t0;
        // The antipode is (-0.6, -0.8), so the absolute value accepts either foot.
        EXPECT_NEAR(fabs(p.P().x()), 0.6, 1e-6);
        EXPECT_NEAR(p.T() % (X - p.P()), 0.0, 1e-6);
    }
}

TEST_F(BoundedTest, EstimateAndRelaxFromUnsetPoint) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-PI, PI));
    // A null parameter makes the point unset, so there is no start to relax from and the estimate
    // has to supply one.
    CVEC p(&bc, null, 0);
    ASSERT_TRUE(p.unset());
    EXPECT_EQ(p.estimate_and_relax(position(-2.0, -2.0, 0.5)), 1);
    expect_near(p.P(), position(-sqrt(0.5), -sqrt(0.5), 0.0), 1e-6);
}

TEST_F(BoundedTest, RelaxToPlane) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-PI, PI));
    // The plane x = 0.5 cuts the circle at t = ±π/3. Starting from 0.2 is expected to lead to the
    // positive one, where y = sqrt(0.75).
    CVEC p(&bc, 0.2, 0);
    EXPECT_EQ(p.relax_to_plane(position(0.5, 0, 0), x_axis), 1);
    expect_near(p.P(), position(0.5, sqrt(0.75), 0.0), 1e-6);

    // A line parallel to the plane and away from it cannot reach it.
    straight line(position(0, 0, 1), x_axis);
    BOUNDED_CURVE bl(&line, interval(0.0, 1.0));
    CVEC q(&bl, 0.5, 0);
    EXPECT_EQ(q.relax_to_plane(position(0, 0, 0), z_axis), 0);
    // A crossing line reaches it.
    straight slanted(position(0, 0, 1), normalise(vector(1, 0, -1)));
    BOUNDED_CURVE bs(&slanted, interval(0.0, 1.0));
    CVEC s(&bs, 0.0, 0);
    EXPECT_EQ(s.relax_to_plane(position(0, 0, 0), z_axis), 1);
    EXPECT_NEAR(s.P().z(), 0.0, 1e-9);
}

TEST_F(BoundedTest, BaseTBringsParameterIntoPrincipalRange) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-PI, PI));
    double const p = circle.param_period();
    // One and a half periods below the start of the range: adding one period still falls half a
    // period short, adding two lands in the middle. Only base_t() reports the shifted value, while
    // t() keeps the original.
    double const t = circle.param_range().start_pt() - 1.5 * p;
    CVEC q(&bc, t, 0);
    EXPECT_NEAR(q.base_t(), t + 2 * p, 1e-12);
    EXPECT_DOUBLE_EQ(q.t(), t);
    CVEC inside(&bc, 1.0, 0);
    EXPECT_EQ(inside.base_t(), 1.0);
    straight line(position(0, 0, 0), x_axis);
    BOUNDED_CURVE bl(&line, interval(0.0, 1.0));
    // A straight line has no period to shift by, so the parameter comes back as it is, even though
    // it lies outside the bounded range of 0 to 1.
    EXPECT_EQ(CVEC(&bl, -50.0, 0).base_t(), -50.0);
}

TEST_F(BoundedTest, CvecArrayAssignment) {
    helix_curve h(1.0, 1.0, interval(0.0, 10.0));
    BOUNDED_CURVE bc(&h, interval(0.0, 10.0));
    CVEC_ARRAY big(5), small(2);
    for (int i = 0; i < 5; ++i)
        big[i] = CVEC(&bc, 10.0 + i, 0);
    // These parameters differ from the 10 to 14 in big, so each value shows which array it came
    // from. After the assignment big holds 1, 2, 12, 13, 14.
    small[0] = CVEC(&bc, 1.0, 0);
    small[1] = CVEC(&bc, 2.0, 0);
    big = small;  // a shorter source keeps the later points and the count
    ASSERT_EQ(big.size(), 5);
    EXPECT_EQ(big[0].t(), 1.0);
    EXPECT_EQ(big[1].t(), 2.0);
    EXPECT_EQ(big[2].t(), 12.0);
    EXPECT_EQ(big[4].t(), 14.0);

    CVEC_ARRAY tiny(1);
    tiny = big;  // a longer source grows the target rather than writing past it
    ASSERT_EQ(tiny.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tiny[i].t(), big[i].t());
}
