// Closed-form roots, complex roots of numbers, and vectors of n values.

#include <math.h>

#include <complex>

#include "kernel/kernutil/law/nvector.h"
#include "kernel/kernutil/law/polynomial_roots.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

namespace {

// Checks closed-form roots of degree two to four, roots of a complex number, and nvector
// arithmetic. Coefficients run from the constant term up, so quadratic_roots(-1, 0, 1) solves x^2
// - 1 = 0. Quadratic and complex-number roots are compared in their order, cubic and quartic ones
// as sets. The root arrays belong to the caller, who frees them with delete[].
void expect_root(complex_number z, double re, double im) {
    EXPECT_NEAR(z.re, re, 1e-12);
    EXPECT_NEAR(z.im, im, 1e-12);
}

// Every root is a root of the polynomial, and they are the expected set in some order.
void expect_root_set(complex_number *roots, int n, std::vector<std::complex<double>> want) {
    for (int i = 0; i < n; ++i) {
        std::complex<double> z(roots[i].re, roots[i].im);
        int best = -1;
        for (int j = 0; j < (int)want.size(); ++j)
            if (std::abs(want[j] - z) < 1e-9)
                best = j;
        // This must stop the helper when nothing matched, since best would be -1 in the erase
        // below.
        ASSERT_GE(best, 0) << "root " << z;
        // Each expected root can be used once: roots 1, 1, 2 against {1, 2, 3} fail at the second
        // 1.
        want.erase(want.begin() + best);
    }
    EXPECT_TRUE(want.empty());
}

}  // namespace

TEST_F(LawTest, QuadraticAndCubicRoots) {
    complex_number *q = quadratic_roots(-1, 0, 1);
    expect_root(q[0], 1, 0);
    expect_root(q[1], -1, 0);
    delete[] q;
    q = quadratic_roots(1, 0, 1);
    expect_root(q[0], 0, 1);
    expect_root(q[1], 0, -1);
    delete[] q;
    // (x-1)(x-2)(x-3) = x^3 - 6x^2 + 11x - 6.
    complex_number *c = cubic_roots(-6, 11, -6, 1);
    expect_root_set(c, 3, {1.0, 2.0, 3.0});
    delete[] c;
    c = cubic_roots(-1, 0, 0, 1);  // x^3 = 1
    expect_root_set(c, 3, {1.0, std::polar(1.0, 2.0 * acos(-1.0) / 3.0), std::polar(1.0, -2.0 * acos(-1.0) / 3.0)});
    delete[] c;
}

TEST_F(LawTest, QuarticRoots) {
    complex_number *r = quartic_roots(24, -50, 35, -10, 1);
    expect_root_set(r, 4, {1.0, 2.0, 3.0, 4.0});
    delete[] r;
    // x^4 = -1 has its roots on the unit circle at odd multiples of 45 degrees, hence the parts of
    // size sqrt(0.5).
    r = quartic_roots(1, 0, 0, 0, 1);
    double const h = sqrt(0.5);
    expect_root_set(r, 4, {{h, h}, {-h, h}, {h, -h}, {-h, -h}});
    delete[] r;
}

TEST_F(LawTest, ComplexNumberRootsAndParts) {
    complex_number *r = complex_number(16.0).root(4);
    expect_root(r[0], 2, 0);
    expect_root(r[1], 0, 2);
    expect_root(r[2], -2, 0);
    expect_root(r[3], 0, -2);
    delete[] r;
    complex_number z(3, -4);
    EXPECT_EQ(z.radius(), 5.0);
    // The larger part by absolute value: 4 from -4, not 3.
    EXPECT_EQ(z.max(), 4.0);
    EXPECT_EQ(z.angle(), atan2(-4.0, 3.0));
    complex_number p = polar(2.0, 0.5);
    EXPECT_NEAR(p.re, 2.0 * cos(0.5), 1e-15);
    EXPECT_NEAR(p.im, 2.0 * sin(0.5), 1e-15);
}

TEST_F(LawTest, NvectorArithmetic) {
    double a[3] = {1, 2, 3}, b[2] = {1, 1};
    nvector u(a, 3), v(b, 2);
    // The shorter vector counts as padded with zeros, so the last sum is 3 + 0.
    nvector s = u + v;
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s[0], 2.0);
    EXPECT_EQ(s[1], 3.0);
    EXPECT_EQ(s[2], 3.0);
    EXPECT_EQ(u * v, 3.0);
    double t[2] = {1e-15, 0.0};
    nvector small(t, 2);
    // A length of 1e-15 is treated as zero: the result is the zero vector, not (1, 0).
    nvector n = small.norm();
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
}
