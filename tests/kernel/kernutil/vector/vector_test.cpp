// vectors, positions and unit vectors.

#include <gtest/gtest.h>
#include <math.h>

#include <type_traits>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "tests/kernel/kernutil/vector/vector_test_support.h"

namespace {

using VectorTest = ValueTest;

// Uses exact equality, which suits inputs whose results are representable or rounded the same way
// on both sides. It treats -0.0 and 0.0 as equal.
void expect_vec(vector const &v, double x, double y, double z) {
    EXPECT_EQ(v.x(), x);
    EXPECT_EQ(v.y(), y);
    EXPECT_EQ(v.z(), z);
}
// Positions need a helper of their own because they do not convert to vectors.
void expect_pos(position const &p, double x, double y, double z) {
    EXPECT_EQ(p.x(), x);
    EXPECT_EQ(p.y(), y);
    EXPECT_EQ(p.z(), z);
}

TEST_F(VectorTest, PlainValuesOfThreeDoubles) {
    static_assert(sizeof(vector) == 3 * sizeof(double));
    static_assert(sizeof(position) == 3 * sizeof(double));
    // A unit vector adds no field to its base, so nothing in the object records whether its length
    // really is 1.
    static_assert(sizeof(unit_vector) == 3 * sizeof(double));
    static_assert(std::is_trivially_copyable_v<vector>);
    static_assert(std::is_trivially_copyable_v<position>);
    static_assert(std::is_trivially_copyable_v<unit_vector>);
    static_assert(std::is_standard_layout_v<vector>);
    // Inheritance lets a unit vector be used wherever a vector is expected. The other direction
    // needs an explicit step that normalises, as the next checks confirm.
    static_assert(std::is_base_of_v<vector, unit_vector>);
    // No implicit conversion from a vector to a unit vector, nor between points and vectors.
    static_assert(!std::is_convertible_v<vector, unit_vector>);
    static_assert(!std::is_convertible_v<vector, position>);
    static_assert(!std::is_convertible_v<position, vector>);
}

TEST_F(VectorTest, AccessAndComponents) {
    double a[3] = {1, 2, 3};
    vector v(a);
    position p(a);
    expect_vec(v, 1, 2, 3);
    expect_pos(p, 1, 2, 3);
    v.set_x(4);
    // The accessors return references, so a component can be assigned through them as well as
    // through the set functions.
    v.y() = 5;
    v.set_component(2, 6);
    expect_vec(v, 4, 5, 6);
    v.component(0) = 7;
    EXPECT_EQ(v.component(0), 7);
    p.set_coordinate(1, 8);
    p.coordinate(2) = 9;
    // Changes the 9 stored just above into 10 in place, through the reference.
    p.z() += 1;
    expect_pos(p, 1, 8, 10);
    EXPECT_EQ(vector(3, 4, 12).len(), 13);
    EXPECT_EQ(vector(3, 4, 12).len_sq(), 169);
}

TEST_F(VectorTest, Normalising) {
    // The bound is inclusive: a length of exactly resnor is normalised.
    ASSERT_EQ(sqrt(resnor * resnor), resnor);
    // The first three numbers are the input and the last three the expected result. Below resnor
    // the result is the null vector and not a scaled-up direction: 5e-11 gives (0, 0, 0), while
    // 1e-10 gives (1, 0, 0).
    struct Case {
        double x, y, z;
        double ux, uy, uz;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {5e-11, 0, 0, 0, 0, 0},
        {0, -9.9e-11, 0, 0, 0, 0},
        {1e-10, 0, 0, 1, 0, 0},
        {0, 0, -1e-10, 0, 0, -1},
        {3, 4, 0, 0.6, 0.8, 0},
        {0, -3, 4, 0, -0.6, 0.8},
        {2, 0, 0, 1, 0, 0},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        // The constructor from components, the constructor from an array and normalise() must give
        // the same doubles for each row.
        expect_vec(unit_vector(c.x, c.y, c.z), c.ux, c.uy, c.uz);
        double a[3] = {c.x, c.y, c.z};
        expect_vec(unit_vector(a), c.ux, c.uy, c.uz);
        expect_vec(normalise(vector(c.x, c.y, c.z)), c.ux, c.uy, c.uz);
    }
}

TEST_F(VectorTest, ShortVectorsNormaliseSilently) {
    int warnings_before = 0;
    int *list = nullptr;
    warnings_before = get_warnings(list);
    // The length 1e-12 is below resnor, so the result is null. The expected 0 means that no error
    // was raised on the way.
    EXPECT_EQ(trapped([] { (void)normalise(vector(1e-12, 0, 0)); }), 0);
    // Comparing with the count taken earlier keeps warnings from other code out of the result.
    EXPECT_EQ(get_warnings(list), warnings_before);
}

TEST_F(VectorTest, NormalisingReadsResnorAtEveryUse) {
    // resnor is a global shared with the other tests. With the bound at 1e-3, the vector of length
    // 5e-4 is too short and becomes null.
    resnor = 1e-3;
    expect_vec(unit_vector(5e-4, 0, 0), 0, 0, 0);
    expect_vec(unit_vector(1e-3, 0, 0), 1, 0, 0);
    // Puts back the value the other tests count on. The same 5e-4 vector now normalises, so the
    // bound cannot have been cached at its first use.
    resnor = 1e-10;
    expect_vec(unit_vector(5e-4, 0, 0), 1, 0, 0);
}

TEST_F(VectorTest, UnitVectorsAreNotNormalisedAgain) {
    unit_vector u = x_axis;
    u.set_x(2);  // break the invariant on purpose: nothing below normalises again
    // Copying and negating both keep the length of 2, so neither one restores the invariant after
    // a component has been set by hand.
    unit_vector copy = u;
    expect_vec(copy, 2, 0, 0);
    unit_vector neg = -u;
    expect_vec(neg, -2, 0, 0);
    // Negation keeps the length, so the result can stay a unit vector without further work.
    static_assert(std::is_same_v<decltype(-u), unit_vector>);
}

TEST_F(VectorTest, NamedConstants) {
    expect_vec(x_axis, 1, 0, 0);
    expect_vec(y_axis, 0, 1, 0);
    expect_vec(z_axis, 0, 0, 1);
    expect_vec(null_unitvec, 0, 0, 0);
    expect_vec(null_vector, 0, 0, 0);
    EXPECT_EQ(PI, 3.1415926535898);
    EXPECT_EQ(TWO_PI, 6.2831853071796);
    EXPECT_EQ(HALF_PI, 1.5707963267949);
    // The constant is rounded to 13 decimals and lies about 7e-15 above M_PI. Results built from
    // it, such as the supplement in VEC_acute_angle, carry that difference.
    EXPECT_NE(PI, M_PI);
    // This null is a large double and has nothing to do with null pointers.
    EXPECT_EQ(null, 1e37);
    EXPECT_EQ(d3_large_value, sqrt(null));
    // Squaring the rounded root need not give null back exactly, so the ratio is compared with a
    // tolerance.
    EXPECT_NEAR(d3_large_value * d3_large_value / null, 1.0, 1e-15);
}

TEST_F(VectorTest, Operators) {
    vector a(1, 2, 3), b(4, 5, 6);
    expect_vec(-a, -1, -2, -3);
    expect_vec(a + b, 5, 7, 9);
    expect_vec(a - b, -3, -3, -3);
    // % is the dot product, 4 + 10 + 18 = 32, and * between two vectors is the cross product. Its
    // x part is 2 * 6 - 3 * 5 = -3.
    EXPECT_EQ(a % b, 32);
    expect_vec(a * b, -3, 6, -3);
    expect_vec(x_axis * y_axis, 0, 0, 1);
    expect_vec(2 * a, 2, 4, 6);
    expect_vec(a * 2, 2, 4, 6);
    expect_vec(b / 2, 2, 2.5, 3);
    vector c = a;
    c += b;
    expect_vec(c, 5, 7, 9);
    c -= b;
    expect_vec(c, 1, 2, 3);
    c *= 3;
    expect_vec(c, 3, 6, 9);
    c /= 3;
    expect_vec(c, 1, 2, 3);

    position p(1, 1, 1), q(2, 3, 4);
    // The difference of two positions is a vector, and a position plus or minus a vector is again
    // a position.
    expect_vec(q - p, 1, 2, 3);
    expect_pos(p + a, 2, 3, 4);
    expect_pos(a + p, 2, 3, 4);
    expect_pos(q - a, 1, 1, 1);
    position r = p;
    r += a;
    expect_pos(r, 2, 3, 4);
    r -= a;
    expect_pos(r, 1, 1, 1);
    expect_pos(q * 2, 4, 6, 8);
    // A position can take part in a dot product on either side: 2 * 1 + 3 * 2 + 4 * 3 = 20.
    EXPECT_EQ(q % a, 20);
    EXPECT_EQ(a % q, 20);
    EXPECT_EQ(q % z_axis, 4);
    EXPECT_EQ(z_axis % q, 4);
    // p × u, and u × p as p × (-u).
    expect_pos(position(1, 0, 0) * y_axis, 0, 0, 1);
    expect_pos(y_axis * position(1, 0, 0), 0, 0, -1);
    position s(0.3, -1.7, 2.9);
    unit_vector w = normalise(vector(1, 2, 3));
    // Works out the same cross product with plain vectors. The comparison is exact, so p × (-u)
    // has to round just as u × p does.
    vector uxp = w * vector(s.x(), s.y(), s.z());
    expect_pos(w * s, uxp.x(), uxp.y(), uxp.z());
    // A quarter of the way from the first point to the second is 0.25 * (4, 8, -4) = (1, 2, -1).
    expect_pos(interpolate(0.25, position(0, 0, 0), position(4, 8, -4)), 1, 2, -1);
    expect_pos(POS_mid_point(position(0, 2, 4), position(2, 2, -4)), 1, 2, 0);
}

TEST_F(VectorTest, SamePointAndVector) {
    // The tolerance bounds the whole distance. Differences of 0.9 on each axis give 2.43 > 1 and
    // fail, while 0.5 on each gives 0.75 and passes.
    struct Case {
        position p, q;
        double tol;
        bool same;
    } cases[] = {
        {{0, 0, 0}, {0.9, 0.9, 0.9}, 1, false},  // each difference within tol, the sum not
        {{0, 0, 0}, {0.5, 0.5, 0.5}, 1, true},
        {{0, 0, 0}, {1.5, 0, 0}, 1, false},
        {{0, 0, 0}, {0, 0, -1.5}, 1, false},
        {{0, 0, 0}, {1, 0, 0}, 1, true},  // inclusive
        {{1, 2, 3}, {1, 2, 3}, 0, true},
        {{1, 2, 3}, {1, 2, 3 + 1e-7}, 1e-6, true},
        {{1, 2, 3}, {1, 2 + 2e-6, 3}, 1e-6, false},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(same_point(c.p, c.q, c.tol), c.same) << c.q.x() << " " << c.tol;
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(same_point(c.q, c.p, c.tol), c.same);
        EXPECT_EQ(same_vector(c.p - position(0, 0, 0), c.q - position(0, 0, 0), c.tol), c.same);
    }
    // The default bound lies between the two offsets tried, 5e-7 and 2e-6. VEC_equal without a
    // tolerance has to draw the line in the same range.
    EXPECT_TRUE(same_point_resabs(position(1, 1, 1), position(1, 1, 1 + 5e-7)));
    EXPECT_FALSE(same_point_resabs(position(1, 1, 1), position(1, 1, 1 + 2e-6)));
    EXPECT_TRUE(VEC_equal(position(1, 1, 1), position(1, 1, 1 + 5e-7)));
    EXPECT_FALSE(VEC_equal(position(1, 1, 1), position(1, 1, 1 + 2e-6)));
    EXPECT_TRUE(VEC_equal(vector(1, 1, 1), vector(1, 1.05, 1), 0.1));
    EXPECT_FALSE(VEC_equal(vector(1, 1, 1), vector(1, 1.2, 1), 0.1));
}

vector at_degrees(double deg) {
    // Uses a full-precision π and not the rounded PI constant, so the angles do not pick up its
    // error.
    double r = deg * 3.141592653589793 / 180;
    return vector(cos(r), sin(r), 0);
}

TEST_F(VectorTest, ParallelFamilies) {
    // Each pair is tried as (vector, vector), (unit_vector, vector) and (unit_vector,
    // unit_vector) where it normalises to itself.
    struct Case {
        // At 3 degrees cos² is about 0.9973, below 0.999, so the pair fails even though its sine
        // of 0.052 is under the tolerance of 0.1. At 1 degree cos² is about 0.9997 and the sine
        // 0.0175, so it passes with 0.1 and fails with 0.01.
        char const *what;
        vector a, b;
        double tol;
        bool par, anti, bi;
    } cases[] = {
        {"+x +x", {1, 0, 0}, {1, 0, 0}, 1e-10, true, false, true},
        {"+x -x", {1, 0, 0}, {-1, 0, 0}, 1e-10, false, true, true},
        {"+x 2x tol 0 (inclusive)", {1, 0, 0}, {2, 0, 0}, 0, true, false, true},
        {"3 degrees, tol 0.1 (the 0.999 pre-test)", {1, 0, 0}, at_degrees(3), 0.1, false, false, false},
        {"-3 degrees from -x, tol 0.1", {1, 0, 0}, -at_degrees(3), 0.1, false, false, false},
        {"1 degree, tol 0.1", {1, 0, 0}, at_degrees(1), 0.1, true, false, true},
        {"1 degree, tol 0.01", {1, 0, 0}, at_degrees(1), 0.01, false, false, false},
        {"+x +y", {1, 0, 0}, {0, 1, 0}, 0.5, false, false, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parallel(c.a, c.b, c.tol), c.par);
        EXPECT_EQ(antiparallel(c.a, c.b, c.tol), c.anti);
        EXPECT_EQ(biparallel(c.a, c.b, c.tol), c.bi);
        // The unit forms get normalised copies, so the results must not depend on the lengths in
        // the table, such as the 2 in the third row.
        unit_vector ua = normalise(c.a), ub = normalise(c.b);
        EXPECT_EQ(parallel(ua, c.b, c.tol), c.par);
        EXPECT_EQ(antiparallel(ua, c.b, c.tol), c.anti);
        EXPECT_EQ(biparallel(ua, c.b, c.tol), c.bi);
        EXPECT_EQ(parallel(ua, ub, c.tol), c.par);
        EXPECT_EQ(antiparallel(ua, ub, c.tol), c.anti);
        EXPECT_EQ(biparallel(ua, ub, c.tol), c.bi);
    }
}

TEST_F(VectorTest, NullVectorsAndTheParallelFamilies) {
    // A null vector makes both the dot and the cross product 0, and the inclusive comparisons
    // accept that even with a tolerance of 0.
    vector b(1, 2, 3);
    // With two vectors a null vector passes every test.
    EXPECT_TRUE(parallel(null_vector, b, 0));
    EXPECT_TRUE(antiparallel(null_vector, b, 0));
    EXPECT_TRUE(biparallel(b, null_vector, 0));
    EXPECT_TRUE(parallel(x_axis, null_vector, 0));
    // With two unit vectors the null unit vector fails the pre-test d² >= 0.999.
    EXPECT_FALSE(parallel(null_unitvec, x_axis, 1));
    // The dot product with a null unit vector is 0, far below the pre-test bound, so even a
    // tolerance of 1 does not help.
    EXPECT_FALSE(antiparallel(null_unitvec, x_axis, 1));
    EXPECT_FALSE(biparallel(x_axis, null_unitvec, 1));
}

TEST_F(VectorTest, Perpendicular) {
    // The tolerance is compared with the cosine of the angle: about 0.017 at 89 degrees is within
    // 0.1, and about 0.174 at 80 degrees is not.
    struct Case {
        vector a, b;
        double tol;
        bool perp;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0, true},  // inclusive: 0 >= 0
        {{1, 0, 0}, {0, -2, 0}, 0, true},
        {{1, 0, 0}, at_degrees(89), 0.1, true},
        {{1, 0, 0}, at_degrees(80), 0.1, false},
        {{1, 0, 0}, {1, 0, 0}, 0.5, false},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(perpendicular(c.a, c.b, c.tol), c.perp);
        EXPECT_EQ(perpendicular(normalise(c.a), c.b, c.tol), c.perp);
        EXPECT_EQ(perpendicular(normalise(c.a), normalise(c.b), c.tol), c.perp);
    }
}

TEST_F(VectorTest, VecPredicatesAreStrictAndIgnoreTheSign) {
    // In these forms a null vector turns both sides of the strict comparison into 0, and 0 > 0
    // fails however large the tolerance is.
    for (double tol : {0.0, 1e-10, 1.0, 1e10}) {
        EXPECT_FALSE(VEC_parallel(null_vector, null_vector, tol)) << tol;
        EXPECT_FALSE(VEC_orthogonal(null_vector, null_vector, tol)) << tol;
        EXPECT_FALSE(VEC_parallel(null_vector, x_axis, tol)) << tol;
        EXPECT_FALSE(VEC_parallel(x_axis, null_vector, tol)) << tol;
    }
    // The two-unit-vector form is tol² > |u × w|²: two null unit vectors pass for tol > 0.
    EXPECT_FALSE(VEC_parallel(null_unitvec, null_unitvec, 0));
    EXPECT_TRUE(VEC_parallel(null_unitvec, null_unitvec, 1e-10));
    EXPECT_TRUE(VEC_zero(null_vector, 0));
    EXPECT_TRUE(VEC_zero(vector(0.6, 0.8, 0), 1));  // inclusive
    // The squared length is 0.36 + 0.64 + 0.01 = 1.01, just over the bound.
    EXPECT_FALSE(VEC_zero(vector(0.6, 0.8, 0.1), 1));

    // Strictness makes a tolerance of 0 reject even an exact match. At 3 degrees the sine is about
    // 0.052, which is enough for a tolerance of 0.1 as there is no further condition.
    struct Case {
        vector a, b;
        double tol;
        bool par, orth;
    } cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, 1e-6, true, false},  // the sign is not looked at
        {{1, 0, 0}, {2, 0, 0}, 1e-6, true, false},
        {{1, 0, 0}, {2, 0, 0}, 0, false, false},  // strict: 0 > 0 fails
        {{1, 0, 0}, {0, 3, 0}, 0, false, false},
        {{1, 0, 0}, {0, 3, 0}, 1e-6, false, true},
        {{1, 0, 0}, {0, -3, 0}, 1e-6, false, true},
        {{1, 0, 0}, at_degrees(3), 0.1, true, false},  // no 0.999 pre-test here
    };
    for (Case const &c : cases) {
        unit_vector ua = normalise(c.a), ub = normalise(c.b);
        EXPECT_EQ(VEC_parallel(c.a, c.b, c.tol), c.par);
        // Each mix of vector and unit vector arguments must answer alike for the rows of this
        // table.
        EXPECT_EQ(VEC_parallel(c.a, ub, c.tol), c.par);
        EXPECT_EQ(VEC_parallel(ua, c.b, c.tol), c.par);
        EXPECT_EQ(VEC_parallel(ua, ub, c.tol), c.par);
        EXPECT_EQ(VEC_orthogonal(c.a, c.b, c.tol), c.orth);
        EXPECT_EQ(VEC_orthogonal(c.a, ub, c.tol), c.orth);
        EXPECT_EQ(VEC_orthogonal(ua, c.b, c.tol), c.orth);
        EXPECT_EQ(VEC_orthogonal(ua, ub, c.tol), c.orth);
    }
}

TEST_F(VectorTest, IsZero) {
    EXPECT_TRUE(vector(0, 0, 0).is_zero(0));
    // Three components of 0.5 give a squared length of 0.75, within 1. Three of 0.9 give 2.43 and
    // fail.
    EXPECT_TRUE(vector(0.5, 0.5, 0.5).is_zero(1));
    EXPECT_FALSE(vector(0.9, 0.9, 0.9).is_zero(1));  // each within tol, the sum not
    EXPECT_FALSE(vector(0, 0, -1.5).is_zero(1));
    EXPECT_TRUE(vector(0, 0, -1).is_zero(1));
}

TEST_F(VectorTest, MakeOrtho) {
    // The cross product with the x axis vanishes for a vector along x, so the y axis is used once
    // |y| and |z| are both within resabs. With y = 2e-6 the x axis is still taken, and the short
    // result (0, 0, -2e-6) keeps its length.
    struct Case {
        vector v, ortho;
    } cases[] = {
        {{1, 1e-7, 0}, {0, 0, 1}},  // |y|, |z| within resabs: this × (0, 1, 0)
        {{1, 2e-6, 0}, {0, 0, -2e-6}},  // this × (1, 0, 0), not normalised
        {{0, 0, 1}, {0, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (Case const &c : cases) {
        vector o = c.v.make_ortho();
        expect_vec(o, c.ortho.x(), c.ortho.y(), c.ortho.z());
        // The dot product must be exactly 0, and the null vector meets that as well, with a null
        // result.
        EXPECT_EQ(o % c.v, 0);
    }
}

TEST_F(VectorTest, Angles) {
    // 3.1415926535898 - π, about 7e-15, not 0.
    double acute = VEC_acute_angle(vector(1, 0, 0), vector(-1, 0, 0));
    // The angle comes out as π, which is above π/2, so it is subtracted from the rounded constant.
    // The small remainder of that subtraction is the expected result.
    EXPECT_EQ(acute, 3.1415926535898 - atan2(0.0, -1.0));
    EXPECT_NE(acute, 0);
    EXPECT_NEAR(acute, 7.1e-15, 1e-16);
    EXPECT_EQ(VEC_angle(vector(1, 0, 0), vector(-1, 0, 0)), atan2(0.0, -1.0));
    // The angle is the arc tangent of the cross product's length over the dot product, here 2 and
    // 0, so neither vector has to be normalised.
    EXPECT_EQ(VEC_angle(vector(1, 0, 0), vector(0, 2, 0)), atan2(2.0, 0.0));
    EXPECT_EQ(VEC_acute_angle(vector(1, 0, 0), vector(0, 2, 0)), atan2(2.0, 0.0));  // not above π/2
    EXPECT_EQ(VEC_angle(null_vector, vector(1, 2, 3)), 0);
    // The vectors are perpendicular, but the cross product has length 1e-12 and the dot product is
    // 0. With both that small the angle is reported as 0.
    EXPECT_EQ(VEC_angle(vector(1e-6, 0, 0), vector(0, 1e-6, 0)), 0);  // both within resnor
    // The angle is 135 degrees, or 3 * atan(1), and the acute form returns its supplement of about
    // 45 degrees.
    EXPECT_NEAR(VEC_acute_angle(vector(1, 0, 0), vector(-1, 1, 0)), 3.1415926535898 - 3 * atan(1.0), 1e-15);
}

TEST_F(VectorTest, ScalarFunctions) {
    // Arguments beyond the range are clamped and do not give NaN. Below -1 the result is the
    // rounded constant, so D3_acos(-2) and D3_acos(-1) differ by about 7e-15.
    EXPECT_EQ(D3_acos(1.0000001), 0);
    EXPECT_EQ(D3_acos(-2), 3.1415926535898);
    EXPECT_EQ(D3_acos(-1), acos(-1.0));  // the library's, full precision
    EXPECT_EQ(D3_acos(0.5), acos(0.5));
    EXPECT_EQ(D3_fabs(-2.5), 2.5);
    EXPECT_EQ(D3_fabs(2.5), 2.5);
    // Zero counts as positive, so the result is 1 or -1 for these inputs and not 0.
    EXPECT_EQ(D3_sign(0.0), 1);
    EXPECT_EQ(D3_sign(3.0), 1);
    EXPECT_EQ(D3_sign(-1e-300), -1);
    EXPECT_EQ(D3_min(2, 1), 1);
    // The first argument is a value and not a count: D3_max(3, 1, 2) is 3, which could not come
    // from 1 and 2 alone.
    EXPECT_EQ(D3_min(3, 1, 2), 1);
    EXPECT_EQ(D3_min(3, 4, 2, -1), -1);
    EXPECT_EQ(D3_min(3, 4, 2, 5, -7), -7);
    EXPECT_EQ(D3_max(2, 1), 2);
    EXPECT_EQ(D3_max(3, 1, 2), 3);
    EXPECT_EQ(D3_max(3, 4, 2, -1), 4);
    EXPECT_EQ(D3_max(3, 4, 2, 5, -7), 5);
}

TEST_F(VectorTest, DebugTidying) {
    // A component is dropped when it is tiny relative to the length, with lengths below 1 treated
    // as 1. At length 1e6 the component 1e-5 is a 1e-11 part and prints as 0, while 1e-4 is a
    // 1e-10 part and is kept.
    struct Case {
        vector v;
        char const *text;
    } vectors[] = {
        {{1, 1e-12, 0}, "1, 0, 0"},
        {{1, 1e-8, 0}, "1, 1e-08, 0"},
        {{1e-12, 0, 0}, "0, 0, 0"},  // length below 1: scale 1
        {{1e6, 1e-5, 0}, "1000000, 0, 0"},  // scaled by the length
        {{1e6, 1e-4, 0}, "1000000, 0.0001, 0"},
        {{0.5, -0.25, 3}, "0.5, -0.25, 3"},
    };
    for (Case const &c : vectors)
        EXPECT_EQ(written([&](FILE *fp) { c.v.debug(fp); }), c.text);
    // For positions the cut is fixed and does not grow with the coordinates. The tidied value
    // prints as a plain 0, with no minus sign left from -4.9e-7.
    struct PCase {
        position p;
        char const *text;
    } positions[] = {
        {{4e-7, 6e-7, 1}, "0, 6e-07, 1"},  // below half of resabs prints as 0
        {{1e8, -4.9e-7, 0.1}, "100000000, 0, 0.1"},
    };
    for (PCase const &c : positions)
        EXPECT_EQ(written([&](FILE *fp) { c.p.debug(fp); }), c.text);
    EXPECT_EQ(written([&](FILE *fp) { x_axis.debug(fp); }), "1, 0, 0");
    // A null stream writes nothing (and does not fail).
    vector(1, 2, 3).debug(nullptr);
    // Reaching the end of the test is the check here, since a null stream leaves no text to
    // compare.
    position(1, 2, 3).debug(nullptr);
}

}  // namespace
