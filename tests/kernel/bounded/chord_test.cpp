#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/chord.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "tests/kernel/bounded/bounded_test_support.h"
#include "tests/support/axis_crossing_quartic.h"

using namespace bounded_test;

namespace {

ellipse unit_circle() { return ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0); }

// A helix whose evaluator raises once armed.
class raising_helix : public helix_curve {
public:
    mutable int armed = 0;
    int error = 0;
    raising_helix() : helix_curve(1.0, 0.1, interval(-10.0, 10.0)) {}
    int evaluate(double t, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_curve_side s = evaluate_curve_unknown) const override {
        if (armed)
            sys_error(error);
        return helix_curve::evaluate(t, P, d, nd, s);
    }
};

int chain_length(CHORD *c) {
    int n = 0;
    for (; c; c = c->next())
        ++n;
    return n;
}

}  // namespace

TEST_F(BoundedTest, PlaneTrimOfLineKeepsSideAwayFromNormal) {
    straight line(position(0, 0, 0), x_axis);
    BOUNDED_CURVE bc(&line, interval(-2.0, 2.0));
    for (double tol : {0.0, 0.01}) {
        CHORD c(&bc, interval(-2.0, 2.0));
        c.trim_with_plane(position(0.5, 0, 0), x_axis, tol);
        ASSERT_FALSE(c.null_chord());
        EXPECT_EQ(c.next(), nullptr);
        EXPECT_NEAR(c.A().t(), -2.0, 1e-12);
        EXPECT_NEAR(c.B().t(), 0.5 + (tol < resabs ? resabs : tol), 1e-9);
    }
    // Wholly on the normal's side: nothing is left.
    CHORD c(&bc, interval(-2.0, 2.0));
    c.trim_with_plane(position(-3.0, 0, 0), x_axis, 0.0);
    EXPECT_TRUE(c.null_chord());
    EXPECT_EQ(c.next(), nullptr);
}

TEST_F(BoundedTest, PlaneTrimOfCircleKeepsOneChordPerArc) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    CHORD c(&bc, interval(-3.0, 3.0));
    // Keep y <= 0 and its edge: the circle leaves at t = 0 and comes back at about π.
    c.trim_with_plane(position(0, 0, 0), y_axis, 0.0);
    ASSERT_FALSE(c.null_chord());
    ASSERT_EQ(chain_length(&c), 1);
    EXPECT_NEAR(c.A().t(), -3.0, 1e-12);
    EXPECT_NEAR(c.B().t(), asin(resabs), 1e-9);

    // Keep x <= 0: two arcs, one at each end of the range, in parameter order.
    CHORD d(&bc, interval(-3.0, 3.0));
    d.trim_with_plane(position(0, 0, 0), x_axis, 0.0);
    ASSERT_EQ(chain_length(&d), 2);
    EXPECT_NEAR(d.A().t(), -3.0, 1e-12);
    EXPECT_NEAR(d.B().t(), -acos(resabs), 1e-9);
    EXPECT_NEAR(d.next()->A().t(), acos(resabs), 1e-9);
    EXPECT_NEAR(d.next()->B().t(), 3.0, 1e-12);
}

TEST_F(BoundedTest, CylinderTrimRadiusRulesAndRestore) {
    // A line crossing a cylinder about the z axis through its axis.
    straight line(position(-1, 0, 0), x_axis);
    BOUNDED_CURVE bc(&line, interval(0.0, 2.0));
    struct Case {
        double r, tol, used;
    } const cases[] = {{0.0, 0.0, 10 * resabs}, {0.0, 0.001, 0.001}, {0.3, 0.0, 0.3 + resabs}};
    for (Case const &k : cases) {
        curve_boundcyl cyl(position(0, 0, 5), z_axis, k.r);
        CHORD c(&bc, interval(0.0, 2.0));
        c.trim_with_cylinder(cyl, k.tol);
        EXPECT_EQ(cyl.radius(), k.r);
        ASSERT_FALSE(c.null_chord());
        ASSERT_EQ(chain_length(&c), 1);
        // Both sides of the axis are trimmed although the distance has no slope on it.
        EXPECT_NEAR(c.A().t(), 1.0 - k.used, 1e-9) << k.r << " " << k.tol;
        EXPECT_NEAR(c.B().t(), 1.0 + k.used, 1e-9) << k.r << " " << k.tol;
    }
}

// A quartic passing through the axis of a thin cylinder at about 80 degrees: the trim keeps
// the piece within the radius on both sides of the axis, not only up to where it enters.
TEST_F(BoundedTest, CylinderTrimOfACurveThroughTheAxisKeepsBothSides) {
    intcurve q(obri_test::axis_crossing_quartic(), 0.0);
    double const a = obri_test::quartic_start, b = obri_test::quartic_end;
    double const ta = obri_test::quartic_ta, tb = obri_test::quartic_tb;
    position const A = q.eval_position(ta);
    unit_vector const axis = normalise(q.eval_position(tb) - A);
    BOUNDED_CURVE bc(&q, interval(a, b));
    curve_boundcyl cyl(A, axis, 0.0);
    CHORD c(&bc, interval(-0.66837051971800000, -0.63975680336900000));
    c.trim_with_cylinder(cyl, 0.0);
    ASSERT_FALSE(c.null_chord());
    ASSERT_EQ(chain_length(&c), 1);
    EXPECT_LT(c.A().t(), ta);
    EXPECT_GT(c.B().t(), ta);
    // Both ends on the widened cylinder of radius 10 resabs.
    for (CVEC *end : {&c.A(), &c.B()}) {
        vector const d = end->P() - A;
        EXPECT_NEAR((d - (d % axis) * axis).len(), 10 * resabs, 1e-9);
    }
}

TEST_F(BoundedTest, CylinderTrimRestoresRadiusOnError) {
    raising_helix h;
    h.error = obri_test::error_number("kernel/kerngeom/intcur", "ITER_LIMIT_CUR");
    ASSERT_NE(h.error, 0);
    BOUNDED_CURVE bc(&h, interval(-1.0, 1.0));
    curve_boundcyl cyl(position(0, 0, 0), x_axis, 0.5);
    CHORD c(&bc, interval(-1.0, 1.0));
    h.armed = 1;
    EXPECT_EQ(obri_test::trapped([&] { c.trim_with_cylinder(cyl, 0.0); }), h.error);
    EXPECT_EQ(cyl.radius(), 0.5);
}

TEST_F(BoundedTest, ChordCopiesNeverCopyTheChain) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    CHORD d(&bc, interval(-3.0, 3.0));
    d.trim_with_plane(position(0, 0, 0), x_axis, 0.0);
    ASSERT_EQ(chain_length(&d), 2);
    CHORD copy(d);
    EXPECT_EQ(copy.next(), nullptr);
    EXPECT_EQ(copy.A().t(), d.A().t());
    CHORD target(&bc, interval(0.0, 1.0));
    CHORD result = (target = d);
    EXPECT_EQ(target.next(), nullptr);
    EXPECT_EQ(result.next(), nullptr);
    EXPECT_EQ(result.B().t(), d.B().t());
    CHORD empty;
    EXPECT_TRUE(empty.null_chord());
}
