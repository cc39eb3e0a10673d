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

TEST_F(LawTest, Nmin2DFindsTheMinimumOfAParaboloid) {
    law_use f(parse("(X-1)^2+(Y-2)^2"));
    law_use inside(parse("1"));
    double value = -1.0, step = -1.0;
    int status = 7;
    complex_number const p = Nmin2D(f.get(), inside.get(), complex_number(0.0, 0.0), 0.5, 10.0, &value, &step, &status, nullptr);
    EXPECT_NEAR(p.re, 1.0, 1e-9);
    EXPECT_NEAR(p.im, 2.0, 1e-9);
    EXPECT_EQ(status, 0);
    EXPECT_LT(value, 1e-18);
    EXPECT_GE(value, 0.0);
    // The search ends once the step s is at most 1e-14, and stores 2 s.
    EXPECT_TRUE(power_of_two(step)) << step;
    EXPECT_LE(step, 2e-14);
    EXPECT_GT(step, 0.5e-14);
}

TEST_F(LawTest, Nmin2DWithNoNeighbourInsideReturnsTheStart) {
    complex_number const start(0.3, -0.7);
    law_use f(parse("X+Y"));
    law_use inside(new point_law(start));
    double value = 0.0, step = 0.0;
    int status = 7;
    complex_number const p = Nmin2D(f.get(), inside.get(), start, 0.5, 10.0, &value, &step, &status, nullptr);
    EXPECT_EQ(p.re, start.re);
    EXPECT_EQ(p.im, start.im);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(value, start.re + start.im);
    // Halved every round from 0.5 until at most 1e-14.
    EXPECT_TRUE(power_of_two(step)) << step;
    EXPECT_LE(step, 2e-14);
    EXPECT_GT(step, 0.5e-14);
}

TEST_F(LawTest, Nmin2DStopsAtOnceBeyondItsDistance) {
    // Down X from (0, 0) with step 1: (-1, 0), then (-2, 0) and the step doubles, then (-4, 0),
    // 4 from the start, beyond 2.5; the doubled step 4 is stored as 8.
    law_use f(parse("X"));
    law_use inside(parse("1"));
    double value = 0.0, step = 0.0;
    int status = 0;
    complex_number const p = Nmin2D(f.get(), inside.get(), complex_number(0.0, 0.0), 1.0, 2.5, &value, &step, &status, nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(p.re, -4.0);
    EXPECT_EQ(p.im, 0.0);
    EXPECT_EQ(value, -4.0);
    EXPECT_EQ(step, 8.0);
}

// Walks traced by hand from the rules, each from (0, 0) with step 1, stopped by a stop law:
// the neighbour the last move came from is not evaluated again, and after a step up v the one
// below counts as outside, so that no descent step is tried in that round.
TEST_F(LawTest, Nmin2DEvaluatesOnlyWhatTheWalkNeeds) {
    struct walk {
        char const *f;
        char const *stop;
        double u, v;      // the point reached
        int evaluations;  // of f, the start included
    } const walks[] = {
        {"X", "X+2.5", -4.0, 0.0, 14},   // moves -u, -u, -u: the point +u is never evaluated again
        {"-X", "2.5-X", 4.0, 0.0, 14},   // moves +u
        {"Y", "Y+2.5", 0.0, -4.0, 14},   // moves -v: the point above keeps its value
        {"-Y", "2.5-Y", 0.0, 4.0, 12},   // moves +v: the point below is outside, no descent step
    };
    for (walk const &w : walks) {
        SCOPED_TRACE(w.f);
        std::vector<complex_number> seen;
        law_use inner(parse(w.f));
        law_use f(new counting_law(inner.get(), &seen));
        law_use inside(parse("1"));
        law_use stop(parse(w.stop));
        double value = 0.0, step = 0.0;
        int status = 7;
        complex_number const p = Nmin2D(f.get(), inside.get(), complex_number(0.0, 0.0), 1.0, 100.0, &value, &step, &status, stop.get());
        EXPECT_EQ(p.re, w.u);
        EXPECT_EQ(p.im, w.v);
        EXPECT_EQ(value, -4.0);
        EXPECT_EQ(step, 8.0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(static_cast<int>(seen.size()), w.evaluations);
        int at_start = 0;
        for (complex_number const &z : seen)
            at_start += z.re == 0.0 && z.im == 0.0;
        EXPECT_EQ(at_start, 1);
    }
}

TEST_F(LawTest, Nmin2DStopLawMetAtTheStartEvaluatesOnce) {
    std::vector<complex_number> seen;
    law_use inner(parse("(X-1)^2+(Y-2)^2"));
    law_use f(new counting_law(inner.get(), &seen));
    law_use inside(parse("1"));
    law_use stop(parse("0"));
    double value = 0.0, step = 0.0;
    int status = 7;
    complex_number const p = Nmin2D(f.get(), inside.get(), complex_number(3.0, 4.0), 0.5, 10.0, &value, &step, &status, stop.get());
    EXPECT_EQ(p.re, 3.0);
    EXPECT_EQ(p.im, 4.0);
    EXPECT_EQ(value, 8.0);
    EXPECT_EQ(step, 1.0);
    EXPECT_EQ(seen.size(), 1u);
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
