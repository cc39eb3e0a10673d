// Save and restore of B-spline surfaces, malformed records, debug printing and the checks.
#include "tests/outside/nurbkit/save_test_support.h"
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace stream_test;
using nurbkit_test::full_cylinder;
using nurbkit_test::nurbkit_error;
using nurbkit_test::quarter_cylinder;
using nurbkit_test::random_surface;

namespace {

using BsSurfaceSave = nurbkit_test::SplineStreamTest;

// Each surface is written and read back once per form. The null fourth entry checks that saving no
// surface still leaves something restore can read, so the stream stays in step.
TEST_F(BsSurfaceSave, SurfacesReadBackIdenticalInTextAndBinary) {
    std::mt19937 gen(2);
    for (form f : {form::text, form::binary}) {
        bs3_surface s[4] = {random_surface(gen, 3, 2, 5, 4, false), quarter_cylinder(2, 3), full_cylinder(1, 2),
                            nullptr};
        bs3_surface r[4] = {};
        // Saves and restores run in the same order, since each restore takes up where the last one
        // stopped. A record read short or long would spoil the ones after it.
        write_then_read(
            f,
            [&] {
                for (bs3_surface x : s)
                    bs3_surface_save(x);
            },
            [&] {
                for (bs3_surface &x : r)
                    x = bs3_surface_restore();
            });
        for (int i = 0; i < 4; ++i) {
            // Tolerance 0.0 asks for equal values, not close ones, so the text form must carry
            // enough digits to rebuild every double.
            EXPECT_TRUE(bs3_surface_same(r[i], s[i], 0.0)) << form_name(f) << " " << i;
            if (s[i] != nullptr) {
                EXPECT_EQ(bs3_surface_periodic_u(r[i]), bs3_surface_periodic_u(s[i]));
            }
            bs3_surface_delete(r[i]);
            bs3_surface_delete(s[i]);
        }
    }
}

// A bilinear record in the text form: kind 4, degrees, rational, forms, counts, u knots, v knots,
// points, weights, fit tolerance.
TEST_F(BsSurfaceSave, MalformedRecordsRaiseNurbkitErrors) {
    // The faults, in order: u count -2; u degree 0; u knots 0 1 0 1, which fall; last weight 0;
    // kind 5; u form 9; fit tolerance -1. Records that stop after the counts must be refused
    // before any knot is read, or the end of the data would raise a different error.
    struct Case {
        char const *text;
        char const *ident;
    } const cases[] = {
        {"4 1 1 0 0 0 -2 2 ", "BS_BAD_COUNT"},
        {"4 0 1 0 0 0 2 2 ", "BS_BAD_DEGREE"},
        {"4 1 1 0 0 0 2 2 0 1 0 1 0 0 1 1 0 0 0 0 1 0 1 0 0 1 1 0 0 ", "BS_BAD_KNOTS"},
        {"4 1 1 1 0 0 2 2 0 0 1 1 0 0 1 1 0 0 0 0 1 0 1 0 0 1 1 0 1 1 1 0 0 ", "BS_BAD_WEIGHT"},
        {"5 1 1 0 0 0 2 2 ", "BS_BAD_RECORD"},
        {"4 1 1 0 9 0 2 2 ", "BS_BAD_RECORD"},
        {"4 1 1 0 0 0 2 2 0 0 1 1 0 0 1 1 0 0 0 0 1 0 1 0 0 1 1 0 -1 ", "BS_BAD_VALUE"},
    };
    for (Case const &k : cases) {
        bs3_surface s = nullptr;
        int err = read_through(form::text, k.text, [&] { s = bs3_surface_restore(); });
        EXPECT_EQ(err, nurbkit_error(k.ident)) << k.text;
        EXPECT_EQ(s, nullptr);
    }
    // Cut short: the stream's own error.
    bs3_surface s = nullptr;
    // Two points of degree 1 need 2 + 1 + 1 = 4 u knots and only three are there. Any nonzero
    // error will do.
    EXPECT_NE(read_through(form::text, "4 1 1 0 0 0 2 2 0 0 1 ", [&] { s = bs3_surface_restore(); }), 0);
    EXPECT_EQ(s, nullptr);
    // The good record reads.
    EXPECT_EQ(read_through(form::text, "4 1 1 0 0 0 2 2 0 0 1 1 0 0 1 1 0 0 0 0 1 0 1 0 0 1 1 0 0 ",
                           [&] { s = bs3_surface_restore(); }),
              0);
    ASSERT_NE(s, nullptr);
    // The points run with v fastest, so this patch maps (u, v) to (u, v, 0). Unequal parameters
    // would show u and v swapped.
    position P = bs3_surface_position(par_pos(0.5, 0.25), s);
    EXPECT_DOUBLE_EQ(P.x(), 0.5);
    EXPECT_DOUBLE_EQ(P.y(), 0.25);
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceSave, DebugPrintsTheSurfaceOrItsAbsence) {
    scratch file;
    bs3_surface s = quarter_cylinder(1, 1);
    bs3_surface_debug(s, ">> ", file.fp());
    bs3_surface_debug(nullptr, ">> ", file.fp());
    std::string text = file.bytes();
    EXPECT_NE(text.find(">> bs3_surface: degree 2 x 1, rational, open x open, 3 x 2 points"), std::string::npos) << text;
    EXPECT_NE(text.find(">> bs3_surface: none"), std::string::npos);
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceSave, ChecksFindBadClosureAndKinks) {
    error_begin();
    int codes[8];
    // A quarter cylinder marked periodic in u: its boundaries are a quarter turn apart.
    bs3_surface s = quarter_cylinder(1, 1);
    EXPECT_EQ(bs3_surface_check_codes(s, codes, 8), 0);
    bs3_surface_set_periodic_u(s);
    // Further codes may follow the closure fault, so only the first is fixed.
    int n = bs3_surface_check_codes(s, codes, 8);
    ASSERT_GE(n, 1);
    EXPECT_EQ(codes[0], 2);
    bs3_surface_delete(s);
    // A full cylinder is sound.
    bs3_surface c = full_cylinder(1, 1);
    EXPECT_EQ(bs3_surface_check_codes(c, codes, 8), 0);
    bs3_surface_delete(c);
    // A polyline of two planes meeting at a crease along the knot u = 1.
    position P[6] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    // A single knot at degree 1 leaves only position continuous. The u direction turns there from
    // (1, 0, 0) to (1, 0, 1), which is 45 degrees.
    double ku[5] = {0, 0, 1, 2, 2}, kv[4] = {0, 0, 1, 1};
    bs3_surface k = bs3_surface_from_ctrlpts(1, 0, 0, 0, 3, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 5, ku, 4, kv, 1e-10);
    ASSERT_NE(k, nullptr);
    n = bs3_surface_check_codes(k, codes, 8);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(codes[0], 8);
    bs3_surface_delete(k);
    // G1 joins along the double knot u = 1 whose curvature across turns (9) or only changes size
    // (10): quadratic in u, extruded in y.
    struct G2Case {
        double z4;
        int code;
    } const g2[] = {{-2.0, 9}, {2.0, 10}};
    for (G2Case const &c : g2) {
        // Both pieces have u derivative (2, 0, 0) at the join, so no crease is reported. The
        // second derivative in z is 2 before it and 2 * z4 after it, so the curvature goes from
        // 0.5 to -1 for z4 = -2 and from 0.5 to 1 for z4 = 2.
        double x[5] = {0, 1, 2, 3, 4}, z[5] = {1, 0, 0, 0, c.z4};
        std::vector<position> Q;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 2; ++j)
                Q.push_back(position(x[i], j, z[i]));
        double gu[8] = {0, 0, 0, 1, 1, 2, 2, 2};
        bs3_surface g = bs3_surface_from_ctrlpts(2, 0, 0, 0, 5, 1, 0, 0, 0, 2, Q.data(), nullptr, 1e-6, 8, gu, 4, kv, 1e-10);
        ASSERT_NE(g, nullptr);
        n = bs3_surface_check_codes(g, codes, 8);
        ASSERT_EQ(n, 1) << c.code;
        EXPECT_EQ(codes[0], c.code);
        bs3_surface_delete(g);
    }
    // No surface counts as one fault, code 3, so callers need not test for null first.
    EXPECT_EQ(bs3_surface_check_codes(nullptr, codes, 8), 1);
    EXPECT_EQ(codes[0], 3);
    error_end();
}

}  // namespace
