// Surfaces that reproduce known geometry exactly: Hermite data of a bicubic polynomial, a
// rational cylinder, sums, ruled and lofted surfaces, and parameter lines.
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

class BsSurfaceExact : public NurbkitTest {};

// A bicubic polynomial S = sum C[k][l] u^k v^l and its partial derivatives.
struct bicubic {
    // The first index is the power of u and the second that of v.
    vector C[4][4];
    // The coefficients are not symmetric: C[1][0] is (0.3, 0.25, -0.3) and C[0][1] is (-0.2, 0.6,
    // 0.2), so exchanging u and v gives another surface. C[3][3] is not zero, so the full degree
    // is used both ways.
    bicubic() {
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l)
                C[k][l] = vector(0.3 * k - 0.2 * l + 0.1 * k * l, 0.5 - 0.25 * k * k + 0.1 * l, 0.2 * l * l - 0.3 * k + 0.05 * k * l * l);
    }
    // d^a/du^a d^b/dv^b at (u, v).
    vector d(int a, int b, double u, double v) const {
        // Terms with k below a or l below b vanish when differentiated, so the loops skip them,
        // which also keeps the exponents from going negative.
        vector s(0, 0, 0);
        for (int k = a; k < 4; ++k)
            for (int l = b; l < 4; ++l) {
                // f collects the factors that differentiation brings down: for k = 3 and a = 2 it
                // is 3 * 2 = 6, leaving u to the power 1. At u = 0 the term k = a survives,
                // because pow(0, 0) is 1.
                double f = 1.0;
                for (int q = 0; q < a; ++q)
                    f *= k - q;
                for (int q = 0; q < b; ++q)
                    f *= l - q;
                s += C[k][l] * (f * pow(u, k - a) * pow(v, l - b));
            }
        return s;
    }
    position at(double u, double v) const {
        vector x = d(0, 0, u, v);
        return position(x.x(), x.y(), x.z());
    }
};

// Every derivative to level 3 of s against the polynomial, on a grid over [u0,u1] x [v0,v1].
void expect_reproduces(bs3_surface s, bicubic const &f, double u0, double u1, double v0, double v1) {
    // Seven samples each way, both ends included. An assertion that fails inside this helper ends
    // the helper but not the test that called it.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            double u = u0 + (u1 - u0) * i / 6.0, v = v0 + (v1 - v0) * j / 6.0;
            position P;
            // Level L has L + 1 partial derivatives, hence arrays of 2, 3 and 4; the return value
            // must be 3, the number of levels asked for.
            vector d1[2], d2[3], d3[4];
            vector *slots[3] = {d1, d2, d3};
            ASSERT_EQ(bs3_surface_evaluate(par_pos(u, v), s, P, slots, 3), 3);
            EXPECT_LT(dist(P, f.at(u, v)), 1e-12);
            // Entry m of level L is differentiated m times by v and L - m times by u, so
            // slots[1][1] is the mixed second derivative and is compared with f.d(1, 1, u, v).
            for (int L = 1; L <= 3; ++L)
                for (int m = 0; m <= L; ++m)
                    EXPECT_LT((slots[L - 1][m] - f.d(L - m, m, u, v)).len(), 1e-11) << L << " " << m << " at " << u << ", " << v;
        }
}

TEST_F(BsSurfaceExact, HermiteReproducesABicubicAndCornerOrderMatters) {
    bicubic f;
    // The corners are taken in the order 00, 10, 01, 11, with u changing fastest; the four arrays
    // of data must keep to it.
    double cu[4] = {0, 1, 0, 1}, cv[4] = {0, 0, 1, 1};
    position P[4];
    vector Ps[4], Pt[4], Pst[4];
    for (int k = 0; k < 4; ++k) {
        P[k] = f.at(cu[k], cv[k]);
        Ps[k] = f.d(1, 0, cu[k], cv[k]);
        Pt[k] = f.d(0, 1, cu[k], cv[k]);
        Pst[k] = f.d(1, 1, cu[k], cv[k]);
    }
    bs3_surface s = bs3_surface_hermite(P, Ps, Pt, Pst);
    ASSERT_NE(s, nullptr);
    expect_reproduces(s, f, 0, 1, 0, 1);
    // Corners 10 and 01 exchanged: another patch.
    std::swap(P[1], P[2]);
    std::swap(Ps[1], Ps[2]);
    std::swap(Pt[1], Pt[2]);
    std::swap(Pst[1], Pst[2]);
    bs3_surface t = bs3_surface_hermite(P, Ps, Pt, Pst);
    ASSERT_NE(t, nullptr);
    // After the exchange the patch takes f(0, 1) = (-1.2, 2.6, 2.8) at its corner (1, 0), where
    // the polynomial has (1.8, -1.5, -1.8), far more than 1e-3 away.
    EXPECT_GT(dist(bs3_surface_position(par_pos(1, 0), t), f.at(1, 0)), 1e-3);
    EXPECT_FALSE(bs3_surface_same(s, t, 1e-6));
    bs3_surface_delete(s);
    bs3_surface_delete(t);
}

TEST_F(BsSurfaceExact, HermiteInterpolationOnUnevenValuesReproducesABicubic) {
    bicubic f;
    // Uneven steps matter because derivatives are given per unit of the parameter: code that
    // forgot to scale them by the length of each span would pass on a unit grid and fail here.
    double us[4] = {-0.5, 0.1, 0.3, 1.2}, vs[5] = {0.0, 0.7, 0.8, 1.5, 2.0};
    std::vector<position> P;
    std::vector<vector> Pu, Pv, Puv;
    // The data run with v fastest, so the value for (i, j) is at i * 5 + j. The interpolation by
    // knots in the next test takes its points the other way round.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) {
            P.push_back(f.at(us[i], vs[j]));
            Pu.push_back(f.d(1, 0, us[i], vs[j]));
            Pv.push_back(f.d(0, 1, us[i], vs[j]));
            Puv.push_back(f.d(1, 1, us[i], vs[j]));
        }
    bs3_surface s = bs3_surface_hermite_intp(4, 5, P.data(), Pu.data(), Pv.data(), Puv.data(), us, vs);
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(bs3_surface_range_u(s).start_pt(), -0.5);
    EXPECT_DOUBLE_EQ(bs3_surface_range_v(s).end_pt(), 2.0);
    // One span between neighbouring values: 4 values in u make 3 and 5 in v make 4.
    EXPECT_EQ(bs3_surface_nspans_u(s), 3);
    EXPECT_EQ(bs3_surface_nspans_v(s), 4);
    expect_reproduces(s, f, -0.5, 1.2, 0.0, 2.0);
    // Outside the range the end spans continue: still the polynomial.
    expect_reproduces(s, f, -0.8, -0.5, 2.0, 2.3);
    // Values that do not increase: no surface.
    double bad[4] = {0, 0.5, 0.5, 1};
    // The repeated 0.5 would make a span of length zero. The call has to return null, so there is
    // nothing to delete.
    EXPECT_EQ(bs3_surface_hermite_intp(4, 5, P.data(), Pu.data(), Pv.data(), Puv.data(), bad, vs), nullptr);
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceExact, TensorInterpolationHonoursKnotsEndDerivativesAndTwists) {
    bicubic f;
    int nu = 4, nv = 3;
    double us[4] = {0, 0.3, 0.5, 1}, vs[3] = {0, 0.6, 1.4};
    // Each end knot is given three times and each inner value once, which makes 4 + 4 = 8 knots
    // for 4 values in u and 3 + 4 = 7 for 3 values in v.
    std::vector<double> ku = {0, 0, 0, 0.3, 0.5, 1, 1, 1}, kv = {0, 0, 0, 0.6, 1.4, 1.4, 1.4};
    std::vector<position> pts;
    // Here u runs fastest: the point for (i, j) is at j * nu + i.
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            pts.push_back(f.at(us[i], vs[j]));
    std::vector<vector> du, dv, tw;
    // The derivatives across the edges come edge by edge: e = 0 picks us[0] and e = 1 picks us[3],
    // each with one vector per v value. The v derivatives below follow the same pattern along u.
    for (int e = 0; e < 2; ++e)
        for (int j = 0; j < nv; ++j)
            du.push_back(f.d(1, 0, us[e * (nu - 1)], vs[j]));
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < nu; ++i)
            dv.push_back(f.d(0, 1, us[i], vs[e * (nv - 1)]));
    // The twists of the four corners, again with u fastest: low-low, high-low, low-high,
    // high-high.
    for (double v : {vs[0], vs[nv - 1]})
        for (double u : {us[0], us[nu - 1]})
            tw.push_back(f.d(1, 1, u, v));
    bs3_surface s = bs3_surface_interp_knots(nu, nv, pts.data(), ku.data(), kv.data(), du.data(), dv.data(), tw.data());
    ASSERT_NE(s, nullptr);
    // A bicubic lies in the space of the spline: reproduced everywhere.
    expect_reproduces(s, f, 0, 1, 0, 1.4);
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceExact, QuarterCylinderIsExactWithRadialNormalsAndCurvatures) {
    double R = 2.5, H = 3.0;
    bs3_surface s = quarter_cylinder(R, H);
    ASSERT_NE(s, nullptr);
    // The circle runs along u and needs weights; v is a straight line of degree 1, and the surface
    // must not report it as rational.
    EXPECT_TRUE(bs3_surface_rational_u(s));
    EXPECT_FALSE(bs3_surface_rational_v(s));
    EXPECT_EQ(bs3_surface_degree_v(s), 1);
    for (par_pos const &uv : grid(s, 20)) {
        position P;
        vector d1[2];
        bs3_surface_eval(uv, s, P, d1);
        EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), R, 1e-14);
        EXPECT_NEAR(P.z(), H * uv.v, 1e-14);
        // The product of two vectors is the cross product here. At (R, 0, z) the u derivative
        // points along +y and the v derivative along +z, so the normal is +x, which equals P / R.
        unit_vector n = normalise(d1[0] * d1[1]);
        // Radial, outward for this orientation.
        EXPECT_NEAR(n.x(), P.x() / R, 1e-12);
        EXPECT_NEAR(n.y(), P.y() / R, 1e-12);
        EXPECT_NEAR(n.z(), 0.0, 1e-12);
        unit_vector a, b;
        double k1, k2;
        bs3_surface_prin_curv(uv, s, a, k1, b, k2);
        // The normal points away from the axis: the surface bends away from it.
        EXPECT_NEAR(fabs(k1 - k2), 1.0 / R, 1e-10);
        EXPECT_NEAR(std::min(fabs(k1), fabs(k2)), 0.0, 1e-10);
        EXPECT_NEAR(fabs(a % b), 0.0, 1e-10);
        // Across the axis direction: the circle's curvature.
        EXPECT_NEAR(fabs(bs3_surface_cross(uv, s, z_axis)), 1.0 / R, 1e-10);
    }
    int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, mku, mkv;
    position *pts;
    double *w, *ku, *kv;
    // The arrays are allocated by the call and belong to the caller, who frees them with delete[].
    // The weights come back because one direction is rational.
    bs3_surface_to_array(s, du, ru, fu, pu, nu, dv, rv, fv, pv, nv, pts, w, mku, ku, mkv, kv);
    EXPECT_EQ(nu, 3);
    EXPECT_EQ(nv, 2);
    ASSERT_NE(w, nullptr);
    bs3_surface t = bs3_surface_from_ctrlpts(du, ru, fu, pu, nu, dv, rv, fv, pv, nv, pts, w, 1e-6, mku, ku, mkv, kv, 1e-10);
    // Rebuilding from the extracted arrays must lose nothing, hence the tolerance of 0.0.
    EXPECT_TRUE(bs3_surface_same(s, t, 0.0));
    delete[] pts;
    delete[] w;
    delete[] ku;
    delete[] kv;
    bs3_surface_delete(s);
    bs3_surface_delete(t);
}

TEST_F(BsSurfaceExact, DerivativesMatchFiniteDifferencesOnRandomSurfaces) {
    std::mt19937 gen(7);
    for (bool rational : {false, true}) {
        bs3_surface s = random_surface(gen, 3, 2, 6, 5, rational);
        ASSERT_NE(s, nullptr);
        double h = 1e-5;
        for (par_pos const &uv : grid(s, 7)) {
            // The samples are drawn inwards so that the steps of h stay inside the surface: on a
            // range of [0, 1], 0 becomes 0.01 and 1 becomes 0.99.
            par_pos p(uv.u * 0.98 + 0.01, uv.v * 0.98 + 0.01);
            position P;
            vector d1[2], d2[3];
            vector *slots[2] = {d1, d2};
            bs3_surface_evaluate(p, s, P, slots, 2);
            auto pos = [&](double du, double dv) { return bs3_surface_position(par_pos(p.u + du, p.v + dv), s); };
            // Central differences have an error of order h squared. The tolerances grow with the
            // length of the derivative, so they are relative for long vectors and absolute for
            // short ones.
            vector fu = (pos(h, 0) - pos(-h, 0)) / (2 * h), fv = (pos(0, h) - pos(0, -h)) / (2 * h);
            EXPECT_LT((fu - d1[0]).len(), 1e-6 * (1 + d1[0].len()));
            EXPECT_LT((fv - d1[1]).len(), 1e-6 * (1 + d1[1].len()));
            // The mixed derivative from four corners divides by 4 * h * h = 4e-10, which magnifies
            // the rounding of the positions; its tolerance is therefore much wider than that of
            // the first derivatives.
            vector guv = ((pos(h, h) - pos(h, -h)) - (pos(-h, h) - pos(-h, -h))) / (4 * h * h);
            EXPECT_LT((guv - d2[1]).len(), 1e-3 * (1 + d2[1].len()));
            // The second u derivative is checked by differencing the first derivatives, not the
            // positions, which divides by h just once and so loses fewer digits.
            vector g[2];
            vector e[3];
            bs3_surface_eval(par_pos(p.u + h, p.v), s, P, g, e);
            vector g0[2];
            bs3_surface_eval(par_pos(p.u - h, p.v), s, P, g0);
            EXPECT_LT(((g[0] - g0[0]) / (2 * h) - d2[0]).len(), 1e-4 * (1 + d2[0].len()));
        }
        bs3_surface_delete(s);
    }
}

TEST_F(BsSurfaceExact, SumRuledAndLoftedSurfaces) {
    // Sum of a line and a rational circle.
    bs3_curve a = bs3_curve_make_line(position(0, 0, 0), position(2, 0, 1), 0, 1);
    bs3_curve b = unit_circle(0);
    double err = -1;
    bs3_surface s = bs3_surface_sum_curves(a, b, 1e-3, err);
    ASSERT_NE(s, nullptr);
    // A sum of two curves can be represented exactly, weights included, so the error must be 0 and
    // not just small.
    EXPECT_EQ(err, 0.0);
    position b0 = bs3_curve_position(0.0, b);
    for (par_pos const &uv : grid(s, 10)) {
        // The start of b is subtracted, so that the surface begins on a: at v = 0 it is the curve
        // a itself.
        position want = bs3_curve_position(uv.u, a) + (bs3_curve_position(uv.v, b) - b0);
        EXPECT_LT(dist(bs3_surface_position(uv, s), want), 1e-13);
    }
    bs3_surface_delete(s);
    // Ruled between two lines: the bilinear patch.
    position A(0, 0, 0), B(1, 0, 0), C(0, 1, 1), D(1.5, 1, -1);
    bs3_curve l0 = bs3_curve_make_line(A, B, 0, 1), l1 = bs3_curve_make_line(C, D, 0, 1);
    bs3_surface r = bs3_surface_ruled(l0, l1);
    ASSERT_NE(r, nullptr);
    for (par_pos const &uv : grid(r, 8)) {
        double u = uv.u, v = uv.v;
        // The corners weighted by the bilinear factors; at u = v = 0.5 this is their mean, (0.625,
        // 0.5, 0).
        vector x = (A - position(0, 0, 0)) * ((1 - u) * (1 - v)) + (B - position(0, 0, 0)) * (u * (1 - v)) +
                   (C - position(0, 0, 0)) * ((1 - u) * v) + (D - position(0, 0, 0)) * (u * v);
        EXPECT_LT(dist(bs3_surface_position(uv, r), position(x.x(), x.y(), x.z())), 1e-14);
    }
    bs3_surface_delete(r);
    // Loft between two cubics with v derivatives given by two more curves (different knots).
    bs3_curve c0 = poly_cubic(), c1 = poly_cubic();
    bs3_curve_trans(c1, translate_transf(vector(0, 0, 3)));
    // The points of d0 and d1 are read as vectors: d0 says that the v derivative is (0, 1, 1) at u
    // = 0 and (0, 1, 2) at u = 1. Being lines, they must be raised to the cubics' degree and knots
    // first.
    bs3_curve d0 = bs3_curve_make_line(position(0, 1, 1), position(0, 1, 2), 0, 1);
    bs3_curve d1 = bs3_curve_make_line(position(1, 0, 1), position(0, 0, 1), 0, 1);
    bs3_surface L = bs3_surface_loft_u_curves(c0, c1, d0, d1, 2.0, 4.0);
    ASSERT_NE(L, nullptr);
    for (double u : {0.0, 0.17, 0.5, 0.83, 1.0}) {
        position P;
        vector d[2];
        // The loft was asked for between v = 2 and v = 4, so the given curves and derivatives must
        // appear at exactly these two values; d[1] is the v derivative.
        bs3_surface_eval(par_pos(u, 2.0), L, P, d);
        EXPECT_LT(dist(P, bs3_curve_position(u, c0)), 1e-12);
        EXPECT_LT((d[1] - (bs3_curve_position(u, d0) - position(0, 0, 0))).len(), 1e-12);
        bs3_surface_eval(par_pos(u, 4.0), L, P, d);
        EXPECT_LT(dist(P, bs3_curve_position(u, c1)), 1e-12);
        EXPECT_LT((d[1] - (bs3_curve_position(u, d1) - position(0, 0, 0))).len(), 1e-12);
    }
    bs3_surface_delete(L);
    for (bs3_curve c : {a, b, l0, l1, c0, c1, d0, d1})
        bs3_curve_delete(c);
}

TEST_F(BsSurfaceExact, LoftOfRationalCurvesIsFittedWithinResabs) {
    // Two arcs of the unit circle at z = 0 and z = 2 with v derivatives straight up and out.
    bs3_curve c0 = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, pi / 2);
    bs3_curve c1 = bs3_curve_make_ellipse(position(0, 0, 2), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, pi / 2);
    // A line between equal points is a constant vector, (0, 0, 2). These two curves run over [0,
    // 1] while the arcs run over [0, pi / 2].
    bs3_curve d0 = bs3_curve_make_line(position(0, 0, 2), position(0, 0, 2), 0, 1);
    bs3_curve d1 = bs3_curve_make_line(position(1, 0, 2), position(0, 1, 2), 0, 1);
    bs3_surface L = bs3_surface_loft_u_curves(c0, c1, d0, d1, 0.0, 1.0);
    ASSERT_NE(L, nullptr);
    // A value above 0 marks the loft as a fit and not an exact surface.
    EXPECT_GT(bs3_surface_fitol(L), 0.0);
    EXPECT_LE(bs3_surface_fitol(L), 1e-6);
    for (int i = 0; i <= 10; ++i) {
        // The ranges are matched by fraction: f = 0.5 is t = pi / 4 on the arcs and 0.5 on d1,
        // where the derivative is (0.5, 0.5, 2).
        double f = i / 10.0, t = f * pi / 2;
        position P;
        vector d[2];
        bs3_surface_eval(par_pos(t, 0.0), L, P, d);
        EXPECT_LT(dist(P, bs3_curve_position(t, c0)), 1e-6);
        EXPECT_LT((d[1] - vector(0, 0, 2)).len(), 1e-5);
        bs3_surface_eval(par_pos(t, 1.0), L, P, d);
        EXPECT_LT(dist(P, bs3_curve_position(t, c1)), 1e-6);
        EXPECT_LT((d[1] - (bs3_curve_position(f, d1) - position(0, 0, 0))).len(), 1e-5);
    }
    bs3_surface_delete(L);
    for (bs3_curve c : {c0, c1, d0, d1})
        bs3_curve_delete(c);
}

TEST_F(BsSurfaceExact, RevolvedProfileIsACylinder) {
    bs3_curve prof = bs3_curve_make_line(position(2, 0, 0), position(2, 0, 5), 0, 1);
    double err = -1;
    bs3_surface s = bs3_surface_revolve_curve(prof, position(0, 0, 0), z_axis, 0, 2 * pi, 0, err);
    ASSERT_NE(s, nullptr);
    // A full turn must give a periodic surface. The profile runs along u and the turning angle
    // along v.
    EXPECT_TRUE(bs3_surface_periodic_v(s));
    for (par_pos const &uv : grid(s, 12)) {
        position P = bs3_surface_position(uv, s);
        EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), 2.0, 1e-13);
    }
    bs3_surface_delete(s);
    bs3_curve_delete(prof);
}

TEST_F(BsSurfaceExact, RevolvedHalfCircleIsASphereRationalBothWays) {
    double R = 1.7;
    // The half circle from the south pole to the north pole in the xz plane.
    bs3_curve prof = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, -1, 0), vector(0, 0, -R), 1.0, 0, pi);
    ASSERT_NE(prof, nullptr);
    double err = -1;
    // The turn starts at 0.2 and covers less than a full one, so a start angle that was ignored
    // would show in the longitudes below.
    bs3_surface s = bs3_surface_revolve_curve(prof, position(0, 0, 0), z_axis, 0.2, 1.9, 0, err);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(err, 0.0);
    EXPECT_TRUE(bs3_surface_rational_u(s));
    EXPECT_TRUE(bs3_surface_rational_v(s));
    // At u = 0 the profile touches the axis, so the whole line across v shrinks to the south pole;
    // u = 1.0 lies inside the profile and gives a proper circle.
    EXPECT_TRUE(bs3_surface_singular_u(0.0, s));
    EXPECT_FALSE(bs3_surface_singular_u(1.0, s));
    for (par_pos const &uv : grid(s, 20)) {
        position P;
        vector d[2];
        bs3_surface_eval(uv, s, P, d);
        vector x = P - position(0, 0, 0);
        EXPECT_NEAR(x.len(), R, 1e-14);
        vector m = d[0] * d[1];
        // Towards the poles the v derivative goes to zero and with it the cross product, so the
        // normal has no usable direction there and is skipped.
        if (m.len() > 1e-6) {
            EXPECT_NEAR(fabs(normalise(m) % normalise(x)), 1.0, 1e-12);
        }
    }
    // The longitude is v at the knots of the arcs (here the ends), and grows with v.
    position A = bs3_surface_position(par_pos(1.0, 0.2), s), B = bs3_surface_position(par_pos(1.0, 1.9), s);
    EXPECT_NEAR(atan2(A.y(), A.x()), 0.2, 1e-13);
    EXPECT_NEAR(atan2(B.y(), B.x()), 1.9, 1e-13);
    // The longitudes stay between 0.2 and 1.9, below pi, so atan2 does not jump, and starting from
    // 0 lets the first sample pass. Between the ends they need not equal v, since a rational arc
    // is not run through at even speed; they must just increase.
    double last = 0.0;
    for (int j = 0; j <= 20; ++j) {
        position P = bs3_surface_position(par_pos(1.0, 0.2 + 1.7 * j / 20.0), s);
        double a = atan2(P.y(), P.x());
        EXPECT_GT(a, last);
        last = a;
    }
    bs3_surface_delete(s);
    bs3_curve_delete(prof);
}

// A cone ruled from an arc (v = 0) to its apex (v = 1): the line v = 1 is a point, v = 0 and
// the lines across u are not; the same with the apex first.
TEST_F(BsSurfaceExact, SingularLinesOfARuledCone) {
    // The apex lies off the arc's axis, so the cone is oblique and the test does not lean on
    // symmetry.
    position const apex(0.3, -0.2, 2.0);
    for (bool apex_first : {false, true}) {
        SCOPED_TRACE(apex_first ? "apex at v = 0" : "apex at v = 1");
        bs3_curve arc = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1.5, 0, 0), 0.6, 0, 2.0);
        // A line from the apex to itself stands in for the point, with the arc's range of [0, 2],
        // so that the ruling joins equal parameters.
        bs3_curve point = bs3_curve_make_line(apex, apex, 0, 2.0);
        ASSERT_NE(arc, nullptr);
        ASSERT_NE(point, nullptr);
        bs3_surface s = apex_first ? bs3_surface_ruled(point, arc) : bs3_surface_ruled(arc, point);
        ASSERT_NE(s, nullptr);
        interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
        EXPECT_EQ(bs3_surface_singular_v(V.start_pt(), s), apex_first ? 1 : 0);
        EXPECT_EQ(bs3_surface_singular_v(V.end_pt(), s), apex_first ? 0 : 1);
        // Half way up, the line is the arc at half size, and the lines across u run from the arc
        // to the apex; they have length, so none of them is singular.
        EXPECT_EQ(bs3_surface_singular_v(V.interpolate(0.5), s), 0);
        EXPECT_EQ(bs3_surface_singular_u(U.start_pt(), s), 0);
        EXPECT_EQ(bs3_surface_singular_u(U.end_pt(), s), 0);
        bs3_surface_delete(s);
        bs3_curve_delete(arc);
        bs3_curve_delete(point);
    }
}

TEST_F(BsSurfaceExact, ParameterLinesFollowTheSurface) {
    std::mt19937 gen(3);
    bs3_surface s = random_surface(gen, 3, 2, 5, 4, true);
    ASSERT_NE(s, nullptr);
    interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
    double v = V.interpolate(0.37), u = U.interpolate(0.61);
    // A u line holds v fixed and is run through by u itself, and the other way round for a v line.
    // The bs2 versions describe the same lines in the parameter plane with the same parameter.
    bs3_curve cu = bs3_curve_u_param_line(s, v), cv = bs3_curve_v_param_line(s, u);
    bs2_curve pu = bs2_curve_u_param_line(s, v), pv = bs2_curve_v_param_line(s, u);
    ASSERT_NE(cu, nullptr);
    ASSERT_NE(pv, nullptr);
    for (int i = 0; i <= 10; ++i) {
        double t = U.interpolate(i / 10.0), r = V.interpolate(i / 10.0);
        EXPECT_LT(dist(bs3_curve_position(t, cu), bs3_surface_position(par_pos(t, v), s)), 1e-13);
        EXPECT_LT(dist(bs3_curve_position(r, cv), bs3_surface_position(par_pos(u, r), s)), 1e-13);
        // Along pu the first coordinate is t and the second stays at v, so evaluating s there
        // gives the point of cu at t; pv mirrors this for u.
        par_pos a = bs2_curve_position(t, pu), b = bs2_curve_position(r, pv);
        EXPECT_NEAR(a.u, t, 1e-14);
        EXPECT_NEAR(a.v, v, 1e-14);
        EXPECT_NEAR(b.u, u, 1e-14);
        EXPECT_NEAR(b.v, r, 1e-14);
    }
    bs3_curve_delete(cu);
    bs3_curve_delete(cv);
    bs2_curve_delete(pu);
    bs2_curve_delete(pv);
    bs3_surface_delete(s);
}

}  // namespace
