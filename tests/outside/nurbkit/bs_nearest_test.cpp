// Nearest points and containing shapes, against known feet and sampled truth.
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsNearest = NurbkitTest;

TEST_F(BsNearest, KnownFeetOnACircleArcAndAHelix) {
    double got;
    bs3_curve arc = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.2, 2.9);
    bs3_curve hx = bs3_curve_make_cur(helix(), 0.0, 4 * pi, 1e-9, got);
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(hx, nullptr);
    for (int i = 1; i < 20; ++i) {
        // The parameters run from 0.335 to 2.765, well inside the arc, so the foot is never an end
        // and the tangent check below holds.
        double t = 0.2 + 2.7 * i / 20.0;
        // A point off the arc along its normal in the plane, and above it: foot at t.
        position F = bs3_curve_position(t, arc);
        position P = F + 0.3 * (F - position(0, 0, 0)) + vector(0, 0, 0.7);
        double u = bs3_curve_invert(P, 0.0, arc);
        EXPECT_LT(dist(bs3_curve_position(u, arc), F), 1e-10);
        double g = t + 0.01;
        double v = bs3_curve_invert(P, 0.0, arc, g);
        EXPECT_NEAR(v, u, 1e-10);
        position foot;
        unit_vector tan;
        double w;
        bs3_curve_perp(P, arc, foot, tan, NULL_REF, w);
        EXPECT_LT(dist(foot, F), 1e-10);
        // At an interior foot the line to P is perpendicular to the curve, which tests the
        // returned tangent and foot together.
        EXPECT_NEAR(tan % (P - foot), 0.0, 1e-10);
        // The tangent may be omitted.
        position foot2;
        bs3_curve_perp(P, arc, foot2, NULL_REF, g, w);
        EXPECT_LT(dist(foot2, F), 1e-10);
    }
    for (int i = 1; i < 30; ++i) {
        double t = 4 * pi * i / 30.0;
        // A point on the helix's principal normal: the foot is at t (on the fit, within what
        // its tangent error moves a foot at this distance).
        position F(cos(t), sin(t), 0.25 * t);
        position P(0.99 * cos(t), 0.99 * sin(t), 0.25 * t);
        // Neighbouring turns of the helix are 0.25 * 2 pi = 1.57 apart in height while P is 0.01
        // from the curve, so the search without a guess has one clear answer and must not land on
        // another turn.
        for (bool guess : {true, false}) {
            double u = guess ? bs3_curve_invert(P, 0.0, hx, t + 0.05) : bs3_curve_invert(P, 0.0, hx);
            EXPECT_NEAR(u, t, 1e-9) << i;
            EXPECT_LT(dist(bs3_curve_position(u, hx), F), 1e-9);
        }
    }
    bs3_curve_delete(arc);
    bs3_curve_delete(hx);
}

TEST_F(BsNearest, InversionAcrossThePeriodicSeam) {
    bs3_curve c = unit_circle(1);
    for (double t : {0.999, 0.0003, 0.5}) {
        position F = bs3_curve_position(t, c);
        position P = F + 0.5 * (F - position(0, 0, 0));
        double u = bs3_curve_invert(P, 0.0, c);
        EXPECT_LT(dist(bs3_curve_position(u, c), F), 1e-10);
        EXPECT_NEAR(u, t, 1e-10);
        // A guess on the other side of the seam still finds it.
        double g = t > 0.5 ? t - 0.997 : t + 0.997;
        // Only the position is compared here, because parameters a whole period apart name the
        // same point.
        double v = bs3_curve_invert(P, 0.0, c, g);
        EXPECT_LT(dist(bs3_curve_position(v, c), F), 1e-10);
    }
    bs3_curve_delete(c);
}

TEST_F(BsNearest, TestptAcceptsWithinToleranceOnly) {
    bs3_curve c = rational_cubic();
    double t0 = 3.3;
    position F;
    vector D;
    bs3_curve_eval(t0, c, F, D);
    // The cross product with D is perpendicular to the tangent, so moving along n leaves the foot
    // at t0 and makes the offset the distance: 0.0009 is inside the tolerance of 0.001 and 0.0011
    // outside.
    vector n = normalise(D * vector(0.3, 1, -0.2));
    double t = -1;
    EXPECT_TRUE(bs3_curve_testpt(F + 0.9e-3 * n, 1e-3, c, NULL_REF, t));
    EXPECT_NEAR(t, t0, 1e-6);
    EXPECT_FALSE(bs3_curve_testpt(F + 1.1e-3 * n, 1e-3, c, NULL_REF, t));
    bs3_curve_delete(c);
}

TEST_F(BsNearest, BoxesConesCylindersAndBoundsContain) {
    std::mt19937 gen(1234);
    for (int trial = 0; trial < 40; ++trial) {
        bool rational = trial % 2 == 1;
        int degree = 1 + trial % 5;
        bs3_curve c = random_curve(gen, degree, degree + 1 + trial % 7, rational);
        ASSERT_NE(c, nullptr);
        box b = bs3_curve_box(c, 0.01);
        bs3_curve_tancone cone = bs3_curve_tangent_cone(c, 0);
        bs3_cylinder cyl = bs3_curve_cylinder(c);
        position Q(0.3, -2.0, 0.5);
        double bound = bs3_curve_max_dist_to_point_bound(Q, c);
        double far = 0.0;
        // Containment is tested at the samples, and the farthest sample is a lower bound of the
        // true farthest distance, so a valid bound can never fall below it.
        for (double t : samples(c, 2000)) {
            position P;
            vector D;
            bs3_curve_eval(t, c, P, D);
            EXPECT_TRUE(b.low().x() <= P.x() && P.x() <= b.high().x() && b.low().y() <= P.y() &&
                        P.y() <= b.high().y() && b.low().z() <= P.z() && P.z() <= b.high().z());
            // Where the derivative nearly vanishes its direction is mostly rounding, so no angle
            // is taken there.
            if (D.len() > 1e-9) {
                // The arctangent of cross over dot product gives the angle from 0 to pi and stays
                // accurate for tiny angles, where an arccosine loses digits.
                double ang = atan2((D * cone.axis).len(), D % cone.axis);
                EXPECT_LE(ang, cone.angle + 1e-12) << trial;
            }
            // A negative radius is taken to mean that there is no cylinder to check.
            if (cyl.radius >= 0) {
                vector q = P - cyl.root;
                // Removing the part of q along the axis leaves the perpendicular from the axis to
                // P, whose length is compared with the radius; this relies on the axis having unit
                // length.
                EXPECT_LE((q - cyl.axis * (q % cyl.axis)).len(), cyl.radius + 1e-12) << trial;
            }
            far = std::max(far, dist(P, Q));
        }
        EXPECT_GE(bound, far);
        bs3_curve_delete(c);
    }
}

}  // namespace
