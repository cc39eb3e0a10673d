#include <gtest/gtest.h>
#include <math.h>

#include "kernel/numeric/two_param/func_2v.h"
#include "two_param_test_support.h"

namespace {

using PointFinders = TwoParam;

double radius_at(par_pos const &p) { return hypot(p.u - 0.5, p.v - 0.5); }

TEST_F(PointFinders, NearpointOfTheCircleFromInsideAndOutside) {
    double const r = 0.3;
    double const starts[][2] = {{0.55, 0.5}, {0.5, 0.45}, {0.62, 0.71}, {0.9, 0.8}, {0.05, 0.1}, {0.85, 0.5}};
    for (auto const &s : starts) {
        test_fn fn(circle(r));
        FVAL_2V &v = fn.fval(par_pos(s[0], s[1]), NULL_REF);
        FVAL_2V &z = fn.nearpoint(v, unit_par_box);
        ASSERT_FALSE(is_null_ref(z)) << s[0] << "," << s[1];
        EXPECT_TRUE(z.zero());
        EXPECT_EQ(z.type(), FVAL_2V_ROOT);
        // f = ρ² − r² within ε, so ρ − r within ε / (2r).
        EXPECT_NEAR(radius_at(z.uv()), r, resabs / (2 * r) * 1.001) << s[0] << "," << s[1];
        // The nearest point lies on the ray from the centre through the start.
        double a0 = atan2(s[1] - 0.5, s[0] - 0.5), a1 = atan2(z.uv().v - 0.5, z.uv().u - 0.5);
        EXPECT_NEAR(a0, a1, 1e-6) << s[0] << "," << s[1];
    }
}

TEST_F(PointFinders, NearpointOfAnExactZeroEvaluatesNothing) {
    test_fn fn(circle(0.25));
    FVAL_2V *v = value_at(&fn, circle(0.25), par_pos(0.75, 0.5));
    ASSERT_EQ(v->value(), 0.0);
    fn.set_termination(FN2_RELAX_BLOCKED);
    FVAL_2V &z = fn.nearpoint(*v, unit_par_box);
    EXPECT_EQ(&z, v);
    EXPECT_EQ(z.type(), FVAL_2V_ROOT);
    EXPECT_EQ(fn.relax_termination(), FN2_RELAX_DONE);
    EXPECT_EQ(fn.evaluations, 0);
    delete v;
}

TEST_F(PointFinders, NearpointWhoseEvaluationsAllFail) {
    test_fn fn(circle(0.3));
    fn.fails = [](par_pos const &) { return true; };
    FVAL_2V *v = value_at(&fn, circle(0.3), par_pos(0.55, 0.5));
    FVAL_2V &z = fn.nearpoint(*v, unit_par_box);
    EXPECT_TRUE(is_null_ref(z));
    EXPECT_EQ(fn.relax_termination(), FN2_RELAX_EVAL_FAILED);
    EXPECT_LT(fn.evaluations, 60);
    delete v;
}

TEST_F(PointFinders, BlockedByTheSameSideTwice) {
    // The zero line v = 0.8 lies beyond the box's top side v = 0.5.
    test_fn fn(line(0.8));
    FVAL_2V &v = fn.fval(par_pos(0.5, 0.3), NULL_REF);
    FVAL_2V &z = fn.nearpoint(v, par_box(interval(0, 1), interval(0, 0.5)));
    EXPECT_TRUE(is_null_ref(z));
    EXPECT_EQ(fn.relax_termination(), FN2_RELAX_BLOCKED);
}

// exp(3 (v - 0.5)) - 1: no quadratic model is exact, so relaxation takes several steps.
analytic bent_line() {
    return [](double, double v) {
        double e = exp(3 * (v - 0.5));
        return derivs{{e - 1, 0, 3 * e, 0, 0, 9 * e, 0, 0, 0, 27 * e}};
    };
}

TEST_F(PointFinders, NearpointInABoxOpenOnOneSide) {
    par_box const boxes[] = {par_box(interval(0, 1), interval(finite_above_interval, NULL_REF, 1.0)),
                             par_box(interval(finite_below_interval, 0.0, NULL_REF), interval(0, 1)),
                             par_box(unbounded_interval(), unbounded_interval())};
    for (par_box const &b : boxes) {
        test_fn fn(bent_line());
        FVAL_2V &v = fn.fval(par_pos(0.5, 0.1), NULL_REF);
        FVAL_2V &z = fn.nearpoint(v, b);
        ASSERT_FALSE(is_null_ref(z));
        EXPECT_NEAR(z.uv().v, 0.5, 1e-6);
        EXPECT_GT(fn.evaluations, 2);  // it relaxed, it did not stop at the first step
    }
}

TEST_F(PointFinders, AxisPointOfTheCircle) {
    test_fn fn(circle(0.3));
    FVAL_2V &v = fn.fval(par_pos(0.7, 0.62), NULL_REF);
    FVAL_2V &a = fn.axispoint(v, par_dir(0, 1), unit_par_box);
    ASSERT_FALSE(is_null_ref(a));
    EXPECT_EQ(a.type(), FVAL_2V_AXIS);
    // The circle's axis line along v through the start's conic is u = 0.5.
    EXPECT_NEAR(a.uv().u, 0.5, 1e-9);
}

TEST_F(PointFinders, SteppointFindsTheGivenTangentComponent) {
    double const r = 0.3;
    test_fn fn(circle(r));
    double a0 = -20 * PI / 180;
    FVAL_2V &v = fn.fval(par_pos(0.5 + r * cos(a0), 0.5 + r * sin(a0)), NULL_REF);
    // Tangent (-fv, fu)/g; its component along d = (1, 0) is -sin(angle): 0.5 at angle -30°.
    FVAL_2V &z = fn.steppoint(v, par_dir(1, 0), 0.5, unit_par_box);
    ASSERT_FALSE(is_null_ref(z));
    EXPECT_TRUE(z.zero());
    double a = atan2(z.uv().v - 0.5, z.uv().u - 0.5);
    EXPECT_NEAR(-sin(a), 0.5, 1e-6);
}

TEST_F(PointFinders, TurningPointOfAParaboloidIsItsVertex) {
    analytic const bowls[] = {
        [](double u, double v) {
            double x = u - 0.3, y = v - 0.6;
            return derivs{{x * x + 2 * y * y - 0.01, 2 * x, 4 * y, 2, 0, 4, 0, 0, 0, 0}};
        },
        [](double u, double v) {  // tilted axes
            double x = u - 0.7, y = v - 0.4;
            return derivs{{x * x + x * y + 3 * y * y, 2 * x + y, x + 6 * y, 2, 1, 6, 0, 0, 0, 0}};
        },
    };
    double const vertex[][2] = {{0.3, 0.6}, {0.7, 0.4}};
    for (int i = 0; i < 2; ++i) {
        for (bool third : {true, false}) {
            test_fn fn(bowls[i]);
            fn.third = third;
            FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
            FVAL_2V &t = fn.turning_point(v, unit_par_box);
            ASSERT_FALSE(is_null_ref(t)) << i;
            EXPECT_EQ(t.type(), FVAL_2V_TANGENT);
            EXPECT_NEAR(t.uv().u, vertex[i][0], 1e-10) << i;
            EXPECT_NEAR(t.uv().v, vertex[i][1], 1e-10) << i;
        }
    }
}

TEST_F(PointFinders, TurningPointWithAZeroGradientEvaluatesNothing) {
    test_fn fn(circle(0.3));
    FVAL_2V *v = value_at(&fn, circle(0.3), par_pos(0.5, 0.5));
    FVAL_2V &t = fn.turning_point(*v, unit_par_box);
    EXPECT_EQ(&t, v);
    EXPECT_EQ(t.type(), FVAL_2V_TANGENT);
    EXPECT_EQ(fn.evaluations, 0);
    delete v;
}

TEST_F(PointFinders, TurningPointOfACubicFromThirdDerivatives) {
    // f = x³ - 0.03 x + y² (x = u - 0.2, y = v - 0.5): the gradient vanishes at x = ±0.1, y = 0.
    analytic g = [](double u, double v) {
        double x = u - 0.2, y = v - 0.5;
        return derivs{{x * x * x - 0.03 * x + y * y, 3 * x * x - 0.03, 2 * y, 6 * x, 0, 2, 6, 0, 0, 0}};
    };
    test_fn fn(g);
    FVAL_2V &v = fn.fval(par_pos(0.35, 0.55), NULL_REF);
    FVAL_2V &t = fn.turning_point(v, unit_par_box);
    ASSERT_FALSE(is_null_ref(t));
    // 3x² = 0.03 gives x = 0.1, y = 0.
    EXPECT_NEAR(t.uv().u, 0.3, 1e-9);
    EXPECT_NEAR(t.uv().v, 0.5, 1e-9);
    EXPECT_TRUE(t.flat());
}

TEST_F(PointFinders, SecondOrderPointOfACubic) {
    // f = x³ + x² y + y³ (x = u - 0.3, y = v - 0.6): fuu = 6x + 2y, fuv = 2x, fvv = 6y.
    analytic g = [](double u, double v) {
        double x = u - 0.3, y = v - 0.6;
        return derivs{{x * x * x + x * x * y + y * y * y, 3 * x * x + 2 * x * y, x * x + 3 * y * y, 6 * x + 2 * y,
                       2 * x, 6 * y, 6, 2, 0, 6}};
    };
    double const starts[][2] = {{0.45, 0.5}, {0.1, 0.9}, {0.8, 0.2}};
    for (auto const &p : starts) {
        test_fn fn(g);
        FVAL_2V &v = fn.fval(par_pos(p[0], p[1]), NULL_REF);
        FVAL_2V &s = fn.second_order_point(v, unit_par_box);
        ASSERT_FALSE(is_null_ref(s)) << p[0];
        EXPECT_EQ(s.type(), FVAL_2V_SECOND_ORDER);
        EXPECT_NEAR(s.uv().u, 0.3, 1e-10) << p[0];
        EXPECT_NEAR(s.uv().v, 0.6, 1e-10) << p[0];
    }
}

TEST_F(PointFinders, FarpointCrossesTheCircle) {
    test_fn fn(circle(0.3));
    FVAL_2V &v = fn.fval(par_pos(0.82, 0.52), NULL_REF);
    FVAL_2V &f = fn.farpoint(v, unit_par_box);
    ASSERT_FALSE(is_null_ref(f));
    EXPECT_TRUE(f.zero());
    // Across the circle from the near zero: the other end of the diameter.
    EXPECT_LT(f.uv().u, 0.5);
    EXPECT_NEAR(radius_at(f.uv()), 0.3, 1e-5);
}

struct boundary_case {
    char const *name;
    analytic g;
    par_pos inside, outside, first;
    par_pos result;
};

TEST_F(PointFinders, BoundaryPointSidesAndStarts) {
    // Zero lines crossing the square's sides: v = 0.5 + 0.1u, u = 0.4 + 0.2v, v = 0.5 + 0.5(u - 0.5).
    analytic a = [](double u, double v) { return derivs{{v - 0.1 * u - 0.5, -0.1, 1, 0, 0, 0, 0, 0, 0, 0}}; };
    analytic b = [](double u, double v) { return derivs{{u - 0.4 - 0.2 * v, 1, -0.2, 0, 0, 0, 0, 0, 0, 0}}; };
    analytic c = [](double u, double v) { return derivs{{u - 0.5 - 2 * (v - 0.5), 1, -2, 0, 0, 0, 0, 0, 0, 0}}; };
    boundary_case const cases[] = {
        {"side 3 at t = 5/7", a, {0.5, 0.5}, {1.2, 0.6}, {1.0, 0.5 + 0.5 / 7}, {1.0, 0.6}},
        {"side 0 at t = 2/3", b, {0.5, 0.5}, {0.5, -0.25}, {0.5, 0.0}, {0.4, 0.0}},
        {"tie goes to v: side 2", c, {0.5, 0.5}, {1.5, 1.5}, {1.0, 1.0}, {1.5, 1.0}},
        {"side 1", a, {0.5, 0.5}, {-0.5, 0.4}, {0.0, 0.45}, {0.0, 0.5}},
    };
    for (boundary_case const &k : cases) {
        test_fn fn(k.g);
        FVAL_2V *in = value_at(&fn, k.g, k.inside);
        FVAL_2V *out = value_at(&fn, k.g, k.outside);
        FVAL_2V &r = fn.boundary_point(*in, *out);
        ASSERT_FALSE(fn.log.empty()) << k.name;
        EXPECT_NEAR(fn.log[0].u, k.first.u, 1e-14) << k.name;
        EXPECT_NEAR(fn.log[0].v, k.first.v, 1e-14) << k.name;
        if (k.result.u > 1.0) {
            // The zero line leaves through v = 1 at u = 1.5, outside the square: no zero there.
            EXPECT_TRUE(is_null_ref(r)) << k.name;
        } else {
            ASSERT_FALSE(is_null_ref(r)) << k.name;
            EXPECT_EQ(r.type(), FVAL_2V_ROOT) << k.name;
            EXPECT_NEAR(r.uv().u, k.result.u, 1e-12) << k.name;
            EXPECT_NEAR(r.uv().v, k.result.v, 1e-12) << k.name;
        }
        delete in;
        delete out;
    }
}

TEST_F(PointFinders, BoundaryPointGivesUpWhenEvaluationAlwaysFails) {
    analytic g = line(0.5);
    test_fn fn(g);
    fn.fails = [](par_pos const &p) { return p.u > 0.5; };
    FVAL_2V *in = value_at(&fn, g, par_pos(0.5, 0.5));
    FVAL_2V *out = value_at(&fn, g, par_pos(1.5, 0.5));
    EXPECT_TRUE(is_null_ref(fn.boundary_point(*in, *out)));
    EXPECT_LT(fn.evaluations, 64);
    delete in;
    delete out;
}

TEST_F(PointFinders, BoundaryPointStopsRecursingOutOfBounds) {
    // Values near the side u = 1 land beyond it, so every boundary result is out of bounds.
    analytic g = [](double u, double v) { return derivs{{v - 0.5 - 0.1 * u, -0.1, 1, 0, 0, 0, 0, 0, 0, 0}}; };
    test_fn fn(g);
    fn.moves = [](par_pos const &p) { return p.u > 0.9 ? par_pos(p.u + 0.1, p.v) : p; };
    FVAL_2V *in = value_at(&fn, g, par_pos(0.5, 0.55));
    FVAL_2V *out = value_at(&fn, g, par_pos(1.5, 0.65));
    EXPECT_TRUE(is_null_ref(fn.boundary_point(*in, *out)));
    EXPECT_LT(fn.evaluations, 2000);
    delete in;
    delete out;
}

TEST_F(PointFinders, ExtremePointOfAParaboloid) {
    analytic g = [](double u, double v) {
        double x = u - 0.3, y = v - 0.6;
        return derivs{{x * x + 2 * y * y + 0.1, 2 * x, 4 * y, 2, 0, 4, 0, 0, 0, 0}};
    };
    test_fn fn(g);
    FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
    FVAL_2V &e = fn.extreme_point(v, unit_par_box);
    ASSERT_FALSE(is_null_ref(e));
    EXPECT_EQ(e.type(), FVAL_2V_TANGENT);
    EXPECT_NEAR(e.uv().u, 0.3, 1e-10);
    EXPECT_NEAR(e.uv().v, 0.6, 1e-10);
}

TEST_F(PointFinders, GuardedRelaxationKeepsTheBestValue) {
    // |∇f| grows away from the turning point at (0.3, 0.6) everywhere but a failing strip;
    // whatever the path, the answer is never worse than the start.
    analytic g = [](double u, double v) {
        double x = u - 0.3, y = v - 0.6;
        return derivs{{x * x + y * y + x * x * x * x, 2 * x + 4 * x * x * x, 2 * y, 2 + 12 * x * x, 0, 2, 24 * x, 0, 0, 0}};
    };
    test_fn fn(g);
    fn.fails = [](par_pos const &p) { return p.u < 0.32 && p.u > 0.28 && p.v > 0.62; };
    FVAL_2V &v = fn.fval(par_pos(0.9, 0.9), NULL_REF);
    double m0 = fabs(v.fu()) + fabs(v.fv());
    FVAL_2V &t = fn.turning_point(v, unit_par_box);
    FVAL_2V *w = fn.current_fval();
    double m = fabs(w->fu()) + fabs(w->fv());
    EXPECT_LE(m, m0);
    if (!is_null_ref(t)) {
        EXPECT_NEAR(t.uv().u, 0.3, 1e-8);
        EXPECT_NEAR(t.uv().v, 0.6, 1e-8);
    }
}

}  // namespace

namespace {

TEST_F(PointFinders, GuardedRelaxationPassesAnErrorOn) {
    test_fn fn([](double u, double v) {
        double x = u - 0.3, y = v - 0.6;
        return derivs{{x * x + y * y, 2 * x, 2 * y, 2, 0, 2, 0, 0, 0, 0}};
    });
    FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
    fn.g = [](double, double) -> derivs {
        sys_error(MATH_ERROR);
        return derivs{};
    };
    volatile int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        fn.turning_point(v, unit_par_box);
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    // The kept copy was deleted on the way out (the sanitizer build checks for leaks).
    EXPECT_EQ(got, MATH_ERROR);
}

}  // namespace
