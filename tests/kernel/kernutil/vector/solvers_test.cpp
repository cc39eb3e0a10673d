#include "kernel/kernutil/vector/solvers.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The kernels run inside error handling, with the floating-point traps of production on.
class Solvers : public ::testing::Test {
protected:
    void SetUp() override { error_begin(); }
    void TearDown() override { error_end(); }
};

// b = A x for an n by n row-major A.
std::vector<double> times(std::vector<double> const &A, std::vector<double> const &x) {
    size_t n = x.size();
    std::vector<double> b(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            b[i] += A[i * n + j] * x[j];
    return b;
}

struct linear_case {
    char const *name;
    std::vector<double> A;
    std::vector<double> x;  // the solution; empty when the system is singular
};

TEST_F(Solvers, LNS_3x3_SolvesOrRefuses) {
    linear_case const cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}},
        {"zero first column", {0, 1, 2, 0, 3, 4, 0, 5, 7}, {}},
        {"zero leading pivot", {0, 2, 1, 3, 1, 0, 1, 1, 1}, {1, -2, 4}},
        {"both later pivots", {1, 2, 3, 2, 4, 7, 3, 7, 1}, {2, -1, 0.5}},
        {"pivot 1e-11 is zero", {1, 0, 0, 0, 1, 0, 0, 0, 1e-11}, {}},
        {"pivot 2e-10 is not", {1, 0, 0, 0, 1, 0, 0, 0, 2e-10}, {3, -4, 5}},
        {"rank two", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
    };
    for (linear_case const &c : cases) {
        std::vector<double> A = c.A;
        std::vector<double> b = c.x.empty() ? std::vector<double>{1, 1, 1} : times(c.A, c.x);
        int ok = LNS_3x3(A.data(), b.data());
        ASSERT_EQ(ok, c.x.empty() ? 0 : 1) << c.name;
        for (size_t i = 0; ok && i < 3; ++i)
            EXPECT_NEAR(b[i], c.x[i], 1e-12 * (1 + fabs(c.x[i]))) << c.name << " x" << i;
    }
}

TEST_F(Solvers, LNS_3x3_IdentityLeavesRightHandSide) {
    double A[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double b[3] = {1, 2, 3};
    ASSERT_EQ(LNS_3x3(A, b), 1);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 2.0);
    EXPECT_EQ(b[2], 3.0);
}

TEST_F(Solvers, LNS_3x3_KeepsTheEliminationInA) {
    // Rows 0 and 1 exchange; the multipliers stand below the diagonal of the pivoted rows.
    double A[9] = {0, 2, 1, 3, 1, 0, 1, 1, 1};
    double b[3] = {0, 1, 3};
    ASSERT_EQ(LNS_3x3(A, b), 1);
    EXPECT_EQ(A[0], 3.0);
    EXPECT_EQ(A[1], 1.0);
    EXPECT_EQ(A[2], 0.0);
    EXPECT_EQ(A[3], 0.0);      // multiplier of the old row 0
    EXPECT_DOUBLE_EQ(A[6], 1.0 / 3.0);
}

TEST_F(Solvers, LNS_4x4_SolvesOrRefuses) {
    linear_case const cases[] = {
        {"diagonal", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5}, {1, 2, 3, 4}},
        {"needs every exchange", {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {4, -3, 2, -1}},
        {"dense", {4, -2, 1, 3, 2, 5, -1, 0, 1, 1, 6, -2, 3, 0, 2, 7}, {0.5, -1.5, 2, 1}},
        {"repeated row", {1, 2, 3, 4, 2, 1, 0, 1, 1, 2, 3, 4, 0, 0, 1, 1}, {}},
        {"last pivot 1e-11", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-11}, {}},
    };
    for (linear_case const &c : cases) {
        std::vector<double> A = c.A;
        std::vector<double> b = c.x.empty() ? std::vector<double>{1, 1, 1, 1} : times(c.A, c.x);
        int ok = LNS_4x4(A.data(), b.data());
        ASSERT_EQ(ok, c.x.empty() ? 0 : 1) << c.name;
        for (size_t i = 0; ok && i < 4; ++i)
            EXPECT_NEAR(b[i], c.x[i], 1e-12 * (1 + fabs(c.x[i]))) << c.name << " x" << i;
    }
}

TEST_F(Solvers, LNS_3x2_LeastSquares) {
    // Parallel columns: degenerate.
    double par[6] = {1, 2, 2, 4, 3, 6};
    double b0[3] = {1, 2, 3};
    EXPECT_EQ(LNS_3x2(par, b0), 0);

    // Orthonormal columns: the projections of b on them.
    double s = sqrt(0.5);
    double ortho[6] = {s, 0, s, 0, 0, 1};
    double b1[3] = {2, 5, 7};
    ASSERT_EQ(LNS_3x2(ortho, b1), 1);
    EXPECT_NEAR(b1[0], s * 2 + s * 5, 1e-14);
    EXPECT_NEAR(b1[1], 7, 1e-14);

    // A general system: the residual is perpendicular to both columns, and A is unchanged.
    double A[6] = {1, 2, -1, 1, 3, 0.5};
    double const A0[6] = {1, 2, -1, 1, 3, 0.5};
    double const rhs[3] = {4, -1, 2};
    double b2[3] = {rhs[0], rhs[1], rhs[2]};
    ASSERT_EQ(LNS_3x2(A, b2), 1);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(A[k], A0[k]);
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = rhs[i] - (A0[2 * i] * b2[0] + A0[2 * i + 1] * b2[1]);
    EXPECT_NEAR(r[0] * A0[0] + r[1] * A0[2] + r[2] * A0[4], 0, 1e-13);
    EXPECT_NEAR(r[0] * A0[1] + r[1] * A0[3] + r[2] * A0[5], 0, 1e-13);

    // Tiny columns: the determinant is small absolutely but not relative to the normal matrix.
    double tiny[6] = {1e-4, 0, 0, 1e-4, 0, 0};
    double b3[3] = {2e-4, 3e-4, 1};
    ASSERT_EQ(LNS_3x2(tiny, b3), 1);
    EXPECT_NEAR(b3[0], 2, 1e-12);
    EXPECT_NEAR(b3[1], 3, 1e-12);
}

struct cubic_case {
    char const *name;
    double a, b, c;
    std::vector<double> roots;  // in the order given
    double tol;
};

TEST_F(Solvers, CubicRootsInTheirOrder) {
    cubic_case const cases[] = {
        {"(x-1)(x-2)(x-3)", -6, 11, -6, {1, 3, 2}, 1e-12},
        {"x^3 + x", 0, 1, 0, {0}, 1e-12},
        {"x^3", 0, 0, 0, {0, 0, 0}, 0},
        // R² = Q³ with R > 0: θ = 0.
        {"(x-1)^2 (x+2)", 0, -3, 2, {-2, 1, 1}, 1e-12},
        // R² = Q³ with R < 0: θ is π itself, not π/3.
        {"(x+1)^2 (x-2)", 0, -3, -2, {2, -1, -1}, 1e-12},
        {"x^3 - 1", 0, 0, -1, {1}, 1e-12},
        {"(x-2)(x^2+1)", -2, 1, -2, {2}, 1e-12},
        {"(x+5)(x^2+4)", 5, 4, 20, {-5}, 1e-12},
    };
    for (cubic_case const &c : cases) {
        double roots[3] = {0, 0, 0};
        int n = D3_solve_cubic(roots, c.a, c.b, c.c);
        ASSERT_EQ(n, (int)c.roots.size()) << c.name;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], c.tol) << c.name << " root " << i;
    }
}

TEST_F(Solvers, CubicRootsSatisfyThePolynomial) {
    // Three distinct roots, spread over scales, checked by substitution and by Vieta.
    double const triples[][3] = {{-3, 0.5, 7}, {1e-3, 2e-3, -5e-3}, {100, -250, 3}, {-1, -1.5, 12}};
    for (auto const &t : triples) {
        double a = -(t[0] + t[1] + t[2]);
        double b = t[0] * t[1] + t[1] * t[2] + t[2] * t[0];
        double c = -t[0] * t[1] * t[2];
        double roots[3];
        ASSERT_EQ(D3_solve_cubic(roots, a, b, c), 3);
        std::vector<double> got(roots, roots + 3), want(t, t + 3);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + fabs(want[i])));
    }
}

struct quartic_case {
    char const *name;
    double a, b, c, d, tol;
    std::vector<double> roots;  // in the order given
    double within;
};

TEST_F(Solvers, QuarticRootsInTheirOrder) {
    quartic_case const cases[] = {
        {"x^4 - 5x^2 + 4", 0, -5, 0, 4, 0, {-1, 1, 2, -2}, 1e-7},
        {"x^4 + 1", 0, 0, 0, 1, 0, {}, 0},
        // One double root per quadratic factor.
        {"(x^2 - 1)^2", 0, -2, 0, 1, 1e-12, {-1, 1}, 1e-9},
    };
    for (quartic_case const &c : cases) {
        double roots[4] = {0, 0, 0, 0};
        int n = D3_solve_quartic(roots, c.a, c.b, c.c, c.d, c.tol);
        ASSERT_EQ(n, (int)c.roots.size()) << c.name;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], c.within) << c.name << " root " << i;
    }
}

TEST_F(Solvers, QuarticRootsAgreeWithTheirFactors) {
    struct factored {
        std::vector<double> real;     // the real roots
        double p, q;                  // an extra factor x² + p x + q without real roots, or 0, 0
    } const cases[] = {
        {{1, 2, 3, 4}, 0, 0},
        {{-2.5, 0.25, 1.5, 6}, 0, 0},
        {{1, -3}, 0, 1},   // (x - 1)(x + 3)(x² + 1)
        {{0.5, 2}, 2, 5},  // (x - 0.5)(x - 2)(x² + 2x + 5)
        {{}, 1, 1},        // (x² + x + 1)(x² + 1) below
    };
    for (auto const &f : cases) {
        // The coefficients of the product, highest power dropped (monic).
        std::vector<double> poly{1};
        auto times_factor = [&](std::vector<double> const &fac) {
            std::vector<double> r(poly.size() + fac.size() - 1, 0.0);
            for (size_t i = 0; i < poly.size(); ++i)
                for (size_t j = 0; j < fac.size(); ++j)
                    r[i + j] += poly[i] * fac[j];
            poly = r;
        };
        for (double r : f.real)
            times_factor({1, -r});
        if (f.p != 0 || f.q != 0)
            times_factor({1, f.p, f.q});
        if (f.real.empty())
            times_factor({1, 0, 1});
        ASSERT_EQ(poly.size(), 5u);
        double roots[4];
        int n = D3_solve_quartic(roots, poly[1], poly[2], poly[3], poly[4], 1e-12);
        ASSERT_EQ(n, (int)f.real.size());
        std::vector<double> got(roots, roots + n), want = f.real;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-8 * (1 + fabs(want[i])));
    }
}

TEST_F(Solvers, ZeroTests) {
    double const saved = resnor;
    EXPECT_FALSE(is_nonzero_nor(1e-10));
    EXPECT_TRUE(is_nonzero_nor(1.1e-10));
    EXPECT_TRUE(is_nonzero_nor(-2e-10));
    EXPECT_FALSE(is_nonzero_relative(1e-9, 10));
    EXPECT_TRUE(is_nonzero_relative(-1.1e-9, -10));
    EXPECT_FALSE(is_nonzero_relative(0, 0));
    // The tolerance is read at every use.
    resnor = 1e-6;
    EXPECT_FALSE(is_nonzero_nor(1e-7));
    resnor = saved;
    EXPECT_TRUE(is_nonzero_nor(1e-7));
}

}  // namespace
