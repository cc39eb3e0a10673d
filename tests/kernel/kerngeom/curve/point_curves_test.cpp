// The degenerate curve (one point) and the undefined curve (known only at its two ends).

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/undefc.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

// The ends lie sqrt(32) apart, and every vector differs from the others, so an end or field taken
// by mistake shows up as a wrong value. Each curvature is perpendicular to the tangent at its own
// end.
undefc sample_undefc() {
    return undefc(position(0.0, 0.0, 0.0), x_axis, vector(0.0, 0.5, 0.0), position(4.0, 4.0, 0.0), y_axis,
                  vector(-0.25, 0.0, 0.0));
}

}  // namespace

class PointCurves : public CurveTest {};

TEST_F(PointCurves, DegenerateCurveIsItsPointEverywhere) {
    degenerate_curve d(position(1.0, 2.0, 3.0));
    // No range has been set, so negative, zero and large parameters must all give the same point,
    // and a box over a unit interval must have no extent.
    for (double t : {-5.0, 0.0, 7.0}) {
        position P;
        vector D1, D2;
        d.eval(t, P, D1, D2);
        expect_near(P, d.point, 0.0);
        expect_near(D1, null_vector, 0.0);
        expect_near(D2, null_vector, 0.0);
        box b = d.bound(interval(t, t + 1.0));
        expect_near(b.low(), d.point, 0.0);
        expect_near(b.high(), d.point, 0.0);
    }
    vector k[3];
    // The empty slot for the second derivative must be passed over, yet it still counts towards
    // the 3 returned.
    vector *slots[3] = {&k[0], nullptr, &k[2]};
    EXPECT_EQ(d.evaluate(1.0, NULL_REF, slots, 3), 3);
    expect_near(k[2], null_vector, 0.0);
    EXPECT_EQ(d.param(position(9.0, 9.0, 9.0)), 0.0);
    EXPECT_EQ(d.eval_deriv_len(2.0), 0.0);
    EXPECT_EQ(d.length(0.0, 5.0), 0.0);
    EXPECT_FALSE(d.undef());
    EXPECT_EQ(d.find_extrema(x_axis), nullptr);
    EXPECT_EQ(d.tangent_cone(NULL_REF).angle, 0.0);
    // The box of the transformed point; with a region, cut by it.
    interval const &any = NULL_REF;
    box moved = d.bound(any, translate_transf(vector(1.0, 0.0, 0.0)));
    expect_near(moved.low(), position(2.0, 2.0, 3.0), 0.0);
    // With one of the two bounding points absent, the result is a null box, not the box of the
    // point.
    position const &absent = NULL_REF;
    EXPECT_TRUE(BOX_null(d.bound(d.point, absent)));
}

TEST_F(PointCurves, DegenerateEqualityAndPointTest) {
    degenerate_curve a(position(1.0, 2.0, 3.0));
    // The offset of 0.5e-6 is within tolerance. Only b is given a range, which shows that equality
    // ignores it.
    degenerate_curve b(position(1.0, 2.0, 3.0 + 0.5e-6));
    b.limit(interval(0.0, 1.0));
    EXPECT_TRUE(a == b);  // the points only
    EXPECT_FALSE(a == degenerate_curve(position(1.0, 2.0, 3.1)));
    // The start value 5.0 is not the expected answer, so reading 0.0 afterwards proves that the
    // call wrote the parameter.
    parameter t = 5.0;
    EXPECT_EQ(a.test_point_tol(position(1.0, 2.0, 3.0 + 0.5e-6), 0.0, NULL_REF, t), 1);
    EXPECT_EQ(double(t), 0.0);
    EXPECT_EQ(a.test_point(position(1.0, 2.0, 3.0 + 2e-6)), 0);
    EXPECT_EQ(a.test_point_tol(position(1.0, 2.0, 3.0 + 2e-6), 1e-5), 1);
    // Reversal gives the point curve without the range.
    degenerate_curve r = -b;
    EXPECT_FALSE(r.subsetted());
    // The foot is the point; its parameter is clamped into a range that excludes 0.
    degenerate_curve c(position(0.0, 0.0, 0.0));
    c.limit(interval(1.0, 2.0));
    position foot;
    unit_vector tangent;
    vector curvature;
    parameter p = 0.0;
    c.point_perp(position(5.0, 0.0, 0.0), foot, tangent, curvature, NULL_REF, p);
    EXPECT_EQ(double(p), 1.0);
    expect_near(foot, c.point, 0.0);
    expect_near(tangent, null_unitvec, 0.0);
}

TEST_F(PointCurves, UndefcEvaluatesOnlyAtItsEnds) {
    int const middle = curve_error("MIDDLE_OF_UNDEFC");
    // trapped gives 0 when nothing is raised, so an unknown error name that looked up as 0 would
    // let the checks below pass without any error.
    ASSERT_NE(middle, 0);
    undefc u = sample_undefc();
    position P;
    vector D1, D2;
    u.eval(1.0, P, D1, D2);
    expect_near(P, u.end_point, 0.0);
    expect_near(D1, u.end_dir, 0.0);
    expect_near(D2, u.end_curv, 0.0);
    u.eval(0.0, P, D1, D2);
    expect_near(P, u.start_point, 0.0);
    // Parameters are compared exactly: 1.0 + 1e-15 and -1e-300 are doubles distinct from 1 and 0,
    // and both raise the error.
    for (double t : {0.5, 1.0 + 1e-15, -1e-300, 2.0})
        EXPECT_EQ(trapped([&] { u.eval_position(t); }), middle) << t;
    EXPECT_EQ(trapped([&] { u.eval_curvature(0.5); }), middle);
    expect_near(u.eval_curvature(1.0), u.end_curv, 0.0);
    position mid(2.0, 2.0, 0.0);
    EXPECT_EQ(trapped([&] { u.param(mid); }), middle);
    EXPECT_EQ(trapped([&] { u.point_direction(mid); }), middle);
    EXPECT_EQ(trapped([&] { u.point_curvature(mid); }), middle);
    // Positions, unlike parameters, are matched to an end within a tolerance: 0.5e-6 away still
    // counts as the end point.
    EXPECT_EQ(u.param(u.end_point + vector(0.5e-6, 0.0, 0.0)), 1.0);
    expect_near(u.point_direction(u.start_point), u.start_dir, 0.0);
    expect_near(u.point_curvature(u.end_point), u.end_curv, 0.0);
    vector d[3];
    vector *slots[3] = {&d[0], &d[1], &d[2]};
    // An end holds only a direction and a curvature, so these fill the first two orders and the
    // third is zero, though all 3 are reported as given.
    EXPECT_EQ(u.evaluate(0.0, P, slots, 3), 3);
    expect_near(d[0], u.start_dir, 0.0);
    expect_near(d[1], u.start_curv, 0.0);
    expect_near(d[2], null_vector, 0.0);
    EXPECT_EQ(trapped([&] { u.evaluate(0.25, P, slots, 1); }), middle);
    EXPECT_TRUE(u.undef());
}

TEST_F(PointCurves, UndefcNegateSwapsItsEnds) {
    undefc u = sample_undefc();
    undefc r = -u;
    position P;
    vector D1, D2;
    r.eval(0.0, P, D1, D2);
    // Reversal swaps the ends and flips the tangents, but a curvature vector keeps its sign
    // because it does not depend on the direction of travel.
    expect_near(P, u.end_point, 0.0);
    expect_near(D1, -u.end_dir, 0.0);
    expect_near(D2, u.end_curv, 0.0);
    r.eval(1.0, P, D1, D2);
    expect_near(P, u.start_point, 0.0);
    expect_near(D1, -u.start_dir, 0.0);
    expect_near(D2, u.start_curv, 0.0);
}

TEST_F(PointCurves, UndefcScalingShrinksCurvature) {
    undefc u = sample_undefc();
    undefc s = u * scale_transf(2.0);
    expect_near(s.end_point, position(8.0, 8.0, 0.0), 1e-15);
    expect_near(s.start_dir, u.start_dir, 1e-15);
    expect_near(s.end_dir, u.end_dir, 1e-15);
    // Curvature is the inverse of a length, so doubling the size halves it: 0.5 becomes 0.25 at
    // the start. The directions stay of unit length.
    expect_near(s.start_curv, u.start_curv / 2.0, 1e-15);
    expect_near(s.end_curv, u.end_curv / 2.0, 1e-15);
    undefc same = u;
    same *= NULL_REF;
    expect_near(same.end_curv, u.end_curv, 0.0);
}

TEST_F(PointCurves, UndefcClosureLengthAndRange) {
    undefc u = sample_undefc();
    EXPECT_FALSE(u.closed());
    // Closure looks at the end points alone: they are 0.5e-6 apart, and the tangents along x and y
    // do not have to agree.
    undefc loop(position(1.0, 1.0, 1.0), x_axis, null_vector, position(1.0, 1.0, 1.0 + 0.5e-6), y_axis, null_vector);
    EXPECT_TRUE(loop.closed());
    // Length is measured along the chord from (0, 0, 0) to (4, 4, 0), which is sqrt(16 + 16), and
    // length_param inverts it.
    EXPECT_NEAR(u.length(0.0, 1.0), sqrt(32.0), 1e-14);
    EXPECT_NEAR(u.length_param(0.0, sqrt(32.0)), 1.0, 1e-14);
    undefc shut(position(1.0, 1.0, 1.0), x_axis, null_vector, position(1.0, 1.0, 1.0), y_axis, null_vector);
    EXPECT_EQ(shut.length_param(0.25, 1.0), 0.25);  // coincident ends: no measure
    EXPECT_TRUE(u.param_range() == interval(0.0, 1.0));
    // An angle of PI admits every direction, as nothing is known of the tangents between the ends.
    EXPECT_EQ(u.tangent_cone(NULL_REF).angle, PI);
    EXPECT_EQ(u.eval_deriv_len(0.0), 1.0);
    // A part range does not narrow the box, which still spans both end points.
    box b = u.bound(interval(0.2, 0.3));
    expect_near(b.low(), position(0.0, 0.0, 0.0), 0.0);
    expect_near(b.high(), position(4.0, 4.0, 0.0), 0.0);
    // The answer is 0 even for an object compared with itself, so equality cannot be used to
    // recognise a copy.
    EXPECT_EQ(u.operator==(u), 0);
}

TEST_F(PointCurves, UndefcFeetAndPointTests) {
    undefc u = sample_undefc();
    position foot;
    unit_vector tangent;
    vector curvature;
    parameter t = -1.0;
    // In the normal plane of the end (y = 4) but far from it: the end, with its tangent.
    u.point_perp(position(-20.0, 4.0, 3.0), foot, tangent, curvature, NULL_REF, t);
    // The normal plane takes precedence over distance: the start is nearer, at about 20.6 against
    // 24.2, but the offset from the end, (-24, 0, 3), has no component along its y tangent.
    EXPECT_EQ(double(t), 1.0);
    expect_near(foot, u.end_point, 0.0);
    expect_near(tangent, u.end_dir, 0.0);
    expect_near(curvature, u.end_curv, 0.0);
    // In neither normal plane: the nearer end, with no tangent or curvature.
    u.point_perp(position(1.0, 1.0, 0.0), foot, tangent, curvature, NULL_REF, t);
    // The offsets have components 1 along the start tangent and -3 along the end tangent, so
    // distance decides: about 1.41 to the start against 4.24 to the end.
    EXPECT_EQ(double(t), 0.0);
    expect_near(foot, u.start_point, 0.0);
    expect_near(tangent, null_unitvec, 0.0);
    expect_near(curvature, null_vector, 0.0);
    // The tolerance is used as given, not raised to resabs.
    EXPECT_EQ(u.test_point_tol(position(0.0, 0.0, 0.5e-6), 0.0), 0);
    EXPECT_EQ(u.test_point_tol(position(0.0, 0.0, 0.5e-6), 1e-6, NULL_REF, t), 1);
    EXPECT_EQ(double(t), 0.0);
    EXPECT_EQ(u.test_point_tol(position(4.0, 4.0, 0.5e-6), 1e-6, NULL_REF, t), 1);
    EXPECT_EQ(double(t), 1.0);
    // The midpoint of the chord gives a plain 0 here, whereas param raises MIDDLE_OF_UNDEFC for
    // the same position.
    EXPECT_EQ(u.test_point_tol(position(2.0, 2.0, 0.0), 1e-3), 0);
}
