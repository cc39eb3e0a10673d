/*
 * Checks the tolerant comparisons for numbers, points, vectors and directions, with values placed
 * just inside, at or just outside the limits. Scalar and angle cases sit in tables run by a loop,
 * and the label of a case is printed when it fails. The scalar limits are strict: a difference
 * equal to the tolerance is already too large. The tolerances are global variables that the
 * comparisons read when called, so a test that alters one must put it back.
 */
#include "kernel/kernapi/api/tolerance_compare.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

struct scalar_case {
    char const *what;
    bool (*compare)(double, double);
    double a, b;
    bool want;
};

// The functions wrapped here are overloaded or take one argument, so the wrappers give them the
// one signature that scalar_case::compare can hold. The one-argument tests ignore the second
// value, which is why their rows pass 0 for it.
bool equal(double a, double b) { return is_equal(a, b); }
bool zero(double a, double) { return is_zero(a); }
bool zero_mch(double a, double) { return is_zero_mch(a); }
bool zero_nor(double a, double) { return is_zero_nor(a); }
bool positive(double a, double) { return is_positive(a); }
bool negative(double a, double) { return is_negative(a); }

TEST(ToleranceCompare, ScalarBoundsAreStrict) {
    // The last five rows bracket the margin of is_less_than and is_greater_than: a gap of 1e-12 is
    // too small to count, one of 1e-10 is enough.
    scalar_case const cases[] = {
        {"0 and resabs", equal, 0.0, resabs, false},
        {"resabs and 0", equal, resabs, 0.0, false},
        {"0 and just below resabs", equal, 0.0, 0.999999 * resabs, true},
        {"1 and 1 + 2e-6", equal, 1.0, 1.0 + 2e-6, false},
        {"1 and 1 + 0.9e-6", equal, 1.0, 1.0 + 0.9e-6, true},
        {"1 + 0.9e-6 and 1", equal, 1.0 + 0.9e-6, 1.0, true},
        {"0 and -resabs", equal, 0.0, -resabs, false},
        {"zero at resabs", zero, resabs, 0, false},
        {"zero at -resabs", zero, -resabs, 0, false},
        {"zero inside resabs", zero, 0.99 * resabs, 0, true},
        {"mch zero at resmch", zero_mch, resmch, 0, false},
        {"mch zero inside resmch", zero_mch, -0.5 * resmch, 0, true},
        {"mch zero at half resabs", zero_mch, 0.5 * resabs, 0, false},
        {"nor zero at resnor", zero_nor, -resnor, 0, false},
        {"nor zero inside resnor", zero_nor, 0.5 * resnor, 0, true},
        {"positive at resmch", positive, resmch, 0, false},
        {"positive above resmch", positive, 2 * resmch, 0, true},
        {"negative at -resmch", negative, -resmch, 0, false},
        {"negative below -resmch", negative, -2 * resmch, 0, true},
        {"1 less than 1 + 1e-12", is_less_than, 1.0, 1.0 + 1e-12, false},
        {"1 less than 1 + 1e-10", is_less_than, 1.0, 1.0 + 1e-10, true},
        {"1 + 1e-10 greater than 1", is_greater_than, 1.0 + 1e-10, 1.0, true},
        {"1 + 1e-12 greater than 1", is_greater_than, 1.0 + 1e-12, 1.0, false},
        {"1 greater than 1 + 1e-10", is_greater_than, 1.0, 1.0 + 1e-10, false},
    };
    for (scalar_case const &c : cases)
        EXPECT_EQ(c.compare(c.a, c.b), c.want) << c.what;
    // In doubles 1 + 1e-6 lies a little less than resabs above 1, so the two are equal.
    EXPECT_LT((1.0 + 1e-6) - 1.0, resabs);
    EXPECT_TRUE(is_equal(1.0, 1.0 + 1e-6));
}

TEST(ToleranceCompare, PointsAreEqualByDistanceButZeroByEachCoordinate) {
    position const origin(0, 0, 0);
    // Each coordinate well within resabs, the distance beyond it (0.6e-6 times the root of 3).
    position const diagonal(0.6e-6, 0.6e-6, 0.6e-6);
    EXPECT_TRUE(is_zero(diagonal));
    EXPECT_FALSE(is_equal(diagonal, origin));
    EXPECT_FALSE(is_equal(origin, position(resabs, 0, 0)));
    EXPECT_TRUE(is_equal(position(5, -2, 1), position(5, -2 + 0.5e-6, 1 + 0.5e-6)));
    EXPECT_FALSE(is_zero(position(0, 0, -resabs)));
    // The vector's own zero test also asks for the length.
    vector const small(0.6e-6, 0.6e-6, 0.6e-6);
    EXPECT_FALSE(is_zero(small));
    // The length is 0.5e-6 times the root of 3, about 0.87e-6; for small above it is about
    // 1.04e-6, beyond resabs.
    EXPECT_TRUE(is_zero(vector(0.5e-6, 0.5e-6, 0.5e-6)));
    EXPECT_FALSE(is_equal(small, vector(0, 0, 0)));
    EXPECT_TRUE(is_equal(vector(1, 2, 3), vector(1, 2, 3 + 0.9e-6)));
    EXPECT_TRUE(is_zero(null_unitvec));
    EXPECT_FALSE(is_zero(x_axis));
    EXPECT_TRUE(is_equal(x_axis, unit_vector(1, 1e-7, 0)));
    EXPECT_FALSE(is_equal(x_axis, unit_vector(1, 2e-6, 0)));
}

TEST(ToleranceCompare, ParallelByTheCrossProductAndSenseOnlyWithTheFlag) {
    struct {
        char const *what;
        double angle;  // of the second direction from the first, in the xy plane
        bool parallel, same_sense, perpendicular;
    } const cases[] = {
        {"same", 0.0, true, true, false},
        {"opposite", 3.1415926535898, true, false, false},
        {"half resnor apart", 0.5e-10, true, true, false},
        {"two resnor apart", 2e-10, false, false, false},
        {"square", 1.5707963267948966, false, false, true},
        {"half resnor off square", 1.5707963267948966 - 0.5e-10, false, false, true},
        {"two resnor off square", 1.5707963267948966 - 2e-10, false, false, false},
    };
    for (auto const &c : cases) {
        unit_vector const u(1, 0, 0);
        // For a small angle d the cross product of u and w has length sin(d), about d, so 0.5e-10
        // passes against resnor and 2e-10 does not. Near a right angle the dot product takes the
        // same small values.
        unit_vector const w(cos(c.angle), sin(c.angle), 0);
        EXPECT_EQ(are_parallel(u, w, 0), c.parallel) << c.what;
        EXPECT_EQ(are_parallel(u, w, 1), c.same_sense) << c.what;
        EXPECT_EQ(are_perpendicular(u, w), c.perpendicular) << c.what;
        // The vector forms normalise first, so the lengths do not matter.
        vector const a(7 * u.x(), 7 * u.y(), 7 * u.z());
        vector const b(1e-3 * w.x(), 1e-3 * w.y(), 1e-3 * w.z());
        // With a of length 7 and b of length 1e-3, the raw cross product at an angle of 2e-10
        // would be about 1.4e-12, below resnor, and that row would come out parallel without the
        // normalising.
        EXPECT_EQ(are_parallel(a, b, 0), c.parallel) << c.what;
        EXPECT_EQ(are_parallel(a, b, 1), c.same_sense) << c.what;
        EXPECT_EQ(are_perpendicular(a, b), c.perpendicular) << c.what;
    }
    // A vector too short to normalise becomes the null direction, parallel to every other.
    EXPECT_TRUE(are_parallel(vector(1e-12, 0, 0), vector(0, 1, 0), 1));
}

TEST(ToleranceCompare, TheTolerancesAreReadAtEachCall) {
    EXPECT_EQ(get_resabs(), resabs);
    EXPECT_EQ(get_resnor(), resnor);
    EXPECT_EQ(get_resfit(), resfit);
    EXPECT_EQ(get_resmch(), resmch);
    double const saved = resabs;
    // The gap of 1.5e-6 used below lies between the usual resabs and this value, so the answer
    // turns on whether the comparison sees the change.
    resabs = 2e-6;
    EXPECT_EQ(get_resabs(), 2e-6);
    EXPECT_TRUE(is_equal(1.0, 1.0 + 1.5e-6));
    EXPECT_TRUE(is_zero(-1.5e-6));
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this line and
    // resabs does not stay changed for later tests.
    resabs = saved;
    EXPECT_FALSE(is_equal(1.0, 1.0 + 1.5e-6));
}

}  // namespace
