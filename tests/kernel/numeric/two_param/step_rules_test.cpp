#include "kernel/numeric/two_param/step_rules.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/step.h"
#include "two_param_test_support.h"

namespace {

using StepRules = TwoParam;

// f = v: its zero curve is the line v = 0.
analytic plain_v() {
    return [](double, double v) { return derivs{{v, 0, 1, 0, 0, 0, 0, 0, 0, 0}}; };
}

std::unique_ptr<FVAL_2V> made(FUNC_2V *fn, par_pos p, double fu, double fv, double fuu) {
    std::unique_ptr<FVAL_2V> v(new FVAL_2V(fn, FVAL_2V_GENERAL));
    v->set_values(0, fu, fv, fuu, 0, 0, p);
    return v;
}

TEST_F(StepRules, StepAcrossThePeriodicSeamIsUnusable) {
    struct {
        int periodicity;
        double au, av, bu, bv, expect;
    } const cases[] = {{1, 0.05, 0.5, 0.95, 0.5, 2.0}, {2, 0.5, 0.05, 0.5, 0.95, 2.0}, {3, 0.95, 0.2, 0.05, 0.2, 2.0}};
    for (auto const &c : cases) {
        test_fn fn(plain_v());
        fn.set_periodicity(c.periodicity);
        std::unique_ptr<FVAL_2V> a(value_at(&fn, plain_v(), par_pos(c.au, c.av)));
        std::unique_ptr<FVAL_2V> b(value_at(&fn, plain_v(), par_pos(c.bu, c.bv)));
        STEP s(*a, *b, 0);
        EXPECT_EQ(fn.judge_step(s), c.expect) << c.periodicity;
    }
}

TEST_F(StepRules, StepAlongALineIsJudgedZeroAndProposedHalfTheBox) {
    test_fn fn(plain_v());
    // The curve tangent of f = v is (-1, 0).
    std::unique_ptr<FVAL_2V> a(value_at(&fn, plain_v(), par_pos(0.4, 0.0)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, plain_v(), par_pos(0.2, 0.0)));
    STEP s(*a, *b, 0);
    EXPECT_EQ(fn.judge_step(s), 0.0);
    int flag = -1;
    EXPECT_EQ(fn.steplength(s, flag), 0.5);
    EXPECT_EQ(flag, 0);
}

TEST_F(StepRules, CurvatureBoundsTheStepLength) {
    // The circle of radius 0.5 has curvature 2.
    test_fn fn(circle(0.5));
    HELP_POINT start(value_at(&fn, circle(0.5), par_pos(1.0, 0.5)), null);
    STEP s(start, 0, par_dir(0, 1), 0);
    EXPECT_NEAR(fabs(s.A_curvature()), 2.0, 1e-12);
    int flag = 0;
    double h = fn.steplength(s, flag);
    EXPECT_NEAR(h, sin(0.4) / 2.0, 1e-12);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(s.angular_control(), 1);
}

TEST_F(StepRules, TangentStepsAreShort) {
    test_fn fn(plain_v());
    std::unique_ptr<FVAL_2V> a(value_at(&fn, plain_v(), par_pos(0.2, 0.0)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, plain_v(), par_pos(0.4, 0.0)));
    STEP s(*a, *b, 2);
    ASSERT_TRUE(s.tangent());
    int flag = 0;
    EXPECT_LE(fn.steplength(s, flag), 0.05);
}

// Values made directly: tangent (1, 0) at A, both curvatures positive (turning clockwise).
TEST_F(StepRules, ChordOnTheWrongSideOfBothTangentsIsAnSShape) {
    test_fn fn(plain_v());
    auto a = made(&fn, par_pos(0.3, 0.5), 0.0, -1.0, -2.0);
    ASSERT_GT(a->curvature(), 0.0);
    // Chord up and to the left of A's tangent, B's tangent turned further left.
    auto s_end = made(&fn, par_pos(0.4, 0.51), 0.2, -1.0, -2.0);
    ASSERT_GT(s_end->curvature(), 0.0);
    STEP s(*a, *s_end, 0);
    EXPECT_EQ(FN2_curvature_polygon_turn(s), -1.0);
    double theta = acos(par_vec(s.A_tangent()) % par_vec(s.B_tangent()));
    EXPECT_NEAR(fn.judge_step(s), theta / 0.4, 1e-12);
    // Chord to the right, as the curvature turns: a usable polygon.
    auto c_end = made(&fn, par_pos(0.4, 0.49), -0.2, -1.0, -2.0);
    STEP c(*a, *c_end, 0);
    double r = FN2_curvature_polygon_turn(c);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
}

TEST_F(StepRules, ControlPolygonTurnOfACircularArc) {
    // Over an arc of angle phi the polygon's middle leg lies along the chord: it turns phi/2
    // from each end's tangent.
    test_fn fn(circle(0.3));
    for (double phi : {0.1, 0.3, 0.6}) {
        std::unique_ptr<FVAL_2V> a(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)));
        std::unique_ptr<FVAL_2V> b(value_at(&fn, circle(0.3), par_pos(0.5 + 0.3 * cos(phi), 0.5 + 0.3 * sin(phi))));
        STEP s(*a, *b, 0);
        EXPECT_NEAR(FN2_control_polygon_turn(s), phi / 2.0, 1e-9) << phi;
    }
}

}  // namespace
