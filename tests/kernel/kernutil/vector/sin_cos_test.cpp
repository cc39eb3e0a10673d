// Sine and cosine together: every value must be the C library's own, bit for bit, since the
// analytic curves and surfaces evaluated the library's before.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "kernel/kernutil/vector/sin_cos.h"

namespace {

// The library's own values, through pointers so that the compiler neither folds nor fuses
// the calls.
double (*volatile library_sin)(double) = sin;
double (*volatile library_cos)(double) = cos;

uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

// Counts the angles whose sine or cosine differ from the library's in any bit (NaNs agree
// when both are NaN).
struct tally {
    long checked = 0, wrong = 0;
    double first_wrong = 0.0;
    void check(double x, double s, double c) {
        ++checked;
        double const S = library_sin(x), C = library_cos(x);
        bool same_s = bits(s) == bits(S) || (std::isnan(s) && std::isnan(S));
        bool same_c = bits(c) == bits(C) || (std::isnan(c) && std::isnan(C));
        if (!(same_s && same_c) && wrong++ == 0)
            first_wrong = x;
    }
};

std::vector<double> uniform(double lo, double hi, int n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<double> v((size_t)n);
    for (double &x : v)
        x = d(gen);
    return v;
}

// Angles next to the points where the reduction changes its table entry or its quadrant, and
// next to the zeros of both functions, a few ulps either side.
std::vector<double> near_steps(int count) {
    std::vector<double> v;
    for (int k = -count; k <= count; ++k) {
        double const a = k * (M_PI / 256.0);
        double x = a;
        for (int i = 0; i < 4; ++i) {
            v.push_back(x);
            v.push_back(-x);
            x = std::nextafter(x, HUGE_VAL);
        }
        x = a;
        for (int i = 0; i < 4; ++i) {
            x = std::nextafter(x, -HUGE_VAL);
            v.push_back(x);
        }
    }
    return v;
}

TEST(SinCos, EveryValueIsTheLibrarys) {
    struct range {
        char const *name;
        std::vector<double> angles;
    } const ranges[] = {
        {"a turn either side", uniform(-M_PI, M_PI, 400000, 1)},
        {"parameters of curves", uniform(-10.0, 10.0, 200000, 2)},
        {"small angles", uniform(-1e-3, 1e-3, 100000, 3)},
        {"far out, inside the table's reach", uniform(-4096.0, 4096.0, 200000, 4)},
        {"beyond it", uniform(4096.0, 1e6, 20000, 5)},
        {"table steps, quadrants and zeros", near_steps(4096)},
    };
    for (range const &r : ranges) {
        tally one, two;
        for (size_t i = 0; i < r.angles.size(); ++i) {
            double const x = r.angles[i];
            sin_cos_pair const p = sin_cos(x);
            one.check(x, p.s, p.c);
            double const y = r.angles[(i * 7919) % r.angles.size()];
            sin_cos_pairs const q = sin_cos2(x, y);
            two.check(x, q.a.s, q.a.c);
            two.check(y, q.b.s, q.b.c);
        }
        EXPECT_EQ(one.wrong, 0) << r.name << ", first at " << one.first_wrong;
        EXPECT_EQ(two.wrong, 0) << r.name << " (two at once), first at " << two.first_wrong;
    }
}

TEST(SinCos, SpecialValuesAreTheLibrarys) {
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const specials[] = {0.0,     -0.0,   1e-310, -1e-310, 0x1p-1074, 0x1p-30, 0x1p-31, 1e-20,
                               M_PI_2, M_PI,   -M_PI,  2 * M_PI, M_PI / 6,  M_PI / 3, 4095.999, 4096.0,
                               -4096.0, 1e300, inf,    -inf,     nan,       355.0,    103993.0};
    tally t;
    for (double x : specials) {
        sin_cos_pair const p = sin_cos(x);
        t.check(x, p.s, p.c);
        sin_cos_pairs const q = sin_cos2(x, 1.0);
        t.check(x, q.a.s, q.a.c);
        t.check(1.0, q.b.s, q.b.c);
        sin_cos_pairs const r = sin_cos2(0.5, x);
        t.check(0.5, r.a.s, r.a.c);
        t.check(x, r.b.s, r.b.c);
    }
    EXPECT_EQ(t.wrong, 0) << "first at " << t.first_wrong;
    // The sign of a zero angle's sine is kept.
    EXPECT_TRUE(std::signbit(sin_cos(-0.0).s));
}

}  // namespace
