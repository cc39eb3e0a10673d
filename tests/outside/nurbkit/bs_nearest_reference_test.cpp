// The nearest point on B-spline curves and surfaces without a guess: closed-form cases, and
// random curves and surfaces against a reference search of this file (dense samples of every
// span or patch, its boundary and corners, then a golden-section refinement of every sampled
// minimum), which shares nothing with the search under test but the evaluator.
#include <algorithm>

#include "tests/outside/nurbkit/nurbkit_test_support.h"
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

using BsNearestReference = NurbkitTest;

// The minimum of f on [lo, hi] by golden sections (f unimodal there or not: a local minimum).
template <class F>
double golden(F const &f, double lo, double hi, double &fbest) {
    // This ratio satisfies r * r = 1 - r, so the interior point that survives a cut already sits
    // where the smaller interval needs one, and each step costs a single new evaluation. On [0, 1]
    // the points are 0.382 and 0.618; keeping [0, 0.618] makes the old 0.382 the new x2.
    double const r = 0.5 * (sqrt(5.0) - 1.0);
    double a = lo, b = hi;
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double f1 = f(x1), f2 = f(x2);
    // Eighty cuts shrink the interval by about 2e-17, so the count alone bounds the work; the
    // width test usually stops earlier. With lo == hi the loop does not run and that one point is
    // the answer.
    for (int it = 0; it < 80 && b - a > 1e-15 * (1.0 + fabs(a)); ++it) {
        if (f1 <= f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - r * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + r * (b - a);
            f2 = f(x2);
        }
    }
    // The interior points only approach the ends of the bracket, so a and b are evaluated as well.
    // A minimum sitting on lo or hi, such as the end of a curve, is then found exactly. The result
    // is the smallest of four values that f really takes, and t is where it takes it.
    double fa = f(a), fb = f(b);
    double t = x1;
    fbest = f1;
    for (auto [x, fx] : {std::pair{x2, f2}, std::pair{a, fa}, std::pair{b, fb}})
        if (fx < fbest) {
            fbest = fx;
            t = x;
        }
    return t;
}

// The smallest value of f over the breaks (sorted, distinct): m samples in each piece, then a
// golden refinement around every sampled local minimum.
template <class F>
double reference_min(F const &f, std::vector<double> const &breaks, int m) {
    // Each piece contributes its start but not its end, which the next piece supplies; the last
    // break is added by itself. Breaks {0, 1, 3} with m = 2 give 0, 0.5, 1, 2, 3. Every break is
    // thus a sample, so a corner at a knot is evaluated exactly. The list of breaks must not be
    // empty.
    std::vector<double> ts, fs;
    for (size_t s = 0; s + 1 < breaks.size(); ++s)
        for (int i = 0; i < m; ++i)
            ts.push_back(breaks[s] + (breaks[s + 1] - breaks[s]) * i / m);
    ts.push_back(breaks.back());
    for (double t : ts)
        fs.push_back(f(t));
    // Starting from the best sample means the refinements can only lower the result.
    double best = *std::min_element(fs.begin(), fs.end());
    for (size_t i = 0; i < ts.size(); ++i) {
        // Equality counts as a minimum, so when the true minimum lies midway between two equal
        // samples neither is dropped and both are refined. The first and last samples have one
        // neighbour and are judged against that one alone.
        bool lo_ok = i == 0 || fs[i] <= fs[i - 1], hi_ok = i + 1 == ts.size() || fs[i] <= fs[i + 1];
        if (!lo_ok || !hi_ok)
            continue;
        // The bracket reaches to the neighbouring samples on both sides, or is one-sided at an end
        // of the range, so f is never called outside the breaks.
        double a = i == 0 ? ts[i] : ts[i - 1], b = i + 1 == ts.size() ? ts[i] : ts[i + 1];
        double fb;
        golden(f, a, b, fb);
        best = std::min(best, fb);
    }
    return best;
}

// Distinct knots of the curve's range.
std::vector<double> breaks_of(bs3_curve c) {
    // The knot array handed out by bs3_curve_knots is released here with delete[]. Knots outside
    // the range are left out, and the strict comparison with the last kept value drops repeats: 0,
    // 0, 1, 2, 2 becomes 0, 1, 2.
    int nk;
    double *k;
    bs3_curve_knots(c, nk, k);
    interval r = bs3_curve_range(c);
    std::vector<double> b;
    for (int i = 0; i < nk; ++i)
        if (k[i] >= r.start_pt() && k[i] <= r.end_pt() && (b.empty() || k[i] > b.back()))
            b.push_back(k[i]);
    delete[] k;
    return b;
}

struct curve_case {
    char const *name;
    int degree;
    std::vector<position> P;
    std::vector<double> w;  // empty: polynomial
    // The full knot vector, with one entry per control point plus degree + 1: the polyline has 3
    // points of degree 1 and 5 knots, the half circle 5 points of degree 2 and 8 knots.
    std::vector<double> knots;
    position X;
    position foot;  // the nearest point, worked by hand
};

TEST_F(BsNearestReference, CurveFeetWithClosedForms) {
    // The cosine of 45 degrees, which is the weight the middle control point of a quarter circle
    // needs.
    double s = sqrt(0.5);
    std::vector<position> poly = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<double> pk = {0, 0, 1, 2, 2};
    // The upper half of the unit circle, two rational quarters.
    std::vector<position> half = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}};
    // The double knot at 0.5 makes the curve pass through the middle control point (0, 1, 0),
    // where the two quarters join.
    std::vector<double> hw = {1, s, 1, s, 1}, hk = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    // Two of the feet worked out: from (0, -0.5, 0) the ends of the half circle are sqrt(1.25) =
    // 1.118 away and the top 1.5. From (0.3, 2, 1) the height does not move the foot, so (0.3, 2)
    // is scaled to length 1 by its own length, sqrt(0.09 + 4) = sqrt(4.09).
    curve_case const cases[] = {
        // Outside the corner's quadrant: the corner itself, not a foot on either side.
        {"polyline corner", 1, poly, {}, pk, {2, -1, 0}, {1, 0, 0}},
        {"polyline first side", 1, poly, {}, pk, {0.5, -1, 0}, {0.5, 0, 0}},
        {"polyline second side", 1, poly, {}, pk, {2, 0.5, 0}, {1, 0.5, 0}},
        {"polyline start", 1, poly, {}, pk, {-1, -1, 0}, {0, 0, 0}},
        {"polyline end", 1, poly, {}, pk, {1.5, 2, 0}, {1, 1, 0}},
        {"polyline inside the corner", 1, poly, {}, pk, {0.9, 0.2, 0}, {1, 0.2, 0}},
        // Below the centre the top is the farthest stationary point: the ends are nearest.
        {"half circle from below", 2, half, hw, hk, {0, -0.5, 0}, {1, 0, 0}},
        {"half circle from inside", 2, half, hw, hk, {0, 0.5, 0}, {0, 1, 0}},
        {"half circle from above", 2, half, hw, hk, {0.3, 2, 1}, {0.3 / sqrt(4.09), 2 / sqrt(4.09), 0}},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        bs3_curve c = bs3_curve_from_ctrlpts(k.degree, !k.w.empty(), 0, 0, (int)k.P.size(), k.P.data(),
                                             k.w.empty() ? nullptr : k.w.data(), 1e-6, (int)k.knots.size(),
                                             k.knots.data(), 1e-10);
        ASSERT_NE(c, nullptr);
        double want = dist(k.X, k.foot);
        // The half circle from below has two nearest ends: either is right.
        double t = bs3_curve_invert(k.X, 0.0, c);
        EXPECT_NEAR(dist(bs3_curve_position(t, c), k.X), want, 1e-12);
        position foot;
        double tp;
        bs3_curve_perp(k.X, c, foot, NULL_REF, NULL_REF, tp);
        EXPECT_NEAR(dist(foot, k.X), want, 1e-12);
        // The ends (1, 0, 0) and (-1, 0, 0) are equally far in this case, so only the distance can
        // be checked. For the others the position is checked too, because at a smooth foot the
        // distance barely changes when the point slides along the curve.
        if (strcmp(k.name, "half circle from below") != 0) {
            EXPECT_LT(dist(foot, k.foot), 1e-9);
        }
        EXPECT_NEAR(dist(bs3_curve_position(bs3_curve_estimate_param(c, k.X), c), k.X), want, 1e-12);
        bs3_curve_delete(c);
    }
    // The periodic unit circle from outside at the seam: one answer, in the principal range.
    bs3_curve circle = unit_circle(1);
    // The nearest point is the seam itself, which parameters 0 and 1 both name; the checks below
    // accept 0 and refuse 1.
    double t = bs3_curve_invert(position(3, 0, 0), 0.0, circle);
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    EXPECT_LT(dist(bs3_curve_position(t, circle), position(1, 0, 0)), 1e-12);
    bs3_curve_delete(circle);
}

// A random curve: degree 1..5, interior knots with multiplicities up to the degree (corners at
// full multiplicity), rational or not; periodic curves from a wrapped net on uniform knots.
struct random_curve_data {
    int degree = 1;
    bool rational = false, periodic = false;
    std::vector<position> P;
    std::vector<double> w, knots;
};

// The trial number fixes the kind of curve and the generator supplies the rest, so all kinds come
// round every 40 trials. Trial 37 has degree 1 + 37 % 5 = 3, is rational since 37 / 5 = 7 is odd,
// and periodic since 37 / 10 = 3.
random_curve_data make_random_curve(std::mt19937 &gen, int trial) {
    std::uniform_real_distribution<double> u(-1.0, 1.0), wd(0.3, 3.0), f(0.0, 1.0);
    random_curve_data d;
    d.degree = 1 + trial % 5;
    d.rational = (trial / 5) % 2 == 1;
    d.periodic = (trial / 10) % 4 == 3;
    int p = d.degree;
    int n = p + 1 + (int)(f(gen) * 7);
    if (d.periodic) {
        // At least p + 1 distinct points remain before the first p are repeated at the end. With
        // degree 3 and n = 7 the net is P0 P1 P2 P3 P0 P1 P2, on knots 0 to 10 with the range from
        // 3 to 7. The weights must wrap in the same way as the points, or the two sides of the
        // seam would not match.
        n = std::max(n, 2 * p + 1);
        for (int i = 0; i < n - p; ++i)
            d.P.push_back(position(u(gen), u(gen), u(gen)));
        for (int i = 0; i < p; ++i)
            d.P.push_back(d.P[(size_t)i]);
        for (int i = 0; i < n - p; ++i)
            d.w.push_back(wd(gen));
        for (int i = 0; i < p; ++i)
            d.w.push_back(d.w[(size_t)i]);
        for (int i = 0; i < n + p + 1; ++i)
            d.knots.push_back((double)i);
    } else {
        for (int i = 0; i < n; ++i) {
            d.P.push_back(position(u(gen), u(gen), u(gen)));
            d.w.push_back(wd(gen));
        }
        for (int i = 0; i <= p; ++i)
            d.knots.push_back(0.0);
        double t = 0.0;
        int run = 0;
        for (int i = p + 1; i < n; ++i) {
            // Here run is the multiplicity of the current interior knot. Requiring run > 0 keeps
            // the first interior knot off the start value 0, and run < p stops at multiplicity p,
            // where the curve is still continuous. Degree 1 therefore never repeats an interior
            // knot.
            bool repeat = run > 0 && run < p && f(gen) < 0.35;
            if (!repeat) {
                // Distinct knots are at least 0.1 apart, so no span is nearly empty.
                t += 0.1 + f(gen);
                run = 0;
            }
            ++run;
            d.knots.push_back(t);
        }
        t += 0.1 + f(gen);
        for (int i = 0; i <= p; ++i)
            d.knots.push_back(t);
    }
    if (!d.rational)
        d.w.clear();
    return d;
}

// The diagonal of the control net's box, used to scale both the offsets and the tolerances. The
// floor of 1e-3 keeps a tolerance from vanishing for a net that collapses to a point.
double net_size(std::vector<position> const &P) {
    box b;
    for (auto const &x : P)
        b |= box(x, x);
    return std::max(1e-3, (b.high() - b.low()).len());
}

TEST_F(BsNearestReference, RandomCurvesAgainstTheReference) {
    std::mt19937 gen(32);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    int worse = 0, tried = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        random_curve_data d = make_random_curve(gen, trial);
        bs3_curve c = bs3_curve_from_ctrlpts(d.degree, d.rational, d.periodic, d.periodic, (int)d.P.size(),
                                             d.P.data(), d.rational ? d.w.data() : nullptr, 1e-6,
                                             (int)d.knots.size(), d.knots.data(), 1e-10);
        ASSERT_NE(c, nullptr) << trial;
        double size = net_size(d.P);
        interval r = bs3_curve_range(c);
        std::vector<double> br = breaks_of(c);
        for (int k = 0; k < 5; ++k) {
            // Near (a thousandth of the size) or far (up to the size) from a point of the curve.
            double t0 = r.start_pt() + f(gen) * (r.end_pt() - r.start_pt());
            double off = (k < 2 ? 1e-3 : 1.0) * size * f(gen);
            vector dir(u(gen), u(gen), u(gen));
            position X = bs3_curve_position(t0, c) + off * normalise(dir);
            // The squared distance is least at the same parameter as the distance, so the search
            // runs on it and the root is taken once at the end.
            auto d2 = [&](double t) { return (bs3_curve_position(t, c) - X).len_sq(); };
            double want = sqrt(reference_min(d2, br, 32));
            double t = bs3_curve_invert(X, 0.0, c);
            double got = dist(bs3_curve_position(t, c), X);
            ++tried;
            EXPECT_GE(t, r.start_pt());
            if (d.periodic)
                EXPECT_LT(t, r.end_pt());
            else
                EXPECT_LE(t, r.end_pt());
            // The check is one-sided. The reference is the distance to a real point of the curve,
            // so it can lie above the true minimum but, rounding aside, not below it; an inversion
            // that does better is no failure. The offset itself is not the expected distance, as X
            // may be closer to another part of the curve.
            if (got > want + 1e-9 * size) {
                ++worse;
                ADD_FAILURE() << "trial " << trial << " degree " << d.degree << " rational " << d.rational
                              << " periodic " << d.periodic << ": " << got << " above " << want;
            }
        }
        bs3_curve_delete(c);
    }
    EXPECT_EQ(worse, 0);
    EXPECT_EQ(tried, 10000);
}

TEST_F(BsNearestReference, RandomPlanarCurvesAgainstTheReference) {
    std::mt19937 gen(2032);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    for (int trial = 0; trial < 500; ++trial) {
        random_curve_data d = make_random_curve(gen, trial);
        for (auto &x : d.P)
            x = position(x.x(), x.y(), 0.0);
        bs2_curve c = bs2_curve_from_ctrlpts(d.degree, d.rational, d.periodic, d.periodic, (int)d.P.size(),
                                             d.P.data(), d.rational ? d.w.data() : nullptr, 1e-6,
                                             (int)d.knots.size(), d.knots.data(), 1e-10);
        ASSERT_NE(c, nullptr) << trial;
        double size = net_size(d.P);
        std::vector<double> br;
        {
            std::vector<double> k = d.knots;
            int p = d.degree, n = (int)d.P.size();
            // The breaks come from the input knots: entries p to n bound the range of the curve.
            // For degree 2, four points and knots 0, 0, 0, 0.7, 1.5, 1.5, 1.5, entries 2 to 4 give
            // 0, 0.7, 1.5.
            for (int i = p; i <= n; ++i)
                if (br.empty() || k[(size_t)i] > br.back())
                    br.push_back(k[(size_t)i]);
        }
        for (int k = 0; k < 5; ++k) {
            double t0 = br.front() + f(gen) * (br.back() - br.front());
            double off = (k < 2 ? 1e-3 : 1.0) * size * f(gen);
            double a = pi * u(gen);
            par_pos C = bs2_curve_position(t0, c);
            par_pos X(C.u + off * cos(a), C.v + off * sin(a));
            auto d2 = [&](double t) {
                par_pos Q = bs2_curve_position(t, c);
                return (Q.u - X.u) * (Q.u - X.u) + (Q.v - X.v) * (Q.v - X.v);
            };
            double want = sqrt(reference_min(d2, br, 32));
            double got = sqrt(d2(bs2_curve_invert(X, c)));
            EXPECT_LE(got, want + 1e-9 * size) << "trial " << trial << " degree " << d.degree;
        }
        bs2_curve_delete(c);
    }
}

// The nearest distance to a surface: a grid of every patch (m per span each way), Newton
// from every grid minimum (kept when it stays in the range), and the boundary curves searched
// as curves. Every candidate is a point of the surface, so the answer is never below the truth.
double surface_reference(bs3_surface s, position const &X, std::vector<double> const &bu,
                         std::vector<double> const &bv, int m) {
    auto grid_of = [m](std::vector<double> const &b) {
        std::vector<double> t;
        for (size_t k = 0; k + 1 < b.size(); ++k)
            for (int i = 0; i < m; ++i)
                t.push_back(b[k] + (b[k + 1] - b[k]) * i / m);
        t.push_back(b.back());
        return t;
    };
    std::vector<double> us = grid_of(bu), vs = grid_of(bv);
    size_t nu = us.size(), nv = vs.size();
    // Squared distances stored row by row: the sample at (us[i], vs[j]) is at i * nv + j.
    std::vector<double> d((size_t)(nu * nv));
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j)
            d[i * nv + j] = (bs3_surface_position(par_pos(us[i], vs[j]), s) - X).len_sq();
    double best = *std::min_element(d.begin(), d.end());
    double u0 = bu.front(), u1 = bu.back(), v0 = bv.front(), v1 = bv.back();
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j) {
            bool minimum = true;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) {
                    // Signed indices let the neighbour before the first row or column become -1
                    // and be rejected, where size_t would wrap round. Ties do not disqualify a
                    // sample, so equal neighbours each start their own Newton run.
                    long x = (long)i + a, y = (long)j + b;
                    if (x >= 0 && y >= 0 && x < (long)nu && y < (long)nv && d[(size_t)x * nv + (size_t)y] < d[i * nv + j])
                        minimum = false;
                }
            if (!minimum)
                continue;
            double u = us[i], v = vs[j];
            for (int it = 0; it < 40; ++it) {
                position P;
                vector D1[2], D2[3];
                bs3_surface_eval(par_pos(u, v), s, P, D1, D2);
                vector r = P - X;
                // These are the gradient and, below, the second derivatives of half the squared
                // distance: a for uu, b for uv, c for vv. The terms with r % D2 carry the
                // curvature of the surface.
                double gu = r % D1[0], gv = r % D1[1];
                double a = D1[0] % D1[0] + r % D2[0], b = D1[0] % D1[1] + r % D2[1], c = D1[1] % D1[1] + r % D2[2];
                double det = a * c - b * b;
                // Newton heads for a minimum only where the second derivatives are positive
                // definite. Elsewhere the run stops and the point reached so far is still measured
                // below. Written as a negation, the test also stops on NaN.
                if (!(det > 0.0 && a > 0.0))
                    break;
                // The 2 by 2 system is solved by determinants. With a = c = 2, b = 1, gu = 3, gv =
                // 0 the determinant is 3, du = -2 and dv = 1, and indeed 2 * -2 + 1 = -3.
                double du = -(c * gu - b * gv) / det, dv = -(a * gv - b * gu) / det;
                u += du;
                v += dv;
                // A run that leaves the range is given up, not clamped, and the test after the
                // loop discards its point. Minima on the boundary are left to the four edge
                // searches below, whose end samples are the corners.
                if (!(u >= u0 && u <= u1 && v >= v0 && v <= v1) || fabs(du) + fabs(dv) < 1e-15)
                    break;
            }
            if (u >= u0 && u <= u1 && v >= v0 && v <= v1)
                best = std::min(best, (bs3_surface_position(par_pos(u, v), s) - X).len_sq());
        }
    for (double u : {u0, u1})
        best = std::min(best, reference_min(
                                  [&](double v) { return (bs3_surface_position(par_pos(u, v), s) - X).len_sq(); },
                                  bv, 4 * m));
    for (double v : {v0, v1})
        best = std::min(best, reference_min(
                                  [&](double u) { return (bs3_surface_position(par_pos(u, v), s) - X).len_sq(); },
                                  bu, 4 * m));
    return sqrt(best);
}

// Entries from the degree to the number of control points bound the range in that direction, so 0,
// 0, 1, 1 with degree 1 and two points gives 0, 1. All four arrays filled by bs3_surface_to_array
// are released here, whichever direction was asked for.
std::vector<double> surface_breaks(bs3_surface s, bool in_u) {
    int dg_u, r_u, f_u, p_u, n_u, dg_v, r_v, f_v, p_v, n_v, nku, nkv;
    position *P;
    double *w, *ku, *kv;
    bs3_surface_to_array(s, dg_u, r_u, f_u, p_u, n_u, dg_v, r_v, f_v, p_v, n_v, P, w, nku, ku, nkv, kv);
    std::vector<double> b;
    double const *k = in_u ? ku : kv;
    int lo = in_u ? dg_u : dg_v, hi = in_u ? n_u : n_v;
    for (int i = lo; i <= hi; ++i)
        if (b.empty() || k[i] > b.back())
            b.push_back(k[i]);
    delete[] P;
    delete[] w;
    delete[] ku;
    delete[] kv;
    return b;
}

struct surface_case {
    char const *name;
    position X;
    position foot;  // worked by hand
};

TEST_F(BsNearestReference, SurfaceFeetWithClosedForms) {
    // The parallelogram S(u, v) = (u + v, v, 0) on [0, 1]^2.
    position P[4] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}};
    double k[4] = {0, 0, 1, 1};
    // The net is listed with v running fastest: S(0, 0), S(0, 1), S(1, 0), S(1, 1).
    bs3_surface s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
    ASSERT_NE(s, nullptr);
    // For the slanted edge, u = 0 is the line (v, v, 0), and (0, 1, 0) projects on it at v = 0.5.
    // For the far corner, the edge (1 + v, v, 0) would have its foot at v = 1.25, which is cut to
    // 1 and gives (2, 1, 0).
    surface_case const cases[] = {
        // Beyond the far corner: the boundary u = 1 leads to it, not a cut-short step.
        {"far corner", {3, 0.5, 0}, {2, 1, 0}},
        {"near corner", {-1, 0.5, 0}, {0, 0, 0}},
        {"corner below", {1.5, -1, 0}, {1, 0, 0}},
        {"top edge", {1.5, 2, 0}, {1.5, 1, 0}},
        {"slanted edge", {0, 1, 0}, {0.5, 0.5, 0}},
        {"inside", {0.5, 0.2, 1}, {0.5, 0.2, 0}},
        {"inside from below", {1.2, 0.6, -2}, {1.2, 0.6, 0}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        position foot;
        par_pos uv;
        bs3_surface_perp(c.X, s, foot, NULL_REF, NULL_REF, uv);
        EXPECT_LT(dist(foot, c.foot), 1e-12);
        EXPECT_LT(dist(bs3_surface_position(bs3_surface_invert(c.X, s), s), c.foot), 1e-12);
        // From a guess at the answer, the answer.
        par_pos g = uv;
        EXPECT_LT(dist(bs3_surface_position(bs3_surface_invert(c.X, s, g), s), c.foot), 1e-12);
    }
    bs3_surface_delete(s);
}

TEST_F(BsNearestReference, RandomSurfacesAgainstTheReference) {
    std::mt19937 gen(3232);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    int tried = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        // Both degrees run through 1 to 4 and the rational flag flips every 16 trials, so 32
        // trials cover each combination once. Trial 22 gives degrees 3 and 2, rational.
        int pu = 1 + trial % 4, pv = 1 + (trial / 4) % 4;
        bool rational = (trial / 16) % 2 == 1;
        int nu = pu + 1 + (int)(f(gen) * 3), nv = pv + 1 + (int)(f(gen) * 3);
        bs3_surface s = nurbkit_test::random_surface(gen, pu, pv, nu, nv, rational);
        ASSERT_NE(s, nullptr) << trial;
        std::vector<double> bu = surface_breaks(s, true), bv = surface_breaks(s, false);
        box b = bs3_surface_box(s);
        double size = (b.high() - b.low()).len();
        for (int k = 0; k < 5; ++k) {
            par_pos at(bu.front() + f(gen) * (bu.back() - bu.front()), bv.front() + f(gen) * (bv.back() - bv.front()));
            double off = (k < 2 ? 1e-3 : 1.0) * size * f(gen);
            position X = bs3_surface_position(at, s) + off * normalise(vector(u(gen), u(gen), u(gen)));
            double want = surface_reference(s, X, bu, bv, 6);
            par_pos uv = bs3_surface_invert(X, s);
            double got = dist(bs3_surface_position(uv, s), X);
            ++tried;
            EXPECT_LE(got, want + 1e-9 * size) << "trial " << trial << " degrees " << pu << ", " << pv
                                               << " rational " << rational << " point " << k;
        }
        bs3_surface_delete(s);
    }
    EXPECT_EQ(tried, 5000);
}

}  // namespace
