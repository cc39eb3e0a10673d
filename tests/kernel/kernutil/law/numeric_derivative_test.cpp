// Derivatives by finite differences, against closed forms.

#include <math.h>

#include "kernel/kernutil/law/numeric_derivative.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;

// Checks numeric differentiation of orders 0, 1 and 2 on parsed laws, centred and from one side,
// against values worked out by hand.
TEST_F(LawTest, CentralAndSidedDifferences) {
    law_use cube(parse("X^3"));
    double point[1] = {1.0};
    double out[1] = {0.0};
    Ndifferentiate(cube.get(), point, 0, out, 0);
    EXPECT_EQ(out[0], 1.0);
    Ndifferentiate(cube.get(), point, 0, out, 1);
    EXPECT_NEAR(out[0], 3.0, 1e-9);
    Ndifferentiate(cube.get(), point, 0, out, 2);
    EXPECT_NEAR(out[0], 6.0, 1e-4);
    EXPECT_EQ(point[0], 1.0);  // put back
    law_use a(parse("ABS(X)"));
    double zero[1] = {0.0};
    // ABS has a corner at 0, so the side decides the slope: flag 1 gives the left one, -1, and
    // flag 0 the right one, 1.
    Ndifferentiate_sided(a.get(), zero, 0, 1, out, 1);
    EXPECT_NEAR(out[0], -1.0, 1e-9);
    Ndifferentiate_sided(a.get(), zero, 0, 0, out, 1);
    EXPECT_NEAR(out[0], 1.0, 1e-9);
    // Each output of a vector law, along the input asked.
    law_use v(parse("VEC(X*Y,Y^2,SIN(X))"));
    double xy[2] = {0.5, 2.0};
    double d[3];
    // Index 1 picks Y: at (0.5, 2) the derivative of X*Y is 0.5 and that of Y^2 is 4.
    Ndifferentiate(v.get(), xy, 1, d, 1);
    EXPECT_NEAR(d[0], 0.5, 1e-9);
    EXPECT_NEAR(d[1], 4.0, 1e-9);
    EXPECT_NEAR(d[2], 0.0, 1e-12);
    EXPECT_EQ(xy[1], 2.0);
}
