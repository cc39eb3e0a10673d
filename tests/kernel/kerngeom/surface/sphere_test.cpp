// The sphere: parameterisation, point queries, bounds, normal cones, ranges, transforms,
// parameter lines, debug text and saved records.

#include "kernel/kerngeom/surface/sphere.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <random>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/kernel/kerngeom/surface/analytic_test_support.h"

using namespace surface_test;
using namespace analytic_test;

namespace {

// Checks the sphere surface through its public calls, comparing results with hand-worked values,
// with sampled points or with a second route to the same quantity. The helper here sets the
// orientation fields straight after construction, and the spheres built with it feed the grid,
// bound, cone, transform and record tests. Points come from centre + |radius| * (cos u * (cos v *
// X + sin v * Y) + sin u * Z), where X is uv_origin, Z is pole_dir and Y is Z cross X, negated
// when reverse_v is set. The sign of the radius only turns the normal and the curvatures, so a
// hollow sphere has a negative one.
sphere oriented(position const &c, double r, unit_vector const &x, unit_vector const &z, int rev) {
    sphere s(c, r);
    s.uv_origin = x;
    s.pole_dir = z;
    s.reverse_v = rev;
    return s;
}

// One sphere with the label that is passed on to the checks, so that a failure inside a loop tells
// which form broke.
struct form_case {
    char const *what;
    sphere s;
};

// The order is fixed: other tests pick entries 2, 3 and 4 by index, so a new form belongs at the
// end. The axes x and z must stay perpendicular, as here: (2, -1, 0) . (1, 2, 2) = 2 - 2 + 0 = 0.
std::vector<form_case> every_form() {
    unit_vector const z = normalise(vector(1, 2, 2));
    unit_vector const x = normalise(vector(2, -1, 0));
    position const c(1, -2, 0.5);
    return {
        {"plain", sphere(position(0, 0, 0), 2.0)},
        {"hollow", sphere(position(0, 0, 0), -2.0)},
        {"tilted", oriented(c, 1.5, x, z, 0)},
        {"tilted, reversed v", oriented(c, 1.5, x, z, 1)},
        {"tilted, hollow and reversed", oriented(c, -0.75, x, z, 1)},
    };
}

// Stops short of the poles at about 1.5708, where the v derivative vanishes and v can't be
// recovered from a point.
interval const lat(-1.4, 1.4);
// Stops short of the seam at plus and minus pi, where two v values name the same meridian.
interval const lon(-3.0, 3.0);

}  // namespace

class Sphere : public SurfaceTest {};

TEST_F(Sphere, RadiusTwo) {
    sphere s(position(0, 0, 0), 2.0);
    // A tolerance of 0.0 asks for an exact result. It works here since cos 0 and sin 0 are exact;
    // the calls at HALF_PI need 1e-13.
    expect_near(at(s, 0, 0), position(2, 0, 0), 0.0);
    expect_near(at(s, 0, HALF_PI), position(0, 2, 0), 1e-13);
    for (double v : {-2.0, 0.0, 1.0})
        expect_near(at(s, HALF_PI, v), position(0, 0, 2), 1e-13);
    // At a pole any v gives the same point, so v has to be chosen: without a guess it is the low
    // end of the v range, and with a guess it is the guess's own v.
    par_pos uv = s.param(position(0, 0, 2));
    EXPECT_EQ(uv.u, atan2(2.0, 0.0));
    EXPECT_EQ(uv.v, -3.1415926535898);
    EXPECT_EQ(s.param(position(0, 0, 2), par_pos(1, 0.5)).v, 0.5);
    // At the centre: the guess, or (0, 0).
    EXPECT_EQ(s.param(position(0, 0, 0)).u, 0.0);
    EXPECT_EQ(s.param(position(0, 0, 0), par_pos(0.3, 0.4)).v, 0.4);
    expect_near(s.point_normal(position(2, 0, 0)), vector(1, 0, 0), 0.0);
    surf_princurv k = s.eval_prin_curv(par_pos(0.3, 1.0));
    EXPECT_EQ(k.cur1, 0.5);
    EXPECT_EQ(k.cur2, 0.5);
    // The section curvature across a direction is the same 1 / radius = 0.5 as the principal ones,
    // as a sphere bends equally in all tangent directions.
    EXPECT_EQ(s.point_cross(position(2, 0, 0), y_axis), 0.5);
    EXPECT_EQ(s.eval_cross(par_pos(0, 0), y_axis), 0.5);
    // At (0, 0) the u derivative points along z and the v derivative along y. Their cross product
    // is -x, against the outward normal, so the parameters are left-handed. Negating the sphere
    // turns the normal but not the derivatives, which is why the answer changes for n below.
    EXPECT_TRUE(s.left_handed_uv());
    EXPECT_TRUE(s.singular_u(1.5707963267949));
    EXPECT_TRUE(s.singular_u(-1.5707963267949));
    EXPECT_FALSE(s.singular_u(1.0));
    // At a pole the parallel shrinks to a point, so there is no curve to return and callers must
    // be ready for null.
    EXPECT_EQ(s.v_param_line(1.5707963267949), nullptr);
    EXPECT_EQ(s.type(), 3);
    EXPECT_STREQ(s.type_name(), "sphere");
    EXPECT_FALSE(s.undef());
    EXPECT_TRUE(sphere().undef());

    // Negated: the same points, normals inwards, curvatures negative, the same foot.
    sphere n = -s;
    EXPECT_EQ(n.radius, -2.0);
    for (par_pos const &q : grid(lat, lon, 4))
        expect_near(at(n, q.u, q.v), at(s, q.u, q.v), 0.0);
    expect_near(n.point_normal(position(2, 0, 0)), vector(-1, 0, 0), 0.0);
    EXPECT_EQ(n.eval_prin_curv(par_pos(0, 0)).cur1, -0.5);
    EXPECT_FALSE(n.left_handed_uv());
    position foot(0, 0, 0);
    unit_vector fn;
    n.point_perp(position(5, 0, 0), foot, fn);
    expect_near(foot, position(2, 0, 0), 0.0);
    expect_near(fn, vector(-1, 0, 0), 0.0);
    // From the centre: towards the guess, else along x.
    s.point_perp(position(0, 0, 0), foot);
    expect_near(foot, position(2, 0, 0), 0.0);
    s.point_perp(position(0, 0, 0), foot, par_pos(0, HALF_PI));
    expect_near(foot, position(0, 2, 0), 1e-13);
}

TEST_F(Sphere, RangesIgnoreBoxAndSubset) {
    sphere s(position(0, 0, 0), 2.0);
    // This subset is set only to show that it has no effect: the ranges below still run over the
    // full turn.
    s.limit_v(interval(0.0, 1.0));
    box const tiny(position(1.9, -0.1, -0.1), position(2.1, 0.1, 0.1));
    // The null entry stands for the call without a box, so both overloads meet the same
    // expectations.
    for (box const *b : {&tiny, static_cast<box const *>(nullptr)}) {
        par_box r = b ? s.param_range(*b) : s.param_range();
        EXPECT_EQ(r.u_range().start_pt(), -1.5707963267949);
        EXPECT_EQ(r.u_range().end_pt(), 1.5707963267949);
        EXPECT_EQ(r.v_range().start_pt(), -3.1415926535898);
        EXPECT_EQ(r.v_range().end_pt(), 3.1415926535898);
    }
    EXPECT_TRUE(s.param_range_u(tiny) == interval(-HALF_PI, HALF_PI));
    EXPECT_TRUE(s.param_range_v(tiny) == interval(-PI, PI));
    EXPECT_EQ(s.periodic_v(), 1);
    EXPECT_EQ(s.closed_v(), 1);
    EXPECT_EQ(s.param_period_v(), 6.2831853071796);
    EXPECT_EQ(s.periodic_u() + s.closed_u(), 0);
    EXPECT_EQ(s.param_period_u(), 0.0);
    // The parameters ignore the subset too.
    EXPECT_NEAR(s.param(position(-2, 0, 0)).v, PI, 1e-12);
}

TEST_F(Sphere, TestPointTolerance) {
    sphere s(position(1, 1, 1), 2.0);
    position const on = at(s, 0.4, 1.2);
    unit_vector const n = s.eval_normal(par_pos(0.4, 1.2));
    // off is the signed distance along the normal, tol the tolerance passed in and on the expected
    // answer. A tol of 0 still leaves a band of resabs: half of resabs passes on either side and
    // twice resabs fails.
    struct row {
        double off, tol;
        int on;
    } const rows[] = {
        {0.0, 0.0, 1}, {0.5 * resabs, 0.0, 1}, {-0.5 * resabs, 0.0, 1}, {2 * resabs, 0.0, 0}, {0.05, 0.1, 1},
        {-0.2, 0.1, 0},
    };
    for (row const &r : rows) {
        // The 9s are markers. The test answers without writing the parameters, so both must still
        // be there afterwards.
        par_pos got(9, 9);
        EXPECT_EQ(s.test_point_tol(on + r.off * n, r.tol, NULL_REF, got), r.on) << r.off;
        EXPECT_EQ(got.u, 9.0);
        EXPECT_EQ(got.v, 9.0);
    }
}

TEST_F(Sphere, Transforms) {
    sphere const s(position(1, 2, 3), 2.0);
    // The scaling is about the origin, so it moves the centre as well as tripling the radius: (1,
    // 2, 3) goes to (3, 6, 9) and 2 to 6.
    sphere big = s * scale_transf(3.0);
    EXPECT_EQ(big.radius, 6.0);
    expect_near(big.centre, position(3, 6, 9), 0.0);
    struct row {
        char const *what;
        sphere s;
        transf t;
        bool reflects;
    };
    row const rows[] = {
        {"reflection", s, reflect_transf(vector(0, 0, 1)), true},
        {"tilted reflection", every_form()[2].s, reflect_transf(vector(1, 1, 0)) * scale_transf(0.5), true},
        {"reflection of a reversed sphere", every_form()[3].s, reflect_transf(vector(0, 1, 2)), true},
        {"rotation and move", every_form()[4].s,
         rotate_transf(1.0, vector(1, 0, 1)) * translate_transf(vector(-1, 0, 2)), false},
    };
    for (row const &r : rows) {
        sphere m = r.s * r.t;
        // Y is a cross product, so a reflection that maps X and Z leaves the rebuilt Y pointing
        // the wrong way. Toggling reverse_v puts it right, and each (u, v) then still names the
        // image of its old point, as the grid below checks.
        EXPECT_EQ(m.reverse_v, r.reflects ? !r.s.reverse_v : r.s.reverse_v) << r.what;
        for (par_pos const &uv : grid(lat, lon, 5))
            expect_near(at(m, uv.u, uv.v), at(r.s, uv.u, uv.v) * r.t, 1e-12, r.what);
        par_pos const uv(0.3, 0.8);
        // Normalised again because the transform may scale: the 0.5 in the second row would halve
        // the vector.
        expect_near(m.eval_normal(uv), normalise(vector(r.s.eval_normal(uv)) * r.t), 1e-12, r.what);
    }
    // A shear raises before anything changes.
    int const shear = surface_error("SHEAR_SPHERE");
    // A trapped call that raises nothing gives 0, as the restore in RoundTrips expects, so a zero
    // code here would let the shear check pass without any error.
    ASSERT_NE(shear, 0);
    sphere t = every_form()[2].s;
    // The translation is there so that a half-done update would show in the centre too.
    EXPECT_EQ(trapped([&] { t *= scale_transf(1.0, 2.0, 1.0) * translate_transf(vector(1, 1, 1)); }), shear);
    EXPECT_TRUE(t == every_form()[2].s);
    // Equality lets centres differ by less than resabs, so the centre and the radius are also
    // compared exactly.
    expect_near(t.centre, every_form()[2].s.centre, 0.0);
    EXPECT_EQ(t.radius, every_form()[2].s.radius);
}

TEST_F(Sphere, Bounds) {
    sphere const s(position(0, 0, 0), 2.0);
    // bound takes either a parameter rectangle or a box, and this typed reference picks the
    // rectangle overload. A null rectangle means the whole sphere, so radius 2 scaled by 3 gives
    // -6 to 6 on each axis.
    par_box const &no_rect = NULL_REF;
    box whole = s.bound(no_rect, scale_transf(3.0));
    for (interval const &i : {whole.x_range(), whole.y_range(), whole.z_range()})
        EXPECT_TRUE(i == interval(-6.0, 6.0));
    box octant = s.bound(par_box(interval(0, HALF_PI), interval(0, HALF_PI)));
    for (interval const &i : {octant.x_range(), octant.y_range(), octant.z_range()}) {
        EXPECT_NEAR(i.start_pt(), 0.0, 1e-13);
        EXPECT_NEAR(i.end_pt(), 2.0, 1e-13);
    }
    // Inside a box: the whole sphere cut down to the box.
    box const cut(position(-1, -5, -5), position(5, 5, 1));
    box in = s.bound(cut);
    // In x the sphere's -2 to 2 meets the box's -1 to 5 and leaves -1 to 2; in z it meets -5 to 1
    // and leaves -2 to 1.
    EXPECT_TRUE(in.x_range() == interval(-1.0, 2.0));
    EXPECT_TRUE(in.z_range() == interval(-2.0, 1.0));
    transf const turn = rotate_transf(0.9, vector(1, -1, 2)) * translate_transf(vector(2, 0, -1));
    // The rectangles cover the full sphere, patches on both sides of the equator, a v range that
    // runs past pi up to 5.5, and a narrow strip whose furthest point lies inside it rather than
    // on a corner.
    par_box const rects[] = {
        par_box(interval(-HALF_PI, HALF_PI), interval(-PI, PI)),
        par_box(interval(0.2, 1.2), interval(0.5, 2.0)),
        par_box(interval(-1.5, -0.3), interval(-3.0, -2.0)),
        par_box(interval(-0.4, 0.9), interval(2.0, 5.5)),
        par_box(interval(-1.0, 1.0), interval(-0.1, 0.1)),
    };
    for (form_case const &fc : every_form())
        for (par_box const &r : rects) {
            check_bound(fc.s, r, NULL_REF, 41, 0.02, fc.what);
            check_bound(fc.s, r, turn, 41, 0.02, fc.what);
        }
}

TEST_F(Sphere, NormalCones) {
    sphere const s(position(0, 0, 0), 2.0);
    // The axis is the normal at the middle of the rectangle, (0, 0), which is x. Normals point
    // every way here, so the half angle is pi.
    surf_normcone all = s.normal_cone(par_box(interval(-1.5707963267949, 1.5707963267949),
                                              interval(-3.1415926535898, 3.1415926535898)));
    expect_near(all.axis, vector(1, 0, 0), 1e-15);
    EXPECT_EQ(all.angle, 3.1415926535898);
    // The strip lies on the equator from v = 0 to 0.2, so the axis is at v = 0.1 and the half
    // angle is 0.1. Only v varies, hence vardir v; with u running from 0 to 1 the wider direction
    // is u.
    surf_normcone strip = s.normal_cone(par_box(interval(0, 0), interval(0, 0.2)));
    expect_near(strip.axis, vector(cos(0.1), sin(0.1), 0), 1e-15);
    EXPECT_NEAR(strip.angle, 0.1, 1e-15);
    EXPECT_EQ(strip.vardir, surface_vardir_v);
    EXPECT_EQ(s.normal_cone(par_box(interval(0, 1), interval(0, 0.2))).vardir, surface_vardir_u);
    // A cap about the north pole.
    surf_normcone cap = s.normal_cone(par_box(interval(1.0, HALF_PI), interval(-PI, PI)));
    expect_near(cap.axis, z_axis, 0.0);
    EXPECT_NEAR(cap.angle, HALF_PI - 1.0, 1e-15);
    // Around the south pole the outward normals gather about -z, and the negated sphere turns them
    // to +z.
    surf_normcone south = (-s).normal_cone(par_box(interval(-HALF_PI, -1.0), interval(-PI, PI)));
    expect_near(south.axis, z_axis, 0.0);
    // Every sampled normal in the cone.
    par_box const rects[] = {
        par_box(interval(-0.5, 0.7), interval(0.0, 1.0)),  par_box(interval(0.3, 1.4), interval(-2.0, 0.5)),
        par_box(interval(-1.5, -0.2), interval(1.0, 1.5)), par_box(interval(-1.2, 1.2), interval(-0.2, 0.2)),
        par_box(interval(0.0, 0.0), interval(0.0, 2.0)),   par_box(interval(0.5, 1.5), interval(-3.0, 1.0)),
        par_box(interval(-1.4, 0.2), interval(-PI, PI)),   par_box(interval(1.2, 1.2), interval(2.0, 3.0)),
    };
    for (form_case const &fc : every_form())
        for (par_box const &r : rects)
            check_normal_cone(fc.s, r, 31, fc.what);
}

TEST_F(Sphere, EvaluateToAnyOrder) {
    sphere const s = every_form()[3].s;
    par_pos const uv(0.4, -1.1);
    // Order n has n + 1 partial derivatives, from all u to all v, so the arrays hold 2, 3 and 4
    // vectors. The table must have an entry for each order asked for.
    vector d1[2], d2[3], d3[4];
    vector *table[3] = {d1, d2, d3};
    position pos(0, 0, 0);
    EXPECT_EQ(s.evaluate(uv, pos, table, 3), 3);
    vector first[2];
    s.eval(uv, NULL_REF, first, nullptr);
    // Differentiating sine and cosine three times gives minus the first derivative, so the third u
    // derivative is checked against eval.
    expect_near(d3[0], -first[0], 1e-15);
    vector Y = s.pole_dir * s.uv_origin;
    Y = -Y;  // reversed v
    vector de = -sin(uv.v) * vector(s.uv_origin) + cos(uv.v) * Y;
    // The pure third v derivative. Only cos v * X + sin v * Y depends on v, and its third
    // derivative is -de, with de its first; |radius| * cos u is carried along.
    expect_near(d3[3], -fabs(s.radius) * cos(uv.u) * de, 1e-15);
    EXPECT_EQ(s.evaluate(uv, pos, table, 0), 0);
    EXPECT_EQ(s.accurate_derivs(), 9999);
}

TEST_F(Sphere, EveryFormOnAGrid) {
    for (form_case const &fc : every_form()) {
        sphere const &s = fc.s;
        double R = fabs(s.radius);
        for (par_pos const &uv : grid(lat, lon, 7)) {
            position P = at(s, uv.u, uv.v);
            EXPECT_NEAR((P - s.centre).len(), R, 1e-13) << fc.what;
            expect_same_param(s.param(P), uv, TWO_PI, 1e-12, fc.what);
            check_derivatives(s, uv, 5, fc.what);
            check_normal(s, uv, fc.what);
            unit_vector n = s.eval_normal(uv);
            // The offsets must not carry the point past the centre, or the foot would jump to the
            // opposite side. The smallest sphere has |radius| 0.75 and inward normals, so 0.3
            // still leaves it 0.45 from the centre.
            for (double d : {0.3, -0.2}) {
                position foot(0, 0, 0);
                unit_vector fn;
                par_pos fuv(9, 9);
                surf_princurv c(null_unitvec, 0, null_unitvec, 0);
                s.point_perp(P + d * n, foot, fn, c, NULL_REF, fuv);
                expect_near(foot, P, 1e-13, fc.what);
                expect_near(fn, n, 1e-13, fc.what);
                expect_same_param(fuv, uv, TWO_PI, 1e-12, fc.what);
                EXPECT_EQ(c.cur1, 1.0 / s.radius) << fc.what;
                // Any two perpendicular tangents are principal directions on a sphere, so only
                // perpendicularity is tested, not which pair comes back.
                EXPECT_NEAR(c.dir1 % n, 0.0, 1e-13) << fc.what;
                EXPECT_NEAR(c.dir2 % n, 0.0, 1e-13) << fc.what;
                EXPECT_NEAR(c.dir1 % c.dir2, 0.0, 1e-13) << fc.what;
            }
            // Curvatures from the derivatives.
            vector first[2], second[3];
            s.eval(uv, NULL_REF, first, second);
            unit_vector d1, d2;
            double k1 = 0, k2 = 0;
            surf_deriv_to_curv(first, second, d1, k1, d2, k2);
            // Curvatures worked out from the derivatives follow the normal of du cross dv. With
            // left-handed parameters that is opposite to the surface normal, so the sign has to be
            // turned before comparing with 1 / radius.
            double sign = s.left_handed_uv() ? -1.0 : 1.0;
            EXPECT_NEAR(sign * k1, 1.0 / s.radius, 1e-9) << fc.what;
            EXPECT_NEAR(sign * k2, 1.0 / s.radius, 1e-9) << fc.what;
            vector tdir = 0.7 * first[0] - 0.2 * first[1];
            par_vec pd = s.param_unitvec(normalise(tdir), uv);
            // param_unitvec must give the parameter rates that, applied to the two first
            // derivatives, rebuild the unit direction.
            expect_near(pd.u * first[0] + pd.v * first[1], normalise(tdir), 1e-12, fc.what);
        }
        // The meridian and the parallel carry the surface parameters.
        for (double t : {-1.0, 0.2, 1.3}) {
            // u_param_line takes a fixed v and v_param_line a fixed u, so t and w swap places in
            // the two comparisons below. The caller owns the curves.
            std::unique_ptr<curve> ul(s.u_param_line(t));
            std::unique_ptr<curve> vl(s.v_param_line(t));
            ASSERT_NE(ul, nullptr);
            ASSERT_NE(vl, nullptr);
            for (double w : {-1.2, 0.0, 0.9})
                expect_near(ul->eval_position(w), at(s, w, t), 1e-12, fc.what);
            for (double w : {-2.5, 0.0, 2.0})
                expect_near(vl->eval_position(w), at(s, t, w), 1e-12, fc.what);
        }
        // At a pole: the direction along the meridian, from below.
        par_vec pole = s.param_unitvec(s.pole_dir, par_pos(-HALF_PI, 0.0));
        EXPECT_NEAR(pole.u, 1.0 / R, 1e-12) << fc.what;
    }
}

TEST_F(Sphere, PrincipalDirectionsOnTheAxis) {
    sphere s(position(0, 0, 0), 2.0);
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    // At the pole the v derivative is zero, so the directions can't come from the parameter lines
    // alone. They must still be unit, tangent and perpendicular to each other.
    s.point_prin_curv(position(0, 0, 2), d1, k1, d2, k2);
    EXPECT_NEAR(d1.len(), 1.0, 1e-15);
    EXPECT_NEAR(d2.len(), 1.0, 1e-15);
    EXPECT_NEAR(d1 % z_axis, 0.0, 1e-15);
    EXPECT_NEAR(d2 % z_axis, 0.0, 1e-15);
    EXPECT_NEAR(d1 % d2, 0.0, 1e-15);
    EXPECT_EQ(k1, 0.5);
}

TEST_F(Sphere, Equality) {
    sphere const s = every_form()[2].s;
    sphere near_c = s;
    near_c.centre = near_c.centre + vector(0.5 * resabs, 0, 0);
    sphere far_c = s;
    far_c.centre = far_c.centre + vector(2 * resabs, 0, 0);
    sphere ranged = s;
    ranged.limit_u(interval(0, 1));
    sphere other_x = s;
    // A tilt of about 1e-6 in the origin direction is already enough to make two spheres differ.
    other_x.uv_origin = normalise(vector(s.uv_origin) + vector(0, 0, 1e-6));
    sphere rev = s;
    rev.reverse_v = 1;
    struct row {
        char const *what;
        sphere o;
        bool equal;
    } const rows[] = {
        {"copy", s, true},          {"centre within resabs", near_c, true}, {"centre beyond", far_c, false},
        {"range", ranged, true},    {"other origin", other_x, false},       {"reversed", rev, false},
        {"negated", -s, false},
    };
    for (row const &r : rows)
        EXPECT_EQ(s == r.o, r.equal) << r.what;
}

TEST_F(Sphere, DebugText) {
    sphere s = oriented(position(1, 2, 3), 2.5, x_axis, z_axis, 1);
    s.limit_u(interval(0.0, 1.0));
    // The leader goes before the lines after the heading, not before the heading itself. Only u
    // was limited, so v prints as inf : inf.
    EXPECT_EQ(written([&](FILE *fp) { s.debug("  ", fp); }),
              "sphere:\n  1, 2, 3\n  2.5\n  uv origin 1, 0, 0\n  pole direction 0, 0, 1, reversed v\n"
              "  range 0 : 1\n        inf : inf");
    // There is no text to compare here: the call only has to return when given a null file.
    s.debug("", nullptr);
}

TEST_F(Sphere, SavedRecords) {
    sphere s = oriented(position(1, 2, 3), 2.5, x_axis, z_axis, 1);
    // The expected text shows what each version can hold: a word for the reversal at 300, a number
    // at 107, no range entries at 103, and at 102 just the type number, centre and radius.
    struct row {
        int version;
        char const *text;
    } const rows[] = {
        {300, "sphere 1 2 3 2.5 1 0 0 0 0 1 reverse_v I I I I "},
        {107, "sphere 1 2 3 2.5 1 0 0 0 0 1 1 I I I I "},
        {103, "sphere 1 2 3 2.5 1 0 0 0 0 1 1 "},
        {102, "3 1 2 3 2.5 "},
    };
    for (row const &r : rows) {
        // The version has to be set before saving, since it decides the layout that is written.
        set_versions(r.version);
        save_file f;
        save_surface(&s);
        EXPECT_EQ(f.bytes(), r.text) << r.version;
    }
}

TEST_F(Sphere, RoundTrips) {
    for (form f : {form::text, form::binary})
        for (form_case const &fc : every_form()) {
            for (int version : {103, 200, 300})
                check_round_trip(fc.s, version, f, fc.what);
            // A 102 record has no room for axes or reversal, so only a sphere in the default
            // orientation can come back equal.
            sphere plain(fc.s.centre, fc.s.radius);
            check_round_trip(plain, 102, f, fc.what);
        }
    // A 102 record: the default orientation.
    set_versions(102);
    FILE *fp = tmpfile();
    fputs("3 1 2 3 -2.5 ", fp);
    // Needed between writing and reading the same stream, and it puts the reader at the start of
    // the record.
    rewind(fp);
    QtxFile in(fp);
    set_savres_file(&in);
    surface *volatile back = nullptr;
    EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0);
    // The reader is detached before the file closes, so that the library isn't left holding one
    // whose file is gone.
    set_savres_file(nullptr);
    fclose(fp);
    std::unique_ptr<surface> owned(back);
    ASSERT_NE(owned, nullptr);
    ASSERT_EQ(owned->type(), 3);
    sphere const &got = static_cast<sphere const &>(*owned);
    expect_near(got.uv_origin, vector(1, 0, 0), 0.0);
    expect_near(got.pole_dir, vector(0, 0, 1), 0.0);
    EXPECT_EQ(got.reverse_v, 0);
    EXPECT_EQ(got.radius, -2.5);
}

// The point test against its definition, |distance from the centre - radius| < tolerance, by
// points at random and just inside and outside the band, on spheres large and small, solid and
// hollow, and tolerances up to past the radius.
TEST_F(Sphere, PointTestKeepsItsDefinitionNearAndFar) {
    // A fixed seed, so that a failing point turns up again on the next run.
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double radius : {1e-3, 0.7, -2.5, 40.0, 3e5}) {
        sphere const s(position(0.3, -1.1, 2.0), radius);
        double const r = fabs(radius);
        for (double tol : {0.0, 1e-3, 0.3 * r, 0.6 * r, 2.0 * r}) {
            // The same floor as in the function under test: a tolerance below resabs counts as
            // resabs.
            double const t = tol > resabs ? tol : resabs;
            for (int i = 0; i < 400; ++i) {
                unit_vector const d = normalise(vector(u(gen), u(gen), u(gen)));
                double const far = r * 4.0 * (u(gen) + 1.0);
                // Odd and even i take the outer and the inner edge of the band in turn, within one
                // part in 1e9 of t on either side.
                double const near = r + t * (i % 2 ? 1.0 : -1.0) * (1.0 + 1e-9 * u(gen));
                // Where the squares begin to decide: a few parts in 1e8 beyond the band.
                double const edge_out = (r + t) * (1.0 + 5e-8 * (u(gen) + 1.0));
                double const edge_in = (r - t) * (1.0 - 5e-8 * (u(gen) + 1.0));
                for (double dist : {far, near, r + 0.5 * t * u(gen), edge_out, edge_in}) {
                    // With a tolerance of twice the radius, r - t is negative, so fabs keeps dist
                    // a true distance: r = 0.7 and t = 1.4 give -0.7, placed at 0.7.
                    position const p = s.centre + fabs(dist) * d;
                    // Measured from the rounded point rather than from dist, because this close to
                    // the edge rounding in p can change the answer.
                    bool const want = fabs((p - s.centre).len() - r) < t;
                    EXPECT_EQ(s.test_point_tol(p, tol) != 0, want) << radius << " " << tol << " " << dist;
                }
            }
        }
    }
}
