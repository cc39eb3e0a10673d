// B-splines made from unclamped knots keep their shape (against the textbook recurrence on the
// knots as given), and lengths of periodic curves over several periods.
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsUnclamped = NurbkitTest;

// The basis functions of degree p at t by the Cox-de Boor recurrence on the half-open spans
// (0/0 taken as 0): independent of the library's evaluator and of its clamping.
std::vector<double> cox_de_boor(std::vector<double> const &U, int p, int n, double t) {
    std::vector<double> N(U.size() - 1, 0.0);
    for (size_t i = 0; i + 1 < U.size(); ++i)
        N[i] = (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    for (int d = 1; d <= p; ++d)
        for (size_t i = 0; i + (size_t)d + 1 < U.size(); ++i) {
            double a = U[i + (size_t)d] - U[i], b = U[i + (size_t)d + 1] - U[i + 1];
            double l = a > 0.0 ? (t - U[i]) / a * N[i] : 0.0;
            double r = b > 0.0 ? (U[i + (size_t)d + 1] - t) / b * N[i + 1] : 0.0;
            N[i] = l + r;
        }
    N.resize((size_t)n);
    return N;
}

// The rational point of the control net at t (weights 1 when w is empty).
position de_boor_point(std::vector<double> const &U, int p, std::vector<position> const &P,
                       std::vector<double> const &w, double t) {
    std::vector<double> N = cox_de_boor(U, p, (int)P.size(), t);
    double x = 0, y = 0, z = 0, W = 0;
    for (size_t i = 0; i < P.size(); ++i) {
        double f = N[i] * (w.empty() ? 1.0 : w[i]);
        x += f * P[i].x();
        y += f * P[i].y();
        z += f * P[i].z();
        W += f;
    }
    return position(x / W, y / W, z / W);
}

// Unclamped knots: strictly or weakly increasing random steps, some repeated inside.
std::vector<double> random_knots(std::mt19937 &gen, int count, int p) {
    std::uniform_real_distribution<double> step(0.3, 1.5), coin(0.0, 1.0);
    std::vector<double> U;
    double t = -2.0 + coin(gen);
    for (int i = 0; i < count; ++i) {
        U.push_back(t);
        // Repeats inside the range, at most p in a row.
        int run = 1;
        for (int j = (int)U.size() - 2; j >= 0 && U[(size_t)j] == t; --j)
            ++run;
        bool repeat = i > p && i + p + 1 < count && run < p && coin(gen) < 0.2;
        if (!repeat)
            t += step(gen);
    }
    return U;
}

struct unclamped_case {
    char const *name;
    int degree;
    std::vector<position> P;
    std::vector<double> knots;
    double t;
    position at;  // the curve's point at t, worked by hand
};

TEST_F(BsUnclamped, CurvesFromUnclampedKnotsKeepTheirPoints) {
    unclamped_case const cases[] = {
        // Degree 1 over [1, 3]: the corner point is reached at the knot 2.
        {"polyline corner", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2, 3, 4}, 2.0, {1, 0, 0}},
        {"polyline start", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2, 3, 4}, 1.0, {0, 0, 0}},
        {"polyline middle", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2, 3, 4}, 2.5, {1, 0.5, 0}},
        // Uniform cubic over [3, 5]: at a knot the point is (P[i] + 4 P[i+1] + P[i+2]) / 6.
        {"uniform cubic at 3", 3, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 1, 2, 3, 4, 5, 6, 7, 8},
         3.0, {1, 4.0 / 3.0, 0}},
        {"uniform cubic at 4", 3, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 1, 2, 3, 4, 5, 6, 7, 8},
         4.0, {2, 2.0 / 3.0, 0}},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        int n = (int)k.P.size();
        bs3_curve c = bs3_curve_from_ctrlpts(k.degree, 0, 0, 0, n, k.P.data(), nullptr, 1e-6, (int)k.knots.size(),
                                             k.knots.data(), 1e-10);
        ASSERT_NE(c, nullptr);
        EXPECT_LT(dist(bs3_curve_position(k.t, c), k.at), 1e-14);
        interval r = bs3_curve_range(c);
        EXPECT_EQ(r.start_pt(), k.knots[(size_t)k.degree]);
        EXPECT_EQ(r.end_pt(), k.knots[(size_t)n]);
        bs3_curve_delete(c);
    }
}

TEST_F(BsUnclamped, RandomCurvesMatchTheRecurrenceOnTheirKnots) {
    std::mt19937 gen(20261228);
    std::uniform_real_distribution<double> u(-1.0, 1.0), wd(0.3, 3.0), f(0.0, 1.0);
    int tried = 0;
    for (int trial = 0; trial < 400; ++trial) {
        int p = 1 + trial % 4;
        bool rational = (trial / 4) % 2 == 1;
        int n = p + 1 + (int)(f(gen) * 6);
        std::vector<position> P((size_t)n);
        std::vector<double> w;
        for (auto &x : P)
            x = position(u(gen), u(gen), u(gen));
        if (rational)
            for (int i = 0; i < n; ++i)
                w.push_back(wd(gen));
        std::vector<double> U = random_knots(gen, n + p + 1, p);
        bs3_curve c = bs3_curve_from_ctrlpts(p, rational, 0, 0, n, P.data(), rational ? w.data() : nullptr, 1e-6,
                                             (int)U.size(), U.data(), 1e-10);
        ASSERT_NE(c, nullptr) << trial;
        ++tried;
        double t0 = U[(size_t)p], t1 = U[(size_t)n];
        for (int i = 0; i < 20; ++i) {
            double t = i == 0 ? t0 : t0 + (t1 - t0) * f(gen);
            position want = de_boor_point(U, p, P, w, t);
            EXPECT_LT(dist(bs3_curve_position(t, c), want), 1e-12 * (1.0 + dist(want, position(0, 0, 0))))
                << trial << " t " << t;
        }
        // Every knot inside the range, where a moved knot shows most.
        for (int i = p; i < n; ++i) {
            position want = de_boor_point(U, p, P, w, U[(size_t)i]);
            EXPECT_LT(dist(bs3_curve_position(U[(size_t)i], c), want), 1e-12 * (1.0 + dist(want, position(0, 0, 0))))
                << trial << " knot " << i;
        }
        bs3_curve_delete(c);
    }
    EXPECT_EQ(tried, 400);
}

TEST_F(BsUnclamped, RandomSurfacesMatchTheRecurrenceOnTheirKnots) {
    std::mt19937 gen(1228);
    std::uniform_real_distribution<double> u(-1.0, 1.0), wd(0.3, 3.0), f(0.0, 1.0);
    for (int trial = 0; trial < 120; ++trial) {
        int pu = 1 + trial % 4, pv = 1 + (trial / 4) % 4;
        bool rational = (trial / 16) % 2 == 1;
        // Each direction clamped or not, the unclamped kind most often.
        bool clamp_u = trial % 5 == 0, clamp_v = trial % 7 == 0;
        int nu = pu + 1 + (int)(f(gen) * 4), nv = pv + 1 + (int)(f(gen) * 4);
        std::vector<position> P((size_t)(nu * nv));
        std::vector<double> w;
        for (auto &x : P)
            x = position(u(gen), u(gen), u(gen));
        if (rational)
            for (int i = 0; i < nu * nv; ++i)
                w.push_back(wd(gen));
        std::vector<double> KU = random_knots(gen, nu + pu + 1, pu), KV = random_knots(gen, nv + pv + 1, pv);
        if (clamp_u)
            for (int i = 0; i < pu; ++i) {
                KU[(size_t)i] = KU[(size_t)pu];
                KU[KU.size() - 1 - (size_t)i] = KU[(size_t)nu];
            }
        if (clamp_v)
            for (int i = 0; i < pv; ++i) {
                KV[(size_t)i] = KV[(size_t)pv];
                KV[KV.size() - 1 - (size_t)i] = KV[(size_t)nv];
            }
        bs3_surface s = bs3_surface_from_ctrlpts(pu, rational, 0, 0, nu, pv, rational, 0, 0, nv, P.data(),
                                                 rational ? w.data() : nullptr, 1e-6, (int)KU.size(), KU.data(),
                                                 (int)KV.size(), KV.data(), 1e-10);
        ASSERT_NE(s, nullptr) << trial;
        double u0 = KU[(size_t)pu], u1 = KU[(size_t)nu], v0 = KV[(size_t)pv], v1 = KV[(size_t)nv];
        for (int i = 0; i < 25; ++i) {
            double uu = i == 0 ? u0 : u0 + (u1 - u0) * f(gen), vv = i == 0 ? v0 : v0 + (v1 - v0) * f(gen);
            // Tensor product: the rational sum over the net with both bases.
            std::vector<double> Nu = cox_de_boor(KU, pu, nu, uu), Nv = cox_de_boor(KV, pv, nv, vv);
            double x = 0, y = 0, z = 0, W = 0;
            for (int a = 0; a < nu; ++a)
                for (int b = 0; b < nv; ++b) {
                    size_t k = (size_t)(a * nv + b);
                    double g = Nu[(size_t)a] * Nv[(size_t)b] * (rational ? w[k] : 1.0);
                    x += g * P[k].x();
                    y += g * P[k].y();
                    z += g * P[k].z();
                    W += g;
                }
            position want(x / W, y / W, z / W);
            EXPECT_LT(dist(bs3_surface_position(par_pos(uu, vv), s), want),
                      1e-12 * (1.0 + dist(want, position(0, 0, 0))))
                << trial << " at " << uu << ", " << vv;
        }
        bs3_surface_delete(s);
    }
}

struct length_case {
    double t0, t1;
    double length;  // of the periodic unit circle of period 1
};
// The circle's parameter is not its angle, but it is symmetric: quarter points are at multiples
// of pi / 2, a shift by half a period turns by pi, the middle of a quarter is at pi / 4.

TEST_F(BsUnclamped, PeriodicLengthsCountEachPeriodOnce) {
    bs3_curve c = unit_circle(1);
    ASSERT_NE(c, nullptr);
    length_case const cases[] = {
        {0.0, 2.5, 5 * pi},  {0.0, 1.0, 2 * pi},  {0.0, 2.0, 4 * pi},   {0.25, 1.75, 3 * pi},
        {-0.5, 1.5, 4 * pi}, {0.3, 3.3, 6 * pi},  {0.875, 1.125, 0.5 * pi}, {0.75, 4.0, 6.5 * pi},
        {-3.0, -0.5, 5 * pi}, {2.5, 0.0, -5 * pi}, {0.1, 2.6, 5 * pi}, {0.1, 1.1, 2 * pi},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(testing::Message() << k.t0 << " to " << k.t1);
        EXPECT_NEAR(bs3_curve_param_length(c, k.t0, k.t1), k.length, 1e-10);
        // And back: the parameter that length reaches from t0.
        EXPECT_NEAR(bs3_curve_length_param(c, k.t0, k.length), k.t1, 1e-10);
    }
    bs3_curve_delete(c);
}

}  // namespace
