// The Hermite blending functions of a net span: the worked values, the end conditions that make
// them a Hermite basis, and the derivative rows against differences of the rows below.

#include <gtest/gtest.h>

#include "kernel/zk_husk/skin/net_basis.h"

namespace {

TEST(NetBasisTest, TheMidpointOfASpanOfTwo) {
    double const knots[2] = {0.0, 2.0};
    bernstien_basis b;
    zk_eval_basis(1, 1, 0, 1.0, knots, b);
    double const want[3][4] = {{0.5, 0.25, -0.25, 0.5}, {-0.75, -0.25, -0.25, 0.75}, {0.0, -0.5, 0.5, 0.0}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(b.rows[r][k], want[r][k], 1e-15) << r << " " << k;
}

TEST(NetBasisTest, EndsInterpolateValuesAndDerivatives) {
    // At the span's start F0 = 1 and F1' = 1, at its end F3 = 1 and F2' = 1; all else 0.
    double const knots[3] = {-1.0, 0.5, 3.0};
    struct {
        int span;
        double x;
        int value_at, slope_at;
    } const cases[] = {{0, -1.0, 0, 1}, {0, 0.5, 3, 2}, {1, 0.5, 0, 1}, {1, 3.0, 3, 2}};
    for (auto const &c : cases) {
        bernstien_basis b;
        zk_eval_basis(1, 0, c.span, c.x, knots, b);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(b.rows[0][k], k == c.value_at ? 1.0 : 0.0, 1e-14) << c.span << " " << c.x << " " << k;
            EXPECT_NEAR(b.rows[1][k], k == c.slope_at ? 1.0 : 0.0, 1e-14) << c.span << " " << c.x << " " << k;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(b.rows[2][k], 0.0);
    }
}

TEST(NetBasisTest, DerivativeRowsMatchDifferencesInsideAndOutsideTheSpan) {
    double const knots[2] = {1.0, 1.75};
    double const step = 1e-6;
    for (double x : {1.1, 1.4, 1.7, 0.5, 2.5}) {
        bernstien_basis lo, mid, hi;
        zk_eval_basis(1, 1, 0, x - step, knots, lo);
        zk_eval_basis(1, 1, 0, x, knots, mid);
        zk_eval_basis(1, 1, 0, x + step, knots, hi);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(mid.rows[1][k], (hi.rows[0][k] - lo.rows[0][k]) / (2 * step), 1e-6) << x << " " << k;
            EXPECT_NEAR(mid.rows[2][k], (hi.rows[1][k] - lo.rows[1][k]) / (2 * step), 1e-5) << x << " " << k;
        }
        // The values reproduce the line y = x: ends 1 and 1.75, both slopes 1.
        double const y = mid.rows[0][0] * 1.0 + mid.rows[0][1] + mid.rows[0][2] + mid.rows[0][3] * 1.75;
        EXPECT_NEAR(y, x, 1e-12);
    }
}

}  // namespace
