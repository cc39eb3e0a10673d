// Editing: split, join, subset, reverse, reparametrise, shift, knots, connect, extend.
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsEditing = NurbkitTest;

// A named factory, not a curve: a test that loops over the shapes calls make() for a fresh curve,
// owns it and has to delete it. The name goes into the failure messages, since the loops run the
// same checks on all three.
struct Shape {
    char const *name;
    bs3_curve (*make)();
};
bs3_curve make_circle() { return unit_circle(1); }
Shape const shapes[] = {{"polynomial", poly_cubic}, {"rational", rational_cubic}, {"periodic", make_circle}};

// Largest distance between a at t and b at map(t, range of a), taken at n + 1 evenly spaced
// parameters with both ends of a's range included. The map also receives that range because it is
// a plain function pointer: a lambda passed here cannot capture anything, so it has to work the
// ends out from its argument.
double max_gap(bs3_curve a, bs3_curve b, double (*map)(double, interval const &), int n = 200) {
    interval r = bs3_curve_range(a);
    double worst = 0.0;
    for (int i = 0; i <= n; ++i) {
        double t = r.interpolate((double)i / n);
        double g = dist(bs3_curve_position(t, a), bs3_curve_position(map(t, r), b));
        if (g > worst)
            worst = g;
    }
    return worst;
}

TEST_F(BsEditing, SplitThenJoinIsTheSameCurve) {
    for (Shape const &s : shapes) {
        bs3_curve orig = s.make();
        ASSERT_NE(orig, nullptr) << s.name;
        interval r = bs3_curve_range(orig);
        // Inside a span, and at an inner knot.
        int nk;
        double *kn;
        bs3_curve_knots(orig, nk, kn);
        // With degree + 1 equal knots at the start, this index is the first knot beyond them:
        // kn[4] for a cubic.
        double at_knot = kn[bs3_curve_degree(orig) + 1];
        delete[] kn;
        for (double t : {r.interpolate(0.37), at_knot}) {
            // Split changes its argument: hi keeps the part above t and the part below is
            // returned. Working on a copy leaves orig whole for the comparison and for the next t.
            bs3_curve hi = bs3_curve_copy(orig);
            bs3_curve lo = bs3_curve_split(hi, t);
            ASSERT_NE(lo, nullptr) << s.name << " " << t;
            ASSERT_NE(hi, nullptr);
            EXPECT_FALSE(bs3_curve_periodic(lo));
            EXPECT_FALSE(bs3_curve_periodic(hi));
            EXPECT_NEAR(bs3_curve_range(lo).end_pt(), t, 1e-15);
            EXPECT_NEAR(bs3_curve_range(hi).start_pt(), t, 1e-15);
            // A successful join takes over both pieces, so only j is deleted afterwards.
            bs3_curve j = bs3_curve_join(lo, hi);
            ASSERT_NE(j, nullptr) << s.name;
            // The circle has to pass this as well, although both of its pieces came back open.
            EXPECT_TRUE(bs3_curve_same(j, orig, 1e-12)) << s.name << " " << t;
            bs3_curve_delete(j);
        }
        bs3_curve_delete(orig);
    }
}

TEST_F(BsEditing, SplitAtTheEndsGivesANullPiece) {
    for (Shape const &s : shapes) {
        bs3_curve c = s.make();
        interval r = bs3_curve_range(c);
        bool periodic = bs3_curve_periodic(c);
        // Nothing lies below the start, so no lower piece is returned and c goes on holding the
        // whole curve.
        bs3_curve lo = bs3_curve_split(c, r.start_pt());
        EXPECT_EQ(lo, nullptr) << s.name;
        ASSERT_NE(c, nullptr);
        // At the seam a periodic curve opens.
        EXPECT_FALSE(bs3_curve_periodic(c)) << s.name;
        // Opening at the seam drops the periodic flag but moves no point, so the two ends still
        // coincide.
        if (periodic) {
            EXPECT_TRUE(bs3_curve_closed(c));
        }
        // Split sets c to null when nothing is left above t, so the pointer is saved first to show
        // that the very same object comes back as lo. From there on lo is the only handle to
        // delete.
        bs3_curve keep = c;
        lo = bs3_curve_split(c, r.end_pt());
        EXPECT_EQ(c, nullptr) << s.name;
        EXPECT_EQ(lo, keep);
        bs3_curve_delete(lo);
    }
}

TEST_F(BsEditing, SplitWithAPointAndDirectionPutsThemOnBothHalves) {
    bs3_curve hi = poly_cubic();
    position P(2.5, 0.1, 1.0);
    vector D(1, 1, 0);
    bs3_curve lo = bs3_curve_split(hi, 0.4, P, D);
    ASSERT_NE(lo, nullptr);
    position a, b;
    vector da, db;
    bs3_curve_eval(0.4, lo, a, da);
    bs3_curve_eval(0.4, hi, b, db);
    EXPECT_LT(dist(a, P), 1e-15);
    EXPECT_LT(dist(b, P), 1e-15);
    // The whole derivative vector is compared, so the length of D, sqrt(2), has to be kept on both
    // halves as well as its direction.
    EXPECT_LT((da - D).len(), 1e-12);
    EXPECT_LT((db - D).len(), 1e-12);
    bs3_curve_delete(lo);
    bs3_curve_delete(hi);
}

// Identity map for max_gap, for edits that must leave each point at its old parameter. The range
// is unused and is there to match the pointer type.
double same_t(double t, interval const &) { return t; }

TEST_F(BsEditing, ReverseReparamShiftAndSubsetMapTheParameters) {
    for (Shape const &s : shapes) {
        bs3_curve orig = s.make();
        interval r = bs3_curve_range(orig);
        double a = r.start_pt(), b = r.end_pt();

        bs3_curve c = bs3_curve_copy(orig);
        bs3_curve_reverse(c);
        // Reversal keeps the range and sends t to start + end - t: over [2, 5], the point that was
        // at 2 is found at 5 and the one at 3 is found at 4.
        EXPECT_LT(max_gap(orig, c, [](double t, interval const &q) { return q.start_pt() + q.end_pt() - t; }), 1e-12)
            << s.name;
        bs3_curve_delete(c);

        c = bs3_curve_copy(orig);
        // The new range is 4 wide, so the map is affine: the middle of the old range goes to -1 +
        // 4 * 0.5 = 1. The ends are compared exactly, without a tolerance.
        bs3_curve_reparam(-1.0, 3.0, c);
        EXPECT_EQ(bs3_curve_range(c).start_pt(), -1.0);
        EXPECT_EQ(bs3_curve_range(c).end_pt(), 3.0);
        EXPECT_LT(max_gap(orig, c,
                          [](double t, interval const &q) {
                              return -1.0 + 4.0 * (t - q.start_pt()) / (q.end_pt() - q.start_pt());
                          }),
                  1e-12)
            << s.name;
        bs3_curve_delete(c);

        c = bs3_curve_copy(orig);
        bs3_curve_shift(0.75, c);
        EXPECT_LT(max_gap(orig, c, [](double t, interval const &) { return t + 0.75; }), 1e-12) << s.name;
        bs3_curve_delete(c);

        c = bs3_curve_subset(orig, interval(a + 0.2 * (b - a), a + 0.9 * (b - a)));
        ASSERT_NE(c, nullptr);
        // The subset comes first because max_gap samples the range of its first curve. The other
        // way round, most comparisons at the two ends would fall outside the piece.
        EXPECT_LT(max_gap(c, orig, same_t), 1e-12) << s.name;
        bs3_curve_delete(c);
        bs3_curve_delete(orig);
    }
}

TEST_F(BsEditing, PeriodicCurvesWrapAndSubsetAcrossTheSeam) {
    bs3_curve c = unit_circle(1);
    double P = bs3_curve_period(c);
    EXPECT_EQ(P, 1.0);
    for (double t : {0.1, 0.33, 0.9})
        for (int k : {-3, -1, 1, 2})
            EXPECT_LT(dist(bs3_curve_position(t, c), bs3_curve_position(t + k * P, c)), 1e-14);
    // The interval runs across the seam and the piece keeps 0.8 and 1.3 as its ends instead of
    // wrapping them. Comparing it with c therefore relies on the wrapping checked just above: with
    // period 1, c at 1.3 is c at 0.3.
    bs3_curve s = bs3_curve_subset(c, interval(0.8, 1.3));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(bs3_curve_range(s).start_pt(), 0.8, 1e-15);
    EXPECT_NEAR(bs3_curve_range(s).end_pt(), 1.3, 1e-15);
    EXPECT_LT(max_gap(s, c, same_t), 1e-12);
    bs3_curve_delete(s);
    bs3_curve_delete(c);
}

TEST_F(BsEditing, KnotInsertionAndRemovalKeepTheCurve) {
    for (Shape const &s : shapes) {
        bs3_curve orig = s.make();
        bs3_curve c = bs3_curve_copy(orig);
        interval r = bs3_curve_range(c);
        double t = r.interpolate(0.61);
        EXPECT_EQ(bs3_curve_add_knot(c, t, 2), 2);
        EXPECT_LT(max_gap(orig, c, same_t), 1e-13) << s.name;
        // Each call takes out one knot, so the two inserted at t need two calls. Removal may move
        // the curve by up to its tolerance, which is why the gap after it is held to 1e-9 and not
        // to the 1e-13 used after insertion.
        EXPECT_TRUE(bs3_curve_remove_knot(c, t, 1e-9)) << s.name;
        EXPECT_TRUE(bs3_curve_remove_knot(c, t, 1e-9)) << s.name;
        EXPECT_LT(max_gap(orig, c, same_t), 1e-9) << s.name;
        int n0, n1;
        double *k0, *k1;
        bs3_curve_knots(orig, n0, k0);
        bs3_curve_knots(c, n1, k1);
        // Equal counts show that both inserted knots are gone. The gap cannot show it, because an
        // inserted knot leaves the shape as it was.
        EXPECT_EQ(n0, n1);
        delete[] k0;
        delete[] k1;
        bs3_curve_delete(c);
        bs3_curve_delete(orig);
    }
    // A knot that shapes the curve is refused.
    bs3_curve c = poly_cubic();
    EXPECT_FALSE(bs3_curve_remove_knot(c, 0.3, 1e-9));
    bs3_curve_delete(c);
}

TEST_F(BsEditing, ConnectWorksInBothOrdersAndAFailureLeavesBoth) {
    bs3_curve whole = rational_cubic();
    for (int order = 0; order < 2; ++order) {
        bs3_curve hi = bs3_curve_copy(whole);
        bs3_curve lo = bs3_curve_split(hi, 3.5);
        // The pieces are passed as lo, hi and then as hi, lo, and either order has to rebuild the
        // same whole curve.
        bs3_curve j = order == 0 ? bs3_curve_connect(lo, hi) : bs3_curve_connect(hi, lo);
        ASSERT_NE(j, nullptr) << order;
        EXPECT_TRUE(bs3_curve_same(j, whole, 1e-12)) << order;
        bs3_curve_delete(j);
    }
    bs3_curve a = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0, 1);
    bs3_curve b = bs3_curve_make_line(position(5, 0, 0), position(6, 0, 0), 0, 1);
    // No end of a meets an end of b: the nearest pair, x = 1 and x = 5, is 4 apart. A refused
    // connect or join does not take its arguments over, unlike a successful one, so a and b are
    // deleted below.
    EXPECT_EQ(bs3_curve_connect(a, b), nullptr);
    EXPECT_EQ(bs3_curve_join(a, b), nullptr);
    // Both still the caller's, unchanged.
    EXPECT_LT(dist(bs3_curve_end(a), position(1, 0, 0)), 1e-15);
    EXPECT_LT(dist(bs3_curve_start(b), position(5, 0, 0)), 1e-15);
    bs3_curve_delete(a);
    bs3_curve_delete(b);
    bs3_curve_delete(whole);
}

TEST_F(BsEditing, JoinRaisesTheLowerDegree) {
    bs3_curve a = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0, 1);
    position P[4] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}};
    // The cubic starts at parameter 1 and at (1, 0, 0), just where the line ends, so the joined
    // curve can keep both parametrisations and be compared at the same t.
    double k[8] = {1, 1, 1, 1, 2, 2, 2, 2};
    bs3_curve b = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 8, k, 1e-10);
    // The join consumes a and b, so these copies serve as the reference.
    bs3_curve ca = bs3_curve_copy(a), cb = bs3_curve_copy(b);
    bs3_curve j = bs3_curve_join(a, b);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(bs3_curve_degree(j), 3);
    for (int i = 0; i <= 20; ++i) {
        double t = i / 10.0;
        bs3_curve src = t <= 1 ? ca : cb;
        EXPECT_LT(dist(bs3_curve_position(t, j), bs3_curve_position(t, src)), 1e-14);
    }
    bs3_curve_delete(j);
    bs3_curve_delete(ca);
    bs3_curve_delete(cb);
}

TEST_F(BsEditing, ExtendContinuesTheEndSpans) {
    bs3_curve orig = poly_cubic();
    bs3_curve c = bs3_curve_copy(orig);
    // Extend changes c in place at both ends in one call and returns the new range. The copy keeps
    // orig as the reference.
    interval got = bs3_curve_extend(c, interval(-0.5, 1.25));
    EXPECT_NEAR(got.start_pt(), -0.5, 1e-15);
    EXPECT_NEAR(got.end_pt(), 1.25, 1e-15);
    // The extension is the end span's polynomial, which the original continues outside its range.
    for (double t : {-0.5, -0.2, 0.0, 0.4, 1.0, 1.1, 1.25})
        EXPECT_LT(dist(bs3_curve_position(t, c), bs3_curve_position(t, orig)), 1e-11) << t;
    bs3_curve_delete(c);
    bs3_curve_delete(orig);
}

TEST_F(BsEditing, TransformMovesTheControlPoints) {
    bs3_curve c = rational_cubic(), d = bs3_curve_copy(c);
    transf T = rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(1, -1, 2)) * scale_transf(2.0);
    bs3_curve_trans(d, T);
    for (double t : samples(c, 30))
        EXPECT_LT(dist(bs3_curve_position(t, c) * T, bs3_curve_position(t, d)), 1e-12);
    bs3_curve_delete(c);
    bs3_curve_delete(d);
}

TEST_F(BsEditing, CopyAndDeleteOfNull) {
    bs3_curve n = nullptr;
    EXPECT_EQ(bs3_curve_copy(n), nullptr);
    // Delete takes the pointer by reference and sets it to null, so a named variable is needed
    // here and not a literal.
    bs3_curve_delete(n);
    bs2_curve m = nullptr;
    EXPECT_EQ(bs2_curve_copy(m), nullptr);
    bs2_curve_delete(m);
    EXPECT_GT(bs3_curve_knottol(), 0.0);
    EXPECT_LT(bs3_curve_knottol(), 1e-6);
}

TEST_F(BsEditing, ParameterSpaceSplitAndJoin) {
    position P[5] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    // Five control points of degree 2 take 5 + 2 + 1 = 8 knots. The split at 0.55 falls inside the
    // middle span, between 0.4 and 0.7.
    double k[8] = {0, 0, 0, 0.4, 0.7, 1, 1, 1};
    bs2_curve c = bs2_curve_from_ctrlpts(2, 0, 0, 0, 5, P, nullptr, 1e-6, 8, k, 1e-10);
    ASSERT_NE(c, nullptr);
    // Copied before the split, which leaves only the upper part in c.
    bs2_curve orig = bs2_curve_copy(c);
    bs2_curve lo = bs2_curve_split(c, 0.55);
    ASSERT_NE(lo, nullptr);
    // The second after the first only: the other way round the parameters would not be the
    // ones the pieces had, and both are left as they were.
    EXPECT_EQ(bs2_curve_connect(c, lo), nullptr);
    EXPECT_NEAR(bs2_curve_range(c).start_pt(), 0.55, 1e-15);
    EXPECT_NEAR(bs2_curve_range(lo).end_pt(), 0.55, 1e-15);
    bs2_curve j = bs2_curve_connect(lo, c);
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(bs2_curve_same(j, orig, 1e-12));
    EXPECT_EQ(bs2_curve_range(j), interval(0.0, 1.0));
    bs2_curve_delete(j);
    bs2_curve_delete(orig);
}

}  // namespace
