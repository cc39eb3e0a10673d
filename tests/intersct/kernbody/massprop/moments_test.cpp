/*
 * Checks the arithmetic of moments values, which hold volume, first moment and second moment about
 * an origin, each with an error estimate. Small builders make inputs whose results can be worked
 * out by hand, chiefly point masses, and two comparison helpers check vectors and tensors
 * component by component. The tests cover sums, differences, scaling, origin shifts, principal
 * axes, transforms, area accessors and printing. Calls expected to raise a modeller error run
 * inside raised_by, whose result is compared with an error code, or with 0 for success.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/moments.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

class Moments : public CrossingsTest {};

// Argument order is the diagonal first, then yz, zx, xy, so xy comes last. For example sym(5, 1,
// 2, 0.5, -0.25, 2) has 2 in the xy place and 0.5 in yz.
symtensor sym(double xx, double yy, double zz, double yz, double zx, double xy) {
    return symtensor(vector(xx, yy, zz), vector(yz, zx, xy));
}

// The moments of a point mass m at x, about o.
moments point_mass(double m, position const &x, position const &o) {
    // First and second moments depend on the offset from o, not on x itself: f is m * d and s is m
    // times the outer product of d with itself.
    vector const d = x - o;
    symtensor const s = m * outer(d);
    vector const f = m * d;
    moments v(m, &f, &s);
    // The origin is still unset here, so this call records o without shifting f and s, which are
    // already about o. SettingAnUnknownOriginShiftsNothing pins down that behaviour; if it
    // changed, this helper would give wrong reference values.
    v.set_origin(o);
    return v;
}

// A tolerance of 0 demands equality, because EXPECT_NEAR passes when the difference is no greater
// than the tolerance. Callers use it where no rounding is expected.
void expect_vector(vector const &a, vector const &b, double tol) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

void expect_tensor(symtensor const &a, symtensor const &b, double tol) {
    expect_vector(a.diagonal(), b.diagonal(), tol);
    expect_vector(a.off_diagonal(), b.off_diagonal(), tol);
}

// Volume, first moment and second moment are all present, and the three errors differ, so a mix-up
// between terms shows in the results.
moments level_three() {
    vector const f(1, 2, 3);
    symtensor const s = sym(4, 5, 6, 0.1, 0.2, 0.3);
    moments m(2.0, &f, &s);
    m.set_zeroth_error(0.01);
    m.set_first_error(0.02);
    m.set_second_error(0.03);
    m.set_origin(position(1, 1, 1));
    return m;
}

// Adding values of different levels keeps the terms both sides have: level 3 plus level 1 gives
// volume 2 + 5 = 7 at level 1, and the first and second moments read as zero. An unset operand is
// neutral and does not drag the level down, whichever side it is on.
TEST_F(Moments, SumsTakeTheLowerLevelAndIgnoreUnsetTerms) {
    struct row {
        char const *what;
        moments a, b;
        int level;
        double zeroth;
        vector first;
    };
    moments const three = level_three();
    moments const one(5.0, nullptr, nullptr);
    row const rows[] = {
        {"level 3 + unset", three, moments(), 3, 2.0, vector(1, 2, 3)},
        {"unset + level 3", moments(), three, 3, 2.0, vector(1, 2, 3)},
        {"level 3 + level 1", three, one, 1, 7.0, null_vector},
        {"level 1 + level 3", one, three, 1, 7.0, null_vector},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        moments s = r.a;
        s += r.b;
        EXPECT_EQ(s.moment_level(), r.level);
        EXPECT_DOUBLE_EQ(s.zeroth_moment(), r.zeroth);
        expect_vector(s.first_moment(), r.first, 0);
        if (r.level < 3)
            expect_tensor(s.second_moment(), sym(0, 0, 0, 0, 0, 0), 0);
    }
    // Adding into an unset value also takes over the origin and the errors of the right-hand side.
    moments copied;
    copied += three;
    EXPECT_TRUE(copied.origin_set());
    expect_vector(copied.origin() - position(0, 0, 0), vector(1, 1, 1), 0);
    EXPECT_DOUBLE_EQ(copied.second_error(), 0.03);
}

TEST_F(Moments, ValuesAboutDifferentOriginsSumAboutTheLeftOne) {
    // The origins differ by twice resabs, a small gap that must still cause a shift. Ignoring it
    // would leave the x first moment out by 3 * 2 * resabs, far above the tolerances used below.
    position const o1(0, 0, 0), o2(2 * resabs, 0, 0);
    position const x1(1, 2, 3), x2(-1, 0.5, 2);
    moments a = point_mass(2.0, x1, o1);
    moments const b = point_mass(3.0, x2, o2);
    moments sum = a;
    sum += b;
    expect_vector(sum.origin() - o1, null_vector, 0);
    moments moved = b;
    // The origin of this copy is known, so setting a new one re-expresses its moments about o1.
    // The following addition then has equal origins and needs no shift.
    moved.set_origin(o1);
    moments by_hand = a;
    by_hand += moved;
    EXPECT_DOUBLE_EQ(sum.zeroth_moment(), by_hand.zeroth_moment());
    expect_vector(sum.first_moment(), by_hand.first_moment(), 1e-15);
    expect_tensor(sum.second_moment(), by_hand.second_moment(), 1e-14);
    // And both are the point masses about o1.
    moments truth = point_mass(2.0, x1, o1);
    truth += point_mass(3.0, x2, o1);
    expect_vector(sum.first_moment(), truth.first_moment(), 1e-12);
    expect_tensor(sum.second_moment(), truth.second_moment(), 1e-12);
}

// Moving the origin to (1, 0, -1) makes the offset (0, 2, 4), so the first moment becomes (0, 4,
// 8) and the second moment has diagonal (0, 8, 32) with yz 16. The centroid is a place in space
// and stays at (1, 2, 3) whatever the origin.
TEST_F(Moments, ShiftingFollowsTheParallelAxisRule) {
    moments m = point_mass(2.0, position(1, 2, 3), position(0, 0, 0));
    m.set_origin(position(1, 0, -1));
    moments const truth = point_mass(2.0, position(1, 2, 3), position(1, 0, -1));
    expect_vector(m.first_moment(), truth.first_moment(), 1e-14);
    expect_tensor(m.second_moment(), truth.second_moment(), 1e-13);
    expect_vector(m.centroid() - position(1, 2, 3), null_vector, 1e-14);
}

// With no earlier origin there is no displacement to shift by, so the first set_origin only labels
// the existing numbers.
TEST_F(Moments, SettingAnUnknownOriginShiftsNothing) {
    vector const f(1, 2, 3);
    symtensor const s = sym(4, 5, 6, 0, 0, 0);
    moments m(2.0, &f, &s);
    EXPECT_FALSE(m.origin_set());
    m.set_origin(position(10, 10, 10));
    EXPECT_TRUE(m.origin_set());
    expect_vector(m.first_moment(), f, 0);
    expect_tensor(m.second_moment(), s, 0);
}

TEST_F(Moments, LevelTwoHasZeroPrincipalMomentsAndIdentityAxes) {
    vector const f(1, 2, 3);
    moments const m(2.0, &f, nullptr);
    int const e = raised_by([&] {
        expect_vector(m.princ_inertias(), null_vector, 0);
        matrix const a = m.princ_axes();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(a.element(i, j), i == j ? 1.0 : 0.0);
    });
    EXPECT_EQ(e, 0);
}

// A zero first moment makes the central tensor equal to the tensor passed in, so the sign of its
// yy entry alone decides the outcome.
TEST_F(Moments, NegativeCentralDiagonalIsAnErrorAndZeroIsNot) {
    vector const f(0, 0, 0);
    symtensor const negative = sym(1, -1e-3, 1, 0, 0, 0), zero = sym(1, 0, 1, 0, 0, 0);
    moments const bad(1.0, &f, &negative), flat(1.0, &f, &zero);
    EXPECT_EQ(raised_by([&] { bad.princ_inertias(); }), DIAG_NEG);
    EXPECT_STREQ(find_err_mess(DIAG_NEG), "one or more diagonal terms not positive");
    // Starts non-zero so that the null result must come from the second call. That call raises
    // nothing, so the error is reported once per object and a caller that ignores it later reads
    // zero moments.
    vector again(1, 1, 1);
    EXPECT_EQ(raised_by([&] { again = bad.princ_inertias(); }), 0) << "the cache was filled before the error";
    expect_vector(again, null_vector, 0);
    vector p;
    EXPECT_EQ(raised_by([&] { p = flat.princ_inertias(); }), 0);
    expect_vector(p, vector(1, 0, 1), 0);
}

// The first moment is available, so the error comes from the volume, which is positive but half of
// resabs cubed.
TEST_F(Moments, TinyVolumeHasNoCentroid) {
    vector const f(1, 0, 0);
    moments const m(resabs * resabs * resabs * 0.5, &f, nullptr);
    EXPECT_EQ(raised_by([&] { m.centroid(); }), TINY_VOLUME);
}

TEST_F(Moments, DifferencesSubtractMomentsAndAddErrors) {
    moments a = level_three(), b = level_three();
    b.set_zeroth_error(0.5);
    a -= b;
    EXPECT_DOUBLE_EQ(a.zeroth_moment(), 0.0);
    EXPECT_DOUBLE_EQ(a.zeroth_error(), 0.51);
    EXPECT_DOUBLE_EQ(a.first_error(), 0.04);
    EXPECT_DOUBLE_EQ(a.second_error(), 0.06);
    moments c;
    c -= level_three();
    EXPECT_DOUBLE_EQ(c.zeroth_moment(), -2.0);
    expect_vector(c.first_moment(), vector(-1, -2, -3), 0);
    EXPECT_DOUBLE_EQ(c.zeroth_error(), 0.01);
}

// Errors scale by the size of the factor, so -2 turns 0.01 into 0.02, not -0.02.
TEST_F(Moments, ScalingKeepsErrorsPositive) {
    moments m = level_three() * -2.0;
    EXPECT_DOUBLE_EQ(m.zeroth_moment(), -4.0);
    EXPECT_DOUBLE_EQ(m.zeroth_error(), 0.02);
    EXPECT_DOUBLE_EQ(m.second_error(), 0.06);
}

// Principal moments and axes of known tensors: each axis row is a unit eigenvector of the
// central tensor with its moment as eigenvalue. The second row has its largest off-diagonal
// entries equal (a tie between two rotation axes).
TEST_F(Moments, PrincipalAxesDiagonaliseTheCentralTensor) {
    struct row {
        symtensor S;
        double eig[3];  // sorted
    };
    double const r2 = sqrt(2.0);
    row const rows[] = {
        {sym(2, 3, 4, 0, 0, 0), {2, 3, 4}},
        {sym(2, 2, 2, 1, 0, 1), {2 - r2, 2, 2 + r2}},
        {sym(3, 3, 3, 1, 1, 1), {2, 2, 5}},
        {sym(5, 1, 2, 0.5, -0.25, 2), {0, 0, 0}},  // checked through the eigen equation only
    };
    for (row const &r : rows) {
        vector const f(0, 0, 0);
        moments const m(1.0, &f, &r.S);
        vector p;
        matrix a;
        // The assertion is fatal because p and a hold no usable result if either call raised.
        ASSERT_EQ(raised_by([&] {
                      p = m.princ_inertias();
                      a = m.princ_axes();
                  }),
                  0);
        ::tensor const full(r.S);
        for (int i = 0; i < 3; ++i) {
            vector const axis = a.row(i);
            EXPECT_NEAR(axis.len(), 1.0, 1e-12);
            vector const Sv = full % axis;
            double const lambda = i == 0 ? p.x() : i == 1 ? p.y() : p.z();
            // Checks the pairing as well: row i of the axes must belong to component i of the
            // moments. Testing the equation rather than fixed axes also suits the third row, whose
            // repeated value 2 leaves two axes free to turn in their plane.
            expect_vector(Sv, lambda * axis, 1e-8);
        }
        // A zero in the last slot marks a row without expected values. The moments come in no
        // promised order, so a copy is sorted before comparing.
        if (r.eig[2] != 0) {
            double got[3] = {p.x(), p.y(), p.z()};
            std::sort(got, got + 3);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got[i], r.eig[i], 1e-9);
        }
    }
}

// With a negative angle tolerance no off-diagonal is ever small enough, not even a cleared one
// (whose rotation is the identity): the rotations stop at 50.
TEST_F(Moments, UnsettledDiagonalisationIsAnError) {
    // resnor is shared by the whole process, so it must be put back before later tests run.
    // raised_by returns the error as a number, which lets control reach the restoring line.
    double const kept = resnor;
    resnor = -1;
    vector const f(0, 0, 0);
    symtensor const s = sym(5, 1, 2, 0.5, -0.25, 2);
    moments const m(1.0, &f, &s);
    int const e = raised_by([&] { m.princ_axes(); });
    resnor = kept;
    EXPECT_EQ(e, DIAG_FAILED);
    EXPECT_STREQ(find_err_mess(DIAG_FAILED), "diagonalisation of inertial tensor not completed");
}

TEST_F(Moments, TransformsMoveOriginFirstAndSecondMoments) {
    moments m = point_mass(2.0, position(1, 2, 3), position(0, 1, 0));
    transf const t = rotate_transf(0.7, vector(1, 1, 0)) * translate_transf(vector(3, -1, 2));
    m *= t;
    // The reference moves both the mass point and the origin by t, then builds the moments afresh.
    // The mass stays 2 because t only rotates and translates.
    moments const truth = point_mass(2.0, position(1, 2, 3) * t, position(0, 1, 0) * t);
    expect_vector(m.origin() - truth.origin(), null_vector, 1e-14);
    expect_vector(m.first_moment(), truth.first_moment(), 1e-13);
    expect_tensor(m.second_moment(), truth.second_moment(), 1e-13);
    // Scaling by 2 multiplies volume by 2 cubed, giving 8, and the first moment by a further 2,
    // giving 16. For the area below, the factor is 2 squared, giving 4, and its second moment
    // gains another 4, giving 16.
    mass_property scaled(point_mass(1.0, position(1, 0, 0), position(0, 0, 0)));
    scaled *= scale_transf(2.0);
    EXPECT_DOUBLE_EQ(scaled.volume(), 8.0);
    expect_vector(scaled.first_moment(), vector(16, 0, 0), 1e-14);
    area_property flat(point_mass(1.0, position(1, 0, 0), position(0, 0, 0)));
    flat *= scale_transf(2.0);
    EXPECT_DOUBLE_EQ(flat.area(), 4.0);
    expect_tensor(flat.second_moment(), sym(16, 0, 0, 0, 0, 0), 1e-14);
}

TEST_F(Moments, PlaneSectionAccessors) {
    area_property const a(2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
    EXPECT_EQ(a.moment_level(), 3);
    EXPECT_EQ(a.area(), 2.0);
    EXPECT_EQ(a.first_moment_a(), 3.0);
    EXPECT_EQ(a.first_moment_b(), 4.0);
    EXPECT_EQ(a.second_moment_a(), 5.0);
    EXPECT_EQ(a.second_moment_b(), 6.0);
    EXPECT_EQ(a.second_moment_ab(), 7.0);
    // The a and b values land crosswise in the vector: first_moment_b is x and first_moment_a is
    // y, with z zero.
    expect_vector(a.first_moment(), vector(4, 3, 0), 0);
}

// The leader goes in front of each line after the first, and the text ends without a newline. A
// null text selects the partial checks, which avoid fixing the number layout of vectors and
// tensors.
TEST_F(Moments, Printing) {
    struct row {
        moments m;
        char const *leader;
        char const *text;
    };
    vector const f(1, 2, 3);
    symtensor const s = sym(4, 5, 6, 7, 8, 9);
    moments errs(2.0, &f, &s);
    errs.set_zeroth_error(0.5);
    row const rows[] = {
        {moments(), "", "unset moments"},
        {moments(1.5, nullptr, nullptr), "> ", "volume: 1.5\n> origin: unset"},
        {errs, "", nullptr},
    };
    for (row const &r : rows) {
        captured_text out;
        r.m.debug(r.leader, out.fp());
        std::string const t = out.text();
        if (r.text) {
            EXPECT_EQ(t, r.text);
            continue;
        }
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(t.rfind("volume: 2, error 0.5\nfirst moment: ", 0), 0u) << t;
        EXPECT_NE(t.find("second moment: diag: "), std::string::npos) << t;
        EXPECT_NE(t.find("\n\toff_diag: "), std::string::npos) << "a tab leads the tensor's second line: " << t;
        EXPECT_NE(t.find("\norigin: unset"), std::string::npos) << t;
    }
}

}  // namespace
