// The nearest point on B-spline curves and surfaces without a guess: closed-form cases, and
// random curves and surfaces against a reference search of this file (dense samples of every
// span or patch, its boundary and corners, then a golden-section refinement of every sampled
// minimum), which shares nothing with the search under test but the evaluator.
#include <algorithm>

#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsNearestReference = NurbkitTest;

// The minimum of f on [lo, hi] by golden sections (f unimodal there or not: a local minimum).
template <class F>
double golden(F const &f, double lo, double hi, double &fbest) {
    double const r = 0.5 * (sqrt(5.0) - 1.0);
    double a = lo, b = hi;
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double f1 = f(x1), f2 = f(x2);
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
    std::vector<double> ts, fs;
    for (size_t s = 0; s + 1 < breaks.size(); ++s)
        for (int i = 0; i < m; ++i)
            ts.push_back(breaks[s] + (breaks[s + 1] - breaks[s]) * i / m);
    ts.push_back(breaks.back());
    for (double t : ts)
        fs.push_back(f(t));
    double best = *std::min_element(fs.begin(), fs.end());
    for (size_t i = 0; i < ts.size(); ++i) {
        bool lo_ok = i == 0 || fs[i] <= fs[i - 1], hi_ok = i + 1 == ts.size() || fs[i] <= fs[i + 1];
        if (!lo_ok || !hi_ok)
            continue;
        double a = i == 0 ? ts[i] : ts[i - 1], b = i + 1 == ts.size() ? ts[i] : ts[i + 1];
        double fb;
        golden(f, a, b, fb);
        best = std::min(best, fb);
    }
    return best;
}

// Distinct knots of the curve's range.
std::vector<double> breaks_of(bs3_curve c) {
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
    std::vector<double> knots;
    position X;
    position foot;  // the nearest point, worked by hand
};

TEST_F(BsNearestReference, CurveFeetWithClosedForms) {
    double s = sqrt(0.5);
    std::vector<position> poly = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<double> pk = {0, 0, 1, 2, 2};
    // The upper half of the unit circle, two rational quarters.
    std::vector<position> half = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}};
    std::vector<double> hw = {1, s, 1, s, 1}, hk = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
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
        if (strcmp(k.name, "half circle from below") != 0) {
            EXPECT_LT(dist(foot, k.foot), 1e-9);
        }
        EXPECT_NEAR(dist(bs3_curve_position(bs3_curve_estimate_param(c, k.X), c), k.X), want, 1e-12);
        bs3_curve_delete(c);
    }
    // The periodic unit circle from outside at the seam: one answer, in the principal range.
    bs3_curve circle = unit_circle(1);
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

random_curve_data make_random_curve(std::mt19937 &gen, int trial) {
    std::uniform_real_distribution<double> u(-1.0, 1.0), wd(0.3, 3.0), f(0.0, 1.0);
    random_curve_data d;
    d.degree = 1 + trial % 5;
    d.rational = (trial / 5) % 2 == 1;
    d.periodic = (trial / 10) % 4 == 3;
    int p = d.degree;
    int n = p + 1 + (int)(f(gen) * 7);
    if (d.periodic) {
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
            bool repeat = run > 0 && run < p && f(gen) < 0.35;
            if (!repeat) {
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
            auto d2 = [&](double t) { return (bs3_curve_position(t, c) - X).len_sq(); };
            double want = sqrt(reference_min(d2, br, 48));
            double t = bs3_curve_invert(X, 0.0, c);
            double got = dist(bs3_curve_position(t, c), X);
            ++tried;
            EXPECT_GE(t, r.start_pt());
            if (d.periodic)
                EXPECT_LT(t, r.end_pt());
            else
                EXPECT_LE(t, r.end_pt());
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
            double want = sqrt(reference_min(d2, br, 48));
            double got = sqrt(d2(bs2_curve_invert(X, c)));
            EXPECT_LE(got, want + 1e-9 * size) << "trial " << trial << " degree " << d.degree;
        }
        bs2_curve_delete(c);
    }
}

}  // namespace
