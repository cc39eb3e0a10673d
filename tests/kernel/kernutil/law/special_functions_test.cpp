// Gamma, error and Bernoulli functions, and open sets of intervals.

#include <math.h>

#include "kernel/kernutil/law/open_set.h"
#include "kernel/kernutil/law/special_functions.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

// Checks gamma, error and Bernoulli functions against known values and identities, then Open_set,
// which keeps disjoint intervals inside a fixed range and merges them as more are added. Bad
// arguments to the gamma functions are reported by a printed message, which the fixture collects
// in printed. It is cleared before such a call so that the comparison sees that call's text alone.
TEST_F(LawTest, GammaFunctions) {
    EXPECT_EQ(gamma_int(5), 120.0);
    EXPECT_EQ(gamma_int(0), 1.0);
    // gamma_int(n) is n!, so 33! equals gamma at 34. The tolerance is relative because the value
    // is huge.
    EXPECT_NEAR(gamma_int(33), exp(gamma_ln(34.0)), 1e-6 * gamma_int(33));
    EXPECT_NEAR(gamma_int(20), 2432902008176640000.0, 1.0);
    EXPECT_NEAR(gamma_ln(1.0), 0.0, 1e-9);
    EXPECT_NEAR(gamma_ln(0.5), 0.5 * log(acos(-1.0)), 1e-9);
    EXPECT_NEAR(pochhammer(3.0, 2.0), 12.0, 1e-8);  // 3 * 4
    EXPECT_EQ(pochhammer_int(3, 2), 9.0);
    printed.clear();
    EXPECT_EQ(gamma_int(-1), 0.0);
    EXPECT_EQ(printed, "Error in gamma_int\n");
}

TEST_F(LawTest, IncompleteGammaAndErrorFunction) {
    // For a = 1 the function is 1 - exp(-x), which gives a closed form on both sides of the switch
    // of method.
    EXPECT_NEAR(gammap(1.0, 1.0), 1.0 - exp(-1.0), 1e-7);  // series
    EXPECT_NEAR(gammap(1.0, 3.0), 1.0 - exp(-3.0), 1e-7);  // continued fraction
    double r = 0.0, gln = 0.0;
    gcf(&r, 1.0, 3.0, &gln);
    // gcf gives the complement of gammap: exp(-3), not 1 - exp(-3).
    EXPECT_NEAR(r, exp(-3.0), 1e-7);
    EXPECT_EQ(erff(0.0), 0.0);
    for (double x : {0.3, 1.0, 2.5}) {
        EXPECT_NEAR(erff(x), erf(x), 1e-6);
        EXPECT_EQ(erff(-x), -erff(x));
    }
    printed.clear();
    gser(&r, 1.0, -1.0, &gln);
    EXPECT_EQ(printed, "Error in gamma_P\n");
}

TEST_F(LawTest, BernoulliNumbers) {
    // The argument is the number of values, so 7 gives B0 to B6, with B1 = -1/2. The caller frees
    // the array.
    double *b = bernoulli(7);
    double const want[7] = {1.0, -0.5, 1.0 / 6.0, 0.0, -1.0 / 30.0, 0.0, 1.0 / 42.0};
    // The zeta sums stop after their first term below 1e-15: a tail of about 1e-12 is left.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(b[i], want[i], 1e-12) << i;
    delete[] b;
    b = bernoulli(2);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], -0.5);
    delete[] b;
}

TEST_F(LawTest, OpenSetsMerge) {
    Open_set s(0.0, 10.0);
    s.add(2.0, 3.0);
    s.add(6.0, 5.0);  // either order
    EXPECT_EQ(s.parts(), 2);
    // The gap between 2..3 and 5..6 runs from 3 to 5: middle 4, size 2.
    EXPECT_EQ(s.hole(), 4.0);
    EXPECT_EQ(s.hole_size(), 2.0);
    EXPECT_EQ(s.in(2.5), s.first());
    EXPECT_EQ(s.in(4.0), nullptr);
    EXPECT_EQ(s.before(4.0), s.first());
    EXPECT_EQ(s.after(4.0), s.first()->next);
    // Overlaps both intervals and fills the gap, leaving the single interval 2..6.
    s.add(2.5, 5.5);
    ASSERT_EQ(s.parts(), 1);
    EXPECT_EQ(s.first()->low, 2.0);
    EXPECT_EQ(s.first()->high, 6.0);
    EXPECT_FALSE(s.is_full());
    s.add(12.0, 15.0);  // outside the range
    EXPECT_EQ(s.parts(), 1);
    // An interval reaching past the range is clipped to 0..10.
    s.add(-5.0, 20.0);
    ASSERT_EQ(s.parts(), 1);
    EXPECT_EQ(s.first()->low, 0.0);
    EXPECT_EQ(s.first()->high, 10.0);
    EXPECT_TRUE(s.is_full());
    // One middle per interval, here (0 + 10) / 2, in an array the caller frees.
    double *m = s.mid_points();
    EXPECT_EQ(m[0], 5.0);
    delete[] m;
    printed.clear();
    s.print();
    EXPECT_EQ(printed, "Max 10.000000 Min 0.000000\n0.000000 10.000000\n");
}

TEST_F(LawTest, OpenSetJoinsAcrossSeveralIntervals) {
    Open_set s(0.0, 10.0);
    for (double x : {1.0, 3.0, 5.0, 7.0})
        s.add(x, x + 0.5);
    EXPECT_EQ(s.parts(), 4);
    // The interval 3..3.5 grows to 3..6 and swallows 5..5.5; 1..1.5 and 7..7.5 stay.
    s.add(3.2, 6.0);  // from inside the second into the gap after the third
    EXPECT_EQ(s.parts(), 3);
    // The merged interval takes its low end from the addition and its high end, 7.5, from the last
    // interval it reaches.
    s.add(0.5, 7.2);  // before the first into the last
    ASSERT_EQ(s.parts(), 1);
    EXPECT_EQ(s.first()->low, 0.5);
    EXPECT_EQ(s.first()->high, 7.5);
}
