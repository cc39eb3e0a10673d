// Fitting a B-spline to a source curve within a tolerance.
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsFitting = NurbkitTest;

double worst_error(bs3_curve c, double t0, double t1) {
    double worst = 0.0;
    helix h;
    for (int i = 0; i <= 20000; ++i) {
        double t = t0 + (t1 - t0) * i / 20000.0;
        position P;
        vector D;
        h.eval(t, P, D, nullptr);
        worst = std::max(worst, dist(bs3_curve_position(t, c), P));
    }
    return worst;
}

TEST_F(BsFitting, HelixFitStaysWithinTheAchievedTolerance) {
    struct Case {
        double tol, want;
    } const cases[] = {{1e-6, 1e-6}, {1e-3, 1e-3}, {0.0, 1e-6 /* resabs */}};
    for (Case const &k : cases) {
        double achieved = -1.0;
        bs3_curve c = bs3_curve_make_cur(helix(), 0.0, 4 * pi, k.tol, achieved);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(bs3_curve_range(c).start_pt(), 0.0);
        EXPECT_EQ(bs3_curve_range(c).end_pt(), 4 * pi);
        EXPECT_GE(achieved, 0.0);
        EXPECT_LE(achieved, k.want);
        EXPECT_LE(worst_error(c, 0.0, 4 * pi), achieved) << k.tol;
        bs3_curve_delete(c);
    }
    // The achieved value may be omitted.
    bs3_curve c = bs3_curve_make_cur(helix(), 1.0, 2.0, 0.0, NULL_REF);
    ASSERT_NE(c, nullptr);
    bs3_curve_delete(c);
    EXPECT_EQ(bs3_curve_make_cur(helix(), 2.0, 1.0, 0.0, NULL_REF), nullptr);
}

TEST_F(BsFitting, CubicRefitOfAConicStaysClose) {
    double got;
    bs3_curve conic = bs3_curve_make_rho_conic(position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                                               sqrt(2.0) - 1.0, 0, got);
    bs3_curve cub = bs3_curve_cub_fit_to_conic(conic, 1e-7);
    ASSERT_NE(cub, nullptr);
    EXPECT_FALSE(bs3_curve_rational(cub));
    EXPECT_EQ(bs3_curve_degree(cub), 3);
    for (double t : samples(cub, 777))
        EXPECT_NEAR((bs3_curve_position(t, cub) - position(0, 0, 0)).len(), 1.0, 1e-7);
    bs3_curve_delete(conic);
    bs3_curve_delete(cub);
}

TEST_F(BsFitting, FitTolFollowsTheSpreadOfThePoints) {
    position small[2] = {{0, 0, 0}, {1e-3, 0, 0}}, big[2] = {{0, 0, 0}, {100, 0, 0}};
    EXPECT_EQ(bs3_curve_set_fitol(2, small), 1e-6);
    EXPECT_NEAR(bs3_curve_set_fitol(2, big), 1e-3, 1e-15);
    position mid[2] = {{0, 0, 0}, {10, 0, 0}};
    EXPECT_NEAR(bs3_curve_set_fitol(2, mid), 1e-4, 1e-15);
}

}  // namespace
