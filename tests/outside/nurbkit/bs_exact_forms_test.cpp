// Curves that reproduce a shape exactly, checked against closed forms.
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsExactForms = NurbkitTest;

TEST_F(BsExactForms, QuarterCircleConicHasUnitRadiusAndCrossesAtRho) {
    // The middle weight of the conic is rho / (1 - rho), here 0.4142 / 0.5858 = 0.7071. That is
    // cos 45 degrees, the weight that makes a quarter arc with these tangents circular.
    double rho = sqrt(2.0) - 1.0, got = -1.0;
    position P0(1, 0, 0), Xc(1, 1, 0), P1(0, 1, 0);
    bs3_curve c = bs3_curve_make_rho_conic(P0, Xc, P1, rho, 0.0, got);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(bs3_curve_rational(c));
    for (double t : samples(c, 1000)) {
        position P = bs3_curve_position(t, c);
        EXPECT_NEAR((P - position(0, 0, 0)).len(), 1.0, 1e-14) << t;
    }
    // The arc meets the segment from the chord midpoint M to Xc at M + rho (Xc - M).
    position M = POS_mid_point(P0, P1);
    // M is (0.5, 0.5, 0), so X has both coordinates 0.5 + 0.4142 * 0.5 = 0.7071 and lies on the
    // unit circle.
    position X = M + rho * (Xc - M);
    double t = bs3_curve_invert(X, 0.0, c);
    EXPECT_LT(dist(bs3_curve_position(t, c), X), 1e-12);
    bs3_curve_delete(c);
    // Delete also clears the caller's pointer.
    EXPECT_EQ(c, nullptr);
}

TEST_F(BsExactForms, RhoHalfIsAPolynomialParabola) {
    double got;
    position P0(0, 0, 0), Xc(1, 2, 0), P1(2, 0, 0);
    bs3_curve c = bs3_curve_make_rho_conic(P0, Xc, P1, 0.5, 0.0, got);
    ASSERT_NE(c, nullptr);
    // At rho 0.5 the middle weight is 0.5 / 0.5 = 1, equal to the end weights, so the curve has to
    // be stored without weights.
    EXPECT_FALSE(bs3_curve_rational(c));
    EXPECT_EQ(bs3_curve_degree(c), 2);
    // The quadratic Bezier: P(t) = (2t, 4t(1 - t), 0) over [0, 1].
    for (double t : samples(c, 50)) {
        position P = bs3_curve_position(t, c);
        EXPECT_LT(dist(P, position(2 * t, 4 * t * (1 - t), 0)), 1e-14);
    }
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, RhoOutsideTheOpenUnitIntervalMakesNothing) {
    double got;
    // The middle weight rho / (1 - rho) is 0 at 0, has no finite value at 1 and is negative
    // beyond: -1/3 at -0.5 and -3 at 1.5. None of these gives a usable conic.
    for (double rho : {0.0, 1.0, -0.5, 1.5})
        EXPECT_EQ(bs3_curve_make_rho_conic(position(0, 0, 0), position(1, 1, 0), position(2, 0, 0), rho, 0, got),
                  nullptr);
}

TEST_F(BsExactForms, RationalFullCircleSatisfiesTheCircleIdentities) {
    bs3_curve c = unit_circle(1);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(c));
    for (double t : samples(c, 400)) {
        position P;
        vector d1, d2, d3;
        vector *d[3] = {&d1, &d2, &d3};
        // The result is the number of derivatives delivered, which go through the pointers in d.
        ASSERT_EQ(bs3_curve_evaluate(t, c, P, d, 3, 0), 3);
        vector p = P - position(0, 0, 0);
        // This and the next three checks are p % p = 1 and its first three derivatives in t, where
        // % is the dot product. They hold for any parametrisation of the circle, so the test needs
        // no formula for how the angle depends on t.
        EXPECT_NEAR(p % p, 1.0, 1e-13);
        EXPECT_NEAR(p % d1, 0.0, 1e-12);
        EXPECT_NEAR(d1 % d1 + p % d2, 0.0, 1e-10);
        // The third derivative can be large, so the tolerance grows with its length.
        EXPECT_NEAR(3 * (d1 % d2) + p % d3, 0.0, 1e-8 * (1 + d3.len()));
    }
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, DerivativesMatchFiniteDifferences) {
    // The fixed seed gives the same random curve on each run.
    std::mt19937 gen(7);
    bs3_curve curves[] = {poly_cubic(), rational_cubic(), random_curve(gen, 4, 9, true)};
    for (bs3_curve c : curves) {
        ASSERT_NE(c, nullptr);
        double h = 1e-5;
        interval r = bs3_curve_range(c);
        for (int i = 1; i < 40; ++i) {
            // The offset moves the samples off round fractions of the range, where knots are
            // likely to sit, so that t - h and t + h stay in one span. The last sample is at 0.975
            // + 0.0037 = 0.9787, still inside the range.
            double t = r.interpolate(i / 40.0 + 0.0037);
            position P, Pp, Pm;
            // Slot k holds the derivative of order k + 1. The difference of positions is therefore
            // checked against d[0], and the difference of dp[k] and dm[k] against d[k + 1].
            vector d[4], dp[4], dm[4];
            vector *a[4] = {&d[0], &d[1], &d[2], &d[3]}, *ap[4] = {&dp[0], &dp[1], &dp[2], &dp[3]},
                   *am[4] = {&dm[0], &dm[1], &dm[2], &dm[3]};
            bs3_curve_evaluate(t, c, P, a, 4, 0);
            bs3_curve_evaluate(t + h, c, Pp, ap, 4, 0);
            bs3_curve_evaluate(t - h, c, Pm, am, 4, 0);
            // The 1 + length factor makes the tolerance relative for large derivatives and keeps
            // it above zero where a derivative vanishes, as the fourth one of a polynomial cubic
            // does.
            EXPECT_LT(((Pp - Pm) / (2 * h) - d[0]).len(), 1e-6 * (1 + d[0].len()));
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(((dp[k] - dm[k]) / (2 * h) - d[k + 1]).len(), 1e-5 * (1 + d[k + 1].len())) << k;
        }
        bs3_curve_delete(c);
    }
}

TEST_F(BsExactForms, SidedEvaluationAtAKinkGivesEachSidesDerivative) {
    // A degree 1 polyline: the first derivative jumps at its inner knot.
    position P[3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    double k[5] = {0, 0, 1, 2, 2};
    bs3_curve c = bs3_curve_from_ctrlpts(1, 0, 0, 0, 3, P, nullptr, 1e-6, 5, k, 1e-10);
    ASSERT_NE(c, nullptr);
    position X;
    vector d;
    vector *a[1] = {&d};
    // The last argument picks the side: -1 gives the span ending at the knot, with slope (1, 0,
    // 0), and 1 gives the span starting there, with slope (0, 2, 0).
    bs3_curve_evaluate(1.0, c, X, a, 1, -1);
    EXPECT_LT((d - vector(1, 0, 0)).len(), 1e-15);
    bs3_curve_evaluate(1.0, c, X, a, 1, 1);
    EXPECT_LT((d - vector(0, 2, 0)).len(), 1e-15);
    // Null slots are skipped and derivatives beyond the fifth are not delivered.
    vector d2;
    vector *b[5] = {nullptr, &d2, nullptr, nullptr, nullptr};
    // Seven are asked for but b has only five slots, so writing past the fifth would overrun it.
    // The second derivative of a straight span is zero.
    EXPECT_EQ(bs3_curve_evaluate(0.5, c, X, b, 7, 0), 5);
    EXPECT_LT(d2.len(), 1e-15);
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, OpenCurvesContinueTheirEndSpansOutsideTheRange) {
    bs3_curve c = bs3_curve_make_line(position(0, 0, 0), position(1, 1, 0), 0.0, 1.0);
    // The point is (t, t, 0) for any t. An evaluation clamped to the range would give (1, 1, 0)
    // here.
    EXPECT_LT(dist(bs3_curve_position(2.0, c), position(2, 2, 0)), 1e-15);
    EXPECT_LT(dist(bs3_curve_position(-1.0, c), position(-1, -1, 0)), 1e-15);
    bs3_curve_delete(c);
}

// The cubic x = t^3 - 2t, y = 2t^2 + t, z = 1 - t^3 / 2 and its derivatives.
position cubic_pt(double t) { return position(t * t * t - 2 * t, 2 * t * t + t, 1 - t * t * t / 2); }
// Derivative of order k of cubic_pt, for k from 1 to 3. The default branch is the third, which is
// constant.
vector cubic_d(double t, int k) {
    switch (k) {
    case 1:
        return vector(3 * t * t - 2, 4 * t + 1, -1.5 * t * t);
    case 2:
        return vector(6 * t, 4, -3 * t);
    default:
        return vector(6, 0, -3);
    }
}

// Checks the point and all three derivatives at the same t, so a curve of the right shape with
// another parametrisation fails too.
void expect_the_cubic(bs3_curve c) {
    ASSERT_NE(c, nullptr);
    for (double t : samples(c, 97)) {
        position P;
        vector d[3];
        vector *a[3] = {&d[0], &d[1], &d[2]};
        bs3_curve_evaluate(t, c, P, a, 3, 0);
        EXPECT_LT(dist(P, cubic_pt(t)), 1e-12) << t;
        for (int k = 1; k <= 3; ++k)
            EXPECT_LT((d[k - 1] - cubic_d(t, k)).len(), 1e-12 * 100) << t << " order " << k;
    }
}

TEST_F(BsExactForms, InterpKnotsOnUnevenKnotsReproducesACubic) {
    double u[6] = {-1.0, -0.7, 0.1, 0.25, 0.9, 1.3};
    std::vector<position> P;
    for (double t : u)
        P.push_back(cubic_pt(t));
    // The end knots appear three times, not four: 10 knots in place of the full 12 for 8 control
    // points. The six points and two end derivatives are 8 conditions for those 8 control points,
    // so the source cubic is the only solution and has to come back whatever the spacing.
    double knots[10] = {u[0], u[0], u[0], u[1], u[2], u[3], u[4], u[5], u[5], u[5]};
    bs3_curve c = bs3_curve_interp_knots(6, P.data(), knots, cubic_d(u[0], 1), cubic_d(u[5], 1));
    expect_the_cubic(c);
    EXPECT_EQ(bs3_curve_range(c).start_pt(), u[0]);
    EXPECT_EQ(bs3_curve_range(c).end_pt(), u[5]);
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, HermiteInterpReproducesACubic) {
    double u[4] = {-1.2, -0.1, 0.3, 1.1};
    std::vector<position> P;
    std::vector<vector> D;
    for (double t : u) {
        P.push_back(cubic_pt(t));
        D.push_back(cubic_d(t, 1));
    }
    // Each span gets two points and two derivatives, four conditions that fix one cubic. All three
    // spans must therefore be pieces of the source, third derivative included.
    bs3_curve c = bs3_curve_hermite_interp(4, P.data(), D.data(), u);
    expect_the_cubic(c);
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, InterpPassesThroughItsPointsWithGivenEndDirections) {
    std::vector<position> P;
    for (int i = 0; i < 9; ++i)
        P.push_back(position(cos(i * 0.4), sin(i * 0.4), 0.1 * i));
    // The points climb a helix whose own tangent at the first point has a z part. d0 has none, so
    // a matching start tangent can only come from the direction passed in.
    unit_vector d0 = normalise(vector(0, 1, 0)), d1 = normalise(vector(-1, 0, 0.2));
    double got = -1;
    bs3_curve c = bs3_curve_interp(9, P.data(), d0, d1, 1e-6, got);
    ASSERT_NE(c, nullptr);
    for (position const &p : P) {
        // The interpolation chooses its own parameters, so each point is first located on the
        // curve and then compared.
        double t = bs3_curve_invert(p, 0.0, c);
        EXPECT_LT(dist(bs3_curve_position(t, c), p), 1e-12);
    }
    EXPECT_LT((bs3_curve_start_tangent(c) - d0).len(), 1e-12);
    EXPECT_LT((bs3_curve_end_tangent(c) - d1).len(), 1e-12);
    bs3_curve_delete(c);
    // Without directions too.
    c = bs3_curve_interp(9, P.data(), NULL_REF, NULL_REF, 1e-6, NULL_REF);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(dist(bs3_curve_start(c), P.front()), 1e-14);
    EXPECT_LT(dist(bs3_curve_end(c), P.back()), 1e-12);
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, EllipseMatchesItsClosedFormAtItsKnots) {
    position C(1, 2, 3);
    // The length 2 of N must not scale the result: the second semi-axis is the ratio 0.5 times the
    // length of A, which is 1. It points along N x A, the +y direction, which fixes the sense in
    // which the angle grows.
    vector N(0, 0, 2), A(2, 0, 0);
    bs3_curve c = bs3_curve_make_ellipse(C, N, A, 0.5, 0.0, 2 * pi);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(c));
    // Every point satisfies ((x - 1)/2)^2 + (y - 2)^2 = 1 at z = 3.
    for (double t : samples(c, 500)) {
        position P = bs3_curve_position(t, c);
        double x = (P.x() - 1) / 2, y = P.y() - 2;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-14);
        EXPECT_NEAR(P.z(), 3.0, 1e-15);
    }
    // At the knots the parameter is the angle.
    for (double a : {0.0, pi / 2, pi, 1.5 * pi}) {
        // For example, a = pi / 2 gives (1, 3, 3), the end of the shorter semi-axis.
        position P = bs3_curve_position(a, c);
        EXPECT_LT(dist(P, position(1 + 2 * cos(a), 2 + sin(a), 3)), 1e-14) << a;
    }
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, ConstructTwoIsC1AtItsImpliedPoints) {
    double u[4] = {0.0, 1.0, 3.0, 3.5};
    // Three cubic spans need the two end points and two inner control points each, 8 in all. The
    // points where spans meet are not given but follow from the C1 condition.
    position P[8] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 3, 1}, {5, 3, 1}, {6, 0, 0}, {7, -1, 2}, {8, 0, 0}};
    bs3_curve c = bs3_curve_construct(4, P, u, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(dist(bs3_curve_start(c), P[0]), 1e-15);
    EXPECT_LT(dist(bs3_curve_end(c), P[7]), 1e-15);
    for (int i = 1; i <= 2; ++i) {
        position X, Y;
        vector a, b;
        vector *da[1] = {&a}, *db[1] = {&b};
        // One-sided evaluations at the same knot give the derivative of the span before it and of
        // the span after it.
        bs3_curve_evaluate(u[i], c, X, da, 1, -1);
        bs3_curve_evaluate(u[i], c, Y, db, 1, 1);
        EXPECT_LT((a - b).len(), 1e-12);
        // The implied point divides its inner neighbours in the ratio of the parameter steps.
        position const &L = P[2 * i], &R = P[2 * i + 1];
        double h0 = u[i] - u[i - 1], h1 = u[i + 1] - u[i];
        // At i = 1 the steps are 1 and 2, so the point lies a third of the way from (2, 1, 0) to
        // (3, 3, 1), at (2.333, 1.667, 0.333).
        position Z = interpolate(h0 / (h0 + h1), L, R);
        EXPECT_LT(dist(X, Z), 1e-14);
    }
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, FromCtrlptsTellsTheTwoKnotCountsApartAndRefusesBadData) {
    position P[4] = {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}};
    // The full form has points + degree + 1 = 8 knots. The trimmed one drops one knot at each end
    // and has 6. Both describe the same curve, so they are compared with tolerance 0.
    double full[8] = {0, 0, 0, 0, 1, 1, 1, 1}, trimmed[6] = {0, 0, 0, 1, 1, 1};
    bs3_curve a = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 8, full, 1e-10);
    bs3_curve b = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 6, trimmed, 1e-10);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(bs3_curve_same(a, b, 0.0));
    double down[8] = {0, 0, 0, 0, 1, 1, 0.5, 1}, w[4] = {1, 0, 1, 1};
    // Each of these four calls breaks one rule: 7 knots match neither form, the knots in down fall
    // from 1 to 0.5, a weight is 0, and the degree is 0. The last one passes 4 + 0 + 1 = 5 knots
    // so that the count itself is right.
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 7, full, 1e-10), nullptr);
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 8, down, 1e-10), nullptr);
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, 1, 0, 0, 4, P, w, 1e-6, 8, full, 1e-10), nullptr);
    EXPECT_EQ(bs3_curve_from_ctrlpts(0, 0, 0, 0, 4, P, nullptr, 1e-6, 5, full, 1e-10), nullptr);
    // Unclamped knots keep the shape over [knots[degree], knots[ncp]].
    double uk[8] = {-3, -2, -1, 0, 1, 2, 3, 4};
    bs3_curve u = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 8, uk, 1e-10);
    ASSERT_NE(u, nullptr);
    // knots[3] = 0 and knots[4] = 1 bound the range; the outer knots only shape the curve.
    EXPECT_EQ(bs3_curve_range(u).start_pt(), 0.0);
    EXPECT_EQ(bs3_curve_range(u).end_pt(), 1.0);
    // Uniform cubic: the point at 0 is (P0 + 4 P1 + P2) / 6.
    position X = bs3_curve_position(0.0, u);
    EXPECT_LT(dist(X, position((0 + 4 + 2) / 6.0, (0 + 4 - 1) / 6.0, 0)), 1e-14);
    // to_array gives the full knots back.
    int deg, rat, form, np, nk;
    position *pts;
    double *wts, *kn;
    // The arrays are allocated for the caller, who frees them with delete[]. A curve without
    // weights gives a null weight array, so two are freed below.
    bs3_curve_to_array(a, deg, rat, form, np, pts, wts, nk, kn);
    EXPECT_EQ(deg, 3);
    EXPECT_EQ(rat, 0);
    EXPECT_EQ(form, 0);
    EXPECT_EQ(np, 4);
    EXPECT_EQ(nk, 8);
    EXPECT_EQ(wts, nullptr);
    EXPECT_EQ(kn[7], 1.0);
    delete[] pts;
    delete[] kn;
    bs3_curve_delete(a);
    bs3_curve_delete(b);
    bs3_curve_delete(u);
}

TEST_F(BsExactForms, LengthsOfAQuarterCircle) {
    double got, R = 2.5;
    bs3_curve c = bs3_curve_make_rho_conic(position(R, 0, 0), position(R, R, 0), position(0, R, 0),
                                           sqrt(2.0) - 1.0, 0, got);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(bs3_curve_param_length(c, 0.0, 1.0), pi / 2 * R, 1e-10);
    // The whole arc is pi / 2 * 2.5 = 3.927 long, so the last value lies just inside its end.
    for (double s : {0.1, 0.5, 1.7, 3.9}) {
        // Turns an arc length measured from parameter 0 into a parameter, and the next line turns
        // it back. The parameter is not proportional to the length on this arc.
        double t = bs3_curve_length_param(c, 0.0, s);
        EXPECT_NEAR(bs3_curve_param_length(c, 0.0, t), s, 1e-10);
        // By the closed form: the angle is s / R.
        EXPECT_LT(dist(bs3_curve_position(t, c), position(R * cos(s / R), R * sin(s / R), 0)), 1e-9);
    }
    bs3_curve_delete(c);
}

TEST_F(BsExactForms, PlanarCodes) {
    struct Case {
        std::vector<position> pts;
        int code;
    } const cases[] = {
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, -2},
        {{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, -1},
        {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 2, 1}}, 1},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, 0},
    };
    for (Case const &k : cases) {
        int n = (int)k.pts.size();
        // n zeros and then n ones are the 2n knots of a single span of degree n - 1, so the
        // control points are used just as listed.
        std::vector<double> kn;
        for (int i = 0; i < n; ++i)
            kn.push_back(0.0);
        for (int i = 0; i < n; ++i)
            kn.push_back(1.0);
        bs3_curve c = bs3_curve_from_ctrlpts(n - 1, 0, 0, 0, n, k.pts.data(), nullptr, 1e-6, 2 * n, kn.data(), 1e-10);
        ASSERT_NE(c, nullptr);
        // Starts away from the z axis, so the check below shows that the call has set it. The sign
        // of the normal is left open.
        unit_vector N = normalise(vector(9, 9, 9));
        EXPECT_EQ(bs3_curve_planar(c, N), k.code);
        if (k.code == 1) {
            EXPECT_NEAR(fabs(N.z()), 1.0, 1e-15);
        }
        bs3_curve_delete(c);
    }
}

TEST_F(BsExactForms, ParameterSpaceLineAndTheLiftToSpace) {
    double got;
    bs2_curve l = bs2_curve_make_line(par_pos(0, 1), par_pos(2, 3), 0.0, got);
    ASSERT_NE(l, nullptr);
    par_pos p = bs2_curve_position(0.25, l);
    EXPECT_DOUBLE_EQ(p.u, 0.5);
    EXPECT_DOUBLE_EQ(p.v, 1.5);
    // The lift places (u, v) at (u, v, 0) with the same parameter. It is a separate curve, deleted
    // on its own.
    bs3_curve s = bs3_curve_from_bs2(l);
    EXPECT_LT(dist(bs3_curve_position(0.25, s), position(0.5, 1.5, 0)), 1e-15);
    double v;
    int flag;
    // Along l, u runs from 0 to 2, so it is not constant. Along m it stays at 4, which is the
    // value handed back.
    EXPECT_FALSE(bs2_curve_constant_u(l, v, flag));
    bs2_curve m = bs2_curve_make_line(par_pos(4, 1), par_pos(4, 3), 0.0, got);
    EXPECT_TRUE(bs2_curve_constant_u(m, v, flag));
    EXPECT_EQ(v, 4.0);
    EXPECT_EQ(flag, 1);
    // A transform leaves (u, v) alone; null is accepted.
    bs2_curve_trans(m, translate_transf(vector(1, 1, 1)));
    EXPECT_EQ(bs2_curve_position(0.0, m).u, 4.0);
    bs2_curve_trans(nullptr, NULL_REF);
    bs2_curve_shift(1.0, nullptr);
    bs2_curve_reparam(0.0, 1.0, nullptr);
    bs2_curve_delete(l);
    bs2_curve_delete(m);
    bs3_curve_delete(s);
}

}  // namespace

namespace {

TEST_F(BsExactForms, ParameterSpaceInterpolationBoxAndDerivatives) {
    par_pos P[5] = {{0, 0}, {1, 0.5}, {2, 2}, {3, 1}, {4, 1.5}};
    double got;
    // A direction is given for the start and none for the end.
    bs2_curve c = bs2_curve_interp(5, P, par_vec(1, 0), NULL_REF, 0.0, got);
    ASSERT_NE(c, nullptr);
    for (par_pos const &p : P) {
        double t = bs2_curve_invert(p, c);
        par_pos q = bs2_curve_position(t, c);
        EXPECT_NEAR(q.u, p.u, 1e-12);
        EXPECT_NEAR(q.v, p.v, 1e-12);
    }
    par_box b = bs2_curve_box(c, 0.1);
    interval r = bs2_curve_range(c);
    double h = 1e-6;
    for (int i = 0; i <= 200; ++i) {
        double t = r.interpolate(i / 200.0);
        par_pos q, qp, qm;
        par_vec d1, d2, d1p, d1m;
        bs2_curve_eval(t, c, q, d1, d2);
        EXPECT_TRUE(b.low().u <= q.u && q.u <= b.high().u && b.low().v <= q.v && q.v <= b.high().v);
        // The two ends are left out because t - h or t + h would fall outside the range.
        if (i > 0 && i < 200) {
            bs2_curve_eval(t + h, c, qp, d1p);
            bs2_curve_eval(t - h, c, qm, d1m);
            EXPECT_NEAR((qp.u - qm.u) / (2 * h), d1.u, 1e-6);
            EXPECT_NEAR((d1p.v - d1m.v) / (2 * h), d2.v, 1e-4);
        }
    }
    par_pos q;
    par_vec d;
    par_vec *ds[1] = {&d};
    EXPECT_EQ(bs2_curve_evaluate(r.start_pt(), c, q, ds, 1, 1), 1);
    // Only the ratio is checked, so the speed at the start is left free.
    EXPECT_NEAR(d.v / d.u, 0.0, 1e-12);  // the start direction given
    bs2_curve_delete(c);
}

}  // namespace
