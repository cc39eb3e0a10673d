// The crawls along a zero stretch and the outward step search.

#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using CrawlTest = NumericTest;

// Zero up to 0.5, just outside the band on (0.5, 0.5 + 1e-7], far outside beyond: a cliff
// that only small steps find the edge of.
eval_fn cliff() {
    return [](double t, double &f, double &d1, double &d2) {
        f = t <= 0.5 ? 0 : (t <= 0.5 + 1e-7 ? 1.5e-6 : 1);
        d1 = 0;
        d2 = 0;
    };
}

TEST_F(CrawlTest, BothCrawlsCrossAZeroStretch) {
    test_function fn(band(0.3, 0.6));
    FVAL a = fn.at(0.35), b = fn.at(0.55);
    FVAL *out = nullptr;
    EXPECT_EQ(fn.crawl(a, b, out), FUN_CRAWL_REACHED);
    EXPECT_EQ(out, &b);
    EXPECT_EQ(fn.approximate_derivatives(), 1);  // set again afterwards
    EXPECT_EQ(fn.crawl(a, 0.55, out), FUN_CRAWL_REACHED);
    EXPECT_EQ(out->t(), 0.55);
    EXPECT_EQ(fn.crawl(b, 0.35, out), FUN_CRAWL_REACHED);  // backwards
    EXPECT_EQ(out->t(), 0.35);
    EXPECT_TRUE(fn.coincident_region(a, b));
    // Ends closer than resnor never bound a coincident region.
    FVAL c = fn.at(0.35 + 0.5 * resnor);
    EXPECT_FALSE(fn.coincident_region(a, c));
    EXPECT_EQ(fn.crawl(a, c, out), FUN_CRAWL_REACHED);
    EXPECT_EQ(out, &c);
}

TEST_F(CrawlTest, LeavingTheBandFindsTheExit) {
    // The band is left where |(t - 0.6)^3| or |(t - 0.3)^3| reaches 1e-6: 0.01 beyond.
    struct {
        double from, to, edge;
    } const cases[] = {{0.35, 0.9, 0.61}, {0.5, 0.1, 0.29}};
    for (auto const &c : cases) {
        test_function fn(band(0.3, 0.6));
        FVAL a = fn.at(c.from);
        FVAL *out = nullptr;
        EXPECT_EQ(fn.crawl(a, c.to, out), FUN_CRAWL_LEFT);
        EXPECT_GE(fabs(out->value()), fn.epsilon());
        EXPECT_LE(fabs(out->value()), 2 * fn.epsilon());
        EXPECT_NEAR(out->t(), c.edge, 3e-3);
        if (c.to > c.from) {
            FVAL b = fn.at(c.to);
            EXPECT_EQ(fn.crawl(a, b, out), FUN_CRAWL_LEFT);
            EXPECT_LE(fabs(out->value()), 2 * fn.epsilon());
            EXPECT_NEAR(out->t(), c.edge, 3e-3);
        }
    }
}

TEST_F(CrawlTest, AStoppingAbortGivesTheLastGoodValue) {
    test_function fn(band(0.3, 0.6));
    fn.abort_at = [](double t) { return t > 0.4 ? 1 : 0; };
    FVAL a = fn.at(0.35), b = fn.at(0.55);
    FVAL *out = nullptr;
    EXPECT_EQ(fn.crawl(a, b, out), FUN_CRAWL_ABORTED);
    EXPECT_LE(out->t(), 0.4);
    EXPECT_TRUE(fn.zero(*out));
    fn.reset_abort();
    EXPECT_EQ(fn.crawl(a, 0.55, out), FUN_CRAWL_ABORTED);
    EXPECT_LE(out->t(), 0.4);
}

TEST_F(CrawlTest, ARetryAbortStepsBackAndGoesOn) {
    for (int one_value = 0; one_value < 2; ++one_value) {
        test_function fn(band(0.3, 0.6));
        int aborts = 0;
        double aborted_at = 0;
        fn.abort_at = [&](double t) {
            if (t > 0.4 && aborts == 0) {
                ++aborts;
                aborted_at = t;
                return 2;
            }
            return 0;
        };
        FVAL a = fn.at(0.35), b = fn.at(0.55);
        FVAL *out = nullptr;
        FUN_CRAWL_CODE r = one_value ? fn.crawl(a, 0.55, out) : fn.crawl(a, b, out);
        EXPECT_EQ(r, FUN_CRAWL_REACHED);
        EXPECT_EQ(aborts, 1);
        // The trial after the abort lies between the last good parameter and the failed one.
        size_t i = 0;
        while (fn.trials[i] != aborted_at)
            ++i;
        ASSERT_LT(i + 1, fn.trials.size());
        EXPECT_LT(fn.trials[i + 1], aborted_at);
        EXPECT_GT(fn.trials[i + 1], 0.35);
    }
}

TEST_F(CrawlTest, RetriesEndAfterFourHalvings) {
    test_function fn(band(0.3, 0.6));
    int aborts = 0;
    fn.abort_at = [&](double t) {
        if (t > 0.355) {
            ++aborts;
            return 2;
        }
        return 0;
    };
    FVAL a = fn.at(0.35), b = fn.at(0.55);
    FVAL *out = nullptr;
    // Trials at 0.45, then 0.4, 0.375, 0.3625 and 0.35625: all fail.
    EXPECT_EQ(fn.crawl(a, b, out), FUN_CRAWL_ABORTED);
    EXPECT_EQ(aborts, 5);
    EXPECT_EQ(out->t(), 0.35);
}

// Past ten back-offs the two-value crawl goes on while its trials stay beyond resnor and so
// finds the narrow exit; the one-value crawl gives up at its eleventh back-off.
TEST_F(CrawlTest, TheTwoCrawlsGiveUpDifferently) {
    test_function fn(cliff());
    FVAL a = fn.at(0.35), b = fn.at(0.8);
    FVAL *out = nullptr;
    EXPECT_EQ(fn.crawl(a, b, out), FUN_CRAWL_LEFT);
    EXPECT_GT(out->t(), 0.5);
    EXPECT_LE(out->t(), 0.5 + 1e-7);
    EXPECT_EQ(fn.crawl(a, 0.8, out), FUN_CRAWL_GAVE_UP);
    EXPECT_LE(out->t(), 0.5);
    EXPECT_TRUE(fn.zero(*out));
}

TEST_F(CrawlTest, StepFromAValueGrowsUntilTheLimit) {
    test_function fn(line(0));
    FVAL a = fn.at(0.1), b = fn.at(0.2);
    FVAL *v = fn.step_from_fval(a, b, 1.0, null);
    ASSERT_NE(v, nullptr);
    EXPECT_GE(v->value(), 1.0);
    // Steps double from 0.1: 0.3, 0.5, 0.9, 1.7.
    EXPECT_EQ(fn.trials, (std::vector<double>{0.2 + 0.1, 0.3 + 0.2, 0.5 + 0.4, 0.9 + 0.8}));
    fn.clear_trials();
    FVAL c = fn.at(1.5);
    EXPECT_EQ(fn.step_from_fval(a, c, 1.0, null), nullptr);
    EXPECT_EQ(fn.calls(), 0);
    // A value that shrinks stops the steps at once.
    FVAL d = fn.at(0.3), e = fn.at(0.2);
    FVAL *w = fn.step_from_fval(d, e, 1.0, null);
    ASSERT_NE(w, nullptr);
    EXPECT_DOUBLE_EQ(w->t(), 0.1);
}

TEST_F(CrawlTest, StepFromAValueAfterAborts) {
    test_function fn(line(0));
    fn.abort_at = [](double t) { return t > 0.6 ? 2 : 0; };
    FVAL a = fn.at(0.1), b = fn.at(0.2);
    FVAL *v = fn.step_from_fval(a, b, 1.0, null);
    // The steps stop growing at the failures; the value at the last base point comes back.
    ASSERT_NE(v, nullptr);
    EXPECT_LE(v->t(), 0.6);
    EXPECT_GT(v->t(), 0.2);
    EXPECT_FALSE(fn.aborted());
}

TEST_F(CrawlTest, AnErrorInACrawlReachesTheCaller) {
    for (int after : {0, 3, 10}) {
        test_function fn(cliff());
        int n = 0;
        fn.before = [&](double) {
            if (n++ == after)
                sys_error(MATH_DOMAIN);
        };
        FVAL a = fn.at(0.35), b = fn.at(0.8);
        FVAL *out = nullptr;
        EXPECT_EQ(trapped([&] { fn.crawl(a, b, out); }), MATH_DOMAIN);
        n = 0;
        EXPECT_EQ(trapped([&] { fn.crawl(a, 0.8, out); }), MATH_DOMAIN);
    }
}

}  // namespace
