// Periodic curves in (u, v) whose ends lie a period apart (the curve of a closed loop round a
// cylinder): evaluation over the closed range, wrapping beyond it, splits at the ends.
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsPeriodic = NurbkitTest;

// u = t, v = 0.3 over [0, 2 pi], marked periodic: its derivatives meet at the ends, its
// positions lie (2 pi, 0) apart.
bs2_curve loop_round_seam() {
    double got = 0.0;
    bs2_curve c = bs2_curve_make_line(par_pos(0.0, 0.3), par_pos(2 * pi, 0.3), 0.0, got);
    bs2_curve_reparam(0.0, 2 * pi, c);
    bs2_curve_set_periodic(c);
    return c;
}

}  // namespace

TEST_F(BsPeriodic, EvaluatesItsWholeClosedRangeAndWrapsBeyond) {
    bs2_curve c = loop_round_seam();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(bs2_curve_periodic(c));
    double const P = bs2_curve_period(c);
    EXPECT_NEAR(P, 2 * pi, 1e-12);
    struct {
        double t;
        par_pos want;
    } const rows[] = {
        {0.0, par_pos(0.0, 0.3)},           // low end
        {2 * pi, par_pos(2 * pi, 0.3)},     // high end: itself, not the low end
        {1.0, par_pos(1.0, 0.3)},           // inside
        {2 * pi + 1.0, par_pos(1.0, 0.3)},  // beyond: one period back
        {-1.0, par_pos(2 * pi - 1.0, 0.3)},
    };
    for (auto const &rw : rows) {
        par_pos uv = bs2_curve_position(rw.t, c);
        EXPECT_NEAR(uv.u, rw.want.u, 1e-12) << rw.t;
        EXPECT_NEAR(uv.v, rw.want.v, 1e-12) << rw.t;
    }
    bs2_curve_delete(c);
}

TEST_F(BsPeriodic, SplitAtAnEndKeepsThePeriod) {
    // At the low end nothing lies below; at the high end everything does. Neither opens it.
    for (int high : {0, 1}) {
        bs2_curve c = loop_round_seam();
        bs2_curve below = bs2_curve_split(c, high ? 2 * pi : 0.0);
        bs2_curve whole = high ? below : c;
        EXPECT_EQ(high ? c : below, nullptr) << high;
        ASSERT_NE(whole, nullptr) << high;
        EXPECT_TRUE(bs2_curve_periodic(whole)) << high;
        bs2_curve_delete(whole);
    }
    // Inside it divides.
    bs2_curve c = loop_round_seam();
    bs2_curve below = bs2_curve_split(c, 2.0);
    ASSERT_NE(below, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(bs2_curve_range(below).end_pt(), 2.0, 1e-12);
    EXPECT_NEAR(bs2_curve_position(2.0, below).u, 2.0, 1e-12);
    EXPECT_NEAR(bs2_curve_position(2.0, c).u, 2.0, 1e-12);
    bs2_curve_delete(below);
    bs2_curve_delete(c);
}
