// Editing B-spline surfaces in place: split and join, shift, reparameterise, subset, periodic
// marks and extension; and the fits (offsets, approximations through an evaluator).
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

class BsSurfaceEditing : public NurbkitTest {};

// A split leaves the upper piece in s and returns the lower one; a successful join takes over both
// pieces. That is why j is deleted below and neither lo nor s is.
TEST_F(BsSurfaceEditing, SplitThenJoinIsTheSameSurface) {
    // A fixed seed gives the same generator sequence in each run, so a failing case can be
    // repeated.
    std::mt19937 gen(21);
    struct Case {
        bool in_v;
        bool at_knot;
        bool rational;
    } const cases[] = {{false, false, false}, {false, true, false}, {true, false, false},
                       {true, true, false},   {false, false, true}, {true, true, true}};
    for (Case const &k : cases) {
        bs3_surface s = random_surface(gen, 3, 2, 6, 5, k.rational);
        ASSERT_NE(s, nullptr);
        // Split and join work on s itself, so the comparison needs a copy taken beforehand.
        bs3_surface orig = bs3_surface_copy(s);
        interval R = k.in_v ? bs3_surface_range_v(s) : bs3_surface_range_u(s);
        interval sp = k.in_v ? bs3_surface_span_range_v(1, s) : bs3_surface_span_range_u(1, s);
        // The start of span 1 is a knot already present, while 37% into the span there is none and
        // the split has to insert it. Span 1 must start inside the range, otherwise the lower
        // piece would be null and the assertion below would stop the test.
        double t = k.at_knot ? sp.start_pt() : sp.interpolate(0.37);
        bs3_surface lo = k.in_v ? bs3_surface_split_v(s, t) : bs3_surface_split_u(s, t);
        ASSERT_NE(lo, nullptr);
        ASSERT_NE(s, nullptr);
        interval L = k.in_v ? bs3_surface_range_v(lo) : bs3_surface_range_u(lo);
        interval H = k.in_v ? bs3_surface_range_v(s) : bs3_surface_range_u(s);
        // The pieces meet at t and the lower one keeps the old start: splitting does not renumber
        // the parameters, which the join relies on to line them up again.
        EXPECT_DOUBLE_EQ(L.start_pt(), R.start_pt());
        EXPECT_NEAR(L.end_pt(), t, 1e-12);
        EXPECT_NEAR(H.start_pt(), t, 1e-12);
        bs3_surface j = k.in_v ? bs3_surface_join_v(lo, s) : bs3_surface_join_u(lo, s);
        ASSERT_NE(j, nullptr);
        EXPECT_TRUE(bs3_surface_same(j, orig, 1e-12)) << k.in_v << k.at_knot << k.rational;
        bs3_surface_delete(j);
        // At an end: no piece on that side.
        bs3_surface e = bs3_surface_copy(orig);
        EXPECT_EQ(bs3_surface_split_u(e, bs3_surface_range_u(e).start_pt()), nullptr);
        EXPECT_NE(e, nullptr);
        // At the high end the whole surface lies below the split, so it comes back as the result
        // and e becomes null; just whole is left to delete. The tolerance of 0.0 demands that
        // neither split at an end has altered a single number.
        bs3_surface whole = bs3_surface_split_u(e, bs3_surface_range_u(e).end_pt());
        EXPECT_EQ(e, nullptr);
        EXPECT_TRUE(bs3_surface_same(whole, orig, 0.0));
        bs3_surface_delete(whole);
        bs3_surface_delete(orig);
    }
}

// The two pieces are made to disagree in the direction along their common edge, so the join in u
// must first bring them to common v knots. Inserting knots does not move a B-spline surface, hence
// the comparison with the original.
TEST_F(BsSurfaceEditing, JoiningPiecesOfDifferentKnotsInsertsKnotsWithoutChangingShape) {
    std::mt19937 gen(8);
    for (bool rational : {false, true}) {
        bs3_surface s = random_surface(gen, 3, 3, 6, 5, rational);
        ASSERT_NE(s, nullptr);
        bs3_surface orig = bs3_surface_copy(s);
        // The u split comes first, so that the v split and rejoin below touch the upper piece
        // alone and lo keeps its v knots as they were.
        bs3_surface lo = bs3_surface_split_u(s, bs3_surface_range_u(s).interpolate(0.45));
        ASSERT_NE(lo, nullptr);
        // The upper piece gets a triple v knot (split and rejoined in v): its v knots differ.
        bs3_surface below = bs3_surface_split_v(s, bs3_surface_range_v(s).interpolate(0.3));
        ASSERT_NE(below, nullptr);
        bs3_surface hi = bs3_surface_join_v(below, s);
        ASSERT_NE(hi, nullptr);
        EXPECT_GT(bs3_surface_nspans_v(hi), 0);
        bs3_surface j = bs3_surface_join_u(lo, hi);
        ASSERT_NE(j, nullptr);
        EXPECT_TRUE(bs3_surface_same(j, orig, 1e-12)) << rational;
        bs3_surface_delete(j);
        bs3_surface_delete(orig);
    }
}

// Cylinders of radius 1 and 2 share no edge, so the join must refuse. Unlike a successful join it
// takes nothing over: both surfaces stay with the caller, who deletes them.
TEST_F(BsSurfaceEditing, AFailedJoinLeavesBoth) {
    bs3_surface a = quarter_cylinder(1, 1), b = quarter_cylinder(2, 1);
    EXPECT_EQ(bs3_surface_join_u(a, b), nullptr);
    // Reading the boxes shows that the surfaces still hold their geometry; with radii 1 and 2 the
    // largest x cannot be 0.
    EXPECT_NE(bs3_surface_box(a).high().x(), 0.0);
    EXPECT_NE(bs3_surface_box(b).high().x(), 0.0);
    bs3_surface_delete(a);
    bs3_surface_delete(b);
}

// Three edits are checked against the untouched s: a is shifted, b is stretched to new ranges, and
// c is cut out. Each must give the same point as s once the parameters are mapped.
TEST_F(BsSurfaceEditing, ShiftReparamAndSubsetMatchAtMappedParameters) {
    std::mt19937 gen(9);
    bs3_surface s = random_surface(gen, 3, 3, 5, 6, true);
    ASSERT_NE(s, nullptr);
    interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
    bs3_surface a = bs3_surface_copy(s), b = bs3_surface_copy(s);
    bs3_surface_shift_u(1.5, a);
    bs3_surface_shift_v(-0.25, a);
    bs3_surface_reparam_u(10, 12, b);
    bs3_surface_reparam_v(-1, 0, b);
    EXPECT_DOUBLE_EQ(bs3_surface_range_u(b).start_pt(), 10.0);
    EXPECT_DOUBLE_EQ(bs3_surface_range_v(b).end_pt(), 0.0);
    // The box lies strictly inside both ranges, so the subset has to cut on all four sides.
    par_box box(interval(U.interpolate(0.2), U.interpolate(0.7)), interval(V.interpolate(0.1), V.interpolate(0.55)));
    bs3_surface c = bs3_surface_subset(s, box);
    ASSERT_NE(c, nullptr);
    for (par_pos const &uv : grid(s, 9)) {
        position P = bs3_surface_position(uv, s);
        EXPECT_LT(dist(bs3_surface_position(par_pos(uv.u + 1.5, uv.v - 0.25), a), P), 1e-12);
        // The fraction of the old range carries over to the new one: u goes to [10, 12], so fu =
        // 0.25 becomes 10.5, and v goes to [-1, 0], so fv = 0.25 becomes -0.75.
        double fu = (uv.u - U.start_pt()) / U.length(), fv = (uv.v - V.start_pt()) / V.length();
        EXPECT_LT(dist(bs3_surface_position(par_pos(10 + 2 * fu, -1 + fv), b), P), 1e-12);
    }
    // A subset keeps the parameters of its source, so the same (u, v) is used on both without
    // mapping.
    for (par_pos const &uv : grid(c, 7))
        EXPECT_LT(dist(bs3_surface_position(uv, c), bs3_surface_position(uv, s)), 1e-12);
    // Without a box there is nothing to cut to, and the result is null rather than a copy.
    EXPECT_EQ(bs3_surface_subset(s, NULL_REF), nullptr);
    for (bs3_surface x : {s, a, b, c})
        bs3_surface_delete(x);
}

// Periodic evaluation is tested at whole periods below and above the range, then the seam is split
// to see that the surface stops being periodic yet stays closed.
TEST_F(BsSurfaceEditing, PeriodicCylinderRepeatsAndOpensAtItsSeam) {
    bs3_surface s = full_cylinder(1.0, 2.0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(bs3_surface_periodic_u(s));
    EXPECT_DOUBLE_EQ(bs3_surface_period_u(s), 1.0);
    // With a period of 1, u = 0.13 and k = -2 compare 0.13 with -1.87. The derivative is compared
    // as well, because a surface could close in position and still have a kink at the seam.
    for (double u : {0.0, 0.13, 0.5, 0.97})
        for (double k : {-2.0, 1.0, 3.0}) {
            position P, Q;
            vector d[2], e[2];
            bs3_surface_eval(par_pos(u, 0.7), s, P, d);
            bs3_surface_eval(par_pos(u + k, 0.7), s, Q, e);
            EXPECT_LT(dist(P, Q), 1e-13);
            EXPECT_LT((d[0] - e[0]).len(), 1e-12);
        }
    // Nothing lies below the low end, so no piece is returned, but the call still changes s: it
    // turns from periodic into merely closed. A periodic bs2_curve differs here, as it stays
    // periodic when split at its end.
    EXPECT_EQ(bs3_surface_split_u(s, 0.0), nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(bs3_surface_periodic_u(s));
    EXPECT_TRUE(bs3_surface_closed_u(s));
    bs3_surface_delete(s);
}

// Extension works in place, so a copy taken first serves as the reference for the part that must
// not move.
TEST_F(BsSurfaceEditing, ExtendKeepsTheOldPartAndCoversTheBox) {
    std::mt19937 gen(4);
    bs3_surface s = random_surface(gen, 3, 2, 5, 4, false);
    ASSERT_NE(s, nullptr);
    bs3_surface orig = bs3_surface_copy(s);
    interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
    // The box sticks out at low u, high u and high v by different amounts, and not at low v, so a
    // mix-up of sides or directions would show in the ranges.
    par_box want(interval(U.start_pt() - 0.3, U.end_pt() + 0.2), interval(V.start_pt(), V.end_pt() + 0.4));
    par_box got = bs3_surface_extend(s, want);
    // The result has to cover the box but may reach beyond it, hence inequalities instead of
    // equality; the 1e-12 allows for rounding.
    EXPECT_LE(got.low().u, U.start_pt() - 0.3 + 1e-12);
    EXPECT_GE(got.high().u, U.end_pt() + 0.2 - 1e-12);
    EXPECT_GE(got.high().v, V.end_pt() + 0.4 - 1e-12);
    // The grid is taken over the old surface. Position and u derivative must both agree there,
    // which also covers the old borders, where the added part begins.
    for (par_pos const &uv : grid(orig, 8)) {
        position P, Q;
        vector d[2], e[2];
        bs3_surface_eval(uv, orig, P, d);
        bs3_surface_eval(uv, s, Q, e);
        EXPECT_LT(dist(P, Q), 1e-10);
        EXPECT_LT((d[0] - e[0]).len(), 1e-8);
    }
    bs3_surface_delete(s);
    bs3_surface_delete(orig);
}

// A rigid motion can be applied to the control points without touching weights or knots, so each
// (u, v) must lead to the moved image of its old point. Lying somewhere on the moved cylinder
// would not be enough.
TEST_F(BsSurfaceEditing, TransformKeepsTheParameterisation) {
    bs3_surface s = quarter_cylinder(1, 2);
    bs3_surface t = bs3_surface_copy(s);
    transf T = rotate_transf(0.7, vector(1, 1, 0)) * translate_transf(vector(1, 2, 3));
    bs3_surface_trans(t, T);
    for (par_pos const &uv : grid(s, 5))
        EXPECT_LT(dist(bs3_surface_position(uv, s) * T, bs3_surface_position(uv, t)), 1e-13);
    bs3_surface_delete(s);
    bs3_surface_delete(t);
}

// Positive distances go outwards for this cylinder: d = 0.5 gives radius 2.5 and d = -0.5 gives
// 1.5. The offset is a fit, so the radius is held to tol and not to rounding error.
TEST_F(BsSurfaceEditing, OffsetOfACylinderLiesAtTheOffsetRadius) {
    double R = 2.0;
    for (double d : {0.5, -0.5}) {
        bs3_surface s = quarter_cylinder(R, 3);
        double tol = 1e-5;
        bs3_surface o = bs3_surface_offset(s, d, tol);
        ASSERT_NE(o, nullptr);
        EXPECT_LE(bs3_surface_fitol(o), tol);
        for (par_pos const &uv : grid(o, 23)) {
            position P = bs3_surface_position(uv, o);
            EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), R + d, tol);
        }
        bs3_surface_delete(s);
        bs3_surface_delete(o);
    }
}

// A torus patch about z, major radius 3, minor 1, over u, v in [0, 1.2] x [0.3, 2.0].
class torus_source : public bs3_surface_evaluator {
public:
    // r is the distance from the z axis. Differentiating Pu by v, where r changes by -sv, gives
    // the mixed derivative. At u = v = 0 the point is (4, 0, 0), with Pu = (0, 4, 0), Pv = (0, 0,
    // 1) and a zero Puv. Puv is optional: a null pointer means that it is not wanted.
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        double cu = cos(uv.u), su = sin(uv.u), cv = cos(uv.v), sv = sin(uv.v);
        double r = 3 + cv;
        P = position(r * cu, r * su, sv);
        Pu = vector(-r * su, r * cu, 0);
        Pv = vector(-sv * cu, -sv * su, cv);
        if (Puv != nullptr)
            *Puv = vector(sv * su, -sv * cu, 0);
    }
    // The box handed in is ignored; the patch has a fixed range, and the sampling in the test
    // below relies on these same limits.
    par_box param_range(box const &) const override { return par_box(interval(0, 1.2), interval(0.3, 2.0)); }
    // The exact point for comparison, taken from the same formulas as the fit uses; the
    // derivatives are computed and dropped.
    position at(double u, double v) const {
        position P;
        vector a, b;
        eval(par_pos(u, v), P, a, b, nullptr);
        return P;
    }
};

// The fit must meet the tolerance and also report its error honestly: the value is checked against
// tol, against the one stored in the surface, and against an independent sampling.
TEST_F(BsSurfaceEditing, MakeSurFitsATorusPatchWithinItsAchievedError) {
    torus_source src;
    for (double tol : {1e-3, 1e-6}) {
        double achieved = -1;
        bs3_surface s = bs3_surface_make_sur(src, box(position(-5, -5, -5), position(5, 5, 5)), tol, achieved);
        ASSERT_NE(s, nullptr);
        EXPECT_GE(achieved, 0.0);
        EXPECT_LE(achieved, tol);
        EXPECT_DOUBLE_EQ(bs3_surface_fitol(s), achieved);
        double worst = 0.0;
        // 97 and 89 are primes, so if a grid divides the range evenly into fewer parts, the
        // samples inside fall between its nodes, where a fit through the nodes is at its worst.
        for (int i = 0; i <= 97; ++i)
            for (int j = 0; j <= 89; ++j) {
                double u = 1.2 * i / 97.0, v = 0.3 + 1.7 * j / 89.0;
                worst = std::max(worst, dist(bs3_surface_position(par_pos(u, v), s), src.at(u, v)));
            }
        // The bound is the reported error, not tol. A fit that was good enough but claimed to be
        // better than it is would fail here.
        EXPECT_LE(worst, achieved) << tol;
        bs3_surface_delete(s);
    }
}

}  // namespace

namespace {

TEST_F(BsSurfaceEditing, PipeAboutAnArcKeepsItsRadius) {
    // Spine: a quarter circle of radius 5 in z = 0; guide: the same lifted by 1 (zero u up).
    bs3_curve spine = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(5, 0, 0), 1.0, 0, pi / 2);
    // The guide is the spine's own copy moved up, so both run over the same parameters and point
    // towards +z from the spine throughout.
    bs3_curve guide = bs3_curve_copy(spine);
    bs3_curve_trans(guide, translate_transf(vector(0, 0, 1)));
    // The error starts at -1, a value no fit can report, so a call that left it unset would fail
    // the check for being at least 0.
    double err = -1, r = 0.5, tol = 1e-4;
    bs3_surface s = bs3_surface_make_pipe(r, spine, guide, interval(0, 2 * pi), tol, err);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(err, 0.0);
    EXPECT_LE(err, tol);
    for (par_pos const &uv : grid(s, 17)) {
        position P = bs3_surface_position(uv, s);
        // Distance from the spine circle (radius 5 about z in z = 0).
        double rho = sqrt(P.x() * P.x() + P.y() * P.y());
        // The two legs are the distance out from the spine circle and the height. The outermost
        // point (5.5, 0, 0) gives rho - 5 = 0.5 and z = 0, hence 0.5.
        EXPECT_NEAR(sqrt((rho - 5) * (rho - 5) + P.z() * P.z()), r, tol);
    }
    // u = 0 lies towards the guide.
    EXPECT_NEAR(bs3_surface_position(par_pos(0.0, pi / 4), s).z(), r, tol);
    bs3_surface_delete(s);
    bs3_curve_delete(spine);
    bs3_curve_delete(guide);
}

}  // namespace

namespace {

// The surface is linear both ways and bends along u = 1: the first strip is flat from x = 0 to 1,
// the second climbs from z = 0 to 1. On the crease the u derivative has two values, and the side
// argument chooses the strip it is taken from.
TEST_F(BsSurfaceEditing, SidesPickTheSpanAtACrease) {
    // The points run with v fastest: each pair shares its u index. Three points in u need 3 + 1 +
    // 1 = 5 knots and two in v need 4.
    position P[6] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    double ku[5] = {0, 0, 1, 2, 2}, kv[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 3, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 5, ku, 4, kv, 1e-10);
    ASSERT_NE(s, nullptr);
    struct Case {
        int u_side;
        vector Su;
    } const cases[] = {{-1, vector(1, 0, 0)}, {1, vector(1, 0, 1)}};
    for (Case const &k : cases) {
        position X;
        vector d1[2];
        // One slot per derivative level; the array for level 1 holds the u derivative and then the
        // v derivative. The return value of 1 below is the number of levels delivered.
        vector *slots[1] = {d1};
        EXPECT_EQ(bs3_surface_evaluate(par_pos(1.0, 0.5), s, X, slots, 1, k.u_side, 0), 1);
        // Below the crease the derivative is (1, 0, 0), above it (1, 0, 1). The position is the
        // same from both sides.
        EXPECT_LT((d1[0] - k.Su).len(), 1e-14) << k.u_side;
        EXPECT_LT(dist(X, position(1, 0.5, 0)), 1e-14);
    }
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceEditing, SubsetOfAPeriodicSurfaceAcrossItsSeam) {
    bs3_surface s = full_cylinder(1.0, 2.0);
    ASSERT_NE(s, nullptr);
    // With a period of 1, the piece from 0.8 to 1.3 runs over the seam at 1.0, so it has to be put
    // together from the end and the beginning of the cylinder.
    bs3_surface c = bs3_surface_subset(s, par_box(interval(0.8, 1.3), interval(0.5, 1.5)));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(bs3_surface_periodic_u(c));
    // The length is checked, not the start. The comparison below works wherever the piece lies,
    // because evaluating s wraps its parameter by whole periods.
    interval U = bs3_surface_range_u(c);
    EXPECT_NEAR(U.length(), 0.5, 1e-12);
    for (par_pos const &uv : grid(c, 10))
        EXPECT_LT(dist(bs3_surface_position(uv, c), bs3_surface_position(uv, s)), 1e-13);
    bs3_surface_delete(s);
    bs3_surface_delete(c);
}

}  // namespace

namespace {

// The pipe is bounded by two curves on it: b1 straight above the spine and b2 straight outside it.
// Here u runs from 0 at b1 to 1 at b2 instead of being an angle, and v is the spine's parameter.
TEST_F(BsSurfaceEditing, PipeBetweenTwoBoundariesRunsFromOneToTheOther) {
    double r = 0.5, tol = 1e-4;
    bs3_curve spine = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(5, 0, 0), 1.0, 0, pi / 2);
    bs3_curve b1 = bs3_curve_copy(spine);
    bs3_curve_trans(b1, translate_transf(vector(0, 0, r)));
    bs3_curve b2 = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(5 + r, 0, 0), 1.0, 0, pi / 2);
    double err = -1;
    // Both start as null, so the assertions below can tell whether the call has filled them in.
    bs2_curve p1 = nullptr, p2 = nullptr;
    bs3_surface s = bs3_surface_make_pipe_boundary(r, spine, b1, b2, tol, err, p1, p2);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(err, tol);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    for (double v : {0.0, 0.4, 1.2, pi / 2}) {
        position A = bs3_surface_position(par_pos(0.0, v), s), B = bs3_surface_position(par_pos(1.0, v), s);
        EXPECT_NEAR(A.z(), r, tol);
        EXPECT_NEAR(sqrt(B.x() * B.x() + B.y() * B.y()), 5 + r, tol);
        EXPECT_NEAR(B.z(), 0.0, tol);
        // Half way: 45 degrees between up and out.
        position M = bs3_surface_position(par_pos(0.5, v), s);
        // The two boundaries are a quarter turn apart, so u = 0.5 stands at 45 degrees, at height
        // 0.5 * 0.7071 = 0.3536.
        EXPECT_NEAR(M.z(), r * sqrt(0.5), tol);
        // The returned parameter curves follow the boundaries in (u, v): their u stays at 0 on the
        // first and at 1 on the second for any spine parameter tried.
        EXPECT_NEAR(bs2_curve_position(v, p1).u, 0.0, 1e-14);
        EXPECT_NEAR(bs2_curve_position(v, p2).u, 1.0, 1e-14);
    }
    bs3_surface_delete(s);
    bs2_curve_delete(p1);
    bs2_curve_delete(p2);
    for (bs3_curve c : {spine, b1, b2})
        bs3_curve_delete(c);
}

}  // namespace
