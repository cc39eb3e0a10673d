/*
 * Checks bounded curves against geometry known in closed form: lines, ellipses and a flat helix
 * are wrapped over an interval, then asked for ends, periodicity, marched points, spans and
 * distances. The wrapper takes the curve's address, and each test keeps the curve in a local
 * declared before it. The span test walks the tree down from the root, splitting a span before
 * looking at its halves. The marching tests own the array that march() returns and delete it
 * themselves.
 */
#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "tests/kernel/bounded/bounded_test_support.h"

using namespace bounded_test;

namespace {

ellipse unit_circle() { return ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0); }

bool in_box(box const &b, position const &p, double tol) {
    position lo = b.low(), hi = b.high();
    for (int i = 0; i < 3; ++i)
        if (p.coordinate(i) < lo.coordinate(i) - tol || p.coordinate(i) > hi.coordinate(i) + tol)
            return false;
    return true;
}

// Every span down to the given depth holds its sampled points and tangents.
void check_spans(SPAN *s, curve const &c, int depth) {
    interval r = s->range();
    box const &b = s->bx();
    curve_boundcyl const &cyl = s->bounding_cylinder();
    double const upper = s->cone_angle_upper();
    unit_vector const axis = s->cone_axis();
    for (int i = 0; i <= 20; ++i) {
        double const t = r.interpolate(i / 20.0);
        position p = c.eval_position(t);
        EXPECT_TRUE(in_box(b, p, 1e-9)) << t;
        vector off = p - cyl.root_point();
        // Taking away the part of off along the axis leaves its distance from the axis: with off =
        // (3, 4, 0) and the x axis, 4 remains.
        double const across = (off - (off % cyl.axis()) * cyl.axis()).len();
        EXPECT_LE(across, cyl.radius() + 1e-9) << t;
        // A cone capped at a right angle bounds nothing beyond it.
        if (upper < HALF_PI_FULL) {
            unit_vector tan = c.eval_direction(t);
            // The dot product of two unit vectors is the cosine of their angle, so an angle of at
            // most upper means a product of at least cos(upper).
            EXPECT_GE(tan % axis, cos(upper) - 1e-9) << t;
        }
    }
    EXPECT_LE(upper, 1.5707963267948966);
    if (depth > 0) {
        // The halves are read only after subdivide() returns 1; a failed ASSERT leaves just this
        // call, and the calling level carries on.
        ASSERT_EQ(s->subdivide(), 1);
        EXPECT_EQ(s->sub_span0()->start_cvec(), s->start_cvec());
        EXPECT_EQ(s->sub_span0()->end_cvec(), s->sub_span1()->start_cvec());
        check_spans(s->sub_span0(), c, depth - 1);
        check_spans(s->sub_span1(), c, depth - 1);
    }
}

}  // namespace

TEST_F(BoundedTest, EmptyRangeBecomesCurveRangeInLargeBox) {
    straight line(position(0, 0, 0), x_axis);
    BOUNDED_CURVE bc(&line, interval());
    EXPECT_NEAR(bc.start(), -1e5, 1e-6);
    EXPECT_NEAR(bc.end(), 1e5, 1e-6);
}

TEST_F(BoundedTest, PeriodicOnlyOverAWholePeriod) {
    ellipse circle = unit_circle();
    EXPECT_EQ(BOUNDED_CURVE(&circle, interval(0.0, TWO_PI)).periodic(), 1);
    EXPECT_EQ(BOUNDED_CURVE(&circle, interval(0.0, PI)).periodic(), 0);
}

TEST_F(BoundedTest, MarchLineGivesEnds) {
    straight line(position(1, 0, 0), y_axis);
    BOUNDED_CURVE bc(&line, interval(-2.0, 3.0));
    int n = 0;
    CVEC_ARRAY *a = bc.march(n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ((*a)[0].t(), -2.0);
    EXPECT_EQ((*a)[1].t(), 3.0);
    delete a;
}

TEST_F(BoundedTest, MarchCircleLimitsTurning) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-PI, PI));
    int n = 0;
    CVEC_ARRAY *a = bc.march(n);
    // acos(0.92) is about 0.403, and steps are held to 0.4 below; 2 pi / 0.4 = 15.7, so a full
    // turn needs at least 16 steps.
    ASSERT_GE(n, 16);
    EXPECT_EQ((*a)[0].t(), -PI);
    EXPECT_EQ((*a)[n - 1].t(), PI);
    for (int i = 0; i + 1 < n; ++i) {
        // Unit tangents of the circle in closed form.
        double const t0 = (*a)[i].t(), t1 = (*a)[i + 1].t();
        EXPECT_LT(t0, t1);
        EXPECT_GE(-sin(t0) * -sin(t1) + cos(t0) * cos(t1), 0.92 - 1e-12) << i;
        EXPECT_LE(t1 - t0, 0.4 + 1e-9);
    }
    delete a;
}

TEST_F(BoundedTest, MarchArrayGrowsByHundreds) {
    helix_curve h(1.0, 0.0, interval(0.0, 100.0));  // a circle wound many times
    BOUNDED_CURVE bc(&h, interval(0.0, 100.0));
    int n = 0;
    CVEC_ARRAY *a = bc.march(n);
    ASSERT_GT(n, 201);
    int grows = 0;
    // Replays the growth rule: one more hundred after indices 99, 199 and so on. With n = 250, m
    // stops at 248, two growths are counted and size() is 300, which is room held and not points
    // stored.
    for (int m = 0; m < n - 1; ++m)
        if (m % 100 == 99)
            ++grows;
    EXPECT_EQ(a->size(), 100 + 100 * grows);
    for (int i = 0; i + 1 < n; ++i)
        EXPECT_LT((*a)[i].t(), (*a)[i + 1].t()) << i;
    EXPECT_EQ((*a)[n - 1].t(), 100.0);
    delete a;
}

TEST_F(BoundedTest, SpansHoldTheirPieces) {
    straight line(position(1, 2, 3), normalise(vector(1, -2, 0.5)), 1.5);
    ellipse circle = unit_circle();
    ellipse flat(position(1, -1, 2), normalise(vector(0, 1, 1)), vector(3, 0, 0), 0.4);
    struct Case {
        curve const *c;
        interval r;
    } const cases[] = {{&line, interval(-1.0, 4.0)}, {&circle, interval(-PI, PI)}, {&flat, interval(-1.0, 2.5)}};
    for (Case const &k : cases) {
        BOUNDED_CURVE bc(k.c, k.r);
        // Depth 3 visits 1 + 2 + 4 + 8 = 15 spans per curve.
        check_spans(bc.root(), *k.c, 3);
    }
}

TEST_F(BoundedTest, EllipseEstimateWithinHalfTurnOfMid) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(4.0, 6.0));
    double const m = 5.0;
    // Angles repeat every 2 pi, and the estimate must pick the copy within pi of 5: a = 0 gives
    // 6.283 and a = 1 gives 7.283, while 2 and 3 stay as they are.
    for (double a : {0.0, 1.0, 2.0, 3.0, -2.5}) {
        double const e = bc.root()->estimate_parm(position(2 * cos(a), 2 * sin(a), 0.3));
        EXPECT_LE(fabs(e - m), PI) << a;
        EXPECT_NEAR(cos(e), cos(a), 1e-12);
        EXPECT_NEAR(sin(e), sin(a), 1e-12);
    }
}

TEST_F(BoundedTest, DistanceMatchesClosedForm) {
    straight line(position(0, 0, 0), x_axis);
    BOUNDED_CURVE bl(&line, interval(-1.0, 5.0));
    double d = 0, t = 0;
    EXPECT_EQ(bl.distance(position(2.0, 3.0, 4.0), d, t, resabs), 1);
    EXPECT_NEAR(d, 5.0, 1e-6);
    EXPECT_NEAR(t, 2.0, 1e-6);
    // The foot at x = 7 lies past the end, so the result is 0 and t is held at the limit 5.
    EXPECT_EQ(bl.distance(position(7.0, 1.0, 0.0), d, t, resabs), 0);
    EXPECT_NEAR(t, 5.0, 1e-12);

    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    EXPECT_EQ(bc.distance(position(-1.0, 3.0, 2.0), d, t, resabs), 1);
    EXPECT_NEAR(t, atan2(3.0, -1.0), 1e-6);
    EXPECT_NEAR(d, sqrt((sqrt(10.0) - 1) * (sqrt(10.0) - 1) + 4.0), 1e-6);

    double pd = 0, pt = 0;
    // The foot is exactly at the start, x = -1, and still gives 0; a foot strictly inside gives 1.
    EXPECT_EQ(_BCU_point_min_distance(bl, position(-1.0, 2.0, 0.0), &pd, &pt), 0);
    EXPECT_EQ(_BCU_point_min_distance(bl, position(1.0, 2.0, 0.0), &pd, &pt), 1);
    EXPECT_NEAR(pd, 2.0, 1e-12);
}
