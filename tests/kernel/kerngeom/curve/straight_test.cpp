// Straight lines: parametrisation, transforms, feet and point tests, bounds, law form, text.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/law/law.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

class Straight : public CurveTest {
protected:
    // Through (1, 2, 3) along (2, 3, 6)/7, two units per parameter.
    straight line{position(1.0, 2.0, 3.0), normalise(vector(2.0, 3.0, 6.0)), 2.0};
};

TEST_F(Straight, ScaleSetsTheSpeed) {
    position P = line.eval_position(1.0);
    EXPECT_NEAR((P - line.root_point).len(), 2.0, 1e-14);
    EXPECT_DOUBLE_EQ(line.length(0.0, 1.0), 2.0);
    EXPECT_DOUBLE_EQ(line.length(1.0, 0.0), -2.0);
    EXPECT_DOUBLE_EQ(line.length_param(0.0, 2.0), 1.0);
    EXPECT_NEAR(line.param(P), 1.0, 1e-14);
    EXPECT_DOUBLE_EQ(line.eval_deriv_len(0.3), 2.0);
    expect_near(line.eval_curvature(0.3), null_vector, 0.0);
    // Every derivative past the first is zero; all are asked and all are given.
    vector d[4];
    vector *slots[4] = {&d[0], &d[1], nullptr, &d[3]};
    EXPECT_EQ(line.evaluate(0.5, NULL_REF, slots, 4), 4);
    expect_near(d[0], 2.0 * line.direction, 0.0);
    expect_near(d[1], null_vector, 0.0);
    expect_near(d[3], null_vector, 0.0);
    EXPECT_EQ(line.evaluate(0.5, NULL_REF, slots, 0), 0);
    EXPECT_EQ(line.accurate_derivs(), 9999);
}

TEST_F(Straight, ConstructorKeepsTheDirectionAsGiven) {
    unit_vector raw = x_axis;
    raw.set_x(2.0);  // not of length one
    straight s(position(0.0, 0.0, 0.0), raw, 1.0);
    EXPECT_EQ(s.direction.x(), 2.0);
    // A transform renormalises and moves the length into the scale.
    s *= transf();
    EXPECT_NEAR(s.direction.x(), 1.0, 1e-15);
    EXPECT_NEAR(s.param_scale, 2.0, 1e-15);
}

TEST_F(Straight, UniformScaleTriplesTheScaleAndKeepsParameters) {
    transf T = scale_transf(3.0) * rotate_transf(0.4, vector(1.0, 1.0, 0.0)) * translate_transf(vector(1.0, -2.0, 0.5));
    straight moved = line * T;
    EXPECT_NEAR(moved.param_scale, 6.0, 1e-13);
    for (double t : {-1.5, 0.0, 0.25, 2.0})
        expect_near(moved.eval_position(t), line.eval_position(t) * T, 1e-12);
    // An absent transform changes nothing.
    straight same = line;
    same *= NULL_REF;
    EXPECT_TRUE(same == line);
}

TEST_F(Straight, NegateReversesParameters) {
    line.limit(interval(-1.0, 2.0));
    position P = line.eval_position(1.5) + vector(0.0, 0.0, 0.0);
    straight rev = -line;
    EXPECT_NEAR(rev.param(P), -1.5, 1e-14);
    EXPECT_TRUE(rev.subset_range_of() >> -1.5);
    EXPECT_TRUE(rev.subset_range_of() == interval(-2.0, 1.0));
    straight twice = rev;
    twice.negate();
    EXPECT_TRUE(twice == line);
}

TEST_F(Straight, FootClampsToTheSubsetLine) {
    line.limit(interval(0.0, 1.0));
    // A point off the line, beyond its end.
    vector off = line.direction * vector(1.0, 0.0, 0.0);
    position P = line.eval_position(3.0) + off;
    position foot(0.0, 0.0, 0.0);
    unit_vector tangent = null_unitvec;
    vector curvature(1.0, 1.0, 1.0);
    parameter t = 0.0;
    line.point_perp(P, foot, tangent, curvature, NULL_REF, t);
    EXPECT_DOUBLE_EQ(double(t), 1.0);
    expect_near(foot, line.eval_position(1.0), 1e-14);
    expect_near(tangent, line.direction, 0.0);
    expect_near(curvature, null_vector, 0.0);
    // Within the range the foot is the perpendicular one.
    position inside = line.eval_position(0.4) + off;
    line.point_perp(inside, foot, NULL_REF, t);
    EXPECT_NEAR(double(t), 0.4, 1e-14);
    EXPECT_NEAR((inside - foot) % line.direction, 0.0, 1e-14);
}

TEST_F(Straight, PointTestUsesAtLeastResabs) {
    straight s(position(0.0, 0.0, 0.0), x_axis, 1.0);
    struct row {
        double off;     // distance from the line in resabs
        double along;   // parameter
        bool subsetted;
        int expect;
    } const rows[] = {
        {0.5, 0.3, false, 1}, {2.0, 0.3, false, 0}, {0.5, 1.0 + 0.5e-6, true, 1}, {0.5, 1.0 + 2e-6, true, 0},
        {0.0, -3e-6, true, 0},
    };
    for (row const &r : rows) {
        straight c = s;
        if (r.subsetted)
            c.limit(interval(0.0, 1.0));
        position P(r.along, r.off * resabs, 0.0);
        parameter t = -9.0;
        EXPECT_EQ(c.test_point_tol(P, 0.0, NULL_REF, t), r.expect) << r.off << " " << r.along;
        if (r.expect)
            EXPECT_NEAR(double(t), r.along, 1e-15);
        else
            EXPECT_EQ(double(t), -9.0);
    }
}

TEST_F(Straight, Bounds) {
    straight s(position(0.0, 0.0, 0.0), normalise(vector(1.0, 1.0, 0.0)), sqrt(2.0));
    // Unsubsetted over an infinite interval: no finite box.
    EXPECT_TRUE(BOX_null(s.bound(unbounded_interval())));
    box b = s.bound(interval(0.0, 2.0));
    expect_near(b.low(), position(0.0, 0.0, 0.0), 1e-14);
    expect_near(b.high(), position(2.0, 2.0, 0.0), 1e-14);
    box moved = s.bound(0.0, 2.0, translate_transf(vector(0.0, 0.0, 1.0)));
    expect_near(moved.low(), position(0.0, 0.0, 1.0), 1e-14);
    // Inside a box: the parameters where the box's projection on the line lies (its corners
    // (±1, ±5, z) project to x + y in [-6, 6], so t in [-3, 3]), and those points' box cut by it.
    box region(interval(-1.0, 1.0), interval(-5.0, 5.0), interval(-1.0, 1.0));
    EXPECT_TRUE(s.param_range(region) == interval(-3.0, 3.0));
    box inside = s.bound(region);
    expect_near(inside.low(), position(-1.0, -3.0, 0.0), 1e-14);
    expect_near(inside.high(), position(1.0, 3.0, 0.0), 1e-14);
    // A box the line misses.
    box away(interval(5.0, 6.0), interval(-6.0, -5.0), interval(-1.0, 1.0));
    EXPECT_TRUE(s.bound(away).empty() || BOX_null(s.bound(away)));
    EXPECT_TRUE(BOX_null(s.bound(position(0.0, 0.0, 0.0), NULL_REF)));
}

TEST_F(Straight, ConesCylindersAndExtremes) {
    curve_tancone cone = line.tangent_cone(interval(0.0, 1.0));
    expect_near(cone.axis, line.direction, 0.0);
    EXPECT_EQ(cone.angle, 0.0);
    EXPECT_EQ(cone.approx_flag, 0);
    EXPECT_EQ(cone.other_flag, 0);
    curve_boundcyl cyl = line.enclosing_cylinder(interval(0.0, 1.0));
    EXPECT_EQ(cyl.radius(), 0.0);
    expect_near(cyl.root_point(), line.root_point, 0.0);
    EXPECT_EQ(line.find_extrema(x_axis), nullptr);
    EXPECT_FALSE(line.periodic());
    EXPECT_FALSE(line.closed());
    EXPECT_EQ(line.param_period(), 0.0);
    EXPECT_FALSE(line.undef());
    EXPECT_TRUE(straight().undef());
}

TEST_F(Straight, EqualityNeedsTheSameParametrisation) {
    straight shifted(line.eval_position(1.0), line.direction, 2.0);
    EXPECT_FALSE(shifted == line);
    EXPECT_TRUE(shifted != line);
    straight copy = line;
    EXPECT_TRUE(copy == line);
    copy.limit(interval(0.0, 1.0));
    EXPECT_FALSE(copy == line);
    std::unique_ptr<curve> made(line.make_copy());
    EXPECT_TRUE(*made == line);
}

// A line restored from a zero vector (null direction, scale 0) or from one shorter than resnor
// (null direction, that length as scale) has no parameters: every operation that divides by the
// scale raises ZERO_LINE_DIR instead of faulting or answering inf or NaN. The default line
// (null direction, scale 1) divides by 1 and answers as before.
TEST_F(Straight, ZeroDirectionRaisesWhereTheScaleDivides) {
    int const zero = curve_error("ZERO_LINE_DIR");
    ASSERT_STREQ(find_err_ident(ZERO_LINE_DIR), "ZERO_LINE_DIR");
    box const region(interval(-1.0, 1.0), interval(-1.0, 1.0), interval(-1.0, 1.0));
    position const P(0.0, 0.0, 0.0);
    struct op {
        char const *what;
        void (*run)(straight const &, position const &, box const &);
    } const ops[] = {
        {"param", [](straight const &s, position const &p, box const &) { s.param(p); }},
        {"point_perp",
         [](straight const &s, position const &p, box const &) {
             position foot;
             s.point_perp(p, foot);
         }},
        {"param_range in a box", [](straight const &s, position const &, box const &b) { s.param_range(b); }},
        {"bound in a box", [](straight const &s, position const &, box const &b) { s.bound(b); }},
        {"length_param", [](straight const &s, position const &, box const &) { s.length_param(0.0, 1.0); }},
        {"test_point_tol", [](straight const &s, position const &p, box const &) { s.test_point_tol(p, 0.0); }},
    };
    for (double scale : {0.0, 1e-12}) {
        straight const s(position(0.0, 0.0, 2.0), null_unitvec, scale);
        ASSERT_TRUE(s.undef());
        for (op const &o : ops)
            EXPECT_EQ(trapped([&] { o.run(s, P, region); }), zero) << o.what << ", scale " << scale;
    }
    straight const plain;
    EXPECT_EQ(trapped([&] { EXPECT_EQ(plain.param(P), 0.0); }), 0);
}
