/*
 * Checks the queries that sort curves and surfaces into kinds, find a cone's apex parameter, split
 * a curve at a parameter and drop a point onto a surface, using small shapes with known answers.
 * The kind queries answer with the ints 1 and 0. The foot-point test compares its result with a
 * brute-force search over sampled surface points. The blend test uses a small surface class whose
 * type number and saved name are chosen row by row.
 */
#include <math.h>

#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/kernel/bounded/bounded_test_support.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace bounded_test;

TEST_F(BoundedTest, CurveAndSurfaceKinds) {
    straight line(position(0, 0, 0), x_axis);
    ellipse circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    EXPECT_EQ(CUR_is_straight(line), 1);
    EXPECT_EQ(CUR_is_straight(circle), 0);
    EXPECT_EQ(CUR_is_ellipse(circle), 1);
    EXPECT_EQ(CUR_is_intcurve(circle), 0);
    // Both cones have sine 0.5 and cosine sqrt(0.75), so they taper alike; the ratio of 1.0
    // against 0.5 is what the elliptical query has to tell apart.
    cone round(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.5, sqrt(0.75));
    cone oval(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5, 0.5, sqrt(0.75));
    EXPECT_EQ(SUR_is_cone(round), 1);
    EXPECT_EQ(SUR_is_elliptical_cone(round), 0);
    EXPECT_EQ(SUR_is_elliptical_cone(oval), 1);
    EXPECT_EQ(SUR_is_plane(round), 0);
    EXPECT_EQ(SUR_is_spline(round), 0);
}

TEST_F(BoundedTest, ConeApex) {
    cone cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    // With sine 0 the generators never meet, so there is no apex. The 42 is neither of the answers
    // 0 and 1, so any write to flag would show.
    int flag = 42;
    EXPECT_EQ(SUR_cone_apex(cyl, flag), null);
    EXPECT_EQ(flag, 42);
    double const h = sqrt(0.5);
    cone c45(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, h, h);
    flag = 0;
    EXPECT_NEAR(SUR_cone_apex(c45, flag), -1.0 / h, 1e-12);
    EXPECT_EQ(flag, 1);
    // The apex parameter puts the apex where the generators meet.
    cone narrow(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.2, sqrt(0.96));
    // With radius 1 and sine 0.2, a generator runs 1 / 0.2 = 5 back before the radius reaches
    // zero, hence -5.
    double const u = SUR_cone_apex(narrow, flag);
    EXPECT_NEAR(u, -5.0, 1e-12);
    EXPECT_EQ(flag, narrow.expanding() != narrow.reverse_u ? 1 : 0);
}

TEST_F(BoundedTest, CurveSplitOfStraight) {
    straight line(position(0, 0, 0), x_axis);
    curve *c = &line;
    curve *before = CUR_split(c, 0.0, 10.0, 5.0);
    ASSERT_NE(before, nullptr);
    EXPECT_NE(before, &line);
    EXPECT_EQ(c, &line);
    EXPECT_TRUE(*before == line);
    // The returned piece is a new curve that the caller owns, while c still points at the local
    // line.
    delete before;
    EXPECT_EQ(CUR_split(c, 0.0, 10.0, 0.0), nullptr);
    EXPECT_EQ(c, &line);
    // A cut at the end hands the whole curve over: the result is line itself and c becomes null.
    // As line is a local object, it must not be deleted this time.
    before = CUR_split(c, 0.0, 10.0, 10.0);
    EXPECT_EQ(before, &line);
    EXPECT_EQ(c, nullptr);
}

TEST_F(BoundedTest, RelaxOnEllipticalCylinderAndCone) {
    cone round(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    position const P(2.0, 1.0, 0.5);
    position own;
    round.point_perp(P, own);
    expect_near(SUR_relax(round, P, P), own, 1e-12);

    cone ecyl(position(0, 0, 0), z_axis, vector(3, 0, 0), 0.5, 0.0, 1.0);  // a = 3, b = 1.5
    // The foot belongs to the first point, which keeps its height 0.7; the second has height 0 and
    // does not decide the answer.
    expect_near(SUR_relax(ecyl, position(3.2, 0, 0.7), position(1, 1, 0)), position(3, 0, 0.7), 1e-6);

    cone econe(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.6, 0.3, sqrt(0.91));
    struct Case {
        cone const *s;
        position P;
    } const cases[] = {{&ecyl, position(1.0, 2.5, 0.3)}, {&ecyl, position(-4.0, 0.5, -1.0)},
                       {&econe, position(2.5, 1.0, 0.5)}, {&econe, position(-1.0, -2.0, 1.0)}};
    for (Case const &k : cases) {
        position got = SUR_relax(*k.s, k.P, k.P);
        // The nearest of densely sampled surface points.
        double best = 1e30;
        position at;
        for (int i = 0; i < 2000; ++i) {
            for (int j = 0; j <= 400; ++j) {
                double const v = -PI + TWO_PI * i / 2000.0, u = -2.0 + 4.0 * j / 400.0;
                position q = k.s->eval_position(par_pos(u, v));
                double const d = (q - k.P).len();
                if (d < best) {
                    best = d;
                    at = q;
                }
            }
        }
        // The grid steps are 0.01 in u and about 0.00314 in v, so the best sample misses the true
        // foot slightly. Near the minimum the distance changes only with the square of that miss,
        // so it gets a tighter bound than the place does.
        EXPECT_NEAR((got - k.P).len(), best, 2e-3);
        expect_near(got, at, 2e-2, "foot");
    }
}

namespace {

// A surface of the spline type with a chosen saved name.
class named_spline : public surface_test::plain_test_surface {
public:
    // Only the pointer is kept, so the text must outlive the surface and its copies; string
    // literals do.
    char const *name;
    int kind;
    named_spline(char const *n, int k = 10) : name(n), kind(k) {}
    surface *make_copy() const override { return new named_spline(*this); }
    int type() const override { return kind; }
    char const *type_name() const override { return name; }
};

}  // namespace

TEST_F(BoundedTest, VariableBlendByExactName) {
    struct Case {
        char const *name;
        int kind, expected;
    } const cases[] = {{"varblendsplsur-spline", 10, 1}, {"varblndsur-spline", 10, 1},
                       {"srfsrfblndsur-spline", 10, 1},  {"crvcrvblndsur-spline", 10, 1},
                       {"crvsrfblndsur-spline", 10, 1},  {"sfcvfreeblndsur-spline", 10, 1},
                       {"varblndsur-splinex", 10, 0},    {"rbblnsur-spline", 10, 0},
                       {"varblndsur-spline", 9001, 0}};
    // A match needs the whole name and type 10 together: one extra letter fails, and so does a
    // right name under type 9001. The spline query follows the type alone.
    for (Case const &k : cases) {
        named_spline s(k.name, k.kind);
        EXPECT_EQ(SUR_is_var_blend(s), k.expected) << k.name;
        EXPECT_EQ(SUR_is_spline(s), k.kind == 10 ? 1 : 0);
    }
}
