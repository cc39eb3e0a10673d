#include "kernel/numeric/two_param/step.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <type_traits>

#include "kernel/kernutil/option/option.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "two_param_test_support.h"

// Reaches the planning members of a step.
class STEP_probe {
public:
    static void set_target_pbox(STEP &s, double w) { s.set_target_pbox(w); }
    static void adjust_target(STEP &s, double h, double w) { s.adjust_target(h, w); }
    static void drop_B(STEP &s) { s.drop_B(); }
    static void evaluate_B(STEP &s) { s.evaluate_B(); }
};

namespace {

using Step = TwoParam;

// 0.5 - v: the line v = 0.5, along which the curve tangent (-fv, fu) is +u.
analytic rising_line() {
    return [](double, double v) { return derivs{{0.5 - v, 0, -1, 0, 0, 0, 0, 0, 0, 0}}; };
}

// A function whose step length and judge are fixed by the test.
class fixed_rules_fn : public test_fn {
public:
    double length = 0.2;
    int flag = 0;
    double judgement = 0.0;
    using test_fn::test_fn;
    double steplength(STEP &, int &f) override {
        f = flag;
        return length;
    }
    double judge_step(STEP &) override { return judgement; }
};

TEST_F(Step, StepsAreNotCopied) {
    // A step owns A and B.
    EXPECT_FALSE(std::is_copy_constructible_v<STEP>);
    EXPECT_FALSE(std::is_copy_assignable_v<STEP>);
}

TEST_F(Step, TargetBoxIsTheBoxOfTheControlCone) {
    test_fn fn(rising_line());
    std::unique_ptr<FVAL_2V> a(value_at(&fn, rising_line(), par_pos(0.3, 0.5)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, rising_line(), par_pos(0.4, 0.5)));
    STEP s(*a, *b, 0);
    ASSERT_EQ(s.A_tangent().u, 1.0);
    struct {
        double w, expect;
    } const cases[] = {{0.2, 0.2}, {0.001, 0.001}, {0.0, 0.001}, {-1.0, 0.001}};
    for (auto const &c : cases) {
        STEP_probe::set_target_pbox(s, c.w);
        par_box const &box = s.target_pbox();
        EXPECT_DOUBLE_EQ(box.low().u, 0.3) << c.w;
        EXPECT_DOUBLE_EQ(box.high().u, 0.3 + c.expect) << c.w;
        EXPECT_NEAR(box.low().v, 0.5 - c.expect * sin(0.4), 1e-15) << c.w;
        EXPECT_NEAR(box.high().v, 0.5 + c.expect * sin(0.4), 1e-15) << c.w;
    }
}

TEST_F(Step, SetTargetAcceptsWithinTheConeAndRefusesOtherwise) {
    test_fn fn(rising_line());
    std::unique_ptr<FVAL_2V> a(value_at(&fn, rising_line(), par_pos(0.5, 0.5)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, rising_line(), par_pos(0.6, 0.5)));
    STEP s(*a, *b, 0);
    STEP_probe::drop_B(s);
    STEP_probe::adjust_target(s, 0.1, 0.1);
    auto at = [&](double du, double dv) { return std::unique_ptr<FVAL_2V>(value_at(&fn, rising_line(), par_pos(0.5 + du, 0.5 + dv))); };

    // Outside the target box: refused, nothing changes.
    auto outside = at(0.0, 0.2);
    EXPECT_EQ(s.set_target(*outside), 0);
    EXPECT_DOUBLE_EQ(s.target().len(), 0.1);
    EXPECT_EQ(s.B(), nullptr);

    // Behind A but in the box (which reaches resnor behind A): refused, the target shortened
    // to its distance.
    auto behind = at(-0.5e-10, 0.02);
    EXPECT_EQ(s.set_target(*behind), 0);
    EXPECT_NEAR(s.target().len(), 0.02, 1e-12);
    EXPECT_EQ(s.B(), nullptr);

    // Within resnor of A: accepted whatever its direction.
    auto here = at(-0.5e-10, 0.0);
    EXPECT_EQ(s.set_target(*here), 1);
    ASSERT_NE(s.B(), nullptr);

    // Ahead within the control angle: accepted, the target runs to it.
    STEP_probe::drop_B(s);
    STEP_probe::adjust_target(s, 0.1, 0.1);
    auto ahead = at(0.05, 0.01);
    EXPECT_EQ(s.set_target(*ahead), 1);
    ASSERT_NE(s.B(), nullptr);
    EXPECT_NEAR(s.target().u, 0.05, 1e-15);
    EXPECT_NEAR(s.target().v, 0.01, 1e-15);
    EXPECT_NE(s.B(), ahead.get());
    // A second candidate no nearer than the first is refused.
    auto further = at(0.06, 0.0);
    EXPECT_EQ(s.set_target(*further), 0);
    EXPECT_NEAR(s.B()->uv().u, 0.55, 1e-15);
}

TEST_F(Step, EvaluateBDropsCandidatesTooFarOrTooNear) {
    struct {
        double stretch;
        bool kept;
    } const cases[] = {{2.0, false}, {0.005, false}, {1.0, true}, {1.8, true}, {0.02, true}};
    for (auto const &c : cases) {
        test_fn fn(rising_line());
        std::unique_ptr<FVAL_2V> a(value_at(&fn, rising_line(), par_pos(0.3, 0.5)));
        std::unique_ptr<FVAL_2V> b(value_at(&fn, rising_line(), par_pos(0.4, 0.5)));
        STEP s(*a, *b, 0);
        STEP_probe::drop_B(s);
        STEP_probe::adjust_target(s, 0.1, 0.19);
        // The candidate lands stretch target lengths from A.
        double k = c.stretch;
        fn.moves = [k](par_pos const &p) { return par_pos(0.3 + k * (p.u - 0.3), p.v); };
        STEP_probe::evaluate_B(s);
        EXPECT_EQ(s.B() != nullptr, c.kept) << k;
        EXPECT_EQ(s.type(), EXP_STEP_NORMAL) << k;
        if (s.B() != nullptr) {
            EXPECT_NEAR(s.B()->uv().u, 0.3 + 0.1 * k, 1e-12);
        }
    }
}

// The circle of radius 0.3 from (0.8, 0.5) counter-clockwise, under angular control or not.
TEST_F(Step, AngularControlEndsWhereTheTangentHasTurnedTheControlAngle) {
    for (int on = 0; on < 2; ++on) {
        option_header *opt = find_option("angular_control");
        ASSERT_NE(opt, nullptr);
        opt->push(on);
        fixed_rules_fn fn(circle(0.3));
        fn.flag = 1;
        // A plain step of 0.1 turns by 1/3 radian, within the control angle.
        fn.length = 0.1;
        HELP_POINT start(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)), null);
        STEP s(start, 0, par_dir(0, 1), 0);
        EXPECT_EQ(s.angular_control(), 1);
        EXPECT_EQ(s.complete_step(), 1);
        ASSERT_NE(s.B(), nullptr);
        par_vec r = s.B()->uv() - par_pos(0.5, 0.5);
        EXPECT_NEAR(r.len(), 0.3, 1e-6);
        double angle = atan2(r.v, r.u);
        if (on) {
            EXPECT_NEAR(angle, 0.4, 1e-6);
        } else {
            EXPECT_NEAR(angle, 0.1 / 0.3, 0.02);
        }
        opt->pop();
    }
}

TEST_F(Step, JudgeScoreOfOnePlusResnorAccepts) {
    struct {
        double judgement;
        int errors;
    } const cases[] = {{1.0 + resnor, 0}, {0.5, 0}, {1.0 + 1e-6, 1}};
    for (auto const &c : cases) {
        fixed_rules_fn fn(rising_line());
        fn.judgement = c.judgement;
        HELP_POINT start(value_at(&fn, rising_line(), par_pos(0.2, 0.5)), null);
        STEP s(start, 0, par_dir(1, 0), 0);
        // After 100 rejected candidates the step still ends, with an error counted.
        EXPECT_EQ(s.complete_step(), 1) << c.judgement;
        EXPECT_EQ(fn.error_count(), c.errors) << c.judgement;
        ASSERT_NE(s.B(), nullptr);
        EXPECT_NEAR(s.B()->uv().v, 0.5, 1e-12);
    }
}

TEST_F(Step, TurnLimitedShortening) {
    double const c = cos(0.4);
    struct {
        par_vec d, a, b;
        bool applies;
    } const refusals[] = {
        {{1, 0}, {1, 0}, {1, 0}, false},          // parallel tangents
        {{1, 0.1}, {1, 0}, {-1, 0}, false},       // antiparallel
        {{-1, 0}, {1, 0}, {0, 1}, false},         // negative coefficient of a
        {{1, -1}, {1, 0}, {0, 1}, false},         // negative coefficient of b
        {{1, 1}, {1, 0}, {0, 1}, true},
    };
    for (auto const &r : refusals) {
        par_vec d = r.d;
        EXPECT_EQ(FN2_turn_limited_step(d, r.a, r.b, c), r.applies) << r.d.u << " " << r.d.v;
        if (!r.applies) {
            EXPECT_EQ(d.u, r.d.u);
            EXPECT_EQ(d.v, r.d.v);
        }
    }
    // From 0 along (1, 0) to (1, 1) arriving along (0, 1): the arc is the quadratic with control
    // point (1, 0). The shortened end lies on it, where its tangent has turned a little less
    // than the control angle.
    par_vec d(1, 1);
    ASSERT_TRUE(FN2_turn_limited_step(d, par_vec(1, 0), par_vec(0, 1), c));
    double t = sqrt(d.v);
    EXPECT_NEAR(d.u, 2 * t * (1 - t) + t * t, 1e-12);
    double turn = atan2(t, 1 - t);
    EXPECT_LT(turn, 0.4);
    EXPECT_GT(turn, 0.38);
    // A tiny control angle holds the parameter at 0.1.
    d = par_vec(1, 1);
    ASSERT_TRUE(FN2_turn_limited_step(d, par_vec(1, 0), par_vec(0, 1), cos(0.01)));
    EXPECT_NEAR(d.u, 0.19, 1e-12);
    EXPECT_NEAR(d.v, 0.01, 1e-12);
}

TEST_F(Step, RestartAndPrepareNext) {
    test_fn fn(rising_line());
    HELP_POINT start(value_at(&fn, rising_line(), par_pos(0.2, 0.5)), null);
    STEP s(start, 0, par_dir(1, 0), 0);
    EXPECT_EQ(s.type(), EXP_STEP_CONTINUE);
    EXPECT_EQ(s.start_point(), &start);
    EXPECT_NEAR(s.target().len(), 0.5, 1e-12);  // the line's step length
    ASSERT_EQ(s.complete_step(), 1);
    ASSERT_NE(s.B(), nullptr);
    double bu = s.B()->uv().u;
    s.prepare_next();
    EXPECT_EQ(s.A()->uv().u, bu);
    EXPECT_EQ(s.B(), nullptr);
    EXPECT_EQ(s.start_point(), nullptr);
    EXPECT_EQ(s.type(), EXP_STEP_CONTINUE);
    s.restart(*start.fval(), par_dir(-1, 0));
    EXPECT_TRUE(s.backwards());
    EXPECT_EQ(s.direction(), 1);
    EXPECT_EQ(s.A()->uv().u, 0.2);
    EXPECT_LT(s.target().u, 0.0);
}

}  // namespace
