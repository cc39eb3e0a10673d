#include "kernel/numeric/two_param/fval_2v.h"

#include <gtest/gtest.h>
#include <math.h>

#include "two_param_test_support.h"

namespace {

using Fval2v = TwoParam;

TEST_F(Fval2v, SetValuesResetsTypeAndConic) {
    test_fn fn(circle(0.3));
    FVAL_2V v(&fn, FVAL_2V_ROOT);
    v.set_values(0, 1, 0, 2, 0, 2, par_pos(0.5, 0.5));
    EXPECT_EQ(v.type(), FVAL_2V_GENERAL);
    EXPECT_FALSE(v.conic().unset());
    v.set_type(FVAL_2V_ROOT);
    v.set_values(1, 1, 1, 1, 1, 1, par_pos(0.1, 0.1));
    EXPECT_EQ(v.type(), FVAL_2V_GENERAL);
    EXPECT_EQ(v.conic().e(), 1.0);  // rebuilt from the new numbers
}

TEST_F(Fval2v, ZeroIsHalfOpenAtEpsilon) {
    test_fn fn(circle(0.3), 1e-6);
    FVAL_2V v(&fn, FVAL_2V_GENERAL);
    double const cases[][2] = {{-1e-6, 1}, {1e-6, 0}, {0, 1}, {-1.0000001e-6, 0}, {9.999e-7, 1}};
    for (auto const &c : cases) {
        v.set_values(c[0], 1, 0, 0, 0, 0, par_pos(0.5, 0.5));
        EXPECT_EQ(v.zero(), c[1] != 0) << c[0];
    }
}

TEST_F(Fval2v, DerivByOrders) {
    FVAL_2V v;
    v.set_values(10, 11, 12, 13, 14, 15, par_pos(0, 0));
    int const cases[][3] = {{0, 0, 10}, {0, 1, 12}, {0, 2, 15}, {0, 7, 15}, {1, 0, 11}, {1, 1, 14},
                            {1, 3, 14}, {2, 0, 13}, {5, 3, 13}, {-1, 0, 13}};
    for (auto const &c : cases)
        EXPECT_EQ(v.deriv(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

TEST_F(Fval2v, FlatAndIncomplete) {
    FVAL_2V v;
    EXPECT_TRUE(v.incomplete());
    v.set_values(0, 0.5e-10, 0.5e-10, 1, 0, 1, par_pos(0, 0));
    EXPECT_TRUE(v.flat());
    EXPECT_FALSE(v.incomplete());
    v.set_values(0, 1e-10, 0, 1, 0, 1, par_pos(0, 0));
    EXPECT_FALSE(v.flat());
    v.set_to_null();
    EXPECT_TRUE(v.incomplete());
    EXPECT_EQ(v.fvv(), null);
}

TEST_F(Fval2v, ConicOfTheSaddleGivesTheDiagonals) {
    FVAL_2V v;
    v.set_values(0, 0, 0, 2, 0, -2, par_pos(0.5, 0.5));
    CONIC const &k = v.conic();
    EXPECT_EQ(k.a(), 1.0);
    EXPECT_EQ(k.b(), -1.0);
    EXPECT_EQ(k.c(), 0.0);
    EXPECT_EQ(v.axis_cosine(), 1.0);
    par_dir f = v.forward_tangent(), b = v.backward_tangent();
    double h = sqrt(0.5);
    EXPECT_NEAR(f.u, h, 1e-15);
    EXPECT_NEAR(f.v, h, 1e-15);
    EXPECT_NEAR(b.u, -h, 1e-15);
    EXPECT_NEAR(b.v, h, 1e-15);
}

TEST_F(Fval2v, RotatedConicIsTheTaylorModel) {
    // A second-order model in the rotated frame must reproduce the quadratic form of the
    // derivatives in any parameter direction.
    FVAL_2V v;
    double fu = 0.3, fv = -0.7, fuu = 1.5, fuv = 0.8, fvv = -0.4, f = 0.2;
    v.set_values(f, fu, fv, fuu, fuv, fvv, par_pos(0.5, 0.5));
    CONIC const k = v.conic();
    double c = v.axis_cosine(), s = v.axis_sine();
    double const steps[][2] = {{0.1, 0}, {0, 0.1}, {0.05, -0.07}, {-0.2, 0.1}};
    for (auto const &d : steps) {
        double X = d[0] * c + d[1] * s, Y = -d[0] * s + d[1] * c;
        double model = k.a() * X * X + k.b() * Y * Y + k.c() * X + k.d() * Y + k.e();
        double taylor =
            f + fu * d[0] + fv * d[1] + 0.5 * (fuu * d[0] * d[0] + 2 * fuv * d[0] * d[1] + fvv * d[1] * d[1]);
        EXPECT_NEAR(model, taylor, 1e-14);
    }
}

TEST_F(Fval2v, CurvatureOfZeros) {
    FVAL_2V v;
    v.set_values(0, 1, 0, 0, 0, 2, par_pos(0.5, 0.5));
    v.set_type(FVAL_2V_ROOT);
    EXPECT_DOUBLE_EQ(v.curvature(), -2.0);
    v.set_type(FVAL_2V_AXIS);
    EXPECT_EQ(v.curvature(), null);
    v.set_type(FVAL_2V_GENERAL);  // type 4 needs f within resabs
    EXPECT_DOUBLE_EQ(v.curvature(), -2.0);
    v.set_values(2e-6, 1, 0, 0, 0, 2, par_pos(0.5, 0.5));
    EXPECT_EQ(v.curvature(), null);
    v.set_values(0, 1e-11, 0, 0, 0, 2, par_pos(0.5, 0.5));
    EXPECT_EQ(v.curvature(), null);  // no usable gradient
}

TEST_F(Fval2v, CurvatureOfTheCircleIsOneOverRadius) {
    double const r = 0.3;
    test_fn fn(circle(r));
    for (double a = 0.1; a < 6.3; a += 0.7) {
        FVAL_2V &v = fn.fval(par_pos(0.5 + r * cos(a), 0.5 + r * sin(a)), NULL_REF);
        ASSERT_FALSE(is_null_ref(v));
        EXPECT_NEAR(fabs(v.curvature()), 1.0 / r, 1e-6) << a;
    }
}

TEST_F(Fval2v, PeriodsAndBaseRange) {
    test_fn fn(circle(0.3));
    fn.set_periodicity(1);
    FVAL_2V v(&fn, FVAL_2V_GENERAL);
    struct {
        double u, v, bu, bv;
    } const cases[] = {{1.0 - 1e-11, 0.5, 0, 0.5}, {-0.25, 0.5, 0.75, 0.5}, {2.25, 1.5, 0.25, 1.5}, {1.0, 0.2, 0, 0.2}};
    for (auto const &c : cases) {
        v.set_uv(par_pos(c.u, c.v));
        par_pos b = v.base_uv();
        EXPECT_NEAR(b.u, c.bu, 1e-12) << c.u;
        EXPECT_EQ(b.v, c.bv) << c.u;  // v is not periodic
    }
    // An unset coordinate is left alone.
    v.set_uv(par_pos(null, 0.5));
    EXPECT_EQ(v.base_uv().u, null);

    FVAL_2V w(&fn, FVAL_2V_GENERAL), o(&fn, FVAL_2V_GENERAL);
    w.set_uv(par_pos(0.95, 0.5));
    o.set_uv(par_pos(0.05, 0.5));
    w.adjust_period(o);
    EXPECT_NEAR(w.uv().u, -0.05, 1e-15);
    w.set_uv(par_pos(-2.9, 0.5));
    w.adjust_period(o);
    EXPECT_NEAR(w.uv().u, 0.1, 1e-12);
}

TEST_F(Fval2v, MergeableAtExactlyTheDistance) {
    FVAL_2V a, b;
    a.set_uv(par_pos(0.25, 0.5));
    b.set_uv(par_pos(0.5, 0.5));
    EXPECT_EQ(a.mergeable(b, 0.25), -1);
    EXPECT_EQ(a.mergeable(b, 0.2500001), 1);
}

TEST_F(Fval2v, CloseUsesSecondOrderTermsWithoutTheHalf) {
    FVAL_2V v;
    // Gradient along u only, fvv = 2: a step (0, h) has L = 0 and second-order term 2h².
    v.set_values(0, 1, 0, 0, 0, 2, par_pos(0.5, 0.5));
    EXPECT_TRUE(v.close(par_pos(0.5, 0.5 + 7e-4)));   // 2 · 4.9e-7 = 9.8e-7
    EXPECT_FALSE(v.close(par_pos(0.5, 0.5 + 8e-4)));  // 1.28e-6 (with ½ it would pass)
    EXPECT_FALSE(v.close(par_pos(0.5 + 2e-6, 0.5)));  // first-order term too big
    FVAL_2V flat;
    flat.set_values(0, 0, 0, 0, 0, 0, par_pos(0.5, 0.5));
    EXPECT_FALSE(flat.close(par_pos(1.1, 0.5)));
    EXPECT_TRUE(flat.close(par_pos(0.9, 0.5)));
}

TEST_F(Fval2v, AxisQueries) {
    // fuv = 0: the conic axes are the parameter axes; a = 1, b = 2, c = 0.2, d = -0.4.
    FVAL_2V v;
    v.set_values(0.1, 0.2, -0.4, 2, 0, 4, par_pos(0.5, 0.5));
    par_dir d = v.conic_axisdir(par_dir(0.1, 1));
    EXPECT_EQ(d.u, 0.0);
    EXPECT_EQ(d.v, 1.0);
    d = v.conic_axisdir(par_dir(-1, 0.2));
    EXPECT_EQ(d.u, -1.0);
    // Step to the axis line u = 0.5 - fu / fuu parallel to v, and to v = 0.5 - fv / fvv.
    par_vec s = v.step_to_axispoint(par_dir(0, 1));
    EXPECT_NEAR(s.u, -0.1, 1e-15);
    EXPECT_EQ(s.v, 0.0);
    s = v.step_to_axispoint(par_dir(1, 0));
    EXPECT_NEAR(s.v, 0.1, 1e-15);
    EXPECT_NEAR(v.conic_axisdist(par_dir(0, 1)), 0.1, 1e-15);
    par_vec c = v.step_to_centre();
    EXPECT_NEAR(c.u, -0.1, 1e-15);
    EXPECT_NEAR(c.v, 0.1, 1e-15);
    FVAL_2V none;
    EXPECT_EQ(none.step_to_axispoint(par_dir(1, 0)).u, null);
    EXPECT_EQ(none.conic_axisdist(par_dir(1, 0)), null);
    EXPECT_EQ(none.conic_axisdir(par_dir(1, 0)).u, 0.0);
}

TEST_F(Fval2v, MaximumFlatExtent) {
    test_fn fn(line(0.5), 1e-6);
    FVAL_2V v(&fn, FVAL_2V_GENERAL);
    double const cap = 10 * DEGENERATE_FLAT_EXTENT;
    // a = 0, b = 1: the main axis runs along u, where there is no second-order term.
    v.set_values(0, 0, 1, 0, 0, 2, par_pos(0.5, 0.5));
    EXPECT_DOUBLE_EQ(v.maximum_flat_extent(), cap);
    // a = 0.5 along the main axis u: s2 = 0.5, r = √(ε / s2).
    struct {
        double f, r;
    } const cases[] = {{0, sqrt(2e-6)}, {-1, cap}, {1, 0}};
    for (auto const &c : cases) {
        v.set_values(c.f, 0, 1, 1, 0, 2, par_pos(0.5, 0.5));
        EXPECT_NEAR(v.maximum_flat_extent(), c.r, 1e-15) << c.f;
    }
    FVAL_2V none;
    EXPECT_EQ(none.maximum_flat_extent(), null);
}

TEST_F(Fval2v, MaximumFlatExtentFromThirdDerivatives) {
    // f = x³ + y + y² (x = u - 0.5, y = v - 0.5): at the centre the main axis is u, with no
    // second-order term along it but a cubic one, s3 = 1.
    test_fn fn([](double u, double v) {
        double x = u - 0.5, y = v - 0.5;
        return derivs{{x * x * x + y + y * y, 3 * x * x, 1 + 2 * y, 6 * x, 0, 2, 6, 0, 0, 0}};
    });
    FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
    ASSERT_FALSE(is_null_ref(v));
    // r = (1e-6)^(1/3) = 1e-2 is above the cap.
    EXPECT_DOUBLE_EQ(v.maximum_flat_extent(), 10 * DEGENERATE_FLAT_EXTENT);
    fn.set_epsilon(1e-12);
    FVAL_2V w(&fn, FVAL_2V_GENERAL);
    // A value above epsilon: the cube root of a negative number gives 0 instead of a trap.
    w.set_values(1e-3, 0, 1, 0, 0, 2, par_pos(0.5, 0.5));
    EXPECT_EQ(w.maximum_flat_extent(), 0.0);
    w.set_values(-1e-9, 0, 1, 0, 0, 2, par_pos(0.5, 0.5));
    EXPECT_NEAR(w.maximum_flat_extent(), cbrt(1e-12 + 1e-9), 1e-12);
}

TEST_F(Fval2v, IsolatedZeros) {
    struct {
        char const *name;
        analytic a;
        bool isolated;
    } const cases[] = {
        {"closed conic", circle(0.0), true},
        {"saddle crossing", saddle(), false},
        {"double line", [](double, double v) { return derivs{{(v - 0.5) * (v - 0.5), 0, 2 * (v - 0.5), 0, 0, 2, 0, 0, 0, 0}}; }, false},
        {"flat isolated zero", isolated_zero(), true},
    };
    for (auto const &c : cases) {
        test_fn fn(c.a);
        FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
        ASSERT_FALSE(is_null_ref(v));
        EXPECT_EQ(v.isolated(), c.isolated) << c.name;
        // The working value was used for the search and is back where it was.
        EXPECT_EQ(v.uv().u, 0.5) << c.name;
        EXPECT_EQ(v.uv().v, 0.5) << c.name;
        EXPECT_EQ(v.value(), 0.0) << c.name;
    }
}

TEST_F(Fval2v, IsolatedRestoresTheValueWhenAnEvaluationRaises) {
    test_fn fn(isolated_zero());
    FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
    ASSERT_FALSE(is_null_ref(v));
    fn.g = [](double u, double v) {
        if (u != 0.5 || v != 0.5)
            sys_error(MATH_ERROR);
        return isolated_zero()(u, v);
    };
    volatile int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        v.isolated();
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    EXPECT_EQ(got, MATH_ERROR);
    EXPECT_EQ(v.uv().u, 0.5);
    EXPECT_EQ(v.uv().v, 0.5);
    EXPECT_EQ(v.value(), 0.0);
    EXPECT_EQ(v.fvv(), 2.0);
}

TEST_F(Fval2v, CopiesAreIndependentAndPeriodicCopyMovesOnlyUv) {
    test_fn fn(circle(0.3));
    FVAL_2V &v = fn.fval(par_pos(0.8, 0.5), NULL_REF);
    v.set_type(FVAL_2V_ROOT);
    FVAL_2V *c = v.periodic_copy(par_pos(1.8, 0.5));
    EXPECT_EQ(c->uv().u, 1.8);
    EXPECT_EQ(c->value(), v.value());
    EXPECT_EQ(c->type(), FVAL_2V_ROOT);
    EXPECT_EQ(c->fn(), &fn);
    fn.fval(par_pos(0.5, 0.5), NULL_REF);
    EXPECT_DOUBLE_EQ(c->fu(), 0.6);
    delete c;
}

}  // namespace
