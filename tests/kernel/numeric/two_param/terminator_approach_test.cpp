#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/step.h"
#include "two_param_test_support.h"

namespace {

using TerminatorApproach = TwoParam;

analytic rising_line() {
    return [](double, double v) { return derivs{{0.5 - v, 0, -1, 0, 0, 0, 0, 0, 0, 0}}; };
}

TEST_F(TerminatorApproach, StartWithoutASafePointIsAbandonedAndChangesNothing) {
    test_fn fn(saddle());
    TERMINATOR *t = nullptr;
    {
        std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
        t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    }
    ASSERT_NE(t, nullptr);
    // Nothing can be evaluated away from the crossing.
    fn.fails = [](par_pos const &p) { return p.u != 0.5 || p.v != 0.5; };
    STEP s(*t, 1, t->tangent(0), 0);
    EXPECT_EQ(s.type(), EXP_STEP_ABANDONED);
    for (int i = 0; i < t->n_branch(); ++i) {
        EXPECT_EQ(t->safe_point(i), nullptr) << i;
        EXPECT_FALSE(t->visited(i)) << i;
    }
    EXPECT_EQ(fn.curves(), nullptr);
    EXPECT_EQ(fn.error_count(), 0);
    EXPECT_EQ(fn.explore_help_point(*t, 4, t->tangent(0), nullptr), EXP_STEP_ABANDONED);
    EXPECT_EQ(fn.curves(), nullptr);
}

TEST_F(TerminatorApproach, SafePointIsStoredAndAnsweredAgainWithoutEvaluation) {
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    ASSERT_NE(t, nullptr);
    par_dir dir = t->tangent(0);
    STEP first(*t, 1, dir, 0);
    ASSERT_EQ(first.type(), EXP_STEP_CONTINUE);
    FVAL_2V *held = t->safe_point(0);
    ASSERT_NE(held, nullptr);
    // On the branch, ahead of the crossing, within the safe distance's reach.
    par_vec off = held->uv() - par_pos(0.5, 0.5);
    EXPECT_GT(off % par_vec(dir), 0.0);
    EXPECT_LT(off.len(), 0.02);
    EXPECT_NEAR(fabs(off.u * off.v), 0.0, 1e-12);  // on one of the lines u = 0.5, v = 0.5
    EXPECT_EQ(first.A()->uv().u, held->uv().u);
    EXPECT_EQ(first.A()->uv().v, held->uv().v);
    int before = fn.evaluations;
    STEP second(*t, 1, dir, 0);
    EXPECT_EQ(fn.evaluations, before);
    EXPECT_EQ(second.A()->uv().u, held->uv().u);
    EXPECT_EQ(second.A()->uv().v, held->uv().v);
}

TEST_F(TerminatorApproach, ArrivalFarOffTheMarchingDirectionShortensTheStep) {
    test_fn fn(rising_line());
    std::unique_ptr<FVAL_2V> tv(value_at(&fn, rising_line(), par_pos(0.35, 0.5)));
    par_dir across(0, 1);
    TERMINATOR *t = fn.add_terminator(*tv, null, NULL_REF, 1, &across);
    ASSERT_NE(t, nullptr);
    HELP_POINT start(value_at(&fn, rising_line(), par_pos(0.3, 0.5)), null);
    STEP s(start, 0, par_dir(1, 0), 0);
    double L = s.target().len();
    ASSERT_GT(L, 0.05);
    s.check_terminator(*t);
    // It reached the terminator's position (0.05 away) and then backed off to 0.9 of that.
    EXPECT_NEAR(s.target().len(), 0.9 * 0.05, 1e-12);
    EXPECT_EQ(s.B(), nullptr);
    EXPECT_EQ(s.type(), EXP_STEP_CONTINUE);
    EXPECT_EQ(s.end_point(), nullptr);
}

TEST_F(TerminatorApproach, ArrivalAlongABranchEndsAtItsSafePoint) {
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    HELP_POINT start(value_at(&fn, saddle(), par_pos(0.3, 0.5)), null);
    STEP s(start, 0, par_dir(1, 0), 0);
    s.check_terminator(*t);
    ASSERT_EQ(s.type(), EXP_STEP_TERMINATOR);
    EXPECT_EQ(s.end_point(), t);
    ASSERT_NE(s.B(), nullptr);
    // Short of the crossing on the line v = 0.5.
    EXPECT_NEAR(s.B()->uv().v, 0.5, 1e-12);
    EXPECT_LT(s.B()->uv().u, 0.5);
    EXPECT_GT(s.B()->uv().u, 0.48);
    // The end it arrives by runs back towards the start.
    int b = s.end_terminator_branch();
    ASSERT_GE(b, 0);
    EXPECT_LT(t->tangent(b).u, -0.99);
    EXPECT_NE(t->safe_point(b), nullptr);
}

TEST_F(TerminatorApproach, SeekFindsTheCrossingAheadAndRecordsIt) {
    test_fn fn(saddle());
    HELP_POINT start(value_at(&fn, saddle(), par_pos(0.3, 0.5)), null);
    STEP s(start, 0, par_dir(1, 0), 0);
    FVAL_2V &tp = s.seek_turning_point();
    ASSERT_FALSE(is_null_ref(tp));
    EXPECT_NEAR(tp.uv().u, 0.5, 1e-9);
    EXPECT_NEAR(tp.uv().v, 0.5, 1e-9);
    TERMINATOR &T = s.process_turning_point(tp);
    ASSERT_FALSE(is_null_ref(T));
    EXPECT_EQ(fn.terminators(), &T);
    // Found again, it is not new.
    FVAL_2V &again = s.seek_turning_point();
    ASSERT_FALSE(is_null_ref(again));
    EXPECT_TRUE(is_null_ref(s.process_turning_point(again)));
    EXPECT_EQ(fn.terminators()->next(), nullptr);
}

TEST_F(TerminatorApproach, SeekGivesUpWhenTheAxisIsOutOfReach) {
    // On the circle of radius 0.3 the conic's axis lies 0.3 away, beyond a third of the step.
    test_fn fn(circle(0.3));
    HELP_POINT start(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)), null);
    STEP s(start, 0, par_dir(0, 1), 0);
    ASSERT_LT(0.33 * s.target().len(), 0.3);
    EXPECT_TRUE(is_null_ref(s.seek_turning_point()));
}

}  // namespace

namespace {

// A terminator whose safe distance is far larger than the step allows.
class wide_safe_fn : public test_fn {
public:
    using test_fn::test_fn;
    double terminator_safe_distance(TERMINATOR &) override { return 1.0; }
};

TEST_F(TerminatorApproach, SafePointTrialsStayWithinHalfTheTarget) {
    wide_safe_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    fn.log.clear();
    // The first target of a march from a terminator is 0.1 long: trials reach 0.05 at most.
    STEP s(*t, 1, t->tangent(1), 1);  // an odd end is marched backwards
    ASSERT_EQ(s.type(), EXP_STEP_CONTINUE);
    ASSERT_FALSE(fn.log.empty());
    for (par_pos const &p : fn.log) {
        EXPECT_LE(fabs(p.u - 0.5), 0.05 + 1e-12);
        EXPECT_LE(fabs(p.v - 0.5), 0.05 + 1e-12);
    }
    // The first trial lies at 0.4 of that reach, on the branch, and is taken.
    EXPECT_NEAR((s.A()->uv() - par_pos(0.5, 0.5)).len(), 0.02, 1e-12);
    EXPECT_GT(par_vec(s.A()->uv() - par_pos(0.5, 0.5)) % par_vec(t->tangent(1)), 0.0);
}

}  // namespace

namespace {

TEST_F(TerminatorApproach, ClosedZeroIsSearchedForASecondOrderPointUnlessListed) {
    // x² + y²: a zero at the centre only, where the conic is a circle.
    for (int listed = 0; listed < 2; ++listed) {
        test_fn fn(circle(0.0));
        HELP_POINT start(value_at(&fn, circle(0.0), par_pos(0.45, 0.5)), null);
        STEP s(start, 0, par_dir(0, 1), 0);
        std::unique_ptr<FVAL_2V> centre(value_at(&fn, circle(0.0), par_pos(0.5, 0.5)));
        if (listed) {
            ASSERT_NE(fn.add_terminator(*centre, null, NULL_REF, 0, nullptr), nullptr);
        }
        int before = fn.evaluations;
        EXPECT_TRUE(is_null_ref(s.process_turning_point(*centre)));
        EXPECT_EQ(fn.evaluations > before, !listed) << listed;
        // A closed zero is not a terminator.
        EXPECT_EQ(fn.terminators() != nullptr, listed != 0);
    }
}

}  // namespace
