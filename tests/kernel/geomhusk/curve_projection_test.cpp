// Projecting bounded curves onto planes: circles seen flat, edge on and tilted against the
// closed forms of their shadows, a line seen end on, and a spline checked point by point
// against the projection of its own points (projection is affine, so the two agree).

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

class CurveProjection : public TrappedModellerTest {};

position project(position const &p, plane const &pl) { return p - ((p - pl.root_point) % pl.normal) * pl.normal; }

TEST_F(CurveProjection, CircleParallelToThePlane) {
    bounded_arc arc(position(1, 2, 5), 2.0, unit_vector(0, 0, 1));
    plane floor(position(0, 0, 0), unit_vector(0, 0, 1));
    std::unique_ptr<bounded_curve> flat(arc.project_to_plane(floor));
    ASSERT_TRUE(flat);
    ASSERT_TRUE(is_ellipse(flat->get_obri_curve()));
    EXPECT_NEAR(flat->get_range(), TWO_PI, 1e-12);
    for (int i = 0; i < 12; ++i) {
        position p = flat->eval_position(flat->param_from_01(i / 12.0));
        EXPECT_NEAR(p.z(), 0.0, 1e-12);
        EXPECT_NEAR((p - position(1, 2, 0)).len(), 2.0, 1e-12);
    }
}

TEST_F(CurveProjection, CircleStandingOnThePlane) {
    // Radius 2 about (5, 1, 3) in a plane containing the floor's normal.
    struct {
        char const *what;
        unit_vector normal;
        double start, end;
    } const cases[] = {
        {"whole circle, normal x", unit_vector(1, 0, 0), 0.0, TWO_PI},
        {"whole circle, normal slanted in xy", normalise(vector(1, 1, 0)), 0.0, TWO_PI},
        {"from a quarter turn on", unit_vector(1, 0, 0), 1.0, 1.0 + TWO_PI},
    };
    plane floor(position(0, 0, -1), unit_vector(0, 0, 1));
    for (auto const &c : cases) {
        bounded_arc arc(position(5, 1, 3), c.normal, vector(0, 0, 2), 1.0, c.start, c.end);
        std::unique_ptr<bounded_curve> flat(arc.project_to_plane(floor));
        ASSERT_TRUE(flat) << c.what;
        EXPECT_TRUE(flat->is_line()) << c.what;
        position a = flat->get_start_pt(), b = flat->get_end_pt();
        EXPECT_NEAR((b - a).len(), 4.0, 1e-9) << c.what;
        position mid = interpolate(0.5, a, b);
        EXPECT_NEAR((mid - position(5, 1, -1)).len(), 0.0, 1e-9) << c.what;
        EXPECT_NEAR(((b - a) % c.normal), 0.0, 1e-9) << c.what;
    }
}

TEST_F(CurveProjection, TiltedCircleGivesAnEllipse) {
    // Tilted by 60 degrees about the x axis: the shadow is half as wide across the x axis.
    double const r = 3.0;
    double const tilt = 60.0 * PI / 180.0;
    unit_vector n(0, -sin(tilt), cos(tilt));
    bounded_arc arc(position(1, 1, 4), r, n);
    plane floor(position(0, 0, 0), unit_vector(0, 0, 1));
    std::unique_ptr<bounded_curve> flat(arc.project_to_plane(floor));
    ASSERT_TRUE(flat);
    ASSERT_TRUE(is_ellipse(flat->get_obri_curve()));
    ellipse const &e = *static_cast<ellipse const *>(flat->get_obri_curve());
    EXPECT_NEAR(e.radius_ratio, 0.5, 1e-9);
    EXPECT_NEAR(e.major_axis.len(), r, 1e-9);
    EXPECT_NEAR(fabs(e.major_axis.x()), r, 1e-9);  // along the planes' meeting line
    EXPECT_NEAR(e.normal.z(), 1.0, 1e-12);
    EXPECT_NEAR(flat->get_range(), TWO_PI, 1e-9);
    // Every projected point of the circle lies on the shadow, and the shadow on the floor.
    for (int i = 0; i < 16; ++i) {
        position p = project(arc.eval_position(i * TWO_PI / 16), floor);
        EXPECT_TRUE(flat->test_point(p)) << i;
        position q = flat->eval_position(flat->param_from_01(i / 16.0));
        double x = q.x() - 1, y = q.y() - 1;
        EXPECT_NEAR(x * x / (r * r) + y * y / (0.25 * r * r), 1.0, 1e-9) << i;
        EXPECT_NEAR(q.z(), 0.0, 1e-12) << i;
    }
    // Seen from below, the normal still follows the circle's side.
    unit_vector up(0, sin(tilt), -cos(tilt));
    bounded_arc flipped(position(1, 1, 4), r, up);
    std::unique_ptr<bounded_curve> under(flipped.project_to_plane(floor));
    ASSERT_TRUE(under);
    EXPECT_NEAR(static_cast<ellipse const *>(under->get_obri_curve())->normal.z(), -1.0, 1e-12);
}

TEST_F(CurveProjection, Lines) {
    plane floor(position(0, 0, 0), unit_vector(0, 0, 1));
    bounded_line upright(position(1, 1, 0), position(1, 1, 5));
    std::unique_ptr<bounded_curve> dot(upright.project_to_plane(floor));
    ASSERT_TRUE(dot);
    straight const &s = *static_cast<straight const *>(dot->get_obri_curve());
    EXPECT_EQ(s.direction.len(), 0.0);
    EXPECT_EQ(dot->get_start_param(), 0.0);
    EXPECT_EQ(dot->get_end_param(), 1.0);
    EXPECT_NEAR((dot->eval_position(0.7) - position(1, 1, 0)).len(), 0.0, 1e-12);
    bounded_line slant(position(0, 0, 1), position(3, 4, 7));
    std::unique_ptr<bounded_curve> shadow(slant.project_to_plane(floor));
    EXPECT_NEAR((shadow->get_end_pt() - position(3, 4, 0)).len(), 0.0, 1e-12);
    EXPECT_NEAR(shadow->get_range(), 5.0, 1e-12);
    // A kind not handled.
    bounded_point pt(position(1, 2, 3));
    EXPECT_FALSE(pt.project_to_plane(floor));
}

TEST_F(CurveProjection, SplineThroughItsControlNet) {
    position P[4] = {{0, 0, 0}, {1, 2, 1}, {3, -1, 2}, {4, 1, -1}};
    double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    intcurve ic(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-6, 8, k, 1e-10), 0.0);
    bounded_curve part(&ic, 0.2, 0.6);
    plane tilted(position(1, 1, 1), normalise(vector(1, 2, 3)));
    std::unique_ptr<bounded_curve> flat(part.project_to_plane(tilted));
    ASSERT_TRUE(flat);
    ASSERT_TRUE(is_intcurve(flat->get_obri_curve()));
    // The whole curve, not only the piece.
    EXPECT_NEAR(flat->get_start_param(), 0.0, 1e-12);
    EXPECT_NEAR(flat->get_end_param(), 1.0, 1e-12);
    EXPECT_FALSE(flat->get_obri_curve()->periodic());
    for (int i = 0; i <= 20; ++i) {
        double t = i / 20.0;
        position q = flat->eval_position(t);
        EXPECT_NEAR((q - tilted.root_point) % tilted.normal, 0.0, 1e-9) << t;
        EXPECT_NEAR((q - project(ic.eval_position(t), tilted)).len(), 0.0, 1e-9) << t;
    }
}

}  // namespace
