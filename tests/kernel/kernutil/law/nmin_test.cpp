// The compass-search minimisers of laws of two and of n inputs, against closed forms and walks
// traced by hand from the search rules.

#include <float.h>
#include <math.h>

#include <vector>

#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/kernel/kernutil/law/solver_test_laws.h"

using law_test::counting_law;
using law_test::parse;
using law_test::point_law;

namespace {

// A power of two, as every step of the search is for a start step of 0.5 or 1.
bool power_of_two(double x) {
    int e = 0;
    return x > 0.0 && frexp(x, &e) == 0.5;
}

}  // namespace

// Each search from its start with its step; the walks that a stop law ends were traced by hand
// from the search rules: the neighbour the last move came from is not evaluated again, and
// after a step up v the one below counts as outside, so that no descent step is tried in that
// round.
TEST_F(LawTest, Nmin2DSearches) {
    double const smallest = 0.0;  // final step: 2 s for the first power of two s at most 1e-14
    struct search {
        char const *what;
        char const *f;
        char const *domain;  // null: positive at the start only
        char const *stop;    // may be null
        complex_number start;
        double step, max_distance;
        complex_number reached;
        double point_tol;
        int status;
        double value, value_tol;
        double final_step;  // or smallest
        int evaluations;    // of f with the start; -1 not counted
    } const searches[] = {
        {"paraboloid", "(X-1)^2+(Y-2)^2", "1", nullptr, {0.0, 0.0}, 0.5, 10.0, {1.0, 2.0}, 1e-9, 0, 0.0, 1e-18,
         smallest, -1},
        {"no neighbour inside", "X+Y", nullptr, nullptr, {0.3, -0.7}, 0.5, 10.0, {0.3, -0.7}, 0.0, 0, 0.3 - 0.7, 0.0,
         smallest, -1},
        // Down X with step 1: (-1, 0), then (-2, 0) with the step doubled, then (-4, 0), beyond
        // 2.5 from the start; the step, doubled again to 4, is stored as 8.
        {"leaves its distance", "X", "1", nullptr, {0.0, 0.0}, 1.0, 2.5, {-4.0, 0.0}, 0.0, -1, -4.0, 0.0, 8.0, 14},
        {"stop law met at the start", "(X-1)^2+(Y-2)^2", "1", "0", {3.0, 4.0}, 0.5, 10.0, {3.0, 4.0}, 0.0, 0, 8.0, 0.0,
         1.0, 1},
        {"moves -u", "X", "1", "X+2.5", {0.0, 0.0}, 1.0, 100.0, {-4.0, 0.0}, 0.0, 0, -4.0, 0.0, 8.0, 14},
        {"moves +u", "-X", "1", "2.5-X", {0.0, 0.0}, 1.0, 100.0, {4.0, 0.0}, 0.0, 0, -4.0, 0.0, 8.0, 14},
        {"moves -v", "Y", "1", "Y+2.5", {0.0, 0.0}, 1.0, 100.0, {0.0, -4.0}, 0.0, 0, -4.0, 0.0, 8.0, 14},
        {"moves +v: no descent step after it", "-Y", "1", "2.5-Y", {0.0, 0.0}, 1.0, 100.0, {0.0, 4.0}, 0.0, 0, -4.0,
         0.0, 8.0, 12},
    };
    for (search const &c : searches) {
        SCOPED_TRACE(c.what);
        std::vector<complex_number> seen;
        law_use inner(parse(c.f));
        law_use f(new counting_law(inner.get(), &seen));
        law_use inside(c.domain ? parse(c.domain) : new point_law(c.start));
        law_use stop(c.stop ? parse(c.stop) : nullptr);
        double value = 0.0, step = 0.0;
        int status = 7;
        complex_number const p =
            Nmin2D(f.get(), inside.get(), c.start, c.step, c.max_distance, &value, &step, &status, stop.get());
        EXPECT_NEAR(p.re, c.reached.re, c.point_tol);
        EXPECT_NEAR(p.im, c.reached.im, c.point_tol);
        EXPECT_EQ(status, c.status);
        EXPECT_NEAR(value, c.value, c.value_tol);
        if (c.final_step == smallest) {
            EXPECT_TRUE(power_of_two(step)) << step;
            EXPECT_LE(step, 2e-14);
            EXPECT_GT(step, 0.5e-14);
        } else {
            EXPECT_EQ(step, c.final_step);
        }
        if (c.evaluations >= 0) {
            EXPECT_EQ(static_cast<int>(seen.size()), c.evaluations);
            int at_start = 0;
            for (complex_number const &z : seen)
                at_start += z.re == c.start.re && z.im == c.start.im;
            EXPECT_EQ(at_start, 1);
        }
    }
}

TEST_F(LawTest, NminNDFindsTheMinimumOfAParaboloid) {
    struct bowl {
        char const *f;
        double x, y, z;
    } const bowls[] = {
        {"(X-1)^2+(Y+2)^2+(Z-3)^2", 1.0, -2.0, 3.0},
        // Far from the start: there is no distance limit.
        {"(X-100)^2+Y^2+2*(Z+40)^2", 100.0, 0.0, -40.0},
    };
    for (bowl const &b : bowls) {
        SCOPED_TRACE(b.f);
        law_use f(parse(b.f));
        law_use inside(parse("1"));
        double const zero[3] = {0.0, 0.0, 0.0}, half[3] = {0.5, 0.5, 0.5};
        nvector start(zero, 3), steps(half, 3), final_steps;
        double value = -1.0;
        nvector const p = NminND(f.get(), inside.get(), start, steps, &value, &final_steps, -DBL_MAX);
        ASSERT_EQ(p.count(), 3);
        EXPECT_NEAR(p[0], b.x, 1e-9);
        EXPECT_NEAR(p[1], b.y, 1e-9);
        EXPECT_NEAR(p[2], b.z, 1e-9);
        EXPECT_LT(value, 1e-17);
        ASSERT_EQ(final_steps.count(), 3);
        EXPECT_LE(final_steps.max(), 2e-14);
        EXPECT_GT(final_steps.max(), 0.0);
    }
}

TEST_F(LawTest, NminNDStopsBelowTheStopValue) {
    law_use f(parse("(X-1)^2+(Y+2)^2+(Z-3)^2"));
    law_use inside(parse("1"));
    double const zero[3] = {0.0, 0.0, 0.0}, half[3] = {0.5, 0.5, 0.5};
    nvector start(zero, 3), steps(half, 3);
    double value = -1.0;
    nvector p = NminND(f.get(), inside.get(), start, steps, &value, nullptr, 0.25);
    EXPECT_LT(value, 0.25);
    // It stopped there, well short of the minimum, and the value is the value at the point.
    EXPECT_GT(value, 1e-6);
    EXPECT_DOUBLE_EQ(f->evaluate_NV(p), value);
}

TEST_F(LawTest, NminNDKeepsToTheDomain) {
    // The minimum (1, -2, 3) lies outside X <= 0.5: the search ends on that border.
    law_use f(parse("(X-1)^2+(Y+2)^2+(Z-3)^2"));
    law_use inside(parse("X<=0.5"));
    double const zero[3] = {0.0, 0.0, 0.0}, half[3] = {0.25, 0.25, 0.25};
    nvector start(zero, 3), steps(half, 3);
    double value = -1.0;
    nvector const p = NminND(f.get(), inside.get(), start, steps, &value, nullptr, -DBL_MAX);
    EXPECT_LE(p[0], 0.5);
    EXPECT_NEAR(p[0], 0.5, 1e-6);
    EXPECT_NEAR(p[1], -2.0, 1e-6);
    EXPECT_NEAR(p[2], 3.0, 1e-6);
    EXPECT_NEAR(value, 0.25, 1e-6);
}
