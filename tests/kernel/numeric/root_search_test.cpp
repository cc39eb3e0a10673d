// find_roots: every zero of an interval with the sign of f on either side.

#include "kernel/numeric/function.h"

#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using RootSearchTest = NumericTest;

constexpr int POS = ROOT_POSITIVE, NPOS = ROOT_NOT_POSITIVE, UNK = ROOT_UNKNOWN;

struct expected_root {
    double t;
    int entry, leave;
    double coi_end;  // null for a point root
    bool tangent;
};

struct search_case {
    char const *name;
    eval_fn f;
    double lo, hi;
    std::vector<expected_root> roots;
    double tol;
};

TEST_F(RootSearchTest, ZerosAndSidesAgainstClosedForms) {
    search_case const cases[] = {
        {"line", line(0.3), 0, 1, {{0.3, NPOS, POS, null, false}}, 1e-9},
        {"sine crossings", sine(), 0.5, 10,
         {{PI, POS, NPOS, null, false}, {2 * PI, NPOS, POS, null, false}, {3 * PI, POS, NPOS, null, false}}, 1e-9},
        {"two crossings of a parabola", parabola(0.25), -1, 1,
         {{-0.5, POS, NPOS, null, false}, {0.5, NPOS, POS, null, false}}, 1e-9},
        {"parabola above the band", parabola(-0.25), -1, 1, {}, 0},
        // The minimum lies within the band: one touching zero, positive on both sides.
        {"parabola touching", parabola(1e-7), -1, 1, {{0.0, POS, POS, null, true}}, 1e-9},
        // Zero ends with opposite slopes: the extreme between them is searched, no third root.
        {"zero ends", sine(), 0, PI, {{0.0, UNK, POS, null, false}, {PI, POS, UNK, null, false}}, 1e-12},
        // Inside a zero stretch with flat ends: one root covering the interval.
        {"coincident", band(0.3, 0.6), 0.35, 0.55, {{0.35, UNK, UNK, 0.55, false}}, 0},
        // A zero within epsilon of the end: found inside and at the end, kept once.
        {"zero near an end", line(1 - 2e-7), 0, 1, {{1 - 2e-7, NPOS, UNK, null, false}}, 1e-9},
    };
    for (auto const &c : cases) {
        test_function fn(c.f);
        FVAL a = fn.at(c.lo), b = fn.at(c.hi);
        fn.find_roots(a, b);
        EXPECT_FALSE(fn.aborted()) << c.name;
        EXPECT_FALSE(fn.step_limit_reached()) << c.name;
        EXPECT_EQ(fn.calls_to_find_roots(), 1);
        ASSERT_EQ(fn.root_count(), (int)c.roots.size()) << c.name;
        ROOT *r = fn.first_root();
        for (auto const &e : c.roots) {
            EXPECT_NEAR(r->t(), e.t, c.tol) << c.name;
            EXPECT_EQ(r->entry_type(), e.entry) << c.name << " at " << e.t;
            EXPECT_EQ(r->leave_type(), e.leave) << c.name << " at " << e.t;
            if (e.coi_end == null) {
                EXPECT_EQ(r->coi_region(), nullptr) << c.name;
            } else {
                ASSERT_NE(r->coi_region(), nullptr) << c.name;
                EXPECT_EQ(r->coi_region()->t(), e.coi_end) << c.name;
            }
            EXPECT_EQ(r->fval()->is_tangent(), e.tangent) << c.name;
            // The kinds agree with the sign of f just beside the root.
            double const side = 1e-3;
            if (e.entry != UNK && e.coi_end == null) {
                EXPECT_EQ(fn.at(e.t - side).value() > 0, e.entry == POS) << c.name;
            }
            if (e.leave != UNK && e.coi_end == null) {
                EXPECT_EQ(fn.at(e.t + side).value() > 0, e.leave == POS) << c.name;
            }
            r = r->next();
        }
    }
}

TEST_F(RootSearchTest, TaylorBoundsSkipTheSearch) {
    // t^2 + 1 on [-0.1, 0.1]: all four Taylor estimates stay above the band.
    test_function fn(parabola(-1));
    FVAL a = fn.at(-0.1), b = fn.at(0.1);
    fn.find_roots(a, b);
    EXPECT_EQ(fn.root_count(), 0);
    EXPECT_EQ(fn.calls(), 0);
}

TEST_F(RootSearchTest, SearchesAppendAndCount) {
    test_function fn(sine());
    FVAL a = fn.at(0.5), b = fn.at(4), c = fn.at(4), d = fn.at(7);
    fn.find_roots(a, b);
    fn.find_roots(c, d);
    EXPECT_EQ(fn.calls_to_find_roots(), 2);
    ASSERT_EQ(fn.root_count(), 2);
    EXPECT_NEAR(fn.first_root()->t(), PI, 1e-9);
    EXPECT_NEAR(fn.first_root()->next()->t(), 2 * PI, 1e-9);
}

// The step limit keeps a fast oscillation from running on: the search says so.
TEST_F(RootSearchTest, TheStepLimitIsReported) {
    test_function fn(sine(200));
    FVAL a = fn.at(0.0), b = fn.at(10.01);
    fn.find_roots(a, b);
    EXPECT_TRUE(fn.step_limit_reached());
    EXPECT_LT(fn.root_count(), 637);  // 638 zeros exist
    EXPECT_GT(fn.root_count(), 0);
    // The roots found are zeros of the function, in order.
    double prev = -1;
    // (the first root is the zero end)
    for (ROOT *r = fn.first_root(); r; r = r->next()) {
        EXPECT_NEAR(sin(200 * r->t()), 0, 1e-6);
        EXPECT_GT(r->t(), prev);
        prev = r->t();
    }
    // A search that needs few steps clears the report.
    FVAL c = fn.at(0.0), d = fn.at(0.01);
    fn.find_roots(c, d);
    EXPECT_FALSE(fn.step_limit_reached());
    FVAL e = fn.at(0.0), f = fn.at(10.01);
    fn.find_roots(e, f);
    EXPECT_TRUE(fn.step_limit_reached());
    fn.strip();
    EXPECT_FALSE(fn.step_limit_reached());
}

// A search started from inside fval leaves the outer search as it would have run alone.
TEST_F(RootSearchTest, NestedSearchesAreIndependent) {
    test_function plain(sine(200));
    FVAL a = plain.at(0.0), b = plain.at(10.01);
    plain.find_roots(a, b);
    std::vector<double> alone;
    for (ROOT *r = plain.first_root(); r; r = r->next())
        alone.push_back(r->t());

    test_function inner(sine(3));
    test_function outer(sine(200));
    int inner_roots = 0;
    outer.before = [&](double) {
        inner.strip();
        FVAL c = inner.at(0.0), d = inner.at(3.5);
        inner.find_roots(c, d);
        FVAL e = inner.at(0.2), g = inner.at(0.9);
        inner.monotonic(e, g);
        FVAL *out = nullptr;
        FVAL h = inner.at(1.0);
        inner.crawl(h, 1.5, out);
        inner_roots = inner.root_count();
    };
    FVAL oa = outer.at(0.0), ob = outer.at(10.01);
    outer.find_roots(oa, ob);
    EXPECT_EQ(inner_roots, 4);  // 0, pi/3, 2 pi/3 and pi
    std::vector<double> nested;
    for (ROOT *r = outer.first_root(); r; r = r->next())
        nested.push_back(r->t());
    EXPECT_EQ(nested, alone);
    EXPECT_EQ(outer.step_limit_reached(), plain.step_limit_reached());
}

// An error raised by fval reaches the caller with its number; the sanitizer build checks that
// no temporary value or root is left behind.
TEST_F(RootSearchTest, AnErrorInFvalReachesTheCaller) {
    for (int after : {0, 1, 3, 6, 10, 20}) {
        test_function fn(sine());
        int n = 0;
        fn.before = [&](double) {
            if (n++ == after)
                sys_error(MATH_DOMAIN);
        };
        FVAL a = fn.at(0.5), b = fn.at(10.01);
        EXPECT_EQ(trapped([&] { fn.find_roots(a, b); }), MATH_DOMAIN) << after;
        // The function can search again afterwards.
        fn.before = nullptr;
        fn.strip();
        fn.find_roots(a, b);
        EXPECT_EQ(fn.root_count(), 3);
    }
}

TEST_F(RootSearchTest, AnAbortStopsWithTheCodeSet) {
    test_function fn(sine());
    fn.abort_at = [](double t) { return t > 5 ? 1 : 0; };
    FVAL a = fn.at(0.5), b = fn.at(10.01);
    fn.find_roots(a, b);
    EXPECT_TRUE(fn.aborted());
    for (ROOT *r = fn.first_root(); r; r = r->next())
        EXPECT_NEAR(sin(r->t()), 0, 1e-9);
}

}  // namespace
