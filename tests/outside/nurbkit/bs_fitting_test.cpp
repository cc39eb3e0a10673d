// Fitting a B-spline to a source curve within a tolerance.
#include <string>

#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsFitting = NurbkitTest;

double worst_error(bs3_curve c, double t0, double t1) {
    double worst = 0.0;
    helix h;
    for (int i = 0; i <= 20000; ++i) {
        double t = t0 + (t1 - t0) * i / 20000.0;
        position P;
        vector D;
        h.eval(t, P, D, nullptr);
        worst = std::max(worst, dist(bs3_curve_position(t, c), P));
    }
    return worst;
}

TEST_F(BsFitting, HelixFitStaysWithinTheAchievedTolerance) {
    struct Case {
        double tol, want;
    } const cases[] = {{1e-6, 1e-6}, {1e-3, 1e-3}, {0.0, 1e-6 /* resabs */}};
    for (Case const &k : cases) {
        double achieved = -1.0;
        bs3_curve c = bs3_curve_make_cur(helix(), 0.0, 4 * pi, k.tol, achieved);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(bs3_curve_range(c).start_pt(), 0.0);
        EXPECT_EQ(bs3_curve_range(c).end_pt(), 4 * pi);
        EXPECT_GE(achieved, 0.0);
        EXPECT_LE(achieved, k.want);
        EXPECT_LE(worst_error(c, 0.0, 4 * pi), achieved) << k.tol;
        bs3_curve_delete(c);
    }
    // The achieved value may be omitted.
    bs3_curve c = bs3_curve_make_cur(helix(), 1.0, 2.0, 0.0, NULL_REF);
    ASSERT_NE(c, nullptr);
    bs3_curve_delete(c);
    EXPECT_EQ(bs3_curve_make_cur(helix(), 2.0, 1.0, 0.0, NULL_REF), nullptr);
}

TEST_F(BsFitting, CubicRefitOfAConicStaysClose) {
    double got;
    bs3_curve conic = bs3_curve_make_rho_conic(position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                                               sqrt(2.0) - 1.0, 0, got);
    bs3_curve cub = bs3_curve_cub_fit_to_conic(conic, 1e-7);
    ASSERT_NE(cub, nullptr);
    EXPECT_FALSE(bs3_curve_rational(cub));
    EXPECT_EQ(bs3_curve_degree(cub), 3);
    for (double t : samples(cub, 777))
        EXPECT_NEAR((bs3_curve_position(t, cub) - position(0, 0, 0)).len(), 1.0, 1e-7);
    bs3_curve_delete(conic);
    bs3_curve_delete(cub);
}

// A B-spline as a source to fit: its point and two derivatives as the curve gives them.
class spline_source : public bs3_curve_evaluator {
    bs3_curve c_;

public:
    explicit spline_source(bs3_curve c) : c_(c) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        vector d1, d2;
        vector *slots[2] = {&d1, &d2};
        bs3_curve_evaluate(t, c_, P, slots, 2, 0);
        D1 = d1;
        if (D2 != nullptr)
            *D2 = d2;
    }
};

// Degree, weights, knots and control points of two curves, bit for bit (the form aside).
void expect_same_curve(bs3_curve a, bs3_curve b) {
    int da = 0, ra = 0, fa = 0, na = 0, ka = 0, db = 0, rb = 0, fb = 0, nb = 0, kb = 0;
    position *Pa = nullptr, *Pb = nullptr;
    double *wa = nullptr, *wb = nullptr, *Ka = nullptr, *Kb = nullptr;
    bs3_curve_to_array(a, da, ra, fa, na, Pa, wa, ka, Ka);
    bs3_curve_to_array(b, db, rb, fb, nb, Pb, wb, kb, Kb);
    EXPECT_EQ(da, db);
    EXPECT_EQ(ra, rb);
    ASSERT_EQ(na, nb);
    ASSERT_EQ(ka, kb);
    for (int i = 0; i < ka; ++i)
        EXPECT_EQ(Ka[i], Kb[i]) << "knot " << i;
    for (int i = 0; i < na; ++i)
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(Pa[i].coordinate(d), Pb[i].coordinate(d)) << "point " << i;
    delete[] Pa;
    delete[] Pb;
    delete[] wa;
    delete[] wb;
    delete[] Ka;
    delete[] Kb;
}

// The cubic refit of a polynomial cubic takes the spans that fall inside one of the curve's
// own spans unmeasured: it must be the fit that measures every span, knot for knot and point
// for point, at tolerances finer and coarser than the curve's spans, and also where that
// shortcut does not apply (a C0 knot, weights, a far-off curve whose rounding is larger).
TEST_F(BsFitting, CubicRefitIsTheFitThatMeasuresEverySpan) {
    std::mt19937 gen(175);
    double got = 0.0;
    bs3_curve const helix_fit = bs3_curve_make_cur(helix(), 0.0, 4 * pi, 0.0, got);
    position const c0[7] = {{0, 0, 0}, {1, 2, 0.5}, {2, -1, 1}, {3, 0, 2}, {4, 2, 1}, {5, 1, -1}, {6, 0, 0}};
    double const params[3] = {0.0, 0.4, 1.0};
    bs3_curve const corner = bs3_curve_construct(3, c0, params, 3);
    position far[7];
    for (int i = 0; i < 7; ++i)
        far[i] = c0[i] + vector(3e6, -2e6, 1e6);
    double const fk[11] = {0, 0, 0, 0, 0.3, 0.5, 0.5, 1.0, 1, 1, 1};
    bs3_curve const far_cubic = bs3_curve_from_ctrlpts(3, 0, 0, 0, 7, far, nullptr, 1e-6, 11, fk, 1e-10);
    struct source_case {
        char const *name;
        bs3_curve c;
    } const sources[] = {
        {"helix fit", helix_fit},     {"double knot", poly_cubic()},    {"C0 knot", corner},
        {"random", random_curve(gen, 3, 9, false)}, {"weights", rational_cubic()}, {"far off", far_cubic},
    };
    for (source_case const &k : sources) {
        ASSERT_NE(k.c, nullptr) << k.name;
        interval const r = bs3_curve_range(k.c);
        for (double tol : {1e-7, 1e-6, 1e-4}) {
            SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(tol));
            bs3_curve const refit = bs3_curve_cub_fit_to_conic(k.c, tol);
            bs3_curve const measured = bs3_curve_make_cur(spline_source(k.c), r.start_pt(), r.end_pt(), tol, got);
            ASSERT_NE(refit, nullptr);
            ASSERT_NE(measured, nullptr);
            expect_same_curve(refit, measured);
            bs3_curve a = refit, b = measured;
            bs3_curve_delete(a);
            bs3_curve_delete(b);
        }
        bs3_curve c = k.c;
        bs3_curve_delete(c);
    }
}

TEST_F(BsFitting, FitTolFollowsTheSpreadOfThePoints) {
    position small[2] = {{0, 0, 0}, {1e-3, 0, 0}}, big[2] = {{0, 0, 0}, {100, 0, 0}};
    EXPECT_EQ(bs3_curve_set_fitol(2, small), 1e-6);
    EXPECT_NEAR(bs3_curve_set_fitol(2, big), 1e-3, 1e-15);
    position mid[2] = {{0, 0, 0}, {10, 0, 0}};
    EXPECT_NEAR(bs3_curve_set_fitol(2, mid), 1e-4, 1e-15);
}

}  // namespace

namespace {

// The helix, bounding the samples its fit may take.
class bounded_helix : public helix {
public:
    size_t most = 0;
    size_t max_points() const override { return most; }
};

// A tolerance the fit meets only with many samples: a source bounding them gets a fit within
// the bound whose reported error is the one reached, which the helix confirms; without a bound
// the same tolerance takes more.
TEST_F(BsFitting, ASourceBoundingItsSamplesGetsTheErrorItsSamplesReach) {
    bounded_helix src;
    double const tol = 1e-12, t1 = 40 * pi;
    double free_err = -1.0;
    bs3_curve unbounded = bs3_curve_make_cur(src, 0.0, t1, tol, free_err);
    ASSERT_NE(unbounded, nullptr);
    int const free_spans = bs3_curve_nspans(unbounded);
    EXPECT_LE(free_err, tol);
    bs3_curve_delete(unbounded);
    for (size_t most : {10, 100, 1000}) {
        SCOPED_TRACE(testing::Message() << "at most " << most << " samples");
        src.most = most;
        double err = -1.0;
        bs3_curve c = bs3_curve_make_cur(src, 0.0, t1, tol, err);
        ASSERT_NE(c, nullptr);
        int const spans = bs3_curve_nspans(c);
        // No span is split past the bound: the halves already begun (one a level) still end.
        EXPECT_LE(spans, (int)most + 34);
        EXPECT_LT(spans, free_spans);
        EXPECT_GT(err, tol);
        EXPECT_LE(worst_error(c, 0.0, t1), err);
        bs3_curve_delete(c);
    }
}

}  // namespace
