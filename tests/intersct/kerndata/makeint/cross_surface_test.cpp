/*
 * Checks the surface that cross_surface makes through a curve on a given surface: a plane, a
 * cylinder or a strip, as the pair calls for. A table pairs curves with surfaces; the kind
 * expected of each pair picks which cast and which fields are compared, and planes and cylinders
 * are then sampled along the curve. Two lines are crossed again afterwards to check which way
 * their planes face. A null reference for the curve or for the surface must give a null result.
 * The caller owns what is returned, hence the unique_ptr around it.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "intersct/kerndata/makeint/cross_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/torus.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/march/ssi_support.h"

namespace {

using CrossSurface = CrossingsTest;

// Compared with type() of the made surface; the plane and cone values also choose the cast used on
// it.
int const plane_kind = 1, cone_kind = 2, strip_kind = 20;

// The curve lies on the made surface: a few of its points are feet of themselves.
void expect_curve_on(surface const &s, curve const &c, double t0, double t1, char const *what) {
    // Five samples at the quarters of the range; over a full turn the first and the last are the
    // same point, so a circle is tested at four places.
    for (int i = 0; i <= 4; ++i) {
        position const p = c.eval_position(t0 + (t1 - t0) * i / 4.0);
        position foot;
        s.point_perp(p, foot);
        EXPECT_LT((foot - p).len(), 1e-9) << what;
    }
}

TEST_F(CrossSurface, SimpleSurfacesAndStrips) {
    double const root3 = sqrt(3.0);
    sphere const ball(position(0, 0, 0), 2.0);
    // A negative radius turns the sphere inside out. The circles are the same, but the sign
    // expected of the cylinder's cosine or the plane's normal flips.
    sphere const hollow_ball(position(0, 0, 0), -2.0);
    // Latitude 60 degrees: radius 1 at height sqrt 3.
    ellipse const latitude(position(0, 0, root3), z_axis, vector(1, 0, 0), 1.0);
    // The kinds expected go with the steeper crossing. At the equator the plane z = 0 meets the
    // ball squarely while a cylinder of radius 2 would only touch it; at latitude 60 the plane
    // crosses at 30 degrees and the unit cylinder at 60.
    ellipse const equator(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0);
    plane const ground(position(0, 0, 0), z_axis);
    torus const ring(position(0, 0, 0), z_axis, 3.0, 1.0);
    ellipse const tube(position(3, 0, 0), unit_vector(0, 1, 0), vector(1, 0, 0), 1.0);
    ellipse const outer(position(0, 0, 0), z_axis, vector(4, 0, 0), 1.0);
    ellipse const top(position(0, 0, 1), z_axis, vector(3, 0, 0), 1.0);
    ellipse const slanted(position(0, 0, 0), normalise(vector(1, 0, 1)), vector(0, 3, 0), 0.5);
    // Touches the ball at (2, 0, 0) and lies outside it elsewhere.
    straight const chord(position(2, 0, 0), unit_vector(0, 0, 1));
    straight const on_ground(position(0, 0, 0), x_axis);
    cone const upright(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    straight const rule(position(1, 0, 0), z_axis);
    std::unique_ptr<surface> const spl(ssi_test::spline_cylinder(1.0, -1.0, 1.0));
    intcurve const loop(bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 6.2831853071796), 0.0);
    // The rows hold references, so the curves and surfaces above are named locals that outlive the
    // table.
    struct Case {
        char const *what;
        curve const &c;
        surface const &s;
        int kind;
        double cosine;  // of a cylinder; for a plane, the normal's z
    } const cases[] = {
        {"latitude 60 on a sphere", latitude, ball, cone_kind, 1.0},
        {"latitude 60 on a hollow sphere", latitude, hollow_ball, cone_kind, -1.0},
        {"the equator", equator, ball, plane_kind, -1.0},
        {"the equator on a hollow sphere", equator, hollow_ball, plane_kind, 1.0},
        {"a circle on a plane", equator, ground, cone_kind, 1.0},
        {"a tube circle of a torus", tube, ring, plane_kind, 0.0},
        {"the outer circle of a torus", outer, ring, plane_kind, -1.0},
        {"the top circle of a torus", top, ring, cone_kind, 1.0},
        {"a line on a plane", on_ground, ground, plane_kind, 0.0},
        {"a rule of a cylinder", rule, upright, plane_kind, 0.0},
        {"a general ellipse on a torus", slanted, ring, strip_kind, 0.0},
        {"a line on a sphere", chord, ball, strip_kind, 0.0},
        {"an intersection curve on a spline", loop, *spl, strip_kind, 0.0},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> const made(cross_surface(c.c, c.s));
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(made->type(), c.kind) << c.what;
        if (c.kind == cone_kind) {
            cone const &k = (cone const &)*made;
            // A zero sine means straight sides: the cone is a cylinder.
            EXPECT_EQ(k.sine_angle, 0.0) << c.what;
            EXPECT_EQ(k.cosine_angle, c.cosine) << c.what;
        } else if (c.kind == plane_kind && c.cosine != 0.0) {
            // A cosine of 0.0 in a plane's row skips this comparison, so the tube circle and the
            // lines are not tested for it here.
            EXPECT_EQ(((plane const &)*made).normal.z(), c.cosine) << c.what;
        }
        if (c.kind != strip_kind) {
            // A line has no natural end, so it is sampled from -1 to 1; the circles are sampled
            // over one full turn.
            interval const r = c.c.type() == 1 ? interval(-1, 1) : interval(0, 6.2831853071796);
            expect_curve_on(*made, c.c, r.start_pt(), r.end_pt(), c.what);
        }
    }
    // The line on a plane and the rule: the planes hold the line and stand across the surface.
    std::unique_ptr<surface> const across(cross_surface(on_ground, ground));
    // The line runs along x and the ground faces z, so a plane holding the line and square to the
    // ground faces y. Either sign will do, hence fabs.
    EXPECT_NEAR(fabs(((plane const &)*across).normal.y()), 1.0, 1e-12);
    std::unique_ptr<surface> const side(cross_surface(rule, upright));
    // At (1, 0, 0) the cylinder faces x and the rule runs along z, which again leaves y: the plane
    // y = 0 through the axis.
    EXPECT_NEAR(fabs(((plane const &)*side).normal.y()), 1.0, 1e-12);
}

TEST_F(CrossSurface, AbsentCurveOrSurface) {
    sphere const ball(position(0, 0, 0), 2.0);
    ellipse const equator(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0);
    EXPECT_EQ(cross_surface(NULL_REF, ball), nullptr);
    EXPECT_EQ(cross_surface(equator, NULL_REF), nullptr);
}

}  // namespace
