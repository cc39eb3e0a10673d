/*
 * Checks FN2_turning_step, which finds the step from a point to a zero of the gradient's
 * second-order model, and FN2_solve_quadratic_pair, which finds a common root of two quadratics in
 * x and y. Answers are either compared with roots worked out by hand or put back into the
 * equations, so that a choice of method inside the solver does not matter. In both functions a u
 * of null means that there is no answer, and the tests look at it before they use the numbers.
 */
#include "kernel/numeric/two_param/turning_step.h"

#include <gtest/gtest.h>
#include <math.h>

#include "two_param_test_support.h"

namespace {

using TurningStep = TwoParam;

// The gradient of a cubic is exactly its second-order model: U and V at the step.
void residuals(double const d1[2], double const d2[3], double const d3[4], par_vec s, double &U, double &V) {
    double x = s.u, y = s.v;
    // The coefficients run d1 = fu, fv; d2 = fuu, fuv, fvv; d3 = fuuu, fuuv, fuvv, fvvv. The mixed
    // terms d2[1], d3[1] and d3[2] enter both U and V, so a change of order here must be made in
    // the case table too.
    U = d1[0] + d2[0] * x + d2[1] * y + 0.5 * d3[0] * x * x + d3[1] * x * y + 0.5 * d3[2] * y * y;
    V = d1[1] + d2[1] * x + d2[2] * y + 0.5 * d3[1] * x * x + d3[2] * x * y + 0.5 * d3[3] * y * y;
}

struct cubic_case {
    char const *name;
    double d1[2], d2[3], d3[4];
};

TEST_F(TurningStep, LandsOnAZeroOfACubicsGradient) {
    cubic_case const cases[] = {
        {"fuuu alone, one quadratic, with fvv", {0.1, 0.2}, {1, 0.5, 2}, {6, 0, 0, 0}},
        {"fuuu alone, one quadratic, with fuv", {0.1, 0.2}, {1, 1, 0}, {6, 0, 0, 0}},
        {"fuuu alone, one quadratic, no cross terms", {-1, 0}, {0, 0, 0}, {2, 0, 0, 0}},
        {"fuuv negligible beside fuuu, a pair", {0.05, -0.1}, {1, 0.2, 1.5}, {6, 0, 2, 1}},
        {"fuuu negligible beside fuuv", {0.05, -0.1}, {1, 0.2, 1.5}, {0, 3, 1, 2}},
        {"fvvv alone, one quadratic", {0, -1}, {0, 0, 0}, {0, 0, 0, 2}},
        {"fuvv negligible beside fvvv, a pair", {0.05, -0.1}, {1, 0.2, 1.5}, {1, 2, 0, 6}},
        {"fvvv negligible beside fuvv", {0.05, -0.1}, {1, 0.2, 1.5}, {1, 2, 3, 0}},
        {"all four, the v side larger: combined", {0.1, -0.05}, {2, 0.3, 1.5}, {0.5, 1, 2, 6}},
        {"all four, the u side larger: combined", {0.1, -0.05}, {2, 0.3, 1.5}, {6, 2, 1, 0.5}},
        {"all four, the u side larger, at a saddle", {0.02, 0.03}, {1, 0.1, -1}, {3, 1, 2, 0.5}},
    };
    for (cubic_case const &c : cases) {
        par_vec s = FN2_turning_step(c.d1, c.d2, c.d3);
        // A fatal check, because the residuals of an unset step would mean nothing.
        ASSERT_NE(s.u, null) << c.name;
        double U, V;
        residuals(c.d1, c.d2, c.d3, s, U, V);
        EXPECT_NEAR(U, 0.0, 1e-9) << c.name;
        EXPECT_NEAR(V, 0.0, 1e-9) << c.name;
        // A small residual alone would also accept a distant root of the same quadratics.
        EXPECT_LE(s.len(), 1.0) << c.name << ": the short solution";
    }
}

TEST_F(TurningStep, ClosedFormCases) {
    // fuuu = 2, fu = -1: δu² - 1 = 0, the negative root since β = 0.
    double const d1a[2] = {-1, 0}, d2[3] = {0, 0, 0}, d3a[4] = {2, 0, 0, 0};
    par_vec a = FN2_turning_step(d1a, d2, d3a);
    EXPECT_EQ(a.u, -1.0);
    EXPECT_EQ(a.v, 0.0);
    // The same equation on the v side: fv = -1 and fvvv = 2 give δv² - 1 = 0, again with the
    // negative root.
    double const d1b[2] = {0, -1}, d3b[4] = {0, 0, 0, 2};
    par_vec b = FN2_turning_step(d1b, d2, d3b);
    EXPECT_EQ(b.u, 0.0);
    EXPECT_EQ(b.v, -1.0);
}

TEST_F(TurningStep, UnsetWithoutThirdDerivatives) {
    // Third derivatives of 5e-11 are not zero but count as absent, although the gradient and the
    // second derivatives are ordinary.
    double const d1[2] = {0.1, 0.2}, d2[3] = {1, 0, 1}, d3[4] = {0, 5e-11, 0, -5e-11};
    EXPECT_EQ(FN2_turning_step(d1, d2, d3).u, null);
    test_fn fn(circle(0.3));
    // evaluate_third now answers 0, so the value form has no third derivatives to work with.
    fn.third = false;
    FVAL_2V &v = fn.fval(par_pos(0.7, 0.6), NULL_REF);
    EXPECT_EQ(FN2_turning_step(v).u, null);
    // The value form reads the function's third derivatives.
    fn.g = [](double u, double v) {
        double x = u - 0.2, y = v - 0.5;
        return derivs{{x * x * x - 0.03 * x + y * y, 3 * x * x - 0.03, 2 * y, 6 * x, 0, 2, 6, 0, 0, 0}};
    };
    fn.third = true;
    // Here x = 0.15 and y = 0.05, so fu = 0.0375, fuu = 0.9 and fuuu = 6. 3s² + 0.9s + 0.0375 = 0
    // has the roots -0.05 and -0.25, and the shorter is expected; 0.1 + 2t = 0 gives t = -0.05.
    FVAL_2V &w = fn.fval(par_pos(0.35, 0.55), NULL_REF);
    par_vec s = FN2_turning_step(w);
    EXPECT_NEAR(s.u, -0.05, 1e-12);
    EXPECT_NEAR(s.v, -0.05, 1e-12);
}

TEST_F(TurningStep, PairSolver) {
    // E1: x² - 1 = 0, E2: 1 + 2y = 0.
    double const a1[6] = {-1, 0, 0, 1, 0, 0}, b1[5] = {1, 0, 2, 0, 0};
    par_vec r = FN2_solve_quadratic_pair(a1, b1);
    EXPECT_EQ(r.u, -1.0);
    EXPECT_EQ(r.v, -0.5);
    // Elimination: E1 x² + y² - 1.5, E2 x - 1: y = ±√0.5 inside the limits.
    double const a2[6] = {-1.5, 0, 0, 1, 0, 1}, b2[5] = {-1, 1, 0, 0, 0};
    r = FN2_solve_quadratic_pair(a2, b2);
    ASSERT_NE(r.u, null);
    EXPECT_NEAR(r.u, 1.0, 1e-12);
    // The two roots are equally long, so only the size of y is checked.
    EXPECT_NEAR(fabs(r.v), sqrt(0.5), 1e-9);
    // Roots y = ±2 lie outside [-1, 1]: no candidate.
    double const a3[6] = {-5, 0, 0, 1, 0, 1};
    EXPECT_EQ(FN2_solve_quadratic_pair(a3, b2).u, null);
    // y = 0 with x = 3: x² + y² is not below 2.
    double const a4[6] = {-9, 0, 0, 1, 0, 1}, b4[5] = {-3, 1, 0, 0, 0};
    EXPECT_EQ(FN2_solve_quadratic_pair(a4, b4).u, null);
    // E2 in y alone, y² = 0.25: the shorter pair wins, the second root on a tie.
    double const a6[6] = {0, 1, -1, 0, 0, 0}, b6[5] = {-0.25, 0, 0, 0, 1};
    r = FN2_solve_quadratic_pair(a6, b6);
    EXPECT_DOUBLE_EQ(r.u, -0.5);
    EXPECT_DOUBLE_EQ(r.v, -0.5);
    // Now x = y + 0.1: the roots are (0.6, 0.5) and (-0.4, -0.5), with squared lengths 0.61 and
    // 0.41, so length decides and not the tie rule.
    double const a7[6] = {-0.1, 1, -1, 0, 0, 0};
    r = FN2_solve_quadratic_pair(a7, b6);
    EXPECT_DOUBLE_EQ(r.u, -0.4);
    EXPECT_DOUBLE_EQ(r.v, -0.5);
    // E2 a non-zero constant: no solution.
    double const b5[5] = {2, 0, 0, 0, 0};
    EXPECT_EQ(FN2_solve_quadratic_pair(a1, b5).u, null);
}

TEST_F(TurningStep, PairSolverAgainstDirectSubstitution) {
    // A table of pairs; each answer must satisfy both equations.
    struct {
        // a holds the factors of 1, x, y, x², xy, y²; b those of 1, x, y, xy, y², as the second
        // equation has no x² term.
        double a[6], b[5];
    } const pairs[] = {
        {{-0.1, 1, 0.5, 1, 0.2, 0.3}, {0.05, 0.3, 1, 0.5, 0.2}},
        {{0.02, 0.5, 1, 2, 0, 1}, {-0.1, 1, 0.4, 2, 1}},
        {{-0.1, -1, 0.2, 0.5, 1, -0.4}, {0.1, 2, -1, 0.3, 0.6}},
        {{1e-14, 1, 0.5, 2, 0.1, 0.1}, {1e-14, 0.5, 1, 0.2, 0.3}},
    };
    for (auto const &p : pairs) {
        par_vec r = FN2_solve_quadratic_pair(p.a, p.b);
        ASSERT_NE(r.u, null);
        double x = r.u, y = r.v;
        double e1 = p.a[0] + p.a[1] * x + p.a[2] * y + p.a[3] * x * x + p.a[4] * x * y + p.a[5] * y * y;
        double e2 = p.b[0] + p.b[1] * x + p.b[2] * y + p.b[3] * x * y + p.b[4] * y * y;
        EXPECT_NEAR(e1, 0.0, 1e-9) << p.a[0];
        EXPECT_NEAR(e2, 0.0, 1e-9) << p.a[0];
    }
}

}  // namespace
