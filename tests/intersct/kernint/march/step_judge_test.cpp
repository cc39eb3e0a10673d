/*
 * Checks how judge_step rates a step between two points of the circle z = 0.5 on a sphere: a ratio
 * up to 1 accepts the step, a larger one rejects it. Most tests start a new curve, place two
 * values on the circle, join them in a STEP and judge it, then read the tangent magnitudes from
 * lambda0 and lambda1 and the error from fit_error. The global FIT_jiggle_iterations is preset to
 * -1 where no fit is expected, so finding -1 afterwards shows that none ran. One test bypasses the
 * judging and probes the fit's curvature estimate directly.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/two_param/step.h"
#include "tests/intersct/kernint/march/sphere_fn.h"

namespace {
double const pi = 3.1415926535898;
double const circle_radius = sqrt(0.75);

using StepJudge = CrossingsTest;

// The angle v matches the second surface parameter, so this is the point at par_pos(pi / 6, v):
// sin(pi / 6) = 0.5 gives the height and cos(pi / 6) = sqrt(0.75) the radius.
position circle_point(double v) { return position(circle_radius * cos(v), circle_radius * sin(v), 0.5); }

// The distance of a point from the circle z = 0.5, radius sqrt(0.75).
double off_circle(position const &p) {
    // The nearest circle point lies in the same half-plane through the z axis, so the radial miss
    // and the height miss are the legs of a right triangle.
    double r = sqrt(p.x() * p.x() + p.y() * p.y());
    return sqrt((r - circle_radius) * (r - circle_radius) + (p.z() - 0.5) * (p.z() - 0.5));
}

class probe_fit : public STEP_FIT {
public:
    using STEP_FIT::STEP_FIT;
    using STEP_FIT::numeric_curvature;
};
}  // namespace

TEST_F(StepJudge, CoincidentEndsAreAcceptedWithoutAFit) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    f.start_new_curve();
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.3));
    b.overwrite_svec(par_pos(pi / 6, 0.3 + 1e-7));  // 0.87e-7 apart in space
    STEP s(a, b, 0);
    double const apart = (a.P() - b.P()).len();
    // Guards the test itself: the ends must differ, or the magnitudes below would be compared with
    // zero.
    ASSERT_GT(apart, 0.0);
    FIT_jiggle_iterations = -1;
    EXPECT_EQ(f.judge_step(s), 1.0);
    EXPECT_DOUBLE_EQ(f.lambda0(), apart);
    EXPECT_DOUBLE_EQ(f.lambda1(), apart);
    EXPECT_EQ(FIT_jiggle_iterations, -1);
    EXPECT_EQ(f.fit_error(), 0.0);
}

TEST_F(StepJudge, ATurnOverTheControlAngleIsRejected) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    f.start_new_curve();
    double const turn = 0.5;  // the circle's tangent turns by the step in v
    ASSERT_GT(turn, f.exploration_control_angle());
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.0));
    b.overwrite_svec(par_pos(pi / 6, turn));
    STEP s(a, b, 0);
    FIT_jiggle_iterations = -1;
    // The ratio is the turn over the control angle, above 1 by the assertion on the angle, so the
    // angle alone rejects the step.
    EXPECT_NEAR(f.judge_step(s), turn / f.exploration_control_angle(), 1e-9);
    EXPECT_EQ(FIT_jiggle_iterations, -1) << "no fit";
    EXPECT_EQ(f.lambda0(), null);
}

TEST_F(StepJudge, ToleranceThousandMeansNoFit) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height, 1000.0);
    f.start_new_curve();
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.0));
    b.overwrite_svec(par_pos(pi / 6, 0.3));
    STEP s(a, b, 0);
    FIT_jiggle_iterations = -1;
    EXPECT_EQ(f.judge_step(s), 1.0);
    EXPECT_EQ(FIT_jiggle_iterations, -1);
    // With no fit made, the error reported is the tolerance itself and the magnitude is the chord,
    // here 2 * 0.866 * sin(0.15), about 0.259.
    EXPECT_EQ(f.fit_error(), 1000.0);
    EXPECT_NEAR(f.lambda0(), (circle_point(0) - circle_point(0.3)).len(), 1e-12);
}

TEST_F(StepJudge, AnAcceptedStepStaysWithinTheFitTolerance) {
    struct Case {
        double dv, tol;
    } const cases[] = {{0.1, 1e-3}, {0.3, 1e-3}, {0.3, 1e-5}, {0.05, 1e-7}};
    sphere_patch sp(default_patch());
    int accepted = 0;
    for (auto const &c : cases) {
        sphere_fn f(sp.bs.get(), height, c.tol);
        f.start_new_curve();
        SURF_FVAL a(&f), b(&f);
        a.overwrite_svec(par_pos(pi / 6, -0.2));
        b.overwrite_svec(par_pos(pi / 6, -0.2 + c.dv));
        STEP s(a, b, 0);
        double r = f.judge_step(s);
        if (r > 1 + resnor)
            continue;  // rejected: the tracer would shorten it
        ++accepted;
        // Rebuild the accepted cubic from the stored magnitudes and test it against the circle.
        position P0 = a.P(), P1 = b.P();
        // Unit tangents of the circle at the two ends; the lambdas supply their lengths in the
        // cubic.
        vector T0(-sin(-0.2), cos(-0.2), 0), T1(-sin(-0.2 + c.dv), cos(-0.2 + c.dv), 0);
        double worst = 0;
        for (int i = 0; i <= 200; ++i) {
            double t = i / 200.0, t2 = t * t, t3 = t2 * t;
            // Hermite form: t = 0 gives P0 and t = 1 gives P1, with end derivatives lambda0 * T0
            // and lambda1 * T1.
            position H = P0 + (3 * t2 - 2 * t3) * (P1 - P0) + (t3 - 2 * t2 + t) * f.lambda0() * T0 +
                         (t3 - t2) * f.lambda1() * T1;
            double d = off_circle(H);
            worst = d > worst ? d : worst;
        }
        EXPECT_LE(worst, c.tol * 1.01) << c.dv << " " << c.tol;
        EXPECT_LE(f.fit_error(), c.tol) << c.dv << " " << c.tol;
        EXPECT_NEAR(f.fit_error(), worst, 0.05 * c.tol + 1e-12) << c.dv << " " << c.tol;
    }
    // Rejected cases are skipped above, so without this count the test could pass having checked
    // nothing.
    EXPECT_GE(accepted, 3);
}

TEST_F(StepJudge, NumericCurvatureComesFromPointsAHundredthApart) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.0));
    b.overwrite_svec(par_pos(pi / 6, 0.3));
    STEP s(a, b, 0);
    probe_fit fit(&f, s, 0, 0, 0, 1);
    fit.interpolate_curvature();
    unit_vector T0(0, 1, 0), T1(-sin(0.3), cos(0.3), 0);
    // A circle's curvature vector points to its centre with length 1 / radius, about 1.155 here.
    double const k = 1 / circle_radius;
    struct Case {
        position p;
        unit_vector T;
        double t;
        vector truth;
    } const cases[] = {
        {circle_point(0), T0, 0.0, vector(-k, 0, 0)},
        {circle_point(0.3), T1, 1.0, vector(-k * cos(0.3), -k * sin(0.3), 0)},
    };
    for (auto const &c : cases) {
        vector K = fit.numeric_curvature(c.p, c.T, c.t);
        // A one-sided difference over about a hundredth of the step: first-order accurate.
        EXPECT_NEAR((K - c.truth).len(), 0, 0.02 * k) << c.t;
        // Curvature is perpendicular to the tangent, and this holds far more tightly than the
        // length does.
        EXPECT_NEAR(K % c.T, 0, 1e-9) << c.t;
    }
}

TEST_F(StepJudge, AZeroFitToleranceJudgesAgainstResabs) {
    // A tolerance of 0 still asks for a fit; the ratio is taken against resabs, not 0.
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height, 0.0);
    f.start_new_curve();
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.0));
    b.overwrite_svec(par_pos(pi / 6, 0.3));
    STEP s(a, b, 0);
    double r = f.judge_step(s);
    ASSERT_TRUE(std::isfinite(r));
    // The curvature-matched cubic of this arc is within resabs: accepted, its error recorded.
    EXPECT_LE(r, 1.0);
    EXPECT_GT(f.fit_error(), 0.0);
    // The ratio is error / resabs, so multiplying back must return the recorded error.
    EXPECT_NEAR(f.fit_error(), r * resabs, 1e-15);
}
