// The inline sine and cosine, against the extended-precision library functions.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "kernel/kernutil/vector/sin_cos.h"

namespace {

// The error in units of the last place of the double nearest the true value.
double ulps(double got, long double truth) {
    double const near = (double)truth;
    double const spacing = std::nextafter(std::fabs(near), INFINITY) - std::fabs(near);
    return (double)(std::fabs((long double)got - truth) / spacing);
}

struct angle_set {
    char const *what;
    std::vector<double> angles;
};

std::vector<double> uniform(int n, double lo, double hi, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<double> v((size_t)n);
    for (double &x : v)
        x = d(gen);
    return v;
}

// Doubles next to multiples of π/2, where the reduction cancels most.
std::vector<double> near_quadrants() {
    std::vector<double> v;
    long double const half_pi = 1.570796326794896619231321691639751442L;
    for (int k = -40; k <= 40; ++k) {
        double t = (double)(k * half_pi);
        for (int step = 0; step < 4; ++step) {
            v.push_back(t);
            v.push_back(-t);
            t = std::nextafter(t, INFINITY);
        }
    }
    for (int k : {1000, 31415, 63000})
        v.push_back((double)(k * half_pi));
    return v;
}

TEST(SinCos, WithinAnUlpOrSoOfTheTrueValues) {
    std::vector<angle_set> const sets = {
        {"within a turn", uniform(20000, -7.0, 7.0, 1)},
        {"small angles", uniform(5000, -1e-3, 1e-3, 2)},
        {"many turns", uniform(20000, -99999.0, 99999.0, 3)},
        {"next to quadrant ends", near_quadrants()},
        {"the system's own pi", {3.1415926535898, 1.5707963267949, 6.2831853071796, -3.1415926535898}},
    };
    for (auto const &set : sets) {
        SCOPED_TRACE(set.what);
        double worst_s = 0.0, worst_c = 0.0;
        for (double t : set.angles) {
            double s = 0.0, c = 0.0;
            sin_cos(t, s, c);
            worst_s = std::max(worst_s, ulps(s, sinl((long double)t)));
            worst_c = std::max(worst_c, ulps(c, cosl((long double)t)));
        }
        // A correctly rounded result is within half an ulp; the series and the rounding of
        // the reduction add less than as much again.
        EXPECT_LE(worst_s, 1.0);
        EXPECT_LE(worst_c, 1.0);
    }
}

TEST(SinCos, ExactValuesAndTheLibraryBeyondTheReduction) {
    double s = 1.0, c = 0.0;
    sin_cos(0.0, s, c);
    EXPECT_EQ(s, 0.0);
    EXPECT_FALSE(std::signbit(s));
    EXPECT_EQ(c, 1.0);
    sin_cos(-0.0, s, c);
    EXPECT_EQ(s, 0.0);
    EXPECT_TRUE(std::signbit(s));
    EXPECT_EQ(c, 1.0);
    for (double t : {1e5, -2.5e7, 1e300, -1e300}) {
        sin_cos(t, s, c);
        EXPECT_EQ(s, std::sin(t)) << t;
        EXPECT_EQ(c, std::cos(t)) << t;
    }
    for (double t : {(double)INFINITY, -(double)INFINITY, std::numeric_limits<double>::quiet_NaN()}) {
        sin_cos(t, s, c);
        EXPECT_TRUE(std::isnan(s)) << t;
        EXPECT_TRUE(std::isnan(c)) << t;
    }
    // Odd and even.
    for (double t : uniform(200, 0.0, 5e4, 4)) {
        double s1, c1, s2, c2;
        sin_cos(t, s1, c1);
        sin_cos(-t, s2, c2);
        EXPECT_EQ(s1, -s2) << t;
        EXPECT_EQ(c1, c2) << t;
    }
}

// Two angles at once give what two single calls give, bit for bit, whichever path either
// angle takes (the pair's own, or the single calls when one is beyond the reduction or
// cancels nearly all), and so within the single calls' bounds of the true values.
TEST(SinCos, PairsAreTwoSingleCallsBitForBit) {
    std::vector<double> angles = uniform(20000, -7.0, 7.0, 5);
    for (double t : uniform(4000, -99999.0, 99999.0, 6))
        angles.push_back(t);
    for (double t : near_quadrants())
        angles.push_back(t);
    for (double t : {0.0, -0.0, 1e-300, -4e-320, 1e5, -2.5e7, 1e300, (double)INFINITY, -(double)INFINITY,
                     std::numeric_limits<double>::quiet_NaN()})
        angles.push_back(t);
    auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<size_t> pick(0, angles.size() - 1);
    for (int i = 0; i < 60000; ++i) {
        // Neighbours in the list, then random partners (rare paths meet common ones).
        double const a = angles[(size_t)i % angles.size()];
        double const b = i < (int)angles.size() ? angles[((size_t)i + 1) % angles.size()] : angles[pick(gen)];
        double s0, c0, s1, c1, es0, ec0, es1, ec1;
        sin_cos2(a, b, s0, c0, s1, c1);
        sin_cos(a, es0, ec0);
        sin_cos(b, es1, ec1);
        ASSERT_EQ(bits(s0), bits(es0)) << a << " with " << b;
        ASSERT_EQ(bits(c0), bits(ec0)) << a << " with " << b;
        ASSERT_EQ(bits(s1), bits(es1)) << b << " with " << a;
        ASSERT_EQ(bits(c1), bits(ec1)) << b << " with " << a;
    }
}

}  // namespace
