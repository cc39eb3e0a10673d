#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/bounded/bounded_test_support.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace bounded_test;

namespace {

// A polyline over [0, 2] with one inner knot.
bs3_curve polyline_with_knot(double k) {
    position const pts[3] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
    double const knots[5] = {0.0, 0.0, k, 2.0, 2.0};
    return bs3_curve_from_ctrlpts(1, 0, 0, 0, 3, pts, nullptr, resabs, 5, knots, resnor);
}

}  // namespace

TEST_F(BoundedTest, PullBackToKnot) {
    struct Case {
        double knot;
        int result;
        double t_next;
    } const cases[] = {{0.5, 1, 0.5}, {0.9 + 0.5 * resnor, 1, 0.9}, {1.2, 0, 0.9}};
    for (Case const &k : cases) {
        bs3_curve bs = polyline_with_knot(k.knot);
        ASSERT_NE(bs, nullptr);
        intcurve ic(new intcur_test::test_bs_cur(bs));
        double tn = 0.9;
        EXPECT_EQ(CUR_pull_back_to_knot(ic, 0.1, tn), k.result) << k.knot;
        EXPECT_EQ(tn, k.t_next) << k.knot;
    }
}

// The knot found by halving is the one a walk along the spans finds (the walk written out
// here as a second method), forward and reversed, on a cubic with double, single and
// near-coincident knots, for steps that start before, on, within resnor of and between knots.
TEST_F(BoundedTest, PullBackToKnotAsAWalkAlongTheSpans) {
    std::vector<double> knots = {0, 0, 0, 0, 0.25, 0.25, 0.5, 0.5 + 0.5 * resnor, 0.75, 0.9, 0.9, 0.9, 1, 1, 1, 1};
    int const ncp = (int)knots.size() - 4;
    std::vector<position> pts;
    for (int i = 0; i < ncp; ++i)
        pts.push_back(position(i, (i * 7 % 5) * 0.1, 0));
    bs3_curve bs = bs3_curve_from_ctrlpts(3, 0, 0, 0, ncp, pts.data(), nullptr, resabs, (int)knots.size(),
                                          knots.data(), resnor);
    ASSERT_NE(bs, nullptr);
    auto walk = [&](int rev, double t, double &t_next) {
        int const n = bs3_curve_nspans(bs);
        for (int i = 0; i < n; ++i) {
            double const a = rev ? -bs3_curve_span_range(n - 1 - i, bs).start_pt() : bs3_curve_span_range(i, bs).end_pt();
            if (a < t)
                continue;
            if (a + resnor > t_next)
                return a - resnor < t_next ? 1 : 0;
            if (a - resnor > t) {
                t_next = a;
                return 1;
            }
        }
        return 0;
    };
    intcurve forward(new intcur_test::test_bs_cur(bs));
    intcurve backward(forward);
    backward.negate();
    ASSERT_TRUE(backward.reversed());
    std::vector<double> starts = {-0.1, 0, 0.1, 0.25, 0.25 + 0.5 * resnor, 0.3, 0.5, 0.5 + 0.25 * resnor, 0.8, 0.9, 0.95, 1};
    for (int rev : {0, 1})
        for (double s : starts)
            for (double step : {0.01, 0.2, 0.26, 0.5, 1.2}) {
                double const t = rev ? -s : s;
                double want = t + step, got = want;
                int const w = walk(rev, t, want);
                EXPECT_EQ(w, CUR_pull_back_to_knot(rev ? backward : forward, t, got)) << rev << " " << t << " " << step;
                EXPECT_EQ(want, got) << rev << " " << t << " " << step;
            }
}

TEST_F(BoundedTest, MarchOfIntcurveStopsOnKnot) {
    // A gently bending quadratic with an inner knot at 0.7.
    position const pts[4] = {position(0, 0, 0), position(1, 0.1, 0), position(2, 0, 0), position(3, 0.1, 0)};
    double const knots[7] = {0.0, 0.0, 0.0, 0.7, 2.0, 2.0, 2.0};
    bs3_curve bs = bs3_curve_from_ctrlpts(2, 0, 0, 0, 4, pts, nullptr, resabs, 7, knots, resnor);
    ASSERT_NE(bs, nullptr);
    intcurve ic(new intcur_test::test_bs_cur(bs));
    BOUNDED_CURVE bc(&ic, interval(0.0, 2.0));
    int n = 0;
    CVEC_ARRAY *a = bc.march(n);
    // Turning never limits the step here: start, the knot, end; the march goes on from above
    // the knot.
    ASSERT_EQ(n, 3);
    EXPECT_EQ((*a)[0].t(), 0.0);
    EXPECT_EQ((*a)[0].side(), 1);
    EXPECT_NEAR((*a)[1].t(), 0.7, 1e-12);
    EXPECT_EQ((*a)[1].side(), 1);
    EXPECT_EQ((*a)[2].t(), 2.0);
    delete a;
}

TEST_F(BoundedTest, CurveSplitOfOpenIntcurve) {
    struct Case {
        double t;
        bool before, after;
    } const cases[] = {{3.0, true, true}, {0.0, false, true}, {6.0, true, false}};
    for (Case const &k : cases) {
        curve *c = new intcurve(new intcur_test::test_helix_cur(1.0, 0.2, 0.0, 6.0, 1e-6));
        curve *before = CUR_split(c, 0.0, 6.0, k.t);
        ASSERT_EQ(before != nullptr, k.before) << k.t;
        ASSERT_EQ(c != nullptr, k.after) << k.t;
        // Pieces that are not the whole curve end or start at t; each keeps an approximation.
        if (before) {
            EXPECT_NE(static_cast<intcurve *>(before)->cur(), nullptr);
            double const end = k.after ? k.t : 6.0;
            EXPECT_NEAR(before->param_range().end_pt(), end, 1e-9);
            expect_near(before->eval_position(end), position(cos(end), sin(end), 0.2 * end), 1e-9);
        }
        if (c) {
            EXPECT_NE(static_cast<intcurve *>(c)->cur(), nullptr);
            double const start = k.before ? k.t : 0.0;
            EXPECT_NEAR(c->param_range().start_pt(), start, 1e-9);
        }
        delete before;
        delete c;
    }
}

TEST_F(BoundedTest, CurveSplitOfPeriodicIntcurve) {
    intcurve *ic = new intcurve(new intcur_test::test_helix_cur(1.0, 0.0, 0.0, TWO_PI, 1e-6));
    ic->set_periodic();
    if (!ic->periodic()) {
        delete ic;
        GTEST_SKIP() << "the holder did not become periodic";
    }
    curve *c = ic;
    EXPECT_EQ(CUR_split(c, 0.0, TWO_PI, 1.0), nullptr);
    ASSERT_NE(c, nullptr);
    // The curve now starts at the split point.
    expect_near(c->eval_position(c->param_range().start_pt()), position(cos(1.0), sin(1.0), 0.0), 1e-6);
    delete c;
}
