// Intersections of two B-spline curves: rational polylines, coincident stretches at any scale,
// and random planar pairs whose crossings are built in at known points.
#include <algorithm>

#include "outside/nurbkit/bs3_curve_int.h"
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsCurveInt = NurbkitTest;

// The pointers look into the list, which still owns the records, so they must not be used after
// free_records.
std::vector<bs3_curve_int_rec const *> records(bs3_curve_int_rec const *head) {
    std::vector<bs3_curve_int_rec const *> v;
    for (; head != nullptr; head = head->next)
        v.push_back(head);
    return v;
}

void free_records(bs3_curve_int_rec *head) {
    while (head != nullptr) {
        // The link is read before the record is deleted, as it is gone afterwards.
        bs3_curve_int_rec *n = head->next;
        delete head;
        head = n;
    }
}

// Empty weights give a polynomial curve: the rational flag is 0 and the weight pointer null. The
// knots must number the control points plus the degree plus one, as in 4 + 1 + 1 = 6 for the
// polylines below.
bs3_curve make(int degree, std::vector<position> const &P, std::vector<double> const &w, std::vector<double> const &k) {
    return bs3_curve_from_ctrlpts(degree, !w.empty(), 0, 0, (int)P.size(), P.data(), w.empty() ? nullptr : w.data(),
                                  1e-6, (int)k.size(), k.data(), 1e-10);
}

struct crossing_case {
    char const *name;
    int degree;
    std::vector<position> P;
    std::vector<double> w, knots;
    position from, to;             // a straight segment
    std::vector<position> points;  // the crossings, worked by hand
};

TEST_F(BsCurveInt, CrossingsOfRationalPolylinesAndArcs) {
    // The cosine of 45 degrees, the middle weight that makes a quadratic quarter arc exactly
    // circular.
    double s = sqrt(0.5);
    // In the first case the second side runs from weight 13 to weight 2, so at fraction u its x is
    // 2u / (13 - 11u). That is 0.5 at u = 13/15, putting the crossing near parameter 1.867 and not
    // 1.5. The line y = 0.3 cuts three sides of the same polyline, and y = 0.6 meets the unit
    // circle at x = 0.8 and -0.8, since 0.64 + 0.36 = 1.
    crossing_case const cases[] = {
        // A heavy middle weight: the parameter is far from linear along the second side.
        {"rational polyline",
         1,
         {{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
         {1, 13, 2, 1},
         {0, 0, 1, 2, 3, 3},
         {0.5, 0.5, -1},
         {0.5, 0.5, 1},
         {{0.5, 0.5, 0}}},
        {"rational polyline, in its plane",
         1,
         {{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
         {1, 13, 2, 1},
         {0, 0, 1, 2, 3, 3},
         {-1, 0.3, 0},
         {3, 0.3, 0},
         {{-0.3, 0.3, 0}, {0.3, 0.3, 0}, {1.7, 0.3, 0}}},
        {"half circle",
         2,
         {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}},
         {1, s, 1, s, 1},
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         {-2, 0.6, 0},
         {2, 0.6, 0},
         {{0.8, 0.6, 0}, {-0.8, 0.6, 0}}},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        bs3_curve a = make(k.degree, k.P, k.w, k.knots);
        bs3_curve b = make(1, {k.from, k.to}, {}, {0, 0, 1, 1});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        bs3_curve_int_rec *r = bs3_curve_bs3_curve_records(a, b, 1e-9);
        auto got = records(r);
        ASSERT_EQ(got.size(), k.points.size());
        for (position const &X : k.points) {
            // One record near each expected point, together with the equal counts above, pairs
            // records and points one to one whatever order the list has.
            int near = 0;
            for (auto const *g : got)
                if (dist(g->point, X) < 1e-9) {
                    ++near;
                    EXPECT_LT(dist(bs3_curve_position(g->param1, a), X), 1e-9);
                    EXPECT_LT(dist(bs3_curve_position(g->param2, b), X), 1e-9);
                    EXPECT_EQ(g->low_rel, bs3_rel_normal);
                }
            EXPECT_EQ(near, 1);
        }
        free_records(r);
        bs3_curve_delete(a);
        bs3_curve_delete(b);
    }
}

TEST_F(BsCurveInt, ACurveAgainstAPieceOfItselfIsOneStretch) {
    for (double scale : {1.0, 100.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        std::vector<position> P = {{0, 0, 0}, {1, 2, 0.5}, {2, -1, 1}, {3, 0, 2}, {4, 2, 1}, {5, 1, -1}, {6, 0, 0}};
        for (auto &x : P)
            x = position(scale * x.x(), scale * x.y(), scale * x.z());
        bs3_curve a = make(3, P, {}, {0, 0, 0, 0, 0.3, 0.5, 0.5, 1, 1, 1, 1});
        ASSERT_NE(a, nullptr);
        // The pieces lie inside the curve, share its start and share its end. Each spans the
        // double knot at 0.5, where the stretch must not be split into more records.
        for (auto [lo, hi] : {std::pair{0.1, 0.9}, std::pair{0.0, 0.6}, std::pair{0.45, 1.0}}) {
            bs3_curve b = bs3_curve_subset(a, interval(lo, hi));
            ASSERT_NE(b, nullptr);
            // The tolerance grows with the coordinates, so both scales ask for the same relative
            // accuracy.
            double tol = 1e-6 * scale;
            bs3_curve_int_rec *r = bs3_curve_bs3_curve_records(a, b, tol);
            auto got = records(r);
            ASSERT_EQ(got.size(), 2u) << lo << " " << hi;
            // A stretch is two records: the first is coincident on its high side, the second on
            // its low side.
            EXPECT_EQ(got[0]->high_rel, bs3_rel_coincident);
            EXPECT_EQ(got[1]->low_rel, bs3_rel_coincident);
            EXPECT_LT(dist(got[0]->point, bs3_curve_position(lo, a)), tol);
            EXPECT_LT(dist(got[1]->point, bs3_curve_position(hi, a)), tol);
            free_records(r);
            bs3_curve_delete(b);
        }
        bs3_curve_delete(a);
    }
}

// The blossom of prod_k (t - r_k) at x (both of length p): the B-spline coefficient of that
// polynomial on the knots x (Marsden's identity, symmetrised).
double blossom(std::vector<double> const &r, std::vector<double> x) {
    // next_permutation visits every arrangement only when it starts from sorted order. With
    // repeated knots it visits each distinct arrangement once, which leaves the average unchanged.
    // For r = {0.2, 0.5} and x = {0, 1} the products are -0.1 and -0.4, giving -0.25.
    std::sort(x.begin(), x.end());
    double sum = 0.0;
    int count = 0;
    do {
        double prod = 1.0;
        for (size_t k = 0; k < r.size(); ++k)
            prod *= x[k] - r[k];
        sum += prod;
        ++count;
    } while (std::next_permutation(x.begin(), x.end()));
    return sum / count;
}

TEST_F(BsCurveInt, RandomPlanarPairsWithBuiltInCrossings) {
    // A is a graph over x; B = A - (0, d(t)) on the same knots and weights, where the numerator
    // of d is the polynomial prod (t - r_k): the curves cross exactly at A(r_k) for the roots
    // inside the range. Both are then turned by one rotation in their plane.
    std::mt19937 gen(88);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0), wd(0.3, 3.0);
    int found = 0;
    for (int trial = 0; trial < 120; ++trial) {
        int p = 1 + trial % 4;
        bool rational = (trial / 4) % 2 == 1;
        int n = p + 1 + (int)(f(gen) * 5);
        std::vector<double> K;
        for (int i = 0; i <= p; ++i)
            K.push_back(0.0);
        // Inner knots sit at even steps of 1 / (n - p), each moved by at most 0.15 of a step, so
        // they stay in order and strictly between 0 and 1. With p = 2 and n = 5 they lie within
        // 0.05 of 1/3 and 2/3.
        for (int i = p + 1; i < n; ++i)
            K.push_back((double)(i - p) / (n - p) + 0.3 * (f(gen) - 0.5) / (n - p));
        for (int i = 0; i <= p; ++i)
            K.push_back(1.0);
        std::vector<double> roots;
        // As many roots as the degree make a polynomial the basis can hold exactly. Draws too near
        // 0 or 1, or within 0.06 of another root, are thrown away, so no crossing sits on a curve
        // end or runs into its neighbour.
        while ((int)roots.size() < p) {
            double r = -0.3 + 1.6 * f(gen);
            bool apart = r < -0.02 || r > 1.02 || (r > 0.03 && r < 0.97);
            for (double q : roots)
                apart = apart && fabs(q - r) > 0.06;
            if (apart)
                roots.push_back(r);
        }
        double ang = pi * u(gen);
        auto turn = [&](double x, double y) { return position(cos(ang) * x - sin(ang) * y, sin(ang) * x + cos(ang) * y, 0); };
        std::vector<position> PA, PB;
        std::vector<double> w;
        for (int i = 0; i < n; ++i) {
            double wi = rational ? wd(gen) : 1.0;
            w.push_back(wi);
            // Coefficient i of a degree p spline depends on the p knots K[i + 1] to K[i + p].
            std::vector<double> x(K.begin() + i + 1, K.begin() + i + p + 1);
            // Evaluation multiplies each control point by its weight, so dividing by wi here
            // leaves the plain polynomial in the numerator. The factor 3 widens the gap between
            // the curves without moving the roots.
            double d = 3.0 * blossom(roots, x) / wi;
            // The x values are at least 0.4 apart and rising, so x grows with the parameter. B has
            // the same x at each parameter, so the curves can meet only at equal parameters, which
            // is why param1 and param2 are both compared with the root.
            double xi = (double)i + 0.3 * u(gen), yi = u(gen);
            PA.push_back(turn(xi, yi));
            PB.push_back(turn(xi, yi - d));
        }
        if (!rational)
            w.clear();
        bs3_curve a = make(p, PA, w, K), b = make(p, PB, w, K);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        bs3_curve_int_rec *r = bs3_curve_bs3_curve_records(a, b, 1e-9);
        auto got = records(r);
        std::vector<double> inside;
        for (double q : roots)
            if (q >= 0.0 && q <= 1.0)
                inside.push_back(q);
        EXPECT_EQ(got.size(), inside.size()) << "trial " << trial << " degree " << p << " rational " << rational;
        for (double q : inside) {
            position X = bs3_curve_position(q, a);
            int near = 0;
            for (auto const *g : got)
                if (dist(g->point, X) < 1e-8) {
                    ++near;
                    EXPECT_NEAR(g->param1, q, 1e-8);
                    EXPECT_NEAR(g->param2, q, 1e-8);
                }
            EXPECT_EQ(near, 1) << "trial " << trial << " root " << q;
            found += near;
        }
        free_records(r);
        bs3_curve_delete(a);
        bs3_curve_delete(b);
    }
    // More than one crossing a trial on average must have been matched, so the test cannot pass on
    // pairs that hardly ever meet.
    EXPECT_GT(found, 120);
}

}  // namespace
