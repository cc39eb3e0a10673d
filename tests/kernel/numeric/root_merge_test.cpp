// Sorting and merging of the root list.

#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using RootMergeTest = NumericTest;

// Adds a root at t (with a region end when end is not null) at the end of the list.
ROOT *put(test_function &fn, double t, FVAL_TYPE kind = FVAL_OTHER, double end = null) {
    ROOT *last = fn.first_root();
    while (last && last->next())
        last = last->next();
    ROOT *r = fn.new_root(fn.at(t, kind).copy(), end == null ? nullptr : fn.at(end).copy());
    fn.add_root(last, r);
    return r;
}

std::vector<double> params(test_function const &fn) {
    std::vector<double> ts;
    for (ROOT *r = fn.first_root(); r; r = r->next())
        ts.push_back(r->t());
    return ts;
}

TEST_F(RootMergeTest, OrderSortsAndKeepsEqualsInPlace) {
    test_function fn(line(0));
    put(fn, 0.5);
    ROOT *first_equal = put(fn, 0.2);
    put(fn, 0.9);
    ROOT *second_equal = put(fn, 0.2);
    put(fn, -1);
    fn.order();
    EXPECT_EQ(params(fn), (std::vector<double>{-1, 0.2, 0.2, 0.5, 0.9}));
    EXPECT_EQ(fn.first_root()->next(), first_equal);
    EXPECT_EQ(first_equal->next(), second_equal);
}

// Two plain crossings 1e-8 apart with slopes of one sign: one zero; the smaller |f| stays.
TEST_F(RootMergeTest, SameSlopeRootsKeepTheSmallerValue) {
    struct {
        double zero_at, survivor;
    } const cases[] = {{0.5, 0.5}, {0.5 + 1e-8, 0.5 + 1e-8}};
    for (auto const &c : cases) {
        test_function fn(line(c.zero_at));
        put(fn, 0.5);
        put(fn, 0.5 + 1e-8);
        fn.post_process();
        EXPECT_EQ(params(fn), (std::vector<double>{c.survivor}));
    }
}

// Two crossings with opposite slopes around a minimum inside the band: one touching zero.
TEST_F(RootMergeTest, OppositeSlopesAroundAZeroMinimumBecomeATangent) {
    test_function fn(parabola(1e-8, 0.5));
    ROOT *a = put(fn, 0.5 - 1e-4);
    ROOT *b = put(fn, 0.5 + 1e-4);
    a->set_types(ROOT_POSITIVE, ROOT_NOT_POSITIVE);
    b->set_types(ROOT_NOT_POSITIVE, ROOT_POSITIVE);
    fn.post_process();
    ASSERT_EQ(fn.root_count(), 1);
    ROOT *r = fn.first_root();
    EXPECT_NEAR(r->t(), 0.5, 1e-9);
    EXPECT_TRUE(r->fval()->is_tangent());
    EXPECT_EQ(r->entry_type(), ROOT_POSITIVE);
    EXPECT_EQ(r->leave_type(), ROOT_POSITIVE);
}

// Opposite slopes around a minimum below the band: both crossings stay.
TEST_F(RootMergeTest, DistinctCrossingsStay) {
    test_function fn(parabola(0.01, 0.5));
    put(fn, 0.4);
    put(fn, 0.6);
    fn.post_process();
    EXPECT_EQ(fn.root_count(), 2);
}

TEST_F(RootMergeTest, ARegionSwallowsARootInside) {
    test_function fn(band(0.3, 0.6));
    put(fn, 0.45);
    put(fn, 0.35, FVAL_OTHER, 0.55);
    fn.post_process();
    ASSERT_EQ(fn.root_count(), 1);
    EXPECT_EQ(fn.first_root()->t(), 0.35);
    ASSERT_NE(fn.first_root()->coi_region(), nullptr);
    EXPECT_EQ(fn.first_root()->coi_region()->t(), 0.55);
}

TEST_F(RootMergeTest, ATangentBeforeARegionStartsIt) {
    test_function fn(band(0.3, 0.6));
    put(fn, 0.32, FVAL_TANGENT);
    put(fn, 0.4, FVAL_OTHER, 0.55);
    fn.post_process();
    ASSERT_EQ(fn.root_count(), 1);
    EXPECT_EQ(fn.first_root()->t(), 0.32);
    ASSERT_NE(fn.first_root()->coi_region(), nullptr);
    EXPECT_EQ(fn.first_root()->coi_region()->t(), 0.55);
}

TEST_F(RootMergeTest, TwoRegionsJoin) {
    test_function fn(band(0.3, 0.6));
    put(fn, 0.31, FVAL_OTHER, 0.45);
    put(fn, 0.4, FVAL_OTHER, 0.58);
    fn.post_process();
    ASSERT_EQ(fn.root_count(), 1);
    EXPECT_EQ(fn.first_root()->coi_region()->t(), 0.58);
}

TEST_F(RootMergeTest, MergeDispatchOnBounds) {
    test_function fn(line(0.4));  // slopes of 1: nothing is flat
    {
        // A bound followed by a tangent: the bound stays.
        ROOT *b = put(fn, 0.4, FVAL_BOUND);
        ROOT *t = put(fn, 0.41, FVAL_TANGENT);
        t->set_types(ROOT_UNKNOWN, ROOT_POSITIVE);
        EXPECT_EQ(fn.merge_roots(b, t), b);
        EXPECT_EQ(fn.root_count(), 1);
        EXPECT_EQ(b->leave_type(), ROOT_POSITIVE);  // passed on to the unclassified side
        fn.strip();
    }
    {
        // A tangent followed by a bound: the bound stays.
        ROOT *t = put(fn, 0.4, FVAL_TANGENT);
        ROOT *b = put(fn, 0.41, FVAL_BOUND);
        t->set_types(ROOT_NOT_POSITIVE, ROOT_POSITIVE);
        b->set_types(ROOT_POSITIVE, ROOT_UNKNOWN);
        EXPECT_EQ(fn.merge_roots(t, b), b);
        EXPECT_EQ(fn.root_count(), 1);
        EXPECT_EQ(b->entry_type(), ROOT_POSITIVE);  // its own kind is kept
        EXPECT_EQ(b->leave_type(), ROOT_POSITIVE);
        fn.strip();
    }
}

TEST_F(RootMergeTest, APeriodicListClosesAcrossThePeriod) {
    test_function fn(sine());
    fn.per = TWO_PI;
    FVAL a = fn.at(0), b = fn.at(TWO_PI);
    fn.find_roots(a, b);
    ASSERT_EQ(fn.root_count(), 3);  // 0, pi and 2 pi
    fn.post_process();
    std::vector<double> ts = params(fn);
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_NEAR(ts[0], 0, 1e-12);
    EXPECT_NEAR(ts[1], PI, 1e-9);
}

struct never_merge : test_function {
    using test_function::test_function;
    bool unmergeable(ROOT *, ROOT *) override { return true; }
};

TEST_F(RootMergeTest, UnmergeablePairsAreNeverCrawled) {
    never_merge fn(band(0.3, 0.6));
    put(fn, 0.35);
    put(fn, 0.45);
    put(fn, 0.4);
    fn.post_process();
    EXPECT_EQ(params(fn), (std::vector<double>{0.35, 0.4, 0.45}));
    EXPECT_EQ(fn.calls(), 0);
}

TEST_F(RootMergeTest, AnErrorWhileMergingReachesTheCaller) {
    for (int after : {0, 1}) {
        test_function fn(band(0.3, 0.6));
        fn.per = 1.0;
        put(fn, 0.31);
        put(fn, 0.45);
        put(fn, 0.58);
        int n = 0;
        fn.before = [&](double) {
            if (n++ == after)
                sys_error(MATH_DOMAIN);
        };
        EXPECT_EQ(trapped([&] { fn.post_process(); }), MATH_DOMAIN) << after;
    }
}

}  // namespace
