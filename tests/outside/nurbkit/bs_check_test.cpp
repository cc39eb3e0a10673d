// Checks, smoothness records, extremes and curve-curve intersections.
#include <string>

#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsCheck = NurbkitTest;

std::vector<int> codes_of(bs3_curve c) {
    int codes[16];
    int n = bs3_curve_check_codes(c, codes, 16);
    return std::vector<int>(codes, codes + std::min(n, 16));
}

// A quadratic with a double knot at 1 where it turns a corner.
bs3_curve kinked() {
    position P[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 1}};
    double k[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    return bs3_curve_from_ctrlpts(2, 0, 0, 0, 5, P, nullptr, 1e-6, 8, k, 1e-10);
}

TEST_F(BsCheck, CodesOfFaultyCurves) {
    EXPECT_EQ(codes_of(nullptr), std::vector<int>{3});
    bs3_curve good = rational_cubic();
    EXPECT_TRUE(codes_of(good).empty());
    // Marked periodic with ends apart.
    bs3_curve open = bs3_curve_copy(good);
    bs3_curve_set_periodic(open);
    EXPECT_EQ(codes_of(open), std::vector<int>{2});
    // Two consecutive control points at one place.
    position P[5] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    double k[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    bs3_curve dup = bs3_curve_from_ctrlpts(3, 0, 0, 0, 5, P, nullptr, 1e-6, 9, k, 1e-10);
    std::vector<int> d = codes_of(dup);
    EXPECT_NE(std::find(d.begin(), d.end(), 4), d.end());
    // A kink at a double knot.
    bs3_curve kink = kinked();
    ASSERT_NE(kink, nullptr);
    EXPECT_EQ(codes_of(kink), std::vector<int>{8});
    // A full circle marked periodic is sound.
    bs3_curve circle = unit_circle(1);
    EXPECT_TRUE(codes_of(circle).empty());
    for (bs3_curve c : {good, open, dup, kink, circle})
        bs3_curve_delete(c);
}

TEST_F(BsCheck, FindingsPrintOnlyWithCheckOutputOn) {
    bs3_curve kink = kinked();
    testing::internal::CaptureStdout();
    codes_of(kink);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    check_output_option.push(1);
    testing::internal::CaptureStdout();
    codes_of(kink);
    std::string out = testing::internal::GetCapturedStdout();
    check_output_option.pop();
    EXPECT_EQ(out, "not G1 at 1\n");
    bs3_curve_delete(kink);
}

TEST_F(BsCheck, SmoothnessRecordsOfAKinkAndOfSmoothCurves) {
    bs3_curve kink = kinked();
    bs3_curve_irregularity *list = nullptr;
    int count = -1;
    bs3_curve_check_smoothness(kink, list, count, 2);
    ASSERT_EQ(count, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->param, 1.0);
    EXPECT_EQ(list->kind, 0);
    EXPECT_EQ(list->next, nullptr);
    delete list;
    // A cubic with a double knot is C1: at level 2 its curvature jump is kind 2 or 3.
    bs3_curve c = poly_cubic();
    bs3_curve_check_smoothness(c, list, count, 2);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list->param, 0.5);
    EXPECT_GE(list->kind, 2);
    delete list;
    bs3_curve_check_smoothness(c, list, count, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    // The circle's double knots are geometrically smooth: only the second derivative jumps.
    bs3_curve circle = unit_circle(1);
    bs3_curve_check_smoothness(circle, list, count, 2);
    EXPECT_EQ(count, 3);
    while (list != nullptr) {
        EXPECT_EQ(list->kind, 3);
        bs3_curve_irregularity *n = list->next;
        delete list;
        list = n;
    }
    bs3_curve_check_smoothness(circle, list, count, 1);
    EXPECT_EQ(count, 0);
    for (bs3_curve x : {kink, c, circle})
        bs3_curve_delete(x);
}

TEST_F(BsCheck, ExtremesOfACircleInADirection) {
    bs3_curve c = unit_circle(0);
    curve_extremum *list = bs3_curve_extrema(c, normalise(vector(0, 1, 0)));
    ASSERT_NE(list, nullptr);
    // Highest at (0, 1, 0), lowest at (0, -1, 0), in that order along the curve.
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->type, extremum_maximum);
    EXPECT_LT(dist(bs3_curve_position(list->param, c), position(0, 1, 0)), 1e-12);
    EXPECT_EQ(list->next->type, extremum_minimum);
    EXPECT_LT(dist(bs3_curve_position(list->next->param, c), position(0, -1, 0)), 1e-12);
    EXPECT_EQ(list->next->next, nullptr);
    delete_curve_extrema(list);
    bs3_curve_delete(c);
}

// The extremes as a plain search finds them: C'.d from the evaluator sampled 4 degree + 4 times
// a span, each change of sign bisected to 1e-15 with the evaluator's value at every midpoint.
std::vector<std::pair<double, int>> plain_extrema(bs3_curve c, unit_vector const &dir) {
    std::vector<std::pair<double, int>> out;
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *pts = nullptr;
    double *w = nullptr, *knots = nullptr;
    bs3_curve_to_array(c, degree, rational, form, n, pts, w, nk, knots);
    auto f = [&](double t) {
        position P;
        vector D1, D2;
        bs3_curve_eval(t, c, P, D1, D2);
        return D1.x() * dir.x() + D1.y() * dir.y() + D1.z() * dir.z();
    };
    double const t0 = knots[degree], t1 = knots[n];
    int const per = 4 * degree + 4;
    for (int k = degree; k < n; ++k) {
        double const u0 = knots[k], u1 = knots[k + 1];
        if (!(u1 > u0))
            continue;
        double a = u0, fa = f(a);
        for (int i = 1; i <= per; ++i) {
            double const b = u0 + (u1 - u0) * i / per, fb = f(b);
            if ((fa < 0.0 && fb >= 0.0) || (fa > 0.0 && fb <= 0.0)) {
                double lo = a, hi = b, flo = fa;
                for (int it = 0; it < 200 && hi - lo > 1e-15 * (1.0 + fabs(hi)); ++it) {
                    double const m = 0.5 * (lo + hi), fm = f(m);
                    if ((flo < 0.0) == (fm < 0.0)) {
                        lo = m;
                        flo = fm;
                    } else {
                        hi = m;
                    }
                }
                double const t = 0.5 * (lo + hi);
                if (t > t0 && t < t1 && (out.empty() || t - out.back().first > 1e-10))
                    out.push_back({t, fa > 0.0 ? extremum_maximum : extremum_minimum});
            }
            a = b;
            fa = fb;
        }
    }
    delete[] pts;
    delete[] w;
    delete[] knots;
    return out;
}

// The extremes of c along dir are those of the plain search, to the bit and in order; and the
// bound on where they lie holds each of them, evaluated from either side.
void expect_plain_extrema(bs3_curve c, unit_vector const &dir, char const *what) {
    SCOPED_TRACE(what);
    std::vector<std::pair<double, int>> const want = plain_extrema(c, dir);
    curve_extremum *list = bs3_curve_extrema(c, dir);
    double lo[3], hi[3];
    int const cells = bs3_curve_extrema_bound(c, dir, lo, hi);
    // Every curve here has positive weights and modest coordinates: the bound is always made.
    EXPECT_GE(cells, 0);
    if (cells == 0) {
        EXPECT_TRUE(want.empty());
    }
    // Made together with other directions (one the same again), the same bound to the bit.
    unit_vector const dirs[3] = {unit_vector(1, 0, 0), dir, dir};
    int together[3];
    double tlo[3][3], thi[3][3];
    bs3_curve_extrema_bounds(c, 3, dirs, together, tlo, thi);
    for (int j = 1; j < 3; ++j) {
        EXPECT_EQ(together[j], cells);
        for (int k = 0; k < 3 && cells > 0; ++k) {
            EXPECT_EQ(tlo[j][k], lo[k]);
            EXPECT_EQ(thi[j][k], hi[k]);
        }
    }
    size_t i = 0;
    for (curve_extremum *e = list; e; e = e->next, ++i) {
        ASSERT_LT(i, want.size());
        EXPECT_EQ(e->param, want[i].first);
        EXPECT_EQ((int)e->type, want[i].second);
        for (int side = -1; side <= 1 && cells > 0; ++side) {
            position P;
            bs3_curve_evaluate(e->param, c, P, nullptr, 0, side);
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(lo[k], P.coordinate(k)) << "side " << side;
                EXPECT_GE(hi[k], P.coordinate(k)) << "side " << side;
            }
        }
    }
    EXPECT_EQ(i, want.size());
    delete_curve_extrema(list);
}

TEST_F(BsCheck, ExtremesAreThoseOfThePlainSearch) {
    std::mt19937 gen(20261231);
    std::uniform_real_distribution<double> u(-1.0, 1.0), wt(0.2, 3.0);
    auto direction = [&]() { return normalise(vector(u(gen), u(gen), u(gen))); };
    unit_vector const axes[3] = {unit_vector(1, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1)};
    // Curves of degree 1 to 4, polynomial and rational, with simple and double interior knots
    // and uneven spans, each along the axes and random directions.
    for (int trial = 0; trial < 120; ++trial) {
        int const degree = 1 + trial % 4, rational = (trial / 4) % 2, doubled = (trial / 8) % 3 == 0;
        int const n = degree + 1 + trial % 5;
        std::vector<position> P;
        std::vector<double> w;
        for (int i = 0; i < n; ++i) {
            P.push_back(position(3.0 * u(gen), 3.0 * u(gen), 3.0 * u(gen)));
            w.push_back(wt(gen));
        }
        // Clamped knots with uneven spans; the second interior knot repeats the first.
        std::vector<double> knots(degree + 1, 0.0);
        double t = 0.0;
        for (int i = 0; i < n - degree - 1; ++i) {
            if (!(doubled && i == 1 && degree > 1))
                t += 0.25 + wt(gen);
            knots.push_back(t);
        }
        t += 0.25 + wt(gen);
        knots.resize(n + degree + 1, t);
        bs3_curve c = bs3_curve_from_ctrlpts(degree, rational, 0, 0, n, P.data(), rational ? w.data() : nullptr,
                                             1e-9, (int)knots.size(), knots.data(), 1e-10);
        ASSERT_NE(c, nullptr) << "trial " << trial;
        std::string const what = "trial " + std::to_string(trial);
        for (unit_vector const &d : axes)
            expect_plain_extrema(c, d, what.c_str());
        for (int k = 0; k < 3; ++k)
            expect_plain_extrema(c, direction(), what.c_str());
        bs3_curve_delete(c);
    }
    // Conic arcs, and two joined where one extreme falls on the joint (the vertex of a parabola
    // between its halves): the search meets the root at the knot itself.
    double achieved = 0.0;
    for (double rho : {0.3, 0.5, 0.7}) {
        bs3_curve a = bs3_curve_make_rho_conic(position(-2, 4, 0), position(-1, 0, 0), position(0, 0, 0), rho, 0.0,
                                               achieved);
        bs3_curve b = bs3_curve_make_rho_conic(position(0, 0, 0), position(1, 0, 0), position(2, 4, 0), rho, 0.0,
                                               achieved);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        for (unit_vector const &d : axes)
            expect_plain_extrema(a, d, "one arc");
        bs3_curve j = bs3_curve_join(a, b);
        ASSERT_NE(j, nullptr);
        for (unit_vector const &d : axes)
            expect_plain_extrema(j, d, "joined arcs");
        expect_plain_extrema(j, normalise(vector(0.3, 1, 0)), "joined arcs");
        bs3_curve_delete(j);
    }
    bs3_curve circle = unit_circle(0);
    for (int k = 0; k < 6; ++k)
        expect_plain_extrema(circle, k < 3 ? axes[k] : direction(), "circle");
    bs3_curve_delete(circle);
}

// The bound on a parabola's extremes is the neighbourhood of its vertex, well inside the box of
// the arc's control points, and it holds no point the arc reaches far from the vertex.
TEST_F(BsCheck, ExtremesBoundOfAParabolaKeepsToItsVertex) {
    double achieved = 0.0;
    // y = x^2 / 4 from x = -4 to 4: control points (-4, 4), (0, -4), (4, 4); vertex at t = 1/2.
    bs3_curve c = bs3_curve_make_rho_conic(position(-4, 4, 0), position(0, -4, 0), position(4, 4, 0), 0.5, 0.0,
                                           achieved);
    ASSERT_NE(c, nullptr);
    double lo[3], hi[3];
    // Along y the lowest point, the vertex (0, 0).
    ASSERT_GT(bs3_curve_extrema_bound(c, unit_vector(0, 1, 0), lo, hi), 0);
    EXPECT_LE(lo[0], 0.0);
    EXPECT_GE(hi[0], 0.0);
    EXPECT_LE(lo[1], 0.0);
    EXPECT_GE(hi[1], 0.0);
    EXPECT_LT(hi[0] - lo[0], 3.0);
    EXPECT_LT(hi[1] - lo[1], 1.5);
    EXPECT_GT(lo[1], -1.5);
    // Along x it runs on without turning: no extremes, and nothing to bound.
    EXPECT_EQ(bs3_curve_extrema_bound(c, unit_vector(1, 0, 0), lo, hi), 0);
    EXPECT_GT(lo[0], hi[0]);
    bs3_curve_delete(c);
    // No curve, no bound.
    EXPECT_EQ(bs3_curve_extrema_bound(nullptr, unit_vector(1, 0, 0), lo, hi), -1);
}

std::vector<bs3_curve_int_rec> take(bs3_curve_int_rec *list) {
    std::vector<bs3_curve_int_rec> out;
    while (list != nullptr) {
        out.push_back(*list);
        bs3_curve_int_rec *n = list->next;
        delete list;
        list = n;
    }
    return out;
}

TEST_F(BsCheck, CrossingCirclesMeetAtTheClosedFormPoints) {
    // Unit circles about (0, 0) and (1, 0): they meet at (1/2, +-sqrt(3)/2).
    bs3_curve a = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * pi);
    bs3_curve b = bs3_curve_make_ellipse(position(1, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * pi);
    std::vector<bs3_curve_int_rec> hits = take(bs3_curve_bs3_curve_records(a, b, 1e-6));
    ASSERT_EQ(hits.size(), 2u);
    double h = sqrt(3.0) / 2;
    EXPECT_LT(dist(hits[0].point, position(0.5, h, 0)), 1e-10);
    EXPECT_LT(dist(hits[1].point, position(0.5, -h, 0)), 1e-10);
    for (auto const &r : hits) {
        EXPECT_EQ(r.low_rel, bs3_rel_normal);
        EXPECT_EQ(r.high_rel, bs3_rel_normal);
        EXPECT_LT(dist(bs3_curve_position(r.param1, a), r.point), 1e-10);
        EXPECT_LT(dist(bs3_curve_position(r.param2, b), r.point), 1e-10);
    }
    bs3_curve_delete(a);
    bs3_curve_delete(b);
}

TEST_F(BsCheck, TangentLineTouchesOnce) {
    bs3_curve a = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * pi);
    bs3_curve l = bs3_curve_make_line(position(-2, 1, 0), position(2, 1, 0), 0, 1);
    std::vector<bs3_curve_int_rec> hits = take(bs3_curve_bs3_curve_records(a, l, 1e-6));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LT(dist(hits[0].point, position(0, 1, 0)), 1e-6);
    EXPECT_EQ(hits[0].low_rel, bs3_rel_tangent);
    bs3_curve_delete(a);
    bs3_curve_delete(l);
}

TEST_F(BsCheck, OverlappingSegmentsAreCoincidentAndDisjointCurvesMeetNowhere) {
    bs3_curve a = bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0, 1);
    bs3_curve b = bs3_curve_make_line(position(1, 0, 0), position(3, 0, 0), 0, 1);
    std::vector<bs3_curve_int_rec> hits = take(bs3_curve_bs3_curve_records(a, b, 1e-6));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_LT(dist(hits[0].point, position(1, 0, 0)), 1e-12);
    EXPECT_LT(dist(hits[1].point, position(2, 0, 0)), 1e-12);
    EXPECT_EQ(hits[0].high_rel, bs3_rel_coincident);
    EXPECT_EQ(hits[1].low_rel, bs3_rel_coincident);
    bs3_curve c = bs3_curve_make_line(position(0, 1, 0), position(2, 1, 0), 0, 1);
    EXPECT_EQ(bs3_curve_bs3_curve_records(a, c, 1e-6), nullptr);
    bs3_curve d = poly_cubic();
    bs3_curve_shift(0.0, d);
    bs3_curve_trans(d, translate_transf(vector(0, 0, 50)));
    EXPECT_EQ(bs3_curve_bs3_curve_records(d, a, 1e-6), nullptr);
    for (bs3_curve x : {a, b, c, d})
        bs3_curve_delete(x);
}

}  // namespace
