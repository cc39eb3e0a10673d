// Ellipses and circles: evaluation, parameters, feet, bounds, cones, extremes, arc lengths.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/law/law.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

// An ellipse tilted out of the coordinate planes: A = 3, B = 1.5.
ellipse tilted() {
    unit_vector n = normalise(vector(1.0, 2.0, 2.0));
    vector major = 3.0 * normalise(vector(2.0, -1.0, 0.0));
    return ellipse(position(1.0, -1.0, 2.0), n, major, 0.5);
}

ellipse circle(double r) { return ellipse(position(0.0, 0.0, 0.0), z_axis, vector(r, 0.0, 0.0), 1.0); }

// The point at t from the axes, computed here: centre + A cos t u + B sin t w.
position point_at(ellipse const &e, double t) {
    vector w = e.radius_ratio * (e.normal * e.major_axis);
    return e.centre + cos(t) * e.major_axis + sin(t) * w;
}

// The nearest of many samples of the whole ellipse to P (a second method for feet).
double nearest_sample(ellipse const &e, position const &P) {
    double best = 1e300, best_t = 0.0;
    for (int i = 0; i < 200000; ++i) {
        double t = -PI + TWO_PI * i / 200000.0;
        double d = (point_at(e, t) - P).len();
        if (d < best) {
            best = d;
            best_t = t;
        }
    }
    return best_t;
}

}  // namespace

class Ellipse : public CurveTest {};

TEST_F(Ellipse, DerivativesOfEveryOrderFollowTheQuarterTurnCycle) {
    ellipse e = tilted();
    vector w = e.minor_axis();
    for (double t : {-2.5, 0.0, 0.8, 3.0}) {
        position P(0.0, 0.0, 0.0);
        vector d[8];
        vector *slots[8];
        for (int i = 0; i < 8; ++i)
            slots[i] = &d[i];
        EXPECT_EQ(e.evaluate(t, P, slots, 8), 8);
        expect_near(P, point_at(e, t), 1e-14);
        for (int k = 1; k <= 8; ++k) {
            // The k-th derivative of cos and sin: a shift by k quarter turns.
            vector expect = cos(t + k * HALF_PI_FULL) * e.major_axis + sin(t + k * HALF_PI_FULL) * w;
            expect_near(d[k - 1], expect, 1e-13, "evaluate");
        }
        vector D1, D2;
        e.eval(t, P, D1, D2);
        expect_near(D1, d[0], 1e-15);
        expect_near(D2, d[1], 1e-15);
        // Against central differences of positions.
        double h = 1e-5;
        expect_near(D1, (point_at(e, t + h) - point_at(e, t - h)) / (2 * h), 1e-8, "difference");
    }
}

TEST_F(Ellipse, RepeatedEvalServesOnlyTheEllipseItWasMadeFor) {
    ellipse a = tilted();
    ellipse b = circle(2.0);
    for (int round = 0; round < 3; ++round) {
        double t = 0.3 + round;
        position Pa, Pb;
        a.eval(t, Pa, NULL_REF, NULL_REF, round == 0 ? 0 : 1);
        b.eval(t, Pb, NULL_REF, NULL_REF, 1);
        expect_near(Pa, point_at(a, t), 1e-14, "first");
        expect_near(Pb, point_at(b, t), 1e-14, "second");
    }
    // A changed ellipse is not served from its old axis either.
    a.eval(0.5, NULL_REF);
    a *= rotate_transf(1.0, vector(0.0, 1.0, 0.0));
    position P;
    a.eval(0.5, P, NULL_REF, NULL_REF, 1);
    expect_near(P, point_at(a, 0.5), 1e-14);
}

// The kept axis belongs to each ellipse and follows direct writes of its data and copies.
TEST_F(Ellipse, KeptAxisFollowsWritesAndCopies) {
    struct change {
        char const *what;
        void (*apply)(ellipse &);
    };
    change const changes[] = {
        {"ratio written", [](ellipse &e) { e.radius_ratio = 0.25; }},
        {"major axis written", [](ellipse &e) { e.major_axis = vector(0.0, 3.0, 0.0); }},
        {"normal written", [](ellipse &e) { e.normal = normalise(vector(1.0, 0.0, 1.0)); }},
        {"negated", [](ellipse &e) { e.negate(); }},
        {"assigned", [](ellipse &e) { e = circle(5.0); }},
    };
    for (change const &c : changes) {
        ellipse e = tilted();
        e.eval(0.4, NULL_REF, NULL_REF, NULL_REF, 1);
        ellipse kept_copy = e;
        c.apply(e);
        for (double t : {-2.0, 0.4, 1.3, 3.0}) {
            position P, Q;
            e.eval(t, P, NULL_REF, NULL_REF, 1);
            kept_copy.eval(t, Q, NULL_REF, NULL_REF, 1);
            expect_near(P, point_at(e, t), 1e-14, c.what);
            expect_near(Q, point_at(tilted(), t), 1e-14, c.what);
        }
    }
}

TEST_F(Ellipse, ParametersAndThePrincipalWindow) {
    ellipse e = tilted();
    for (double t : {-3.0, -1.0, 0.0, 0.5, 2.9})
        EXPECT_NEAR(e.param(point_at(e, t)), t, 1e-12) << t;
    // The centre lies at a quarter turn: atan2 of a positive value over 0.
    EXPECT_DOUBLE_EQ(e.param(e.centre), atan2(1.0, 0.0));
    // The window is [-π, π) with both edges lowered by resnor.
    ellipse c = circle(1.0);
    EXPECT_NEAR(c.param(position(-1.0, 0.0, 0.0)), -PI, 1e-12);
    EXPECT_NEAR(c.param(point_at(c, PI - 0.5 * resnor)), -PI - 0.5 * resnor, 1e-12);
    EXPECT_NEAR(c.param(point_at(c, PI - 2.0 * resnor)), PI - 2.0 * resnor, 1e-12);
    EXPECT_NEAR(c.param(point_at(c, -PI + 0.5 * resnor)), -PI + 0.5 * resnor, 1e-12);
    // With a guess and no finite range, the value nearest the guess.
    EXPECT_NEAR(c.param(point_at(c, 0.5), 6.0), 0.5 + TWO_PI, 1e-12);
    // With a finite range the window is centred on it.
    ellipse arc = circle(1.0);
    arc.limit(interval(2.0, 4.0));
    EXPECT_NEAR(arc.param(point_at(arc, 3.5)), 3.5, 1e-12);
    EXPECT_NEAR(arc.principal_param(-3.0), -3.0 + TWO_PI, 1e-15);
}

TEST_F(Ellipse, DirectionAndCurvatureAtPoints) {
    ellipse e = tilted();
    for (double t : {-2.0, 0.0, 1.0, 2.5}) {
        position P = point_at(e, t);
        expect_near(e.point_direction(P), e.eval_direction(t), 1e-12);
        expect_near(e.point_curvature(P), e.eval_curvature(t), 1e-12);
    }
    // The curvature at the end of the major axis is A / B², pointing to the centre.
    vector k = e.point_curvature(point_at(e, 0.0));
    EXPECT_NEAR(k.len(), 3.0 / (1.5 * 1.5), 1e-12);
    EXPECT_LT(k % e.major_axis, 0.0);
    expect_near(e.point_direction(e.centre), null_unitvec, 0.0);
    expect_near(e.point_curvature(e.centre), null_vector, 0.0);
}

TEST_F(Ellipse, FeetOfTrueEllipses) {
    ellipse e = tilted();
    position const points[] = {position(5.0, 1.0, -2.0), position(1.2, -0.8, 2.1), position(-3.0, 0.0, 4.0),
                               point_at(e, 2.0) + 0.3 * e.normal};
    for (position const &P : points) {
        position foot;
        unit_vector tangent;
        vector curvature;
        parameter t = 0.0;
        e.point_perp(P, foot, tangent, curvature, NULL_REF, t);
        expect_near(foot, point_at(e, t), 1e-12, "foot on the curve");
        EXPECT_NEAR((P - foot) % tangent, 0.0, 1e-9);
        EXPECT_NEAR(double(t), nearest_sample(e, P), 1e-4);
        EXPECT_GE(double(t), -PI - resnor);
        EXPECT_LT(double(t), PI);
        expect_near(curvature, e.eval_curvature(t), 1e-10);
        // From a guess near the answer the same foot, the parameter kept near the guess.
        parameter t2 = 0.0;
        e.point_perp(P, foot, NULL_REF, double(t) + TWO_PI + 0.01, t2);
        EXPECT_NEAR(double(t2), double(t) + TWO_PI, 1e-9);
    }
}

TEST_F(Ellipse, FeetFromTheAxis) {
    ellipse c = circle(2.0);
    parameter t = 0.0;
    position foot;
    c.point_perp(c.centre, foot, 0.7, t);
    EXPECT_DOUBLE_EQ(double(t), 0.7);
    expect_near(foot, point_at(c, 0.7), 1e-14);
    ellipse e = tilted();
    e.point_perp(e.centre + 2.0 * e.normal, foot, 0.1, t);
    EXPECT_DOUBLE_EQ(double(t), 0.0);
    expect_near(foot, point_at(e, 0.0), 1e-14);
    e.point_perp(e.centre, foot, NULL_REF, t);
    EXPECT_NEAR(double(t), HALF_PI, 1e-15);
}

TEST_F(Ellipse, FeetOfCircles) {
    ellipse c = circle(2.0);
    position foot;
    unit_vector tangent;
    vector curvature;
    parameter t = 0.0;
    c.point_perp(position(3.0, 3.0, 1.0), foot, tangent, curvature, NULL_REF, t);
    expect_near(foot, position(sqrt(2.0), sqrt(2.0), 0.0), 1e-14);
    EXPECT_NEAR(double(t), PI / 4, 1e-12);
    expect_near(curvature, vector(-sqrt(2.0), -sqrt(2.0), 0.0) / 4.0, 1e-14);
    expect_near(tangent, normalise(vector(-1.0, 1.0, 0.0)), 1e-14);
    // Subsetted to [0, 1]: the point at angle 2 has its foot at the arc's end.
    ellipse arc = circle(1.0);
    arc.limit(interval(0.0, 1.0));
    arc.point_perp(point_at(arc, 2.0), foot, tangent, curvature, NULL_REF, t);
    EXPECT_DOUBLE_EQ(double(t), 1.0);
    expect_near(foot, point_at(arc, 1.0), 1e-14);
    // Only the opposite point is in the range, but it is the farthest point of the arc: the
    // nearest are its ends, at |P - Q|^2 = 1.25 + cos(angle from 0.5), smallest at 0 and 1.
    position P = point_at(arc, 0.5 + PI) * 0.5;
    arc.point_perp(P, foot, NULL_REF, t);
    EXPECT_TRUE(double(t) == 0.0 || double(t) == 1.0) << double(t);
    EXPECT_NEAR((foot - P).len(), sqrt(1.25 + cos(0.5)), 1e-12);
    // A guess picks the nearer of the point and its opposite in parameter.
    c.point_perp(position(2.0, 0.0, 0.0), foot, PI - 0.2, t);
    EXPECT_NEAR(double(t), PI, 1e-12);
    expect_near(foot, position(-2.0, 0.0, 0.0), 1e-12);
}

// A circle limited to a whole turn reaches its start point at both ends of the range: a guess
// at either end finds the foot there, not the opposite point nearer in parameter.
TEST_F(Ellipse, WholeTurnRangeFootNearGuessAtEitherEnd) {
    for (double lo : {-2.0 * PI, 0.0, -PI}) {
        ellipse c = circle(2.0);
        c.limit(interval(lo, lo + TWO_PI));
        position const P = point_at(c, lo);
        for (double g : {lo, lo + TWO_PI, lo + 1e-9, lo + TWO_PI - 1e-9}) {
            position foot;
            parameter t = 0.0;
            c.point_perp(P, foot, NULL_REF, g, t);
            expect_near(foot, P, 1e-12);
            EXPECT_NEAR(double(t), fabs(g - lo) < 1.0 ? lo : lo + TWO_PI, 1e-12) << lo << " " << g;
        }
    }
}

TEST_F(Ellipse, ReflectionAndNegationKeepPoints) {
    ellipse e = tilted();
    transf R = reflect_transf(vector(1.0, 0.0, 0.0));
    ellipse m = e * R;
    for (double t : {-1.0, 0.4, 2.0})
        expect_near(m.eval_position(t), point_at(e, t) * R, 1e-13);
    ellipse r = -e;
    for (double t : {-1.0, 0.4, 2.0})
        EXPECT_NEAR(r.param(point_at(e, t)), -t, 1e-12);
    ellipse arc = e;
    arc.limit(interval(0.0, 1.0));
    EXPECT_TRUE((-arc).param_range() == interval(-1.0, 0.0));
}

TEST_F(Ellipse, RangesAndClosure) {
    ellipse e = tilted();
    EXPECT_TRUE(e.periodic());
    EXPECT_TRUE(e.closed());
    EXPECT_EQ(e.param_period(), TWO_PI);
    EXPECT_TRUE(e.param_range() == interval(-PI, PI));
    e.limit(interval(0.0, 1.0));
    EXPECT_FALSE(e.periodic());
    EXPECT_FALSE(e.closed());
    EXPECT_EQ(e.param_period(), 0.0);
    EXPECT_TRUE(e.param_range() == interval(0.0, 1.0));
    EXPECT_FALSE(e.undef());
    EXPECT_TRUE(ellipse().undef());
    EXPECT_EQ(e.accurate_derivs(), 9999);
}

TEST_F(Ellipse, EqualityNeedsExactlyEqualRatios) {
    ellipse a = tilted();
    ellipse b = a;
    EXPECT_TRUE(a == b);
    b.radius_ratio = 0.5 + 1e-15;
    EXPECT_FALSE(a == b);
    ellipse c = a;
    c.major_axis += vector(0.5e-6, 0.0, 0.0);
    EXPECT_TRUE(a == c);
    c.param_off = 3.0;
    EXPECT_TRUE(a == c);
}

TEST_F(Ellipse, ExtremesInADirection) {
    ellipse e = tilted();
    EXPECT_EQ(e.find_extrema(e.normal), nullptr);
    unit_vector along = normalise(e.major_axis);
    curve_extremum *list = e.find_extrema(along);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->next, nullptr);
    EXPECT_LT(double(list->param), double(list->next->param));
    EXPECT_NEAR(list->next->param - list->param, PI, 1e-12);
    EXPECT_EQ(list->type, extremum_minimum);  // at -π
    EXPECT_EQ(list->next->type, extremum_maximum);
    delete_curve_extrema(list);
    // Along any direction: the extremes of the projection, found by sampling.
    unit_vector dir = normalise(vector(0.3, -0.7, 0.2));
    vector const &d = dir;
    list = e.find_extrema(dir);
    ASSERT_NE(list, nullptr);
    for (curve_extremum *x = list; x; x = x->next) {
        double here = point_at(e, x->param) % d;
        double eps = 1e-3;
        double side = x->type == extremum_maximum ? -1.0 : 1.0;
        EXPECT_GT(side * (point_at(e, x->param + eps) % d - here), 0.0);
        EXPECT_GT(side * (point_at(e, x->param - eps) % d - here), 0.0);
    }
    delete_curve_extrema(list);
    // Only those inside the subset range.
    ellipse arc = tilted();
    arc.limit(interval(-1.0, 1.0));
    list = arc.find_extrema(along);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_NEAR(double(list->param), 0.0, 1e-12);
    delete_curve_extrema(list);
}

TEST_F(Ellipse, BoundsHoldEverySample) {
    ellipse e = tilted();
    struct row {
        interval range;
        bool given;
    } const rows[] = {{unbounded_interval(), false}, {interval(0.2, 1.7), true}, {interval(-3.0, 2.5), true}};
    for (row const &r : rows) {
        interval const &none = NULL_REF;
        box b = e.bound(r.given ? r.range : none);
        double lo = r.given ? r.range.start_pt() : -PI, hi = r.given ? r.range.end_pt() : PI;
        position mn(1e300, 1e300, 1e300), mx(-1e300, -1e300, -1e300);
        for (int i = 0; i <= 20000; ++i) {
            position p = point_at(e, lo + (hi - lo) * i / 20000.0);
            for (int k = 0; k < 3; ++k) {
                mn.set_coordinate(k, fmin(mn.coordinate(k), p.coordinate(k)));
                mx.set_coordinate(k, fmax(mx.coordinate(k), p.coordinate(k)));
            }
        }
        // Tight: the sampled box within the sampling error.
        expect_near(b.low(), mn, 1e-6, "low");
        expect_near(b.high(), mx, 1e-6, "high");
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(b.low().coordinate(k), mn.coordinate(k) + 1e-12);
            EXPECT_GE(b.high().coordinate(k), mx.coordinate(k) - 1e-12);
        }
    }
    // Between two points; and under a transform.
    box half = e.bound(point_at(e, 0.0), point_at(e, PI / 2));
    box direct = e.bound(interval(0.0, PI / 2));
    expect_near(half.low(), direct.low(), 1e-12);
    expect_near(half.high(), direct.high(), 1e-12);
    // From a later point to an earlier one the arc runs on through the seam at π.
    box wrapped = e.bound(point_at(e, 2.5), point_at(e, -2.5));
    box through = e.bound(interval(2.5, TWO_PI - 2.5));
    expect_near(wrapped.low(), through.low(), 1e-12);
    expect_near(wrapped.high(), through.high(), 1e-12);
    EXPECT_TRUE(point_at(e, PI) << enlarge_box(wrapped, 1e-12));
    transf T = translate_transf(vector(10.0, 0.0, 0.0));
    box moved = e.bound(interval(0.0, 1.0), T);
    expect_near(moved.low(), e.bound(interval(0.0, 1.0)).low() + vector(10.0, 0.0, 0.0), 1e-12);
}

TEST_F(Ellipse, TangentCones) {
    ellipse whole = circle(1.0);
    EXPECT_EQ(whole.tangent_cone(NULL_REF).angle, PI);
    EXPECT_EQ(whole.tangent_cone(interval(0.0, 7.0)).angle, PI);
    ellipse quarter = circle(1.0);
    quarter.limit(interval(0.0, PI / 2));
    curve_tancone cone = quarter.tangent_cone(NULL_REF);
    EXPECT_NEAR(cone.angle, PI / 4, 1e-12);
    expect_near(cone.axis, quarter.eval_direction(PI / 4), 1e-12);
    EXPECT_EQ(cone.approx_flag, 0);
    // A long arc of an ellipse: every tangent lies within the cone.
    ellipse e = tilted();
    curve_tancone big = e.tangent_cone(interval(-1.0, 3.5));
    EXPECT_GT(big.angle, PI / 2);
    for (double t = -1.0; t <= 3.5; t += 0.01)
        EXPECT_GE(e.eval_direction(t) % big.axis, cos(big.angle) - 1e-12) << t;
    EXPECT_EQ(e.tangent_cone(interval()).angle, 0.0);
}

TEST_F(Ellipse, EnclosingCylinderOfAnArc) {
    ellipse c = circle(2.0);
    interval arc(0.3, 1.9);
    curve_boundcyl cyl = c.enclosing_cylinder(arc);
    for (double t = 0.3; t <= 1.9; t += 0.01) {
        vector d = point_at(c, t) - cyl.root_point();
        vector across = d - (d % cyl.axis()) * cyl.axis();
        EXPECT_LE(across.len(), cyl.radius() + 1e-12) << t;
    }
    expect_near(cyl.axis(), c.eval_direction(1.1), 1e-12);
    EXPECT_NEAR(cyl.radius(), 2.0 * (1.0 - cos(0.8)) / 2.0, 1e-14);
}

TEST_F(Ellipse, PointTests) {
    ellipse e = tilted();
    for (double t : {-2.0, 0.3, 3.0}) {
        parameter got = 0.0;
        EXPECT_EQ(e.test_point_tol(point_at(e, t), 0.0, NULL_REF, got), 1);
        EXPECT_NEAR(double(got), t, 1e-9);
        EXPECT_EQ(e.test_point(point_at(e, t) + 2e-6 * e.normal), 0);
        EXPECT_EQ(e.test_point_tol(point_at(e, t) + 2e-6 * e.normal, 1e-5), 1);
    }
    ellipse c = circle(2.0);
    EXPECT_EQ(c.test_point(position(0.0, 2.0 + 0.5e-6, 0.0)), 1);
    EXPECT_EQ(c.test_point(position(0.0, 2.0 + 2e-6, 0.0)), 0);
    ellipse arc = tilted();
    arc.limit(interval(0.0, 1.0));
    EXPECT_EQ(arc.test_point(point_at(arc, 0.5)), 1);
    EXPECT_EQ(arc.test_point(point_at(arc, 2.0)), 0);
}

TEST_F(Ellipse, ArcLengthsOfCircles) {
    ellipse c = circle(2.0);
    EXPECT_NEAR(c.length(0.0, PI), TWO_PI, 1e-14);
    EXPECT_NEAR(c.length_param(0.0, TWO_PI), PI, 1e-14);
    EXPECT_NEAR(c.length(1.0, 0.5), -1.0, 1e-14);
}

TEST_F(Ellipse, ArcLengthsOfEllipsesKeepTheirRelations) {
    ellipse e(position(0.0, 0.0, 0.0), z_axis, vector(2.0, 0.0, 0.0), 0.5);
    double whole = e.length(-PI, PI);
    EXPECT_NEAR(whole, 2.0 * e.length(-PI / 2, PI / 2), 1e-12);
    // Symmetry and additivity.
    EXPECT_NEAR(e.length(0.0, 0.7), e.length(-0.7, 0.0), 1e-12);
    EXPECT_NEAR(e.length(0.0, 0.7) + e.length(0.7, 2.6), e.length(0.0, 2.6), 1e-12);
    EXPECT_NEAR(e.length(2.6, 0.0), -e.length(0.0, 2.6), 1e-12);
    // Between the chord and the arc of a half turn's points: longer than the minor-axis chords.
    EXPECT_GT(e.length(0.0, PI), 4.0);
    EXPECT_LT(e.length(0.0, PI), 2.0 * PI);
    // length_param inverts length, from several bases and for lengths beyond half a turn.
    for (double base : {0.0, 0.4, -2.0})
        for (double len : {0.3, 2.0, -1.5, 5.0}) {
            double t = e.length_param(base, len);
            EXPECT_NEAR(e.length(base, t), len, 1e-5) << base << " " << len;
        }
    // After an ellipse of another ratio the answer is the one of a repeated call.
    ellipse other(position(0.0, 0.0, 0.0), z_axis, vector(1.0, 0.0, 0.0), 0.2);
    double first = e.length_param(0.3, 1.0);
    double again = e.length_param(0.3, 1.0);
    other.length_param(0.3, 1.0);
    double after_other = e.length_param(0.3, 1.0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(after_other, again);
}

TEST_F(Ellipse, FootGivesUpAfterItsSixAttempts) {
    // With no distance tolerance no iteration can converge.
    double const saved = resabs;
    resabs = 0.0;
    ellipse e = tilted();
    position foot;
    int got = trapped([&] { e.point_perp(position(5.0, 1.0, -2.0), foot, 0.3, NULL_REF); });
    int without_guess = trapped([&] { e.point_perp(position(5.0, 1.0, -2.0), foot); });
    resabs = saved;
    EXPECT_EQ(got, intcur_error("ITER_LIMIT_CUR"));
    EXPECT_EQ(without_guess, intcur_error("ITER_LIMIT_CUR"));
}
