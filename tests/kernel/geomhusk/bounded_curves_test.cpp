// Bounded curves: the range rules, the parameters brought into the range, picking against the
// point nearest a ray worked out by hand or by a second method, splitting and moving the ends,
// the arc constructors, the bounded curve of an edge and the edges made from bounded curves.

#include "kernel/geomhusk/bounded_curves.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <string>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/geomhusk/pick_ray.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using entity_test::operation;

class BoundedCurves : public TrappedModellerTest {};

bool near(position const &a, position const &b, double tol = 1e-9) { return (a - b).len() < tol; }

// The quadratic B-spline (2t, 4t(1 - t), 0) over [0, 1].
intcurve parabola() {
    // Three control points and knots repeated three times at both ends make the curve start at (0,
    // 0, 0) and end at (2, 0, 0); the middle control point only pulls it upward, to (1, 1, 0) at t
    // = 0.5.
    position P[3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    double k[6] = {0, 0, 0, 1, 1, 1};
    return intcurve(bs3_curve_from_ctrlpts(2, 0, 0, 0, 3, P, nullptr, 1e-6, 6, k, 1e-10), 0.0);
}

// The parameter of the curve point nearest the line (p, d) by dense sampling.
double nearest_by_sampling(bounded_curve const &bc, pick_ray const &ray) {
    // Starting from 1e300 lets the first sample win, and the strict comparison keeps the earlier
    // of two equal ones. Neighbouring samples lie 1/200000 of the range apart, 5e-6 for the range
    // [0, 1], which limits how closely a result can be compared with this one.
    double best_t = bc.get_start_param(), best = 1e300;
    int const n = 200000;
    for (int i = 0; i <= n; ++i) {
        double t = bc.param_from_01(i / (double)n);
        double d = ray.distance_to(bc.eval_position(t));
        if (d < best) {
            best = d;
            best_t = t;
        }
    }
    return best_t;
}

std::string stderr_of(std::function<void()> f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

TEST_F(BoundedCurves, RangeRules) {
    {
        // Held outside the lambda so that the line outlives the capture and its range can be read.
        // Equal ends give a length of zero, which is reported on stderr, and the range falls back
        // to 0 to 1.
        std::unique_ptr<bounded_line> line;
        std::string err = stderr_of([&] { line.reset(new bounded_line(position(1, 2, 3), position(1, 2, 3))); });
        EXPECT_EQ(err, "zero length curve in set_parameter_range\n");
        EXPECT_EQ(line->get_start_param(), 0.0);
        EXPECT_EQ(line->get_end_param(), 1.0);
    }
    {
        bounded_line line(position(0, 0, 0), position(2, 0, 0));
        // Taken before the range changes, because a range given backwards turns the curve round.
        // The line runs by length, so the old parameter 1, the point (1, 0, 0), becomes -1 and is
        // now the start.
        position at_one = line.eval_position(1.0);
        line.set_parameter_range(1.0, 0.0);
        EXPECT_EQ(line.get_start_param(), -1.0);
        EXPECT_EQ(line.get_end_param(), 0.0);
        EXPECT_TRUE(near(line.get_start_pt(), at_one));
        EXPECT_TRUE(near(line.get_end_pt(), position(0, 0, 0)));
    }
    // A whole circle from equal ends, after the end is mapped into the circle's range.
    struct {
        // The start is brought between -PI and PI and the end follows one period later: 4.0
        // becomes about -2.283 and the range ends at 4.0. The other two already lie inside and
        // stay.
        double a, start;
    } const circles[] = {{1.0, 1.0}, {4.0, 4.0 - TWO_PI}, {-3.0, -3.0}};
    for (auto const &c : circles) {
        bounded_arc arc;
        arc.set_parameter_range(c.a, c.a);
        EXPECT_NEAR(arc.get_start_param(), c.start, 1e-12) << c.a;
        EXPECT_NEAR(arc.get_end_param() - arc.get_start_param(), TWO_PI, 1e-12) << c.a;
        EXPECT_TRUE(arc.closed());
        EXPECT_TRUE(arc.periodic());
    }
    // The underlying circle has a period, but the arc covers only part of it, so the arc reports
    // none.
    bounded_arc quarter(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, HALF_PI);
    EXPECT_TRUE(!quarter.closed());
    EXPECT_TRUE(!quarter.periodic());
    EXPECT_EQ(quarter.param_period(), 0.0);
}

TEST_F(BoundedCurves, FarParametersEnd) {
    // Whole periods at once: far values end in range, where period-by-period stepping would
    // never change them.
    bounded_arc arc;
    struct {
        // Rounding sets the tolerance of the check below: near 6.28e6 neighbouring doubles are
        // about 9e-10 apart, so 0.5 comes back only to about that, well inside 1e-8.
        double t, expect;
    } const cases[] = {
        {1e300, fmod(1e300, TWO_PI)},
        {0.5 + 1e6 * TWO_PI, 0.5},
        {0.5 - 1e6 * TWO_PI, 0.5},
    };
    for (auto const &c : cases) {
        double t = arc.adjust_parameter(c.t);
        EXPECT_GE(t, arc.get_start_param()) << c.t;
        EXPECT_LT(t, arc.get_end_param()) << c.t;
        EXPECT_NEAR(t, c.expect, 1e-8) << c.t;
        bounded_arc other;
        // At 1e300 adding 1.0 changes nothing, so the ends are equal and the whole-circle rule
        // applies. Only the start is checked, which should land between -PI and PI for each value.
        other.set_parameter_range(c.t, c.t + 1.0);
        EXPECT_GE(other.get_start_param(), -PI - 1e-9) << c.t;
        EXPECT_LT(other.get_start_param(), PI) << c.t;
    }
}

TEST_F(BoundedCurves, ParametersOfAShortArc) {
    // A quarter circle; points beyond either end go to the nearer end's side.
    bounded_arc arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, HALF_PI);
    struct {
        // Outside the arc the dividing point lies opposite its middle, at 5 * PI / 4, about 3.927.
        // PI + 0.7 is about 3.842 and stays beyond the end; 4.2 has passed the divide and is
        // returned as about -2.083, before the start.
        double angle, expect;
    } const cases[] = {{-0.1, -0.1}, {HALF_PI + 0.1, HALF_PI + 0.1}, {0.3, 0.3}, {PI + 0.7, PI + 0.7}, {4.2, 4.2 - TWO_PI}};
    for (auto const &c : cases) {
        position p(2 * cos(c.angle), 2 * sin(c.angle), 0);
        EXPECT_NEAR(arc.param(p), c.expect, 1e-9) << c.angle;
        // The guess is the unreduced angle, so for 4.2 it is a whole period away from the answer:
        // it must not decide which period is returned.
        double guess = c.angle;
        EXPECT_NEAR(arc.param(p, &guess), c.expect, 1e-9) << c.angle;
        position foot;
        unit_vector tangent;
        parameter t(0.0);
        // Scaling by 1.5 about the origin, the arc's centre, moves the point outward along its
        // radius, so the foot is p again and the parameter is unchanged.
        arc.point_perp(p * 1.5, foot, tangent, NULL_REF, t);
        EXPECT_NEAR(t, c.expect, 1e-9) << c.angle;
        parameter u(0.0);
        // The test is against the whole circle, so points beyond the arc's ends pass too and
        // report a parameter outside its range.
        EXPECT_TRUE(arc.test_point(p, NULL_REF, u));
        EXPECT_NEAR(u, c.expect, 1e-9) << c.angle;
    }
}

TEST_F(BoundedCurves, ParameterTolerance) {
    // With scale as the length of the derivative, the first case is tol / scale, 1e-3 / 2. The
    // short derivatives are judged by the curve's length: 1e-9 is below tol and gives resmch,
    // while 1e-7 * 100 = 1e-5 is above it and gives tol * range / length = 10.
    struct {
        char const *what;
        double scale, t1, tol, expect;
    } const cases[] = {
        {"derivative long enough", 2.0, 1.0, 1e-3, 0.5e-3},
        {"short derivative, short curve", 1e-9, 1.0, 1e-6, resmch},
        {"short derivative, long curve", 1e-7, 100.0, 1e-6, 1e-6 * 100.0 / 1e-5},
    };
    for (auto const &c : cases) {
        straight s(position(0, 0, 0), unit_vector(1, 0, 0), c.scale);
        bounded_line line(s, 0.0, c.t1);
        EXPECT_NEAR(line.get_parameter_tolerance(0.5, c.tol), c.expect, c.expect * 1e-9) << c.what;
    }
}

TEST_F(BoundedCurves, LineEvalT) {
    bounded_line line(position(0, 0, 0), position(2, 0, 0));
    // For a ray parallel to the line no single point is nearest, so an end is chosen. With both
    // ends on one side of the ray's point the nearer one wins: from x = 5 that is 2. With the
    // ray's point between them the end ahead wins, even when farther: from 0.5 towards +x the
    // answer is 2, not 0. A skew ray gives the nearest point of the unbounded line, so 3.0 may
    // exceed the end parameter 2.
    struct {
        char const *what;
        position p;
        unit_vector d;
        double expect;
    } const cases[] = {
        {"parallel, both ends behind", {5, 0, 0}, {1, 0, 0}, 2.0},
        {"parallel, both ends ahead", {-5, 1, 0}, {1, 0, 0}, 0.0},
        {"anti-parallel, ends ahead", {5, 0, 1}, {-1, 0, 0}, 2.0},
        {"parallel, start behind", {0.5, 0, 0}, {1, 0, 0}, 2.0},
        {"anti-parallel, end behind", {1.5, 0, 0}, {-1, 0, 0}, 0.0},
        {"skew", {1.5, 1, 0}, {0, 0, 1}, 1.5},
        {"skew, not clamped", {3, 1, 4}, {0, 1, 0}, 3.0},
    };
    for (auto const &c : cases)
        EXPECT_NEAR(line.eval_t(pick_ray(c.p, c.d)), c.expect, 1e-12) << c.what;
    // The straight's own scale.
    straight s(position(1, 0, 0), unit_vector(1, 0, 0), 0.5);
    // Here x = 1 + 0.5 * t, so the ray standing at x = 2 has its nearest point at t = 2.
    bounded_line scaled(s, 0.0, 4.0);
    EXPECT_NEAR(scaled.eval_t(pick_ray(position(2, 1, 0), unit_vector(0, 0, 1))), 2.0, 1e-12);
}

TEST_F(BoundedCurves, ArcAndSplineEvalT) {
    bounded_arc arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, TWO_PI);
    // Along the normal: the point below the ray's foot.
    EXPECT_NEAR(arc.eval_t(pick_ray(position(3, 3, 5), unit_vector(0, 0, -1))), PI / 4, 1e-9);
    // A slanted ray through the circle point at 1 radian.
    position on(2 * cos(1.0), 2 * sin(1.0), 0);
    unit_vector slant = normalise(vector(1, 0.3, 1));
    // Starting three units back along the slant makes the ray pass through the circle point
    // itself, so the distance there is zero and 1 radian is the answer by construction.
    EXPECT_NEAR(arc.eval_t(pick_ray(on - 3.0 * slant, slant)), 1.0, 1e-7);

    intcurve ic = parabola();
    bounded_curve spline(&ic, 0.0, 1.0);
    struct {
        char const *what;
        position p;
        unit_vector d;
    } const rays[] = {
        {"along the plane's normal", {0.3, 0.2, 4}, {0, 0, -1}},
        {"slanted", {0.4, 1.5, 0}, normalise(vector(0.2, 0.1, 1))},
        {"across", {1.3, 0.5, 0}, normalise(vector(0.3, 0.8, 0.5))},
    };
    for (auto const &r : rays) {
        pick_ray ray(r.p, r.d);
        EXPECT_NEAR(spline.eval_t(ray), nearest_by_sampling(spline, ray), 1e-4) << r.what;
    }
}

TEST_F(BoundedCurves, SplitAndMoveEnds) {
    option_header *split = find_option("split_curves");
    split->push(1);
    {
        // The base over a spline: the split keeps the part after t.
        intcurve ic = parabola();
        bounded_curve base(&ic, 0.0, 1.0);
        position at = base.eval_position(0.25);
        std::unique_ptr<bounded_curve> before(base.split(0.25, at));
        ASSERT_TRUE(before);
        EXPECT_NEAR(before->get_start_param(), 0.0, 1e-12);
        EXPECT_NEAR(before->get_end_param(), 0.25, 1e-12);
        EXPECT_TRUE(near(before->get_end_pt(), at));
        EXPECT_NEAR(base.get_start_param(), 0.25, 1e-12);
        EXPECT_TRUE(near(base.get_start_pt(), at));
        EXPECT_TRUE(near(base.get_end_pt(), position(2, 0, 0)));
        // The range is now 0.25 to 1, so 0.1 and 1.5 both fall outside it; such a split returns
        // null.
        EXPECT_FALSE(base.split(0.1, NULL_REF));
        EXPECT_FALSE(base.split(1.5, NULL_REF));
    }
    {
        intcurve ic = parabola();
        bounded_curve base(&ic, 0.0, 1.0);
        position p = base.eval_position(0.5);
        EXPECT_EQ(base.change_start_pt(p), 1);
        EXPECT_NEAR(base.get_start_param(), 0.5, 1e-9);
        EXPECT_TRUE(near(base.get_start_pt(), p, 1e-7));
        position q = base.eval_position(0.75);
        EXPECT_EQ(base.change_end_pt(q), 1);
        EXPECT_TRUE(near(base.get_end_pt(), q, 1e-7));
        EXPECT_TRUE(near(base.get_start_pt(), p, 1e-7));
        // Outside the range only the end moves.
        EXPECT_EQ(base.change_end_pt(base.get_obri_curve()->eval_position(0.8)), 0);
    }
    {
        bounded_line line(position(0, 0, 0), position(4, 0, 0));
        EXPECT_EQ(line.change_start_pt(position(1, 1, 0)), 1);
        EXPECT_TRUE(near(line.get_start_pt(), position(1, 1, 0)));
        EXPECT_TRUE(near(line.get_end_pt(), position(4, 0, 0)));
        // Moving an end off the line gives a new line between the two points, with parameters
        // starting again at 0 and ending at the length: from (1, 1, 0) to (4, 0, 0) that is sqrt(9
        // + 1).
        EXPECT_EQ(line.get_start_param(), 0.0);
        EXPECT_NEAR(line.get_end_param(), sqrt(10.0), 1e-12);
        EXPECT_EQ(line.change_end_pt(position(1, 5, 0)), 1);
        EXPECT_TRUE(near(line.get_end_pt(), position(1, 5, 0)));
        // An end placed on the start would leave a line of no length, so the move is refused with
        // 0 and the old end stays.
        EXPECT_EQ(line.change_end_pt(position(1, 1, 0)), 0);
        EXPECT_TRUE(near(line.get_end_pt(), position(1, 5, 0)));
    }
    {
        bounded_arc arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, PI);
        curve const *before = arc.get_obri_curve();
        // A point on the circle only changes an end parameter: (0, 1, 0) is at HALF_PI. The result
        // is 0 and the curve object stays the same, as the last check of this block shows.
        EXPECT_EQ(arc.change_end_pt(position(0, 1, 0)), 0);
        EXPECT_NEAR(arc.get_end_param(), HALF_PI, 1e-12);
        EXPECT_EQ(arc.change_start_pt(position(cos(0.5), sin(0.5), 0)), 0);
        EXPECT_NEAR(arc.get_start_param(), 0.5, 1e-12);
        EXPECT_EQ(arc.get_obri_curve(), before);
    }
    split->pop();
}

TEST_F(BoundedCurves, ArcConstructors) {
    {
        bounded_arc a(position(1, 2, 3), 2.5, unit_vector(0, 0, 1));
        EXPECT_DOUBLE_EQ(a.get_radius(), 2.5);
        EXPECT_EQ(a.get_start_param(), 0.0);
        EXPECT_EQ(a.get_end_param(), TWO_PI);
        EXPECT_TRUE(near(a.get_start_pt(), position(3.5, 2, 3)));
        EXPECT_TRUE(a.is_arc());
        EXPECT_EQ(a.get_sense(), 0);
    }
    {
        bounded_arc a(position(1, 2, 3), unit_vector(0, 0, -1), vector(2, 0, 0), 0.5, 0.25, 1.25);
        EXPECT_NEAR(a.get_range(), 1.0, 1e-12);
        EXPECT_EQ(a.get_radius_ratio(), 0.5);
        EXPECT_EQ(a.get_sense(), 1);
    }
    {
        // The points lie at 0, HALF_PI and PI on the unit circle. The last argument chooses
        // between an arc that ends at the third point, 0, and the whole circle, 1.
        bounded_arc half(position(1, 0, 0), position(0, 1, 0), position(-1, 0, 0), 0);
        EXPECT_TRUE(near(half.get_center(), position(0, 0, 0)));
        EXPECT_NEAR(half.get_radius(), 1.0, 1e-12);
        EXPECT_NEAR(half.get_end_param(), PI, 1e-9);
        EXPECT_TRUE(near(half.get_end_pt(), position(-1, 0, 0)));
        bounded_arc whole(position(1, 0, 0), position(0, 1, 0), position(-1, 0, 0), 1);
        EXPECT_EQ(whole.get_end_param(), TWO_PI);
        // The three points lie on one line, and no circle passes through them. The constructor
        // raises an error, whose number is looked up by name rather than written out.
        int err = obri_test::trapped([] { bounded_arc bad(position(0, 0, 0), position(1, 1, 1), position(2, 2, 2), 0); });
        EXPECT_EQ(err, obri_test::error_number("kernel/geomhusk", "COLLINEAR_POINTS"));
    }
    {
        // Start and end on one radius: a whole circle.
        bounded_arc a(position(0, 0, 0), position(1, 0, 0), position(3, 0, 0), unit_vector(0, 0, 1));
        EXPECT_EQ(a.get_start_param(), 0.0);
        EXPECT_EQ(a.get_end_param(), TWO_PI);
        // a x b along the given normal either way: the given normal sets the turn.
        bounded_arc q(position(0, 0, 0), position(1, 0, 0), position(0, 2, 0), unit_vector(0, 0, -1));
        // From +x to +y is a quarter turn about +z, so about -z the same ends take three quarters.
        // The end point gives only a direction: it lies at distance 2 from the centre while the
        // start lies at 1.
        EXPECT_NEAR(q.get_end_param(), 3 * HALF_PI, 1e-12);
        EXPECT_NEAR(q.get_normal().z(), -1.0, 1e-12);
        // This normal lies in the plane of the arc and cannot tell the turn, so the result has the
        // normal of start x end, +z, and the sweep is the short quarter.
        bounded_arc r(position(0, 0, 0), position(1, 0, 0), position(0, 2, 0), unit_vector(0, 1, 0));
        EXPECT_NEAR(r.get_end_param(), HALF_PI, 1e-12);
        EXPECT_NEAR(r.get_normal().z(), 1.0, 1e-12);
    }
    {
        // The two points are the ends of a diameter, so the centre is their midpoint and the
        // radius 1; turning about +z from (2, 0, 0) passes (1, 1, 0).
        bounded_arc half(position(2, 0, 0), position(0, 0, 0), unit_vector(0, 0, 1), 0);
        EXPECT_TRUE(near(half.get_center(), position(1, 0, 0)));
        EXPECT_EQ(half.get_end_param(), PI);
        EXPECT_TRUE(near(half.eval_position(HALF_PI), position(1, 1, 0), 1e-9));
        bounded_arc whole(position(2, 0, 0), position(0, 0, 0), unit_vector(0, 0, 1), 1);
        EXPECT_EQ(whole.get_end_param(), TWO_PI);
    }
}

TEST_F(BoundedCurves, DebugPrintAndAngles) {
    bounded_line line(position(0, 0, 0), position(3, 4, 0));
    std::string got = obri_test::written([&](FILE *fp) { line.debug(">> ", fp); });
    std::string curve_part = obri_test::written([&](FILE *fp) { line.get_obri_curve()->debug(">> ", fp); });
    EXPECT_EQ(got, ">> bounded_curve\n>> start parameter: 0, end parameter: 5\n>> " + curve_part + "\n");
    // Compared exactly: the conversions use pi to 13 decimals, and a full-precision PI would fail
    // these checks.
    EXPECT_EQ(degrees_to_radians(180.0), 3.1415926535898);
    EXPECT_EQ(radians_to_degrees(3.1415926535898), 180.0);
    EXPECT_EQ(degrees_to_radians(90.0), 3.1415926535898 / 2.0);
}

TEST_F(BoundedCurves, CopiesOwnTheirCurves) {
    bounded_arc a(position(0, 0, 0), 1.0, unit_vector(0, 0, 1));
    bounded_arc b;
    b = a;
    EXPECT_NE(a.get_obri_curve(), b.get_obri_curve());
    // Changing b shows that the assignment made a second curve: a shared one would alter a as
    // well.
    b.set_radius(3.0);
    EXPECT_DOUBLE_EQ(a.get_radius(), 1.0);
    std::unique_ptr<bounded_curve> moved(a.copy(nullptr));
    EXPECT_TRUE(moved->is_arc());
    transf t = translate_transf(vector(0, 0, 2));
    std::unique_ptr<bounded_curve> up(a.copy(&t));
    EXPECT_TRUE(near(up->get_start_pt(), a.get_start_pt() + vector(0, 0, 2)));
    bounded_line l(position(0, 0, 0), position(1, 0, 0));
    std::unique_ptr<bounded_curve> lc(l.copy());
    EXPECT_TRUE(lc->is_line());
    bounded_point p(position(1, 2, 3));
    std::unique_ptr<bounded_curve> pc(p.copy());
    EXPECT_TRUE(pc->is_point());
    l.negate();
    EXPECT_EQ(l.get_start_param(), -1.0);
    EXPECT_TRUE(near(l.get_start_pt(), position(1, 0, 0)));
}

TEST_F(BoundedCurves, LineOffset) {
    bounded_line line(position(0, 0, 0), position(2, 0, 0));
    // The offset goes along tangent x normal: (1, 0, 0) x (0, 0, 1) = (0, -1, 0), so a distance of
    // 1.5 lands at y = -1.5.
    std::unique_ptr<bounded_line> up(create_line_offset(&line, 1.5, unit_vector(0, 0, 1)));
    ASSERT_TRUE(up);
    EXPECT_TRUE(near(up->get_start_pt(), position(0, -1.5, 0)));
    EXPECT_TRUE(near(up->get_end_pt(), position(2, -1.5, 0)));
    // Along the normal either way there is no offset direction.
    unit_vector const along[] = {unit_vector(1, 0, 0), unit_vector(-1, 0, 0)};
    for (unit_vector const &n : along)
        EXPECT_FALSE(create_line_offset(&line, 1.0, n)) << n.x();
    EXPECT_FALSE(create_line_offset(nullptr, 1.0, unit_vector(0, 0, 1)));
}

TEST_F(BoundedCurves, EdgesAndTheirBoundedCurves) {
    obri_test::block_body b;
    EDGE *circle = nullptr, *oval = nullptr, *point = nullptr;
    operation([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3));
        b.body->set_transform(new TRANSFORM(translate_transf(vector(10, 0, 0))));
        VERTEX *v = new VERTEX(new APOINT(position(2, 0, 0)));
        circle = new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 0);
        VERTEX *w = new VERTEX(new APOINT(position(3, 0, 0)));
        oval = new EDGE(w, w, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5), 0);
        point = new EDGE(new VERTEX(new APOINT(position(4, 5, 6))), nullptr, nullptr, 0);
    });
    // With model set, the curve comes back after the body's transform, which shifts x by 10, so
    // the same edge starts at x = 0 or x = 10. The ellipse with ratio 0.5 is neither line, arc nor
    // point.
    struct {
        char const *what;
        EDGE *edge;
        int model;
        int line, arc, pt;
        position start;
    } const cases[] = {
        {"straight edge", b.edges[0], 0, 1, 0, 0, position(0, 0, 0)},
        {"straight edge in model space", b.edges[0], 1, 1, 0, 0, position(10, 0, 0)},
        {"circular edge", circle, 0, 0, 1, 0, position(2, 0, 0)},
        {"elliptical edge", oval, 0, 0, 0, 0, position(3, 0, 0)},
        {"point edge", point, 0, 0, 0, 1, position(4, 5, 6)},
    };
    for (auto const &c : cases) {
        std::unique_ptr<bounded_curve> bc(get_bounded_curve(c.edge, c.model));
        ASSERT_TRUE(bc) << c.what;
        EXPECT_EQ(bc->is_line(), c.line) << c.what;
        EXPECT_EQ(bc->is_arc(), c.arc) << c.what;
        EXPECT_EQ(bc->is_point(), c.pt) << c.what;
        EXPECT_TRUE(near(bc->get_start_pt(), c.start)) << c.what;
    }
    std::unique_ptr<bounded_curve> dot(get_bounded_curve(point, 0));
    EXPECT_EQ(dot->get_start_param(), 0.0);
    EXPECT_EQ(dot->get_end_param(), 1.0);
    std::unique_ptr<bounded_curve> whole(get_bounded_curve(circle, 0));
    EXPECT_TRUE(whole->closed());
    EXPECT_NEAR(whole->length(whole->get_start_param(), whole->get_end_param()), 2 * PI * 2.0, 1e-9);
    EXPECT_FALSE(get_bounded_curve(nullptr, 0));

    // Edges made from bounded curves.
    bounded_line zero(position(1, 1, 1), position(1, 1, 1));
    EXPECT_EQ(zero.make_edge(), nullptr);
    bounded_line line(position(0, 0, 0), position(0, 3, 0));
    EDGE *made_line = line.make_edge();
    ASSERT_TRUE(made_line);
    // An open curve gets two vertices, while the closed ring below shares a single vertex at both
    // ends.
    EXPECT_NE(made_line->start(), made_line->end());
    EXPECT_TRUE(near(made_line->end_pos(), position(0, 3, 0)));
    bounded_arc ring(position(0, 0, 0), 1.0, unit_vector(0, 0, 1));
    EDGE *made_ring = ring.make_edge();
    ASSERT_TRUE(made_ring);
    EXPECT_EQ(made_ring->start(), made_ring->end());
    operation([&] {
        del_entity(made_line);
        del_entity(made_ring);
        del_entity(circle);
        del_entity(oval);
        del_entity(point);
        obri_test::lose_body_tree(b.body);
    });
}

TEST_F(BoundedCurves, Enquiries) {
    bounded_line line(position(0, 0, 0), position(4, 0, 0));
    // For (1, 1, 0) the foot is (1, 0, 0), and (0, 1, 0) x (1, 0, 0) = (0, 0, -1), against n, so
    // the side is -1. A point on the line gives 0.
    struct {
        position p;
        int side;
    } const sides[] = {{{1, 1, 0}, -1}, {{1, -1, 0}, 1}, {{2, 0, 0}, 0}};  // (p - foot) x tangent along n
    for (auto const &c : sides)
        EXPECT_EQ(line.get_side(unit_vector(0, 0, 1), c.p), c.side) << c.p.y();
    // Being parallel depends on the direction alone; is_in_plane also needs the position, so the
    // plane through z = 1 fails although it is parallel.
    EXPECT_TRUE(line.is_in_parallel_plane(unit_vector(0, 1, 0)));
    EXPECT_FALSE(line.is_in_parallel_plane(normalise(vector(1, 1, 0))));
    EXPECT_TRUE(line.is_in_plane(position(7, 8, 0), unit_vector(0, 0, 1)));
    EXPECT_FALSE(line.is_in_plane(position(7, 8, 1), unit_vector(0, 0, 1)));
    EXPECT_NEAR(line.param_to_01(3.0), 0.75, 1e-15);
    EXPECT_NEAR(line.param_from_01(0.25), 1.0, 1e-15);
    box b = line.bound();
    EXPECT_NEAR(b.x_range().end_pt(), 4.0, 1e-6);

    bounded_arc arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.5, 1.5);
    std::unique_ptr<bounded_curve> full(arc.get_full_curve());
    EXPECT_NEAR(full->get_range(), TWO_PI, 1e-12);
    EXPECT_TRUE(arc.is_in_plane(position(3, 3, 0), unit_vector(0, 0, -1)));
    // The spline belongs to the caller, who deletes it below. Its parameters need not match the
    // arc's, so its ends are taken from its own range and compared as points.
    bs3_curve approx = arc.make_bs3_curve();
    ASSERT_TRUE(approx);
    interval r = bs3_curve_range(approx);
    EXPECT_NEAR((bs3_curve_position(r.start_pt(), approx) - arc.get_start_pt()).len(), 0.0, 1e-6);
    EXPECT_NEAR((bs3_curve_position(r.end_pt(), approx) - arc.get_end_pt()).len(), 0.0, 1e-6);
    bs3_curve_delete(approx);

    std::unique_ptr<bounded_curve> e(new_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0, 1.0));
    EXPECT_FALSE(e->is_arc());
    EXPECT_NEAR(e->get_normal().z(), 1.0, 1e-15);
    intcurve flat = parabola();
    bounded_curve spline(&flat, 0.0, 1.0);
    EXPECT_NEAR(fabs(spline.get_normal().z()), 1.0, 1e-9);
    std::unique_ptr<bounded_curve> pt(new_point(position(1, 2, 3)));
    // A point and a straight line lie in many planes, so neither has a normal of its own; the zero
    // vector says so.
    EXPECT_EQ(pt->get_normal().len(), 0.0);
    EXPECT_EQ(line.get_normal().len(), 0.0);
}

// Only whole periods move the parameter (the range's end stays where it is, a point in the gap
// between the range and the next period stays outside), and without a period nothing moves.
TEST_F(BoundedCurves, FoldIntoRangeMovesByWholePeriodsOnly) {
    // With the range 0 to 3 and period 4, 9 goes back two periods to 1 and -6 forward two to 2.
    // 3.5 sits in the gap before 4, where a step back gives -0.5, so it is reported outside and
    // left alone. A period of 0 or less turns folding off.
    struct {
        double t, s, e, p;
        bool inside;
        double folded;
    } const cases[] = {
        {9, 0, 3, 4, true, 1},    {-6, 0, 3, 4, true, 2},   {3, 0, 3, 4, true, 3},
        {3.5, 0, 3, 4, false, 3.5}, {2, 0, 3, 4, true, 2},    {5, 0, 3, 0, false, 5},
        {-1, 0, 3, -4, false, -1},  {1, 0, 3, 0, true, 1},    {17, 10, 13, 4, true, 13},
    };
    for (auto const &c : cases) {
        // The parameter is folded in place, so the constant case is copied first.
        double t = c.t;
        EXPECT_EQ(fold_into_range(t, c.s, c.e, c.p), c.inside) << c.t << " in [" << c.s << ", " << c.e << "]";
        EXPECT_EQ(t, c.folded) << c.t << " in [" << c.s << ", " << c.e << "]";
    }
}

}  // namespace
