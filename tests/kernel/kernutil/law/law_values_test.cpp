// Complex numbers and vectors of n values.

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/nvector.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

// Checks the arithmetic of complex_number and nvector on small inputs whose results can be worked
// out by hand. Results that are exact in doubles are compared exactly, while those that pass
// through a division or a root get a tolerance. The cases are independent of each other and share
// no state.
TEST(ComplexNumber, Arithmetic) {
    complex_number a(1.0, 2.0), b(3.0, -1.0);
    // (1 + 2i)(3 - i) = (3 + 2) + (6 - 1)i, so both parts are 5.
    complex_number p = a * b;
    EXPECT_EQ(p.re, 5.0);
    EXPECT_EQ(p.im, 5.0);
    complex_number q = p / b;  // the product divided again gives a back
    EXPECT_NEAR(q.re, 1.0, 1e-15);
    EXPECT_NEAR(q.im, 2.0, 1e-15);
    EXPECT_EQ((a + b).re, 4.0);
    EXPECT_EQ((a - b).im, 3.0);
    EXPECT_EQ(complex_number(3.0, 4.0).radius(), 5.0);
    EXPECT_DOUBLE_EQ(complex_number(0.0, 2.0).angle(), atan2(2.0, 0.0));
    EXPECT_EQ(complex_number(-7.0, 2.0).max(), 7.0);
    complex_number r(5.0);
    EXPECT_EQ(r.im, 0.0);
}

TEST(ComplexNumber, RootsRaisedAgainGiveTheNumber) {
    complex_number z(-8.0, 6.0);
    for (int n = 1; n <= 5; ++n) {
        // The array of n roots belongs to the caller. Each root, not just the first, must give z
        // back when multiplied out n times.
        complex_number *roots = z.root(n);
        for (int k = 0; k < n; ++k) {
            complex_number w(1.0, 0.0);
            for (int i = 0; i < n; ++i)
                w = w * roots[k];
            EXPECT_NEAR(w.re, z.re, 1e-9) << n << " " << k;
            EXPECT_NEAR(w.im, z.im, 1e-9) << n << " " << k;
        }
        delete[] roots;
    }
    complex_number *sq = complex_number(4.0, 0.0).root(2);
    EXPECT_NEAR(sq[0].re, 2.0, 1e-12);  // the principal root first
    delete[] sq;
}

TEST(NVector, ValuesAndOperations) {
    nvector a(vector(1, 2, 2)), b(par_pos(3, 4));
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a.length(), 3.0);
    // The shorter operand acts as if padded with zeros: (1, 2, 2) + (3, 4) is (4, 6, 2), and b - a
    // ends in 0 - 2 = -2.
    nvector s = a + b;
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s[0], 4.0);
    EXPECT_EQ(s[1], 6.0);
    EXPECT_EQ(s[2], 2.0);
    nvector d = b - a;
    EXPECT_EQ(d[2], -2.0);
    EXPECT_EQ(a * b, 11.0);
    EXPECT_EQ(nvector(-5.0).max(), 5.0);
    EXPECT_EQ(nvector().max(), 0.0);
    nvector n = a.norm();
    EXPECT_NEAR(n.length(), 1.0, 1e-15);
    nvector z = nvector(vector(0, 0, 0)).norm();
    EXPECT_EQ(z[0], 0.0);
    nvector c(a);
    // Assignment takes over the count too, from 3 to 2, and self-assignment must keep the values.
    c = b;
    EXPECT_EQ(c.count(), 2);
    c = c;
    EXPECT_EQ(c[1], 4.0);
    nvector t = b.scale(2.0);
    EXPECT_EQ(t[1], 8.0);
    double raw[4] = {1, 2, 3, 4};
    nvector r(raw, 4);
    raw[0] = 9;
    EXPECT_EQ(r[0], 1.0);
    r.set(2);
    EXPECT_EQ(r.count(), 2);
    nvector p(position(1, 2, 3));
    EXPECT_EQ(p[2], 3.0);
}
