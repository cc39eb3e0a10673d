// Save and restore through the save-file streams, and malformed records.
#include "tests/outside/nurbkit/nurbkit_test_support.h"
#include "tests/outside/nurbkit/save_test_support.h"

using namespace stream_test;
using nurbkit_test::nurbkit_error;
using nurbkit_test::poly_cubic;
using nurbkit_test::rational_cubic;
using nurbkit_test::unit_circle;

namespace {

using BsSave = nurbkit_test::SplineStreamTest;

// A rational quadratic in the parameter plane: 4 points and degree 2 need 4 + 2 + 1 = 7 knots, and
// the middle knot 0.5 gives it two spans. The weights differ from one another, so a save that lost
// or reordered them would show in the comparison.
bs2_curve param_curve() {
    position P[4] = {{0, 0, 0}, {0.5, 1, 0}, {1, 0.25, 0}, {2, 2, 0}};
    double w[4] = {1, 2, 1, 0.5};
    double k[7] = {0, 0, 0, 0.5, 1, 1, 1};
    return bs2_curve_from_ctrlpts(2, 1, 0, 0, 4, P, w, 1e-6, 7, k, 1e-10);
}

// Both forms have to give back the same numbers to the last bit, since the comparison uses a
// tolerance of 0.0; a text form that wrote too few digits would fail here.
TEST_F(BsSave, CurvesReadBackIdenticalInTextAndBinary) {
    for (form f : {form::text, form::binary}) {
        // The null curve comes last of the 3D ones, just before the 2D ones. It must leave
        // something in the stream that restores as null, or the 2D reads after it would start at
        // the wrong place.
        bs3_curve c3[4] = {poly_cubic(), rational_cubic(), unit_circle(1), nullptr};
        bs2_curve c2[2] = {param_curve(), nullptr};
        bs3_curve r3[4] = {};
        bs2_curve r2[2] = {};
        write_then_read(
            f,
            [&] {
                for (bs3_curve c : c3)
                    bs3_curve_save(c);
                for (bs2_curve c : c2)
                    bs2_curve_save(c);
            },
            [&] {
                // Records carry no index, so they are restored in the order in which they were
                // saved. The loop variable is a reference because the result has to land in r3.
                for (bs3_curve &c : r3)
                    c = bs3_curve_restore();
                for (bs2_curve &c : r2)
                    c = bs2_curve_restore();
            });
        // For the last index both curves are null, and the comparison has to count two absent
        // curves as equal.
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(bs3_curve_same(r3[i], c3[i], 0.0)) << form_name(f) << " " << i;
            bs3_curve_delete(r3[i]);
            bs3_curve_delete(c3[i]);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(bs2_curve_same(r2[i], c2[i], 0.0)) << form_name(f) << " " << i;
            bs2_curve_delete(r2[i]);
            bs2_curve_delete(c2[i]);
        }
    }
}

// A record in the text form: kind, degree, rational, form, points, knots, then the numbers.
TEST_F(BsSave, MalformedRecordsRaiseNurbkitErrors) {
    // A sound record of degree 1 with 2 points has 2 + 1 + 1 = 4 knots. The cases break one thing
    // each: the point count is -2, the degree is 0, the knots fall from 1 back to 0, the second
    // weight is 0, there are 5 knots instead of 4, the kind is 2 where a 3D curve is read, and the
    // form is 7.
    struct Case {
        char const *text;
        char const *ident;
    } const cases[] = {
        {"3 1 0 0 -2 4 0 0 1 1 ", "BS_BAD_COUNT"},
        {"3 0 0 0 2 2 0 1 0 0 0 1 1 1 ", "BS_BAD_DEGREE"},
        {"3 1 0 0 2 4 0 1 0 1 0 0 0 1 1 1 ", "BS_BAD_KNOTS"},
        {"3 1 1 0 2 4 0 0 1 1 0 0 0 1 1 1 1 0 ", "BS_BAD_WEIGHT"},
        {"3 1 0 0 2 5 0 0 1 1 1 ", "BS_BAD_COUNT"},
        {"2 1 0 0 2 4 0 0 1 1 0 0 1 1 ", "BS_BAD_RECORD"},
        {"3 1 0 7 2 4 0 0 1 1 0 0 0 1 1 1 ", "BS_BAD_RECORD"},
    };
    for (Case const &k : cases) {
        bs3_curve c = nullptr;
        int err = read_through(form::text, k.text, [&] { c = bs3_curve_restore(); });
        // Tested apart from the comparison with the named error, so that a name that yielded 0
        // could not make a successful read look right.
        EXPECT_NE(err, 0) << k.text;
        EXPECT_EQ(err, nurbkit_error(k.ident)) << k.text;
        EXPECT_EQ(c, nullptr);
    }
    // Cut short: the stream's own error.
    bs3_curve c = nullptr;
    // The header promises 4 knots but the text ends after three (0 0 1). No particular error is
    // asked for, just a failure that leaves the curve null.
    EXPECT_NE(read_through(form::text, "3 1 0 0 2 4 0 0 1 ", [&] { c = bs3_curve_restore(); }), 0);
    EXPECT_EQ(c, nullptr);
}

// Weights that pass as positive but whose sums vanish (below the smallest normal double): the
// curve cannot be evaluated anywhere, its ends included. Restoring or evaluating it fails with
// an error and does not recurse for ever.
TEST_F(BsSave, ARationalRecordThatCannotBeEvaluatedFailsWithAnError) {
    // Weights such as 1e-310 are subnormal: greater than zero, yet below about 2.2e-308. The first
    // record is a line of 2 points, the second a quadratic of 3 points with 6 knots.
    char const *const records[] = {
        "3 1 1 0 2 4 0 0 1 1 0 0 0 1 1 1 1e-310 2e-310 ",
        "3 2 1 0 3 6 0 0 0 1 1 1 0 0 0 1 1 0 2 0 0 3e-312 1e-312 2e-312 ",
    };
    // The middle, both ends of [0, 1] and a value beyond each end, so that inside, boundary and
    // outside evaluation are all tried.
    double const params[] = {0.5, 0.0, 1.0, -5.0, 7.0};
    int evaluated = 0;
    for (char const *text : records) {
        bs3_curve c = nullptr;
        int const restored = read_through(form::text, text, [&] { c = bs3_curve_restore(); });
        // A refused record is tolerated here if it leaves no curve, but it skips the count, so the
        // check on evaluated after the loop would still fail.
        if (restored != 0) {
            EXPECT_EQ(c, nullptr) << text;
            continue;
        }
        ASSERT_NE(c, nullptr) << text;
        for (double t : params)
            EXPECT_EQ(trapped([&] { bs3_curve_position(t, c); }), nurbkit_error("BS_BAD_EVAL"))
                << text << " at " << t;
        ++evaluated;
        bs3_curve_delete(c);
    }
    // Such records are read today (their weights are positive numbers): the evaluation is what
    // must fail.
    EXPECT_EQ(evaluated, 2);
}

// The counterpart of the malformed records: the same header with valid data. It is the line from
// (0, 0, 0) to (1, 2, 3) over [0, 1], whose middle is (0.5, 1, 1.5).
TEST_F(BsSave, AGoodHandWrittenRecordReads) {
    bs3_curve c = nullptr;
    EXPECT_EQ(read_through(form::text, "3 1 0 0 2 4 0 0 1 1 0 0 0 1 2 3 ", [&] { c = bs3_curve_restore(); }), 0);
    ASSERT_NE(c, nullptr);
    position P = bs3_curve_position(0.5, c);
    EXPECT_DOUBLE_EQ(P.x(), 0.5);
    EXPECT_DOUBLE_EQ(P.y(), 1.0);
    EXPECT_DOUBLE_EQ(P.z(), 1.5);
    bs3_curve_delete(c);
}

// Both prints go to one file, which is read back once. The 11 knots follow from 7 points and
// degree 3: 7 + 3 + 1.
TEST_F(BsSave, DebugPrintsTheCurveOrItsAbsence) {
    scratch file;
    bs3_curve c = poly_cubic();
    bs3_curve_debug(c, ">> ", file.fp());
    bs3_curve_debug(nullptr, ">> ", file.fp());
    std::string text = file.bytes();
    EXPECT_NE(text.find(">> bs3_curve: degree 3, polynomial, open, 7 points, 11 knots"), std::string::npos) << text;
    EXPECT_NE(text.find(">> bs3_curve: none"), std::string::npos);
    bs3_curve_delete(c);
}

}  // namespace
