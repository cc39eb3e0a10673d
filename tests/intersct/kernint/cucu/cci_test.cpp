// The curve-curve intersector on cases with closed-form answers: a straight across an ellipse,
// two fitted circles, touching, coincidence in either sense, ranges that end near a crossing.

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "intersct/kernint/cucu/cci.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/axis_crossing_quartic.h"

namespace {

using CucuTest = CrossingsTest;

double const PIc = 3.14159265358979323846;

struct record {
    position point;
    double p1, p2;
    int low, high;
};

std::vector<record> take(curve_curve_int *list) {
    std::vector<record> out;
    while (list) {
        out.push_back({list->point, list->param1, list->param2, list->low_rel, list->high_rel});
        curve_curve_int *n = list->next;
        delete list;
        list = n;
    }
    return out;
}

// The circle of radius r about (cx, 0, 0) in z = 0, at angle t.
class circle_source : public bs3_curve_evaluator {
public:
    double r, cx;
    circle_source(double radius, double centre) : r(radius), cx(centre) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        P = position(cx + r * cos(t), r * sin(t), 0);
        D1 = vector(-r * sin(t), r * cos(t), 0);
        if (D2)
            *D2 = vector(-r * cos(t), -r * sin(t), 0);
    }
};

intcurve fitted_circle(double r, double cx, double t0, double t1) {
    circle_source src(r, cx);
    double achieved = 0;
    bs3_curve bs = bs3_curve_make_cur(src, t0, t1, 1e-9, achieved);
    return intcurve(bs, achieved);
}

// The ellipse with semi-axes 2 (x) and 1 (y) about the origin.
ellipse const &ell() {
    static ellipse e(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    return e;
}

}  // namespace

TEST_F(CucuTest, StraightAcrossEllipseCrossesAtTheClosedFormPointsInEitherOrder) {
    // x = 1: y = +-sqrt(3)/2; the straight runs up y from -2.
    straight line(position(1, -2, 0), unit_vector(0, 1, 0));
    double const h = sqrt(3.0) / 2;
    for (double tol : {0.0, 1e-6}) {
        for (int line_first = 0; line_first < 2; ++line_first) {
            curve const &a = line_first ? static_cast<curve const &>(line) : ell();
            curve const &b = line_first ? static_cast<curve const &>(ell()) : line;
            interval const ra = line_first ? interval(0, 4) : interval(-PIc, PIc);
            interval const rb = line_first ? interval(-PIc, PIc) : interval(0, 4);
            auto recs = take(d3_cu_cu_int(a, ra, b, rb, tol));
            ASSERT_EQ(recs.size(), 2u) << line_first;
            for (auto const &r : recs) {
                EXPECT_EQ(r.low, cur_cur_normal);
                EXPECT_EQ(r.high, cur_cur_normal);
                EXPECT_NEAR(r.point.x(), 1.0, resabs);
                EXPECT_NEAR(fabs(r.point.y()), h, resabs);
            }
            EXPECT_LT(recs[0].p1, recs[1].p1);
            // The parameter of the straight is 2 + y; that of the ellipse the angle.
            for (auto const &r : recs) {
                double const ts = line_first ? r.p1 : r.p2, te = line_first ? r.p2 : r.p1;
                EXPECT_NEAR(ts, 2 + r.point.y(), resabs);
                EXPECT_NEAR(te, r.point.y() > 0 ? PIc / 3 : -PIc / 3, 1e-6);
            }
        }
    }
}

TEST_F(CucuTest, BaseChoiceFollowsTheKindsOfTheCurves) {
    straight line(position(1, -2, 0), unit_vector(0, 1, 0));
    intcurve ic = fitted_circle(1.0, 0.0, -PIc, PIc);
    struct base_case {
        curve const *a;
        curve const *b;
        int reversed;
    } const cases[] = {
        {&line, &ell(), 1},  // a straight against an ellipse: the ellipse
        {&ell(), &line, 0},
        {&ell(), &ic, 1},    // an intcurve against anything else: the intcurve
        {&ic, &ell(), 0},
        {&ic, &line, 0},
        {&line, &ic, 1},
    };
    for (auto const &c : cases) {
        BOUNDED_CURVE b0(c.a, c.a == &line ? interval(0, 4) : interval(-PIc, PIc));
        BOUNDED_CURVE b1(c.b, c.b == &line ? interval(0, 4) : interval(-PIc, PIc));
        CCI cci(&b0, &b1, resabs);
        EXPECT_EQ(cci.reversed(), c.reversed);
        EXPECT_EQ(cci.bcu0(), &b0);
        EXPECT_EQ(cci.bcu1(), &b1);
    }
}

TEST_F(CucuTest, FittedCirclesMeetAtTheirTwoClosedFormPoints) {
    // Radii 1 and 2, centres 2 apart: x = 1/4, y = +-sqrt(15)/4.
    intcurve c1 = fitted_circle(1.0, 0.0, -PIc, PIc);
    intcurve c2 = fitted_circle(2.0, 2.0, 0.0, 2 * PIc);
    auto recs = take(d3_cu_cu_int(c1, NULL_REF, c2, NULL_REF, 0.0));
    ASSERT_EQ(recs.size(), 2u);
    double const y = sqrt(15.0) / 4;
    double const want_y[2] = {-y, y};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(recs[i].point.x(), 0.25, 1e-6);
        EXPECT_NEAR(recs[i].point.y(), want_y[i], 1e-6);
        EXPECT_EQ(recs[i].low, cur_cur_normal);
        EXPECT_EQ(recs[i].high, cur_cur_normal);
        EXPECT_NEAR(recs[i].p1, atan2(want_y[i], 0.25), 1e-6);
        EXPECT_NEAR(recs[i].p2, atan2(want_y[i], 0.25 - 2.0) + (i == 0 ? 2 * PIc : 0.0), 1e-6);
    }
}

TEST_F(CucuTest, StraightTouchingTheEllipseIsTangent) {
    straight line(position(-3, 1, 0), unit_vector(1, 0, 0));
    auto recs = take(d3_cu_cu_int(line, interval(0, 6), ell(), interval(-PIc, PIc), 0.0));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].low, cur_cur_tangent);
    EXPECT_EQ(recs[0].high, cur_cur_tangent);
    EXPECT_NEAR(recs[0].point.x(), 0.0, 1e-4);
    EXPECT_NEAR(recs[0].point.y(), 1.0, resabs);
}

TEST_F(CucuTest, CurvesWhoseBoxesAreApartGiveNothing) {
    straight line(position(5, -2, 0), unit_vector(0, 1, 0));
    BOUNDED_CURVE b0(&line, interval(0, 4));
    BOUNDED_CURVE b1(&ell(), interval(-PIc, PIc));
    CCI cci(&b0, &b1, resabs);
    cci.intersect();
    EXPECT_EQ(cci.first_root(), nullptr);
    EXPECT_EQ(cci.close_regions(), nullptr);
    EXPECT_EQ(take(d3_cu_cu_int(line, interval(0, 4), ell(), interval(-PIc, PIc), 0.0)).size(), 0u);
}

TEST_F(CucuTest, SameSenseCoincidenceOverTheWholeBaseRangeIsOneRoot) {
    // The second (the base) lies within the first, running the same way.
    straight a(position(0, 0, 0), unit_vector(1, 0, 0));
    straight b(position(1, 0, 0), unit_vector(1, 0, 0));
    BOUNDED_CURVE b0(&a, interval(0, 4));
    BOUNDED_CURVE b1(&b, interval(0, 2));
    CCI cci(&b0, &b1, resabs);
    int const count_before = cci_span_pairs();
    cci.intersect();
    ROOT *r = cci.first_root();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next(), nullptr);
    ASSERT_NE(r->coi_region(), nullptr);
    EXPECT_EQ(r->entry_type(), ROOT_ZERO);
    EXPECT_EQ(r->leave_type(), ROOT_ZERO);
    EXPECT_NEAR(static_cast<CCI_FVAL *>(r->fval())->base().t(), 0.0, resabs);
    EXPECT_NEAR(static_cast<CCI_FVAL *>(r->coi_region())->base().t(), 2.0, resabs);
    // Found at the first span pair: neither tree was split.
    EXPECT_FALSE(cci.base_root_span()->subdivided());
    EXPECT_FALSE(cci.other_root_span()->subdivided());
    // The search's own count is put back when it ends (a search run alone before may have left
    // one).
    EXPECT_EQ(cci_span_pairs(), count_before);
    auto recs = take(d3_cu_cu_int(a, interval(0, 4), b, interval(0, 2), 0.0));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[0].p1, 1.0, resabs);
    EXPECT_NEAR(recs[0].p2, 0.0, resabs);
    EXPECT_NEAR(recs[1].p1, 3.0, resabs);
    EXPECT_NEAR(recs[1].p2, 2.0, resabs);
    EXPECT_EQ(recs[0].low, cur_cur_unknown);
    EXPECT_EQ(recs[0].high, cur_cur_coincident);
    EXPECT_EQ(recs[1].low, cur_cur_coincident);
    EXPECT_EQ(recs[1].high, cur_cur_unknown);
}

TEST_F(CucuTest, OppositeCoincidenceWithTheSecondAsBaseIsSortedByTheFirstCurve) {
    straight a(position(0, 0, 0), unit_vector(1, 0, 0));
    straight b(position(3, 0, 0), unit_vector(-1, 0, 0));
    auto recs = take(d3_cu_cu_int(a, interval(0, 4), b, interval(0, 2), 0.0));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[0].p1, 1.0, resabs);
    EXPECT_NEAR(recs[0].p2, 2.0, resabs);
    EXPECT_NEAR(recs[1].p1, 3.0, resabs);
    EXPECT_NEAR(recs[1].p2, 0.0, resabs);
    EXPECT_EQ(recs[0].low, cur_cur_unknown);
    EXPECT_EQ(recs[0].high, cur_cur_coincident);
    EXPECT_EQ(recs[1].low, cur_cur_coincident);
    EXPECT_EQ(recs[1].high, cur_cur_unknown);
}

TEST_F(CucuTest, RootJustOutsideTheOtherRangeMovesToItsEndOrGoes) {
    // The ellipse is the base; the straight (y = 2 + its parameter... ) ends near the crossing
    // at y = sqrt(3)/2, parameter 2 + sqrt(3)/2.
    straight line(position(1, -2, 0), unit_vector(0, 1, 0));
    double const s = 2 + sqrt(3.0) / 2;
    double const tol = 1e-4;
    struct end_case {
        double end;
        size_t n;
    } const cases[] = {{s - 0.5 * tol, 2u}, {s - 50 * tol, 1u}};
    for (auto const &c : cases) {
        auto recs = take(d3_cu_cu_int(line, interval(0, c.end), ell(), interval(-PIc, PIc), tol));
        ASSERT_EQ(recs.size(), c.n) << c.end;
        for (auto const &r : recs)
            EXPECT_LE(r.p1, c.end + resnor);
        if (c.n == 2) {
            EXPECT_NEAR(recs[1].p1, c.end, resnor);
        }
    }
}

namespace {

// The straight (1 + t, t, 0) fitted as an intcurve over [t0, t1].
class line_source : public bs3_curve_evaluator {
public:
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        P = position(1 + t, t, 0);
        D1 = vector(1, 1, 0);
        if (D2)
            *D2 = vector(0, 0, 0);
    }
};

}  // namespace

TEST_F(CucuTest, ClosedOtherCurveMetAtItsSeamKeepsBothRootsInOrder) {
    line_source src;
    double achieved = 0;
    intcurve line(bs3_curve_make_cur(src, -0.5, 7.0, 1e-9, achieved), achieved);
    intcurve circle = fitted_circle(1.0, 0.0, 0.0, 2 * PIc);
    ASSERT_TRUE(circle.closed());
    ASSERT_FALSE(circle.periodic());
    BOUNDED_CURVE b0(&line, interval(-0.5, 7.0));
    BOUNDED_CURVE b1(&circle, interval(0.0, 2 * PIc));
    {
        CCI cci(&b0, &b1, resabs);
        ASSERT_EQ(cci.reversed(), 0);
    }
    auto recs = take(d3_cu_cu_int(line, interval(-0.5, 7.0), circle, interval(0.0, 2 * PIc), 0.0));
    ASSERT_EQ(recs.size(), 2u);
    for (auto const &r : recs) {
        EXPECT_NEAR((r.point - position(1, 0, 0)).len(), 0.0, 1e-6);
        EXPECT_NEAR(r.p1, 0.0, 1e-6);
    }
    EXPECT_NEAR(recs[0].p2, 0.0, 1e-6);
    EXPECT_NEAR(recs[1].p2, 2 * PIc, 1e-6);
}

TEST_F(CucuTest, ClosedBaseCoincidentOverItsWholeRangeIsOneStretch) {
    intcurve circle = fitted_circle(1.0, 0.0, 0.0, 2 * PIc);
    ellipse round(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    auto recs = take(d3_cu_cu_int(circle, NULL_REF, round, NULL_REF, 1e-6));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[0].p1, 0.0, 1e-6);
    EXPECT_NEAR(recs[1].p1, 2 * PIc, 1e-6);
    EXPECT_EQ(recs[0].low, cur_cur_unknown);
    EXPECT_EQ(recs[0].high, cur_cur_coincident);
    EXPECT_EQ(recs[1].low, cur_cur_coincident);
    EXPECT_EQ(recs[1].high, cur_cur_unknown);
}

namespace {

// An ellipse that raises on a chosen evaluation.
class raising_ellipse : public ellipse {
public:
    mutable int calls = 0;
    int raise_at = 0;
    raising_ellipse() : ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5) {}
    curve *make_copy() const override { return new raising_ellipse(*this); }
    void tick() const {
        ++calls;
        if (raise_at && calls >= raise_at)
            sys_error(MATH_ERROR);
    }
    int evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const override {
        tick();
        return ellipse::evaluate(t, P, derivs, nd, side);
    }
    void eval(double t, position &P, vector &D1, vector &D2, int repeat, int approx_ok) const override {
        tick();
        ellipse::eval(t, P, D1, D2, repeat, approx_ok);
    }
};

// An intersector that runs a whole nested intersection after its own search.
class nesting_cci : public CCI {
public:
    int pairs_before = -1, pairs_after = -1;
    using CCI::CCI;
    int produce_close_regions() override {
        int const r = CCI::produce_close_regions();
        pairs_before = cci_span_pairs();
        straight line(position(1, -2, 0), unit_vector(0, 1, 0));
        curve_curve_int *inner = d3_cu_cu_int(line, interval(0, 4), ell(), interval(-PIc, PIc), 0.0);
        zk_delete_cci(inner);
        pairs_after = cci_span_pairs();
        return r;
    }
};

}  // namespace

TEST_F(CucuTest, AnErrorInsideFreesEverythingAndReachesTheCaller) {
    raising_ellipse re;
    straight line(position(1, -2, 0), unit_vector(0, 1, 0));
    ASSERT_EQ(take(d3_cu_cu_int(line, interval(0, 4), re, interval(-PIc, PIc), 0.0)).size(), 2u);
    int const needed = re.calls;
    ASSERT_GT(needed, 4);
    for (int at : {1, 2, needed / 2, needed - 1, needed}) {
        SCOPED_TRACE(testing::Message() << "raise at evaluation " << at);
        re.calls = 0;
        re.raise_at = at;
        curve_curve_int *got = nullptr;
        int const caught = raised_by([&] { got = d3_cu_cu_int(line, interval(0, 4), re, interval(-PIc, PIc), 0.0); });
        EXPECT_EQ(caught, MATH_ERROR);
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(CucuTest, NestedIntersectionLeavesTheOuterSearchAlone) {
    intcurve c1 = fitted_circle(1.0, 0.0, -PIc, PIc);
    intcurve c2 = fitted_circle(2.0, 2.0, 0.0, 2 * PIc);
    BOUNDED_CURVE b0(&c1, interval(-PIc, PIc));
    BOUNDED_CURVE b1(&c2, interval(0.0, 2 * PIc));
    std::vector<double> plain, nested;
    {
        CCI cci(&b0, &b1, resabs);
        cci.intersect();
        for (ROOT *r = cci.first_root(); r; r = r->next())
            plain.push_back(r->t());
    }
    BOUNDED_CURVE n0(&c1, interval(-PIc, PIc));
    BOUNDED_CURVE n1(&c2, interval(0.0, 2 * PIc));
    nesting_cci cci(&n0, &n1, resabs);
    cci.intersect();
    for (ROOT *r = cci.first_root(); r; r = r->next())
        nested.push_back(r->t());
    EXPECT_GT(cci.pairs_before, 0);
    EXPECT_EQ(cci.pairs_after, cci.pairs_before);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(nested.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(nested[i], plain[i], 1e-12);
}

TEST_F(CucuTest, CloseRegionsAreKeptInBaseParameterOrder) {
    // Two parallel straights half a unit apart: every piece matches, none coincides.
    straight a(position(0, 0.5, 0), unit_vector(1, 0, 0));
    straight b(position(0, 0, 0), unit_vector(1, 0, 0));
    BOUNDED_CURVE b0(&a, interval(0, 1));
    BOUNDED_CURVE b1(&b, interval(0, 1));
    CCI cci(&b0, &b1, resabs);
    ASSERT_EQ(cci.base_bcu(), &b1);
    SPAN *other = cci.other_root_span();
    ASSERT_NE(other, nullptr);
    double const starts[] = {0.6, 0.1, 0.35};
    for (double s : starts) {
        CHORD piece(&b1, interval(s, s + 0.2));
        EXPECT_EQ(cci.add_close_region(piece, other), CCI_REGION_ADDED);
    }
    double const want[] = {0.1, 0.35, 0.6};
    int i = 0;
    for (CCI_CLOSE_REGION *r = cci.close_regions(); r; r = r->next, ++i) {
        ASSERT_LT(i, 3);
        EXPECT_NEAR(r->base_start().t(), want[i], resabs);
        EXPECT_NEAR(r->base_end().t(), want[i] + 0.2, resabs);
        // The matched other points lie at the feet, half a unit across.
        EXPECT_NEAR(r->other_start().t(), want[i], resabs);
        EXPECT_NEAR((r->base_start().P() - r->other_start().P()).len(), 0.5, resabs);
    }
    EXPECT_EQ(i, 3);
    // Nothing is found between regions half a unit apart, and the list is emptied.
    cci.process_close_regions();
    EXPECT_EQ(cci.close_regions(), nullptr);
    EXPECT_EQ(cci.first_root(), nullptr);
}

namespace {

// x = -1.5 + 3t, y = s (x^3 - x) as one Bezier piece (power-basis coefficients in t turned into
// control values).
bs3_curve cubic_wave(double s) {
    double const a0 = s * (-3.375 + 1.5), a1 = s * (20.25 - 3.0), a2 = s * -40.5, a3 = s * 27.0;
    double const y[4] = {a0, a0 + a1 / 3, a0 + 2 * a1 / 3 + a2 / 3, a0 + a1 + a2 + a3};
    position pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = position(-1.5 + i, y[i], 0);
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 0.0);
}

}  // namespace

TEST_F(CucuTest, CubicWavesCrossAtTheRootsOfTheirDifference) {
    // y = x^3 - x against y = s (x^3 - x), s != 1: they meet where x^3 = x, at t = 1/6, 1/2, 5/6
    // on both (they share x = -1.5 + 3t).
    intcurve a(cubic_wave(1.0), 0.0);
    for (double s : {0.0, -0.2, 0.3, -1.0}) {
        intcurve b(cubic_wave(s), 0.0);
        auto recs = take(d3_cu_cu_int(a, NULL_REF, b, NULL_REF, 0.0));
        ASSERT_EQ(recs.size(), 3u) << s;
        double const want[3] = {1.0 / 6, 0.5, 5.0 / 6};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(recs[i].p1, want[i], 1e-9) << s;
            EXPECT_NEAR(recs[i].p2, want[i], 1e-9) << s;
            EXPECT_NEAR(recs[i].point.x(), -1.5 + 3 * want[i], 1e-9) << s;
            EXPECT_NEAR(recs[i].point.y(), 0.0, 1e-9) << s;
            EXPECT_EQ(recs[i].low, cur_cur_normal) << s;
        }
    }
}

namespace {

// The C2 cubic through y = a cos(w x) in z = 0 at n even steps of x over [x0, x1], with the end
// derivatives: its parameter is x itself (a spline reproduces a linear x).
bs3_curve cosine_wave(double a, double w, double x0, double x1, int n = 81) {
    std::vector<position> pts;
    std::vector<double> knots;
    for (int i = 0; i < n; ++i) {
        double const x = x0 + (x1 - x0) * i / (n - 1);
        pts.push_back(position(x, a * cos(w * x), 0));
        for (int k = 0; k < (i == 0 || i == n - 1 ? 3 : 1); ++k)
            knots.push_back(x);
    }
    return bs3_curve_interp_knots(n, pts.data(), knots.data(), vector(1, -a * w * sin(w * x0), 0),
                                  vector(1, -a * w * sin(w * x1), 0));
}

}  // namespace

TEST_F(CucuTest, AChordEnteringTheOtherCylinderTwiceGivesTwoRegionsInBaseOrder) {
    // y = 2e-5 cos 3x over [-1, 1] against the x axis: both root spans are flat with narrow
    // cones, so the first pair is trimmed at once. The straight's cylinder has the least radius,
    // 10 resabs; the wave is inside it where |cos 3x| <= 1/2, on [-2pi/9, -pi/9] and [pi/9, 2pi/9].
    double const a = 2e-5;
    intcurve wave(cosine_wave(a, 3.0, -1.0, 1.0), 0.0);
    straight axis(position(0, 0, 0), unit_vector(1, 0, 0));
    BOUNDED_CURVE bw(&wave, interval(-1, 1));
    BOUNDED_CURVE bx(&axis, interval(-1, 1));
    CCI cci(&bx, &bw, resabs);
    ASSERT_EQ(cci.base_bcu(), &bw);
    ASSERT_EQ(cci.produce_close_regions(), 1);
    EXPECT_EQ(cci_span_pairs(), 1);
    std::vector<interval> got;
    for (CCI_CLOSE_REGION *r = cci.close_regions(); r; r = r->next)
        got.push_back(interval(r->base_start().t(), r->base_end().t()));
    ASSERT_EQ(got.size(), 2u);
    double const edge = 10 * resabs;
    // Where a |cos 3x| = edge; the trims stop within the root finder's reach of it.
    double const in = acos(edge / a) / 3, out = (PIc - acos(edge / a)) / 3;
    EXPECT_NEAR(got[0].start_pt(), -out, 1e-3);
    EXPECT_NEAR(got[0].end_pt(), -in, 1e-3);
    EXPECT_NEAR(got[1].start_pt(), in, 1e-3);
    EXPECT_NEAR(got[1].end_pt(), out, 1e-3);
    // Each holds one crossing, at x = -+pi/6 where the wave meets the axis.
    cci.process_close_regions();
    std::vector<double> roots;
    for (ROOT *r = cci.first_root(); r; r = r->next())
        roots.push_back(r->t());
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_NEAR(roots[0], -PIc / 6, 1e-6);
    EXPECT_NEAR(roots[1], PIc / 6, 1e-6);
}

TEST_F(CucuTest, RegionEndsOnTheRangeEndsAreBounds) {
    // Straights crossing at the end of the base range, and at its start: the root lies on the
    // bound, and is the range end itself.
    struct row {
        char const *name;
        double lo, hi, root;
    } const rows[] = {
        {"crossing at the end", -1.0, 0.0, 0.0},
        {"crossing at the start", 0.0, 1.0, 0.0},
        {"crossing inside", -1.0, 1.0, 0.0},
    };
    for (auto const &r : rows) {
        // The base is the slanted straight (the second, since both are straights).
        straight flat(position(0, 0, 0), unit_vector(1, 0, 0));
        straight slant(position(0, 0, 0), normalise(vector(1, 1, 0)));
        BOUNDED_CURVE b0(&flat, interval(-2, 2));
        BOUNDED_CURVE b1(&slant, interval(r.lo, r.hi));
        CCI cci(&b0, &b1, resabs);
        ASSERT_EQ(cci.base_bcu(), &b1) << r.name;
        cci.intersect();
        ROOT *root = cci.first_root();
        ASSERT_NE(root, nullptr) << r.name;
        EXPECT_EQ(root->next(), nullptr) << r.name;
        EXPECT_NEAR(root->t(), r.root, resabs) << r.name;
        bool const on_end = r.root == r.lo || r.root == r.hi;
        EXPECT_EQ(root->fval()->is_bound(), on_end) << r.name;
    }
}

TEST_F(CucuTest, TheSubdivisionStopsQuietlyPastItsLimitOfSpanPairs) {
    // Two fast waves, one the other's mirror, y = +-0.1 cos 40x over [-1, 1]: every turn needs
    // its spans halved, and against each other they take more pairs than the limit.
    intcurve up(cosine_wave(0.1, 40.0, -1.0, 1.0, 401), 0.0);
    intcurve down(cosine_wave(-0.1, 40.0, -1.0, 1.0, 401), 0.0);
    BOUNDED_CURVE b0(&up, interval(-1, 1));
    BOUNDED_CURVE b1(&down, interval(-1, 1));
    CCI cci(&b0, &b1, resabs);
    EXPECT_EQ(cci.produce_close_regions(), 1);
    EXPECT_GT(cci_span_pairs(), CCI_MAX_SPAN_PAIRS);
    int const pairs = cci_span_pairs();
    cci.process_close_regions();
    // What was found before the stop is sound: the waves meet where cos 40x = 0.
    int n = 0;
    for (ROOT *r = cci.first_root(); r; r = r->next(), ++n) {
        double const k = (40.0 * r->t() - PIc / 2) / PIc;
        EXPECT_NEAR(k, floor(k + 0.5), 1e-5) << r->t();
    }
    // 25 crossings over [-1, 1]: the search stopped before it found them all, and looked at no
    // more pairs than the ones already begun when it passed the limit.
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 25);
    EXPECT_LT(pairs, CCI_MAX_SPAN_PAIRS + 100);
    // The entry returns what it has, without an error.
    curve_curve_int *recs = nullptr;
    EXPECT_EQ(raised_by([&] { recs = d3_cu_cu_int(up, NULL_REF, down, NULL_REF, 0.0); }), 0);
    zk_delete_cci(recs);
}

namespace {

using obri_test::quartic_bezier;

// The straight through A and B, A at parameter shift, over [lo, hi] of its length.
struct chord_line {
    straight line;
    interval range;
    chord_line(position const &A, position const &B, double shift, double lo, double hi)
        : line(A - shift * normalise(B - A), normalise(B - A)), range(lo + shift, hi + shift) {}
};

// Where the records of a curve against a straight through two of its points, at ta and tb,
// miss those two crossings or hold a point on neither curve; empty when they are right.
std::string chord_crossing_faults(curve const &cu, double ta, double tb, chord_line const &cl) {
    std::string faults;
    for (int line_first = 0; line_first < 2; ++line_first) {
        auto recs = take(line_first ? d3_cu_cu_int(cl.line, cl.range, cu, NULL_REF, 0.0)
                                    : d3_cu_cu_int(cu, NULL_REF, cl.line, cl.range, 0.0));
        for (double t : {ta, tb}) {
            bool found = false;
            for (auto const &r : recs)
                found = found || fabs((line_first ? r.p2 : r.p1) - t) < 1e-8;
            if (!found)
                faults += " missed t=" + std::to_string(t) + (line_first ? " (line first)" : "");
        }
        for (auto const &r : recs) {
            double const tc = line_first ? r.p2 : r.p1, tl = line_first ? r.p1 : r.p2;
            if ((cu.eval_position(tc) - r.point).len() > resabs || (cl.line.eval_position(tl) - r.point).len() > resabs)
                faults += " stray record at t=" + std::to_string(tc);
        }
    }
    return faults;
}

}  // namespace

// A straight through two points of a quartic crossing it at about 80 degrees: the curve passes
// through the straight's axis, where the distance from that axis has a corner; the search must
// keep the piece on both sides of it.
TEST_F(CucuTest, StraightThroughTwoPointsOfAQuarticCrossesAtBoth) {
    intcurve q(obri_test::axis_crossing_quartic(), 0.0);
    double const ta = obri_test::quartic_ta, tb = obri_test::quartic_tb;
    position const A = q.eval_position(ta), B = q.eval_position(tb);
    // The root at A, and moved along the straight (0.1 happened to work before).
    for (double shift : {0.0, 0.05, 0.1}) {
        chord_line const cl(A, B, shift, -0.38019177563364864, 0.63487694333005829);
        EXPECT_EQ(chord_crossing_faults(q, ta, tb, cl), "") << "shift " << shift;
    }
}

// Straights through two points of random quartics and of random cubic splines of several
// spans, their roots anywhere along them: both crossings are always found.
TEST_F(CucuTest, StraightsThroughTwoPointsOfRandomCurvesCrossAtBoth) {
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    auto uniform = [&seed](double lo, double hi) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * (double)(seed >> 11) / 9007199254740992.0;
    };
    auto rand_point = [&] { return position(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)); };
    int tried = 0;
    for (int k = 0; k < 300; ++k) {
        double const a = uniform(-1, 0), b = a + uniform(0.3, 2);
        bs3_curve bs;
        if (k % 2 == 0) {
            position pts[5];
            for (position &p : pts)
                p = rand_point();
            bs = quartic_bezier(pts, a, b);
        } else {
            position pts[6];
            for (position &p : pts)
                p = rand_point();
            double const m0 = a + (b - a) / 3, m1 = a + 2 * (b - a) / 3;
            double const knots[10] = {a, a, a, a, m0, m1, b, b, b, b};
            bs = bs3_curve_from_ctrlpts(3, 0, 0, 0, 6, pts, nullptr, 0.0, 10, knots, 0.0);
        }
        intcurve cu(bs, 0.0);
        double ta = uniform(a, b), tb = uniform(a, b);
        if (ta > tb)
            std::swap(ta, tb);
        position const A = cu.eval_position(ta), B = cu.eval_position(tb);
        double const len = (B - A).len();
        if (tb - ta < 0.05 * (b - a) || len < 0.05)
            continue;
        // Crossings clear of tangency: the straight is at least 10 degrees off the curve there.
        unit_vector const d = normalise(B - A);
        bool grazing = false;
        for (double t : {ta, tb})
            grazing = grazing || fabs(normalise(cu.eval_deriv(t)) % d) > cos(10 * PIc / 180);
        if (grazing)
            continue;
        ++tried;
        chord_line const cl(A, B, uniform(-1, 1), -uniform(0.01, 0.5), len + uniform(0.01, 0.5));
        EXPECT_EQ(chord_crossing_faults(cu, ta, tb, cl), "") << "case " << k;
    }
    EXPECT_GT(tried, 100);
}
