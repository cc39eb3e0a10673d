// matrices and transforms.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <type_traits>
#include <vector>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/vector_errmod.h"
#include "tests/kernel/kernutil/vector/vector_test_support.h"

namespace {

using TransfTest = ValueTest;

// Compares component by component. EXPECT_NEAR accepts a difference equal to tol, so the many
// calls with tol 0 demand equal values, though -0.0 still matches 0.0. Unit vectors bind here too,
// since unit_vector derives from vector.
void expect_near(vector const &v, vector const &w, double tol) {
    EXPECT_NEAR(v.x(), w.x(), tol);
    EXPECT_NEAR(v.y(), w.y(), tol);
    EXPECT_NEAR(v.z(), w.z(), tol);
}
// Positions do not convert to vectors, so both are first turned into offsets from the origin. The
// differences are vectors, which sends the inner call to the overload above and not back to this
// one.
void expect_near(position const &p, position const &q, double tol) { expect_near(p - position(0, 0, 0), q - position(0, 0, 0), tol); }

// The flags are checked as plain integers, always in the order rotate, reflect, shear, identity.
// The tables and calls below list their numbers in that order.
void expect_flags(transf const &t, int rotate, int reflect, int shear, int identity) {
    EXPECT_EQ(t.rotate(), rotate);
    EXPECT_EQ(t.reflect(), reflect);
    EXPECT_EQ(t.shear(), shear);
    EXPECT_EQ(t.identity(), identity);
}

matrix identity_matrix() { return scaling(1.0); }

TEST_F(TransfTest, ErrorModule) {
    EXPECT_STREQ(kernel_vector_errmod.module(), "kernel/kernutil/vector");
    EXPECT_STREQ(find_err_ident(SHEAR_INVERSE), "SHEAR_INVERSE");
    EXPECT_STREQ(find_err_mess(SHEAR_INVERSE), "attempt to invert a transform with shear");
    EXPECT_STREQ(find_err_ident(SHEAR_UNIT), "SHEAR_UNIT");
    EXPECT_STREQ(find_err_mess(SHEAR_UNIT), "attempt to shear a unit vector");
    EXPECT_STREQ(find_err_module(SHEAR_UNIT), "kernel/kernutil/vector");
}

TEST_F(TransfTest, MatrixBasics) {
    // Indices start at 0, row first, so element(1, 2) is the last entry of the middle row, 6. The
    // matrix is not symmetric, so swapping rows and columns would change the results.
    matrix m(vector(1, 2, 3), vector(4, 5, 6), vector(7, 8, 10));
    EXPECT_EQ(m.element(1, 2), 6);
    expect_near(m.row(2), vector(7, 8, 10), 0);
    expect_near(m.column(0), vector(1, 4, 7), 0);
    matrix t = m.transpose();
    expect_near(t.row(0), vector(1, 4, 7), 0);
    m.set_element(0, 0, -1);
    EXPECT_EQ(m.element(0, 0), -1);

    // These two do not commute, which pins the order of the product. Row 0 of a * b is 1 * (0, 1,
    // 0) + 2 * (1, 0, 0) = (2, 1, 0), while row 0 of b * a would be (0, 1, 0).
    matrix a(vector(1, 2, 0), vector(0, 1, 0), vector(0, 0, 2));
    matrix b(vector(0, 1, 0), vector(1, 0, 0), vector(0, 0, 1));
    matrix ab = a * b;  // (a b)(i, j) = Σk a(i, k) b(k, j)
    expect_near(ab.row(0), vector(2, 1, 0), 0);
    expect_near(ab.row(1), vector(1, 0, 0), 0);
    expect_near(ab.row(2), vector(0, 0, 2), 0);
    matrix c = a;
    // The compound form multiplies on the right, c = c * b, so it must agree with a * b exactly.
    c *= b;
    EXPECT_TRUE(same_matrix(c, ab, 0));
    // d * m: every element times d.
    matrix d = 2.0 * a;
    expect_near(d.row(0), vector(2, 4, 0), 0);
    expect_near(d.row(2), vector(0, 0, 4), 0);
    c = a;
    c *= 0.5;
    expect_near(c.row(0), vector(0.5, 1, 0), 0);

    // Column and row forms.
    vector v(1, 1, 1);
    // With the vector on the right each result is a row of a dotted with v, here 1 + 2 = 3 first.
    // With the vector on the left the rows are summed, which gives (1, 3, 2).
    expect_near(a * v, vector(3, 1, 2), 0);
    expect_near(v * a, vector(1, 3, 2), 0);
    vector w = v;
    // The compound form uses the row convention, so w becomes w * a and not a * w.
    w *= a;
    expect_near(w, vector(1, 3, 2), 0);
    position p(1, 1, 1);
    expect_near(a * p, position(3, 1, 2), 0);
    expect_near(p * a, position(1, 3, 2), 0);
    p *= a;
    expect_near(p, position(1, 3, 2), 0);

    expect_near(scaling(2).row(1), vector(0, 2, 0), 0);
    expect_near(scaling(1, 2, 3).row(2), vector(0, 0, 3), 0);
    expect_near(scaling(vector(1, 2, 3)).row(1), vector(0, 2, 0), 0);
}

TEST_F(TransfTest, SameMatrix) {
    matrix a = identity_matrix();
    matrix b = a;
    // The two-argument not_same_matrix has its own default tolerance. A difference of 1e-11 still
    // counts as the same and 1e-9 does not.
    b.set_element(1, 1, 1 + 1e-11);
    EXPECT_TRUE(same_matrix(a, b, 1e-10));
    EXPECT_FALSE(not_same_matrix(a, b));
    b.set_element(1, 1, 1 + 1e-9);
    EXPECT_FALSE(same_matrix(a, b, 1e-10));
    EXPECT_TRUE(not_same_matrix(a, b));
    // Each row within tol, the sum of squares not.
    matrix c(vector(0.9, 0, 0), vector(0, 0.9, 0), vector(0, 0, 0.9));
    // Each row differs by 0.9, so the squares add up to 3 * 0.81 = 2.43. That exceeds 1 squared
    // but not 1.6 squared = 2.56.
    matrix z(vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0));
    EXPECT_FALSE(same_matrix(c, z, 1));
    EXPECT_TRUE(same_matrix(c, z, 1.6));
}

TEST_F(TransfTest, RotationAndReflectionMatrices) {
    // Row vectors: p × R = c p + (1 - c)(p · n) n + s (n × p).
    expect_near(vector(1, 0, 0) * rotation(HALF_PI_FULL, z_axis), vector(0, 1, 0), 1e-15);
    expect_near(vector(0, 1, 0) * rotation(HALF_PI_FULL, x_axis), vector(0, 0, 1), 1e-15);
    // The axis has length 2 and still gives a pure quarter turn, so rotation normalises it first.
    // Here n × p is y × z = x.
    expect_near(vector(0, 0, 1) * rotation(HALF_PI_FULL, vector(0, 2, 0)), vector(1, 0, 0), 1e-15);
    // A null axis gives c times the identity.
    matrix n = rotation(1.0, null_vector);
    // With n null both the (p · n) n term and the cross product vanish, and only c p is left. The
    // tolerance of 0 requires this to hold without rounding.
    EXPECT_TRUE(same_matrix(n, cos(1.0) * identity_matrix(), 0));
    // I - 2 n nᵀ.
    matrix r = reflection(vector(0, 0, 2));
    // The normal has length 2. Used as it is, the last entry would be 1 - 2 * 4 = -7, so the -1
    // shows that it is normalised first.
    expect_near(r.row(2), vector(0, 0, -1), 0);
    // With n = (1, 1, 0) / √2, 2 (p · n) n is (3, 3, 0), and (1, 2, 3) minus that is (-2, -1, 3).
    expect_near(vector(1, 2, 3) * reflection(vector(1, 1, 0)), vector(-2, -1, 3), 1e-15);
}

TEST_F(TransfTest, PlainData) {
    // Matrix, translation, scaling, then the four two-bit flags in one 32-bit word.
    static_assert(sizeof(matrix) == 9 * sizeof(double));
    // The 13 doubles are 9 for the matrix, 3 for the translation and 1 for the scaling. The flag
    // word fills 4 bytes and the alignment of double pads it to 8.
    static_assert(sizeof(transf) == 13 * sizeof(double) + 8);
    static_assert(std::is_trivially_copyable_v<matrix>);
    // Only standard layout is required of transf. Its copy constructor rebuilds an identity and
    // clears its flags, so copying the bytes is not the same as copying the object.
    static_assert(std::is_standard_layout_v<transf>);
}

TEST_F(TransfTest, DefaultIsTheIdentity) {
    transf t;
    expect_flags(t, 0, 0, 0, 1);
    EXPECT_EQ(t.scaling(), 1);
    EXPECT_TRUE(same_matrix(t.affine(), identity_matrix(), 0));
    expect_near(t.translation(), null_vector, 0);
}

TEST_F(TransfTest, Makers) {
    struct Case {
        char const *what;
        transf t;
        // A reflection sets rotate as well unless its normal lies exactly along an axis, because
        // only then is its matrix diagonal. In the last row the flag arguments 5 and 4 keep two
        // bits each: 5 & 3 = 1 and 4 & 3 = 0.
        int rotate, reflect, shear, identity;
        // Three separate factors give a scaling equal to the length of (x, y, z), so (1, 2, 2)
        // gives 3 and (1, 1, 1) gives √3.
        double scale;
    } cases[] = {
        {"scale_transf(1)", scale_transf(1), 0, 0, 0, 1, 1},
        {"scale_transf(2)", scale_transf(2), 0, 0, 0, 0, 2},
        {"scale_transf(1, 1, 1)", scale_transf(1, 1, 1), 0, 0, 1, 0, sqrt(3.0)},
        {"scale_transf(1, 2, 2)", scale_transf(1, 2, 2), 0, 0, 1, 0, 3},
        {"rotate_transf(0, z)", rotate_transf(0, z_axis), 0, 0, 0, 1, 1},
        {"rotate_transf(1, z)", rotate_transf(1, z_axis), 1, 0, 0, 0, 1},
        {"reflect (0, 0, 2)", reflect_transf(vector(0, 0, 2)), 0, 1, 0, 0, 1},
        {"reflect (0, -3, 0)", reflect_transf(vector(0, -3, 0)), 0, 1, 0, 0, 1},
        {"reflect (1, 1, 0)", reflect_transf(vector(1, 1, 0)), 1, 1, 0, 0, 1},
        {"reflect (1, 2, 3)", reflect_transf(vector(1, 2, 3)), 1, 1, 0, 0, 1},
        {"reflect (0, 1e-300, 1): only exact zeros count", reflect_transf(vector(0, 1e-300, 1)), 1, 1, 0, 0, 1},
        {"translate (1, 2, 3)", translate_transf(vector(1, 2, 3)), 0, 0, 0, 0, 1},
        {"translate null", translate_transf(null_vector), 0, 0, 0, 1, 1},
        {"coordinate_transf", coordinate_transf(position(0, 0, 0), x_axis, y_axis), 1, 0, 0, 1, 1},
        {"restore", restore_transf(identity_matrix(), vector(0, 0, 1), 1, 0, 1, 0), 0, 1, 0, 0, 1},
        {"restore keeps the low two bits", restore_transf(scaling(2), null_vector, 1, 5, 4, 1), 1, 0, 1, 0, 1},
    };
    // The rows are read by reference because copying one would copy its transf. The
    // coordinate_transf row is an identity with rotate set, and a copy of it would come back with
    // rotate 0.
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        expect_flags(c.t, c.rotate, c.reflect, c.shear, c.identity);
        EXPECT_EQ(c.t.scaling(), c.scale);
    }
}

TEST_F(TransfTest, NonUniformScaleIsAShear) {
    transf t = scale_transf(1, 1, 1);
    // The factors are divided by their length and that length becomes the scaling. Equal factors
    // get no special treatment, so the matrix holds 1/√3 on its diagonal and the identity flag
    // stays 0 although the overall effect is that of an identity.
    double third = 1 / sqrt(3.0);
    EXPECT_EQ(t.scaling(), sqrt(3.0));
    EXPECT_TRUE(same_matrix(t.affine(), scaling(third), 0));
    expect_flags(t, 0, 0, 1, 0);
    // The position is unchanged, up to floating-point error.
    expect_near(position(1, -2, 3) * t, position(1, -2, 3), 1e-15);
    // Inverting raises SHEAR_INVERSE.
    EXPECT_EQ(trapped([&] { (void)t.inverse(); }), SHEAR_INVERSE);
    // A unit vector raises SHEAR_UNIT, with * and *=, and the operand is left unchanged.
    unit_vector u = y_axis;
    EXPECT_EQ(trapped([&] { (void)(u * t); }), SHEAR_UNIT);
    EXPECT_EQ(trapped([&] { (void)(u * &t); }), SHEAR_UNIT);
    EXPECT_EQ(trapped([&] { u *= t; }), SHEAR_UNIT);
    // The unit vector still holds the y axis, so the check for shear comes before anything is
    // written to the operand.
    EXPECT_EQ(u.x(), 0);
    EXPECT_EQ(u.y(), 1);
    EXPECT_EQ(u.z(), 0);
    // A vector is fine: (v × M) × s.
    expect_near(vector(1, 2, 3) * t, vector(1, 2, 3), 1e-15);
    // scale_transf(1, 2, 2): diag(1/3, 2/3, 2/3) with scaling 3.
    expect_near(position(1, 1, 1) * scale_transf(1, 2, 2), position(1, 2, 2), 1e-15);
}

TEST_F(TransfTest, Inverse) {
    EXPECT_EQ(scale_transf(2).inverse().scaling(), 0.5);
    transf id;
    transf inv = id.inverse();
    expect_flags(inv, 0, 0, 0, 1);
    // q ↦ ((q - T) × Mᵀ) / s.
    transf t = rotate_transf(0.7, vector(1, 2, 3)) * scale_transf(3) * translate_transf(vector(1, -2, 5));
    transf ti = t.inverse();
    position q(0.5, 4, -1);
    // The steps are undone in reverse: subtract the translation, multiply by the transpose, divide
    // by the scaling. The transpose stands in for the inverse only while the matrix is orthogonal,
    // which a shear breaks.
    position expected = ((q - vector(t.translation())) * t.affine().transpose()) * (1 / t.scaling());
    expect_near(q * ti, expected, 1e-14);
    // The inverse of a rotation is a rotation, so the flag carries over.
    EXPECT_EQ(ti.rotate(), 1);
}

TEST_F(TransfTest, NonShearTransformThenItsInverseMapsPointsBack) {
    // The fixed seed gives the same points on each run, so a failure can be reproduced.
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> d(-10, 10);
    // The entries mix rotation, reflection, uniform scaling and translation. None uses
    // scale_transf with three factors, which would set the shear flag and make inverse() raise an
    // error.
    std::vector<transf> ts = {
        rotate_transf(0.3, vector(1, 1, 1)),
        rotate_transf(-2.5, vector(0, 0.2, -1)) * translate_transf(vector(5, -3, 2)),
        reflect_transf(vector(1, 2, -1)) * scale_transf(2.5),
        scale_transf(0.1) * rotate_transf(1, x_axis) * reflect_transf(vector(0, 0, 1)),
        coordinate_transf(position(1, 2, 3), normalise(vector(1, 1, 0)), normalise(vector(0, 1, 1))),
        translate_transf(vector(-7, 0.5, 0)),
    };
    for (size_t k = 0; k < ts.size(); ++k) {
        SCOPED_TRACE(k);
        transf const &t = ts[k];
        // ASSERT stops the test here, before inverse() is called on a transform that it would
        // refuse.
        ASSERT_EQ(t.shear(), 0);
        transf ti = t.inverse();
        // The product is checked as well as the two separate steps, so composition and application
        // must agree with each other.
        transf both = t * ti;
        for (int i = 0; i < 50; ++i) {
            position p(d(gen), d(gen), d(gen));
            expect_near((p * t) * ti, p, 1e-12);
            expect_near(p * both, p, 1e-12);
            // Vectors skip the translation, so the rotation and scaling have to cancel by
            // themselves.
            vector v(d(gen), d(gen), d(gen));
            expect_near((v * t) * ti, v, 1e-12);
        }
    }
}

TEST_F(TransfTest, Composition) {
    // The flags are combined from those of the operands and not read from the resulting matrix.
    // The product diag(-1, -1, 1) is a half turn, yet rotate stays 0 because neither reflection
    // has it, and the two reflect flags cancel.
    expect_flags(reflect_transf(vector(1, 0, 0)) * reflect_transf(vector(0, 1, 0)), 0, 0, 0, 0);
    expect_flags(rotate_transf(1, z_axis) * translate_transf(vector(1, 0, 0)), 1, 0, 0, 0);
    // A shear in either operand must survive the product, since inverse() and the unit vector
    // operators rely on that flag.
    expect_flags(scale_transf(1, 2, 3) * rotate_transf(1, z_axis), 1, 0, 1, 0);
    // Two reflections in the same plane: the identity, recomputed exactly.
    transf rr = reflect_transf(vector(0, 0, 1)) * reflect_transf(vector(0, 0, 1));
    EXPECT_EQ(rr.identity(), 1);
    // Apply t1 first, then t2.
    transf t = translate_transf(vector(1, 0, 0)) * rotate_transf(HALF_PI_FULL, z_axis);
    // The origin moves to (1, 0, 0) first and is then turned to (0, 1, 0). In the reversed order
    // below, the turn leaves the origin in place and only the shift shows.
    expect_near(position(0, 0, 0) * t, position(0, 1, 0), 1e-15);
    transf s = rotate_transf(HALF_PI_FULL, z_axis) * translate_transf(vector(1, 0, 0));
    expect_near(position(0, 0, 0) * s, position(1, 0, 0), 1e-15);
    // (T1 × M2) × s2 + T2.
    transf c = translate_transf(vector(1, 2, 3)) * scale_transf(2) * translate_transf(vector(1, 0, 0));
    // The first translation is scaled by the second transform and then shifted by the third: (1,
    // 2, 3) * 2 + (1, 0, 0) = (3, 4, 6).
    expect_near(c.translation(), vector(3, 4, 6), 0);
    EXPECT_EQ(c.scaling(), 2);
    // An identity on either side gives a copy of the other.
    transf a = rotate_transf(0.5, x_axis);
    EXPECT_TRUE(transf() * a == a);
    EXPECT_TRUE(a * transf() == a);
    EXPECT_TRUE(a * (transf const *)nullptr == a);
    transf b = a;
    b *= transf();
    EXPECT_TRUE(b == a);
    b *= a;
    EXPECT_TRUE(b == a * a);
    EXPECT_TRUE(a * &a == a * a);
}

TEST_F(TransfTest, EqualityIsExactAndIgnoresFlags) {
    matrix m = rotation(0.3, z_axis);
    transf a = restore_transf(m, vector(1, 2, 3), 2, 1, 0, 0);
    transf b = restore_transf(m, vector(1, 2, 3), 2, 0, 1, 1);  // other flags
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    matrix m2 = m;
    m2.set_element(2, 2, m.element(2, 2) - 1e-15);
    // Makes sure that the subtraction really produced another double. If rounding had absorbed it,
    // the comparisons below would prove nothing.
    ASSERT_NE(m2.element(2, 2), m.element(2, 2));
    transf c = restore_transf(m2, vector(1, 2, 3), 2, 1, 0, 0);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a != c);
    // Doubles near 2 and 3 lie about 4.4e-16 apart, so adding 1e-15 gives a different value, and
    // equality has no tolerance to hide it.
    EXPECT_FALSE(a == restore_transf(m, vector(1, 2, 3 + 1e-15), 2, 1, 0, 0));
    EXPECT_FALSE(a == restore_transf(m, vector(1, 2, 3), 2 + 1e-15, 1, 0, 0));
}

TEST_F(TransfTest, IdentityIsComputedExactly) {
    // The identity flag comes from == with transf(), never passed in: -0.0 equals 0.0.
    matrix m = identity_matrix();
    m.set_element(0, 1, -0.0);
    transf t = restore_transf(m, vector(-0.0, 0, 0), 1, 1, 1, 1);
    expect_flags(t, 1, 1, 1, 1);
    // A copy of an identity is a fresh identity: flags cleared, elements rebuilt.
    transf c(t);
    expect_flags(c, 0, 0, 0, 1);
    // The sign of the -0.0 is gone, which shows that the copy was built anew and not taken over
    // element by element.
    EXPECT_FALSE(signbit(c.affine().element(0, 1)));
    // Assignment copies every field.
    transf a;
    // Declaration and assignment are separate on purpose. Written as transf a = t, this would call
    // the copy constructor and clear the flags.
    a = t;
    expect_flags(a, 1, 1, 1, 1);
    // A near-identity is not one.
    matrix n = identity_matrix();
    n.set_element(0, 0, 1 + 1e-15);
    EXPECT_EQ(restore_transf(n, null_vector, 1, 0, 0, 0).identity(), 0);
}

TEST_F(TransfTest, TheNullTransformIsTheIdentity) {
    transf const &n = NULL_REF;
    EXPECT_TRUE(is_null_ref(n));
    // A default transform has the same value as the null one but is not a null reference, so the
    // test looks at which object it is and not at its contents.
    EXPECT_FALSE(is_null_ref(transf()));
    EXPECT_EQ(n.identity(), 1);
    EXPECT_EQ(n.scaling(), 1);
    EXPECT_EQ(n.rotate(), 0);
    EXPECT_EQ(n.reflect(), 0);
    EXPECT_EQ(n.shear(), 0);
    transf copy = n;
    // Copying the null transform yields an ordinary identity, so the null property does not spread
    // through copies.
    EXPECT_FALSE(is_null_ref(copy));
    expect_flags(copy, 0, 0, 0, 1);
    EXPECT_TRUE(copy == transf());
    // It moves nothing.
    position p(1, 2, 3);
    vector v(4, 5, 6);
    unit_vector u = normalise(vector(1, 1, 0));
    expect_near(p * n, p, 0);
    expect_near(v * n, v, 0);
    expect_near(u * n, u, 0);
    position q = p;
    q *= n;
    expect_near(q, p, 0);
    matrix m = rotation(0.4, x_axis);
    matrix mm = m;
    mm *= n;
    EXPECT_TRUE(same_matrix(mm, m, 0));
    transf r = rotate_transf(0.4, y_axis);
    EXPECT_TRUE(r * n == r);
    EXPECT_TRUE(n * r == r);
    EXPECT_EQ((n * n).identity(), 1);
    EXPECT_EQ(n.inverse().identity(), 1);
    // A null pointer is the identity too.
    transf const *np = nullptr;
    expect_near(p * np, p, 0);
    expect_near(v * np, v, 0);
    expect_near(u * np, u, 0);
    // The sentinel itself is left as it was.
    EXPECT_TRUE(n == transf());
}

TEST_F(TransfTest, Application) {
    transf t = rotate_transf(HALF_PI_FULL, z_axis) * scale_transf(2) * translate_transf(vector(0, 0, 1));
    // position: (p × M) × s + T; vector: no translation; unit vector: u × M only.
    expect_near(position(1, 0, 0) * t, position(0, 2, 1), 1e-15);
    expect_near(vector(1, 0, 0) * t, vector(0, 2, 0), 1e-15);
    // The scaling of 2 is left out for a unit vector, so the result keeps length 1.
    unit_vector u = x_axis * t;
    expect_near(u, vector(0, 1, 0), 1e-15);
    unit_vector w = x_axis;
    w *= t;
    expect_near(w, vector(0, 1, 0), 1e-15);
    position p(1, 0, 0);
    p *= t;
    expect_near(p, position(0, 2, 1), 1e-15);
    vector v(1, 0, 0);
    v *= t;
    expect_near(v, vector(0, 2, 0), 1e-15);
    expect_near(vector(1, 0, 0) * &t, vector(0, 2, 0), 1e-15);
    // A transformed unit vector is not normalised again.
    unit_vector big = x_axis;
    // A length of 2 breaks the rule for unit vectors deliberately. The result also has length 2,
    // which could not be if the product were normalised.
    big.set_x(2);
    expect_near(big * rotate_transf(HALF_PI_FULL, z_axis), vector(0, 2, 0), 1e-15);
    // m *= t: (m M) × s.
    matrix m = identity_matrix();
    // A 3 by 3 matrix cannot hold a translation, so only the rotation and the scaling of 2 reach
    // m.
    m *= t;
    EXPECT_TRUE(same_matrix(m, 2.0 * rotation(HALF_PI_FULL, z_axis), 1e-15));
    // rotate (1, 0, 0) by π/2 about z_axis.
    expect_near(position(1, 0, 0) * rotate_transf(HALF_PI, z_axis), position(0, 1, 0), 1e-12);
}

TEST_F(TransfTest, CoordinateTransf) {
    // y_dir not perpendicular to x_dir is made so; the third row is x_dir × y′.
    transf t = coordinate_transf(position(1, 2, 3), x_axis, normalise(vector(1, 1, 0)));
    // Removing the x part of (1, 1, 0) / √2 and normalising leaves (0, 1, 0), so the axes are the
    // standard ones.
    EXPECT_TRUE(same_matrix(t.affine(), identity_matrix(), 1e-15));
    expect_near(t.translation(), vector(1, 2, 3), 0);
    // coordinate_transf sets the rotate flag even when its axes give the identity matrix. The
    // identity flag is 0 here because of the translation.
    EXPECT_EQ(t.rotate(), 1);
    EXPECT_EQ(t.identity(), 0);
    transf s = coordinate_transf(position(0, 0, 0), y_axis, normalise(vector(-1, 1, 0)));
    // The second direction loses its part along y_axis and becomes (-1, 0, 0). The third row is
    // then y × (-x) = z.
    expect_near(s.affine().row(0), vector(0, 1, 0), 1e-15);
    expect_near(s.affine().row(1), vector(-1, 0, 0), 1e-15);
    expect_near(s.affine().row(2), vector(0, 0, 1), 1e-15);
    // A point of the local frame goes to model space.
    expect_near(position(1, 2, 0) * s, position(-2, 1, 0), 1e-15);
}

TEST_F(TransfTest, DebugTexts) {
    // The first line names the flags, with the word identity only when that flag is set. The
    // prefix starts each later line, the last holds the translation and then the scaling, and no
    // newline follows it.
    EXPECT_EQ(written([](FILE *fp) { transf().debug("  ", fp); }),
              "no rotation, no reflection, no shear, identity\n"
              "  1, 0, 0\n  0, 1, 0\n  0, 0, 1\n"
              "  0, 0, 0, 1");
    EXPECT_EQ(written([](FILE *fp) { (translate_transf(vector(1, 2, 3)) * reflect_transf(vector(0, 0, 1))).debug(">", fp); }),
              "no rotation, reflection, no shear\n"
              ">1, 0, 0\n>0, 1, 0\n>0, 0, -1\n"
              ">1, 2, -3, 1");
    EXPECT_EQ(written([](FILE *fp) { scale_transf(1, 2, 2).debug("", fp); }),
              "no rotation, no reflection, shear\n"
              "0.33333333333333, 0, 0\n0, 0.66666666666667, 0\n0, 0, 0.66666666666667\n"
              "0, 0, 0, 3");
    // Unlike a transform, a matrix writes its first row without the prefix, which only opens the
    // rows after it.
    EXPECT_EQ(written([](FILE *fp) {
                  matrix(vector(1, 2, 3), vector(4, 5, 6), vector(7, 8, 9)).debug("- ", fp);
              }),
              "1, 2, 3\n- 4, 5, 6\n- 7, 8, 9");
    // A null stream must be accepted and nothing written. There is no output to compare, so
    // returning normally is the check.
    transf().debug("", nullptr);
    scaling(1).debug("", nullptr);
}

}  // namespace
