// The cone and cylinder: forms, parameterisation, point queries, feet of perpendiculars, bounds,
// normal cones, ranges, transforms, parameter lines, debug text and saved records.

#include "kernel/kerngeom/surface/cone.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "tests/kernel/kerngeom/surface/analytic_test_support.h"

using namespace surface_test;
using namespace analytic_test;

namespace {

// Radius 1 about the z axis, with sine 0 and cosine 1, so a point is simply (cos v, sin v, u) and
// expected values can be written by hand.
cone unit_cylinder() { return cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0); }
// Sine 0.6 and cosine 0.8 give round numbers: at u the radius is 1 + 0.6u and the height 0.8u. The
// apex is where the radius reaches zero, at u = -5/3 and z = -4/3.
cone cone68() { return cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.6, 0.8); }

// Takes the cone by value, so the caller's cone keeps its own sense. Reversing only changes the
// sign of u: what lay at u = 1.5 now lies at u = -1.5, which is why the reversed forms below use
// mirrored intervals.
cone reversed(cone c) {
    c.reverse_u = 1;
    return c;
}

// A cone of every form, tilted off the coordinate axes, with the u range of its real sheet to
// sample (away from the apex).
struct form_case {
    char const *what;
    cone c;
    interval u;
};

// Other tests pick forms by position: [1] is the hollow circular cone, [4] the elliptical cone and
// [6] the reversed elliptical cone. Add new forms at the end, or those tests will silently run on
// another shape.
std::vector<form_case> every_form() {
    position const O(1.0, -2.0, 0.5);
    unit_vector const A = normalise(vector(1, 2, 2));
    // Perpendicular to A, since (1, 2, 2) · (2, -1, 0) = 0, as a major axis in the base plane has
    // to be. Its length of 1.5 shows up code that takes the base radius for 1.
    vector const M = normalise(vector(2, -1, 0)) * 1.5;
    // The radius scales with 1 + s u and s is about 0.479, so the apex of the expanding cones lies
    // near u = -2.09 and that of the contracting one near +2.09. The annulus, with sine 1, has it
    // at u = -1. Each interval below keeps clear of its apex.
    double const s = sin(0.5), k = cos(0.5);
    cone circ(O, A, M, 1.0, s, k);
    cone ell(O, A, M, 0.5, s, k);
    cone wide(O, A, M, 1.8, s, k);
    cone cyl(O, A, M, 1.0, 0.0, 1.0);
    cone ecyl(O, A, M, 0.4, 0.0, 1.0);
    cone shrinking(O, A, M, 0.7, -s, k);
    cone annulus(O, A, M, 1.0, 1.0, 0.0);
    return {
        {"circular cone", circ, interval(-0.5, 1.5)},
        {"hollow circular cone", -circ, interval(-0.5, 1.5)},
        {"reversed circular cone", reversed(circ), interval(-1.5, 0.5)},
        {"reversed hollow cone", reversed(-circ), interval(-1.5, 0.5)},
        {"elliptical cone", ell, interval(-0.5, 1.5)},
        {"hollow elliptical cone", -ell, interval(-0.5, 1.5)},
        {"reversed elliptical cone", reversed(ell), interval(-1.5, 0.5)},
        {"cone over a wide ellipse", wide, interval(-0.5, 1.5)},
        {"contracting cone", shrinking, interval(-1.0, 1.0)},
        {"circular cylinder", cyl, interval(-2.0, 2.0)},
        {"hollow cylinder", -cyl, interval(-2.0, 2.0)},
        {"elliptical cylinder", ecyl, interval(-2.0, 2.0)},
        {"reversed elliptical cylinder", reversed(ecyl), interval(-2.0, 2.0)},
        {"flat annulus", annulus, interval(-0.5, 1.5)},
    };
}

// Stops short of ±π, so no sample lands on the seam where v wraps.
interval const around(-3.0, 3.0);

// The trace lines of the foot iteration that start with this text.
int count_of(std::string const &text, char const *what) {
    int n = 0;
    // Searching on from at + 1 also counts overlapping matches and matches in the middle of a
    // line: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

class Cone : public SurfaceTest {};

// Pins each yes-or-no query on a cone of each kind. The results are compared as exact integers, so
// a query has to return 0 or 1 and not just some non-zero value.
TEST_F(Cone, FormPredicates) {
    struct row {
        char const *what;
        cone c;
        // The order of these fields is the order of the numbers in the rows. There is no column
        // for contracting, because it is expected to be the opposite of expanding; a cylinder
        // therefore counts as expanding. The default cone answers yes to both cylinder and flat,
        // and undef is what tells it from the others.
        int circular, cylinder, expanding, hollow, positive, shallow, flat, undef;
    } const rows[] = {
        {"unit cylinder", unit_cylinder(), 1, 1, 1, 0, 0, 0, 0, 0},
        {"0.6/0.8 cone", cone68(), 1, 0, 1, 0, 0, 0, 0, 0},
        {"negated", -cone68(), 1, 0, 1, 1, 1, 0, 0, 0},
        {"contracting", cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 0.5, -0.6, 0.8), 0, 0, 0, 0, 1, 0, 0, 0},
        {"nearly flat", cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.999, 0.05), 1, 0, 1, 0, 0, 1, 0, 0},
        {"annulus", cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 1.0, 0.0), 1, 0, 1, 0, 0, 1, 1, 0},
        {"default", cone(), 0, 1, 1, 0, 0, 1, 1, 1},
    };
    for (row const &r : rows) {
        EXPECT_EQ(r.c.circular(), r.circular) << r.what;
        EXPECT_EQ(r.c.cylinder(), r.cylinder) << r.what;
        EXPECT_EQ(r.c.expanding(), r.expanding) << r.what;
        EXPECT_EQ(r.c.contracting(), !r.expanding) << r.what;
        EXPECT_EQ(r.c.hollow(), r.hollow) << r.what;
        EXPECT_EQ(r.c.positive(), r.positive) << r.what;
        EXPECT_EQ(r.c.shallow(), r.shallow) << r.what;
        EXPECT_EQ(r.c.flat(), r.flat) << r.what;
        EXPECT_EQ(r.c.undef(), r.undef) << r.what;
        EXPECT_EQ(r.c.type(), 2) << r.what;
        EXPECT_STREQ(r.c.type_name(), "cone") << r.what;
    }
}

TEST_F(Cone, UnitCylinder) {
    cone c = unit_cylinder();
    for (double u : {-2.0, 0.0, 1.5})
        for (double v : {-3.0, -1.0, 0.0, 0.5, 2.5})
            expect_near(at(c, u, v), position(cos(v), sin(v), u), 1e-15);
    // At v = 0, Pu is (0, 0, 1) and Pv is (0, 1, 0), so Pu × Pv is (-1, 0, 0), against the outward
    // normal (1, 0, 0). A forward cylinder is thus left-handed.
    EXPECT_TRUE(c.left_handed_uv());
    // A cylinder has no apex, so no u is singular however far out it lies.
    for (double u : {-5.0, 0.0, 1.0, 1e6})
        EXPECT_FALSE(c.singular_u(u));
    // The point is at radius 2, off the surface. param still answers, with the height as u and the
    // angle about the axis as v.
    par_pos uv = c.param(position(0, 2, 5));
    EXPECT_NEAR(uv.u, 5.0, 1e-15);
    EXPECT_NEAR(uv.v, HALF_PI, 1e-14);
    expect_near(c.point_normal(position(2, 0, 3)), vector(1, 0, 0), 0.0);
    EXPECT_TRUE(c.param_range_u().infinite());
    interval v = c.param_range_v();
    // Compared exactly. The ends are the decimal 3.1415926535898, about 7e-15 above π, so a π
    // carried to full double precision would not compare equal here; the same goes for the period
    // below.
    EXPECT_EQ(v.start_pt(), -3.1415926535898);
    EXPECT_EQ(v.end_pt(), 3.1415926535898);
    EXPECT_EQ(c.periodic_v(), 1);
    EXPECT_EQ(c.closed_v(), 1);
    EXPECT_EQ(c.param_period_v(), 6.2831853071796);
    EXPECT_EQ(c.periodic_u() + c.closed_u(), 0);
    // Periodic and closed in v whatever the subset.
    c.limit_v(interval(0.0, 1.0));
    EXPECT_EQ(c.periodic_v(), 1);
    EXPECT_EQ(c.closed_v(), 1);
    EXPECT_TRUE(c.param_range_v() == interval(0.0, 1.0));
    // A point on the axis takes v from the guess, or -π.
    EXPECT_EQ(c.param(position(0, 0, 2)).v, -3.1415926535898);
    EXPECT_EQ(c.param(position(0, 0, 2), par_pos(0, 0.25)).v, 0.25);
    // param ignores the subset and gives v in (-π, π].
    EXPECT_NEAR(c.param(position(-1, 0, 0)).v, PI, 1e-12);
}

// A negative ratio runs the base the other way round and so v; the surface and the side its
// normal lies on stay those of the positive ratio (the cosine alone makes a cone hollow), and
// the handedness of (u, v) follows Pv.
TEST_F(Cone, ANegativeRatioTurnsOnlyTheParameter) {
    // The last two rows have a negative cosine and so are hollow. Their normals point towards the
    // axis, which puts the offset points below inside the surface.
    struct row {
        double ratio, sine, cosine;
    } const rows[] = {{1.0, 0.0, 1.0}, {0.5, 0.0, 1.0},  {1.0, 0.6, 0.8},
                      {0.5, 0.6, 0.8}, {1.0, 0.0, -1.0}, {0.5, -0.6, -0.8}};
    for (row const &r : rows) {
        SCOPED_TRACE(testing::Message() << r.ratio << " " << r.sine << " " << r.cosine);
        cone const pos(position(1, 2, 0), z_axis, vector(2, 0, 0), r.ratio, r.sine, r.cosine);
        cone const neg(position(1, 2, 0), z_axis, vector(2, 0, 0), -r.ratio, r.sine, r.cosine);
        for (double u : {-0.5, 0.5})
            for (double v : {-2.5, -1.0, 0.3, HALF_PI, 2.0}) {
                position const p = at(pos, u, v);
                // The same point at the mirrored angle.
                expect_near(at(neg, u, -v), p, 1e-12);
                expect_near(neg.point_normal(p), pos.point_normal(p), 1e-12);
                expect_near(neg.eval_normal(par_pos(u, -v)), pos.point_normal(p), 1e-12);
                vector first[2];
                neg.eval(par_pos(u, -v), NULL_REF, first, nullptr);
                // Only the sign matters: negative when Pu × Pv points against the surface normal,
                // which is what left-handed means.
                double const turn = (first[0] * first[1]) % neg.point_normal(p);
                EXPECT_EQ(neg.left_handed_uv(), turn < 0.0);
                // A point off the surface along the normal has its foot back at p.
                position foot;
                // The offset must stay below the radius of curvature or p would no longer be the
                // nearest foot. The tightest inward case is the half-ratio hollow cone at u =
                // -0.5: semi-axes 1.4 and 0.7 give 0.49 / 1.4 = 0.35 in section, about 0.44 along
                // the normal, well above 0.1.
                neg.point_perp(p + 0.1 * pos.point_normal(p), foot);
                expect_near(foot, p, 1e-9);
            }
    }
}

// Checks the 0.6/0.8 cone against values worked by hand, above all at the apex, where v means
// nothing and the generators meet.
TEST_F(Cone, HalfAngleCone) {
    cone c = cone68();
    EXPECT_TRUE(c.expanding());
    expect_near(at(c, 1.0, 0.0), position(1.6, 0, 0.8), 1e-15);
    expect_near(at(c, -5.0 / 3.0, 1.0), position(0, 0, -4.0 / 3.0), 1e-15);
    par_pos uv = c.param(position(1.6, 0, 0.8));
    EXPECT_NEAR(uv.u, 1.0, 1e-15);
    EXPECT_NEAR(uv.v, 0.0, 1e-15);
    // The normal is square to the generator (0.6, 0, 0.8): 0.48 - 0.48 = 0. It leans downwards
    // because the cone opens upwards.
    expect_near(c.point_normal(position(1, 0, 0)), vector(0.8, 0, -0.6), 1e-15);
    EXPECT_TRUE(c.singular_u(-1.0 / 0.6));
    EXPECT_FALSE(c.singular_u(0.0));
    interval u = c.param_range_u();
    EXPECT_TRUE(u.finite_below());
    EXPECT_NEAR(u.start_pt(), -5.0 / 3.0, 1e-15);
    // At the apex the line of constant u shrinks to a point, so there is no curve to return and
    // callers must expect null.
    EXPECT_EQ(c.v_param_line(-1.0 / 0.6), nullptr);
    std::unique_ptr<curve> line(c.u_param_line(0.0));
    ASSERT_NE(line, nullptr);
    // The type is asserted before the static_cast below, which checks nothing itself.
    ASSERT_EQ(line->type(), 1);
    straight const &s = static_cast<straight const &>(*line);
    expect_near(s.root_point, position(1, 0, 0), 1e-15);
    expect_near(s.direction, vector(0.6, 0, 0.8), 1e-15);
    // With a base radius of 1, a step of 1 in u moves 0.6 outwards and 0.8 upwards, a length of
    // exactly 1, so the line runs at unit speed.
    EXPECT_NEAR(s.param_scale, 1.0, 1e-15);
    // At the apex only the generator direction is known: its sign from the side of the apex.
    par_vec up = c.param_unitvec(normalise(vector(0.6, 0, 0.8)), par_pos(-1.0 / 0.6, 0.0));
    EXPECT_NEAR(up.u, 1.0, 1e-15);
    EXPECT_EQ(up.v, 0.0);
    EXPECT_NEAR(c.param_unitvec(normalise(vector(-0.6, 0, -0.8)), par_pos(-1.0 / 0.6, 0.0)).u, -1.0, 1e-15);
    // On the reversed cone the apex is at u = +5/3 and u falls as the cone opens, so the same
    // direction in space now gives -1.
    EXPECT_NEAR(reversed(c).param_unitvec(normalise(vector(0.6, 0, 0.8)), par_pos(1.0 / 0.6, 0.0)).u, -1.0, 1e-15);
    // The outward direction at the apex points away from the opening.
    expect_near(c.point_outdir(position(0, 0, -4.0 / 3.0)), vector(0, 0, -1), 0.0);
    expect_near(c.eval_outdir(par_pos(-1.0 / 0.6, 0.3)), vector(0, 0, -1), 0.0);
    expect_near(c.point_outdir(position(1, 0, 0)), vector(0.8, 0, -0.6), 1e-15);
}

// The foot on a circular cone is found in one pass, which the trace text confirms, and points
// whose perpendicular would fall behind the apex get the apex itself.
TEST_F(Cone, FeetOfPerpendicularsOnTheRightCone) {
    cone c = cone68();
    FILE *trace = tmpfile();
    FILE *was = debug_file_ptr;
    debug_file_ptr = trace;
    // Turns on the tracing of the foot calculation for the single call below. Level and stream are
    // both put back before anything is checked, so no later call writes to the temporary file.
    surface_module_header.level = 35;
    position foot(0, 0, 0);
    unit_vector n;
    // A value the call cannot produce here, so an output left unwritten shows up as a wrong
    // answer.
    par_pos uv(9, 9);
    // From (1, 0, 0) to the point is (2, 0, 0), which is 2 × 0.8 = 1.6 along the normal. Stepping
    // back 1.6 × (0.8, 0, -0.6) gives (1.72, 0, 0.96), and u = 0.96 / 0.8 = 1.2.
    c.point_perp(position(3, 0, 0), foot, n, NULL_REF, uv);
    surface_module_header.level = 0;
    debug_file_ptr = was;
    // A stream opened for both writing and reading has to be flushed or repositioned before it is
    // read.
    fflush(trace);
    rewind(trace);
    std::string text;
    for (int ch; (ch = fgetc(trace)) != EOF;)
        text += char(ch);
    fclose(trace);
    expect_near(foot, position(1.72, 0, 0.96), 1e-15);
    expect_near(n, vector(0.8, 0, -0.6), 1e-15);
    EXPECT_NEAR(uv.u, 1.2, 1e-15);
    EXPECT_NEAR(uv.v, 0.0, 1e-15);
    // One pass: one foot traced, no error vector.
    EXPECT_EQ(text.rfind("Foot of perp from (", 0), 0u) << text;
    EXPECT_EQ(count_of(text, "\tfoot ("), 1) << text;
    EXPECT_EQ(count_of(text, "Error vector"), 0) << text;
    EXPECT_NE(text.find("\tno initial guess\n"), std::string::npos) << text;

    // Past the apex the apex is the foot; the mirrored sheet is not the surface.
    position const apex(0, 0, -4.0 / 3.0);
    // Seen from the apex, each of these points lies backwards along the nearest generator. For the
    // first it is 0.5 × 0.6 - 3.667 × 0.8, about -2.63, so no point of the real sheet is nearer
    // than the apex.
    for (position p : {position(0.5, 0, -5), position(0, 0, -2), position(-0.3, 0.2, -9)}) {
        position f(9, 9, 9);
        c.point_perp(p, f);
        expect_near(f, apex, 1e-15);
        EXPECT_FALSE(c.test_point(p));
    }
    // At u = -3 the radius factor is 1 - 1.8 = -0.8: eval carries on through the apex, yet the
    // point test must refuse what lies there.
    position mirrored = at(c, -3.0, 1.0);
    EXPECT_FALSE(c.test_point(mirrored));
    EXPECT_TRUE(c.test_point(at(c, 2.0, 1.0)));
    EXPECT_TRUE(c.test_point_tol(at(c, 2.0, 1.0) + 0.01 * c.eval_normal(par_pos(2.0, 1.0)), 0.02));
    EXPECT_FALSE(c.test_point_tol(at(c, 2.0, 1.0) + 0.03 * c.eval_normal(par_pos(2.0, 1.0)), 0.02));
    // A point on the cylinder's axis: the cylinder gives some foot on the surface.
    cone cyl = unit_cylinder();
    position f(9, 9, 9);
    // Every direction from the axis is equally near, so the test fixes only the height and the
    // radius of the foot and leaves its angle open.
    cyl.point_perp(position(0, 0, 3), f);
    EXPECT_NEAR(f.z(), 3.0, 1e-15);
    EXPECT_NEAR(sqrt(f.x() * f.x() + f.y() * f.y()), 1.0, 1e-15);
}

// Negation turns the normal over but leaves each (u, v) at its point. Reflection also has to keep
// (u, v) in place, which it does by changing the sign of the sine and toggling the u sense
// together.
TEST_F(Cone, NegateAndReflect) {
    cone const c = cone68();
    cone n = -c;
    EXPECT_EQ(n.sine_angle, -0.6);
    EXPECT_EQ(n.cosine_angle, -0.8);
    for (double u : {-1.0, 0.0, 2.0})
        for (double v : {-2.0, 0.0, 1.0})
            expect_near(at(n, u, v), at(c, u, v), 1e-15);
    expect_near(n.point_normal(position(1, 0, 0)), vector(-0.8, 0, 0.6), 1e-15);
    // The parameters have not moved while the normal has turned round, so the handedness must
    // change with it.
    EXPECT_FALSE(n.left_handed_uv());
    EXPECT_TRUE(c.left_handed_uv());

    struct row {
        char const *what;
        cone c;
        transf t;
        bool reflects;
    };
    // The first three mirror the cone and the last does not; two of them scale evenly as well.
    // None of them changes an angle, which the normal check below relies on.
    row const rows[] = {
        {"reflection", c, reflect_transf(vector(0, 0, 1)), true},
        {"reflection across the axis", every_form()[4].c, reflect_transf(vector(1, 1, 0)), true},
        {"rotated, scaled reflection", every_form()[6].c,
         reflect_transf(vector(1, 0, 2)) * rotate_transf(0.7, vector(1, 1, 1)) * scale_transf(2.0), true},
        {"rotation, scale and move", every_form()[1].c,
         rotate_transf(1.1, vector(0, 1, 1)) * scale_transf(0.5) * translate_transf(vector(1, 2, 3)), false},
    };
    for (row const &r : rows) {
        cone m = r.c * r.t;
        EXPECT_EQ(m.sine_angle, r.reflects ? -r.c.sine_angle : r.c.sine_angle) << r.what;
        EXPECT_EQ(m.reverse_u, r.reflects ? !r.c.reverse_u : r.c.reverse_u) << r.what;
        for (par_pos const &uv : grid(interval(-0.5, 1.5), around, 5))
            expect_near(at(m, uv.u, uv.v), at(r.c, uv.u, uv.v) * r.t, 1e-12, r.what);
        // Normals move with the surface, outwards stays outwards.
        par_pos const uv(0.5, 0.7);
        // Moving a normal like an ordinary vector is right only for rotations, reflections and
        // even scalings; under an uneven scaling it would no longer be square to the surface.
        // Normalising takes out the scale.
        unit_vector want = normalise(vector(r.c.eval_normal(uv)) * r.t);
        expect_near(m.eval_normal(uv), want, 1e-12, r.what);
    }
    // A shear cannot move the axis.
    int const shear = error_number("kernel/kernutil/vector", "SHEAR_UNIT");
    // A trapped result of 0 means that no error was raised, so a failed lookup giving 0 could make
    // the check below pass for the wrong reason.
    ASSERT_NE(shear, 0);
    cone s = c;
    EXPECT_EQ(trapped([&] { s *= scale_transf(1.0, 2.0, 3.0); }), shear);
}

TEST_F(Cone, EvaluateToAnyOrder) {
    cone const c = every_form()[4].c;  // elliptical
    par_pos const uv(0.7, 1.3);
    // Order n has n + 1 derivatives, from all in u to all in v, so the rows need 2, 3, 4 and 5
    // places. Element j is differentiated j times in v.
    vector d1[2], d2[3], d3[4], d4[5];
    vector *table[4] = {d1, d2, d3, d4};
    position pos(0, 0, 0);
    EXPECT_EQ(c.evaluate(uv, pos, table, 4), 4);
    double s = c.sine_angle;
    vector M = c.base.major_axis, N2 = c.base.minor_axis();
    // The derivative of d in v. Differentiating twice more gives -dd, and four derivatives of d
    // bring back d itself; the expected values below rest on this.
    vector dd = -sin(uv.v) * M + cos(uv.v) * N2;
    vector d = cos(uv.v) * M + sin(uv.v) * N2;
    // These elements have at least two derivatives in u, and the surface is linear in u, so they
    // are exactly zero.
    for (int j = 0; j < 3; ++j)
        expect_near(d4[j], null_vector, 0.0);
    // One derivative in u leaves the sine as a factor, and the third derivative in v supplies the
    // minus sign.
    expect_near(d4[3], -s * dd, 1e-15);
    expect_near(d4[4], (1 + s * uv.u) * d, 1e-15);
    EXPECT_EQ(c.evaluate(uv, pos, table, 0), 0);
    EXPECT_EQ(c.evaluate(uv, pos, table, 1), 1);
    // Null rows mean orders the caller does not want. They are skipped, but the count returned
    // still goes up to the order asked for.
    vector *partial[3] = {nullptr, nullptr, d3};
    EXPECT_EQ(c.evaluate(uv, NULL_REF, partial, 3), 3);
    EXPECT_EQ(c.accurate_derivs(), 9999);
}

// Every form against independent truth on a grid.
TEST_F(Cone, EveryFormOnAGrid) {
    for (form_case const &fc : every_form()) {
        cone const &c = fc.c;
        for (par_pos const &uv : grid(fc.u, interval(-3.0, 3.0), 7)) {
            position P = at(c, uv.u, uv.v);
            // The parameter is compared modulo a full turn in v, since two angles 2π apart name
            // the same point.
            expect_same_param(c.param(P), uv, TWO_PI, 1e-12, fc.what);
            check_derivatives(c, uv, 4, fc.what);
            check_normal(c, uv, fc.what);
            EXPECT_TRUE(c.test_point(P)) << fc.what;
            // The foot of a point off the surface along the normal.
            unit_vector n = c.eval_normal(uv);
            for (double dist : {0.05, -0.05}) {
                position foot(0, 0, 0);
                unit_vector fn;
                par_pos fuv(9, 9);
                c.point_perp(P + dist * n, foot, fn, NULL_REF, fuv);
                // A circular cone has its foot in closed form, but an elliptical one iterates and
                // settles only to a tolerance, hence the looser bound. The parameters get ten
                // times more room below.
                double tol = c.circular() ? 1e-11 : 2e-6;
                expect_near(foot, P, tol, fc.what);
                expect_near(fn, n, tol, fc.what);
                expect_same_param(fuv, uv, TWO_PI, 10 * tol, fc.what);
            }
            // The parameter of a tangent direction.
            vector first[2];
            c.eval(uv, NULL_REF, first, nullptr);
            // Mixing both directions unequally would show up swapped or wrongly scaled components.
            // The answer is checked by building the unit direction back from Pu and Pv.
            vector tdir = 0.3 * first[0] + 0.8 * first[1];
            par_vec pd = c.param_unitvec(normalise(tdir), uv);
            expect_near(pd.u * first[0] + pd.v * first[1], normalise(tdir), 1e-12, fc.what);
        }
        // Parameter lines carry the surface parameter.
        for (double t : {-0.4, 0.3, 1.1}) {
            // The line of constant v is followed in u and, below, the line of constant u in v; the
            // same values of t serve for both. At s = -2 the annulus is already past its apex at u
            // = -1, so the generator has to run straight on as eval does.
            std::unique_ptr<curve> ul(c.u_param_line(t));
            std::unique_ptr<curve> vl(c.v_param_line(t));
            ASSERT_NE(ul, nullptr) << fc.what;
            ASSERT_NE(vl, nullptr) << fc.what;
            for (double s : {-2.0, 0.0, 0.9})
                expect_near(ul->eval_position(s), at(c, s, t), 1e-12, fc.what);
            for (double s : {-2.0, 0.0, 0.9})
                expect_near(vl->eval_position(s), at(c, t, s), 1e-12, fc.what);
        }
    }
}

// The point test as its definition states it: the radius in the base's frame against the
// cone's radius at the point's height, times the cosine (the cylinder's radius plainly).
bool point_on_by_frame(cone const &c, position const &p, double tol) {
    // A tolerance below resabs, zero included, is raised to resabs.
    double const t = tol > resabs ? tol : resabs;
    unit_vector const &A = c.base.normal;
    double const L = c.base.major_axis.len();
    vector const w = p - c.base.centre;
    // For a circular cylinder this is the true distance from the surface: what is left of w after
    // taking out the axial part, less the radius.
    if (c.circular() && c.cylinder())
        return fabs((w - (w % A) * A).len() - L) < t;
    double const z = w % A;
    // The cone's radius at height z, times the cosine; it is zero at the apex. For the 0.6/0.8
    // cone at z = -4/3 it is 0.8 - 0.8 = 0, and at z = -2 it is -0.4, past the apex.
    double s = L * c.cosine_angle + z * c.sine_angle;
    // A hollow cone has both signs turned, so the sign is put back before deciding on which side
    // of the apex the point lies.
    if (c.cosine_angle < 0.0)
        s = -s;
    if (s < -t)
        return false;
    unit_vector const Mh = normalise(c.base.major_axis);
    vector const B = A * Mh;
    // Dividing by the ratio stretches the ellipse into a circle of the major radius, so one radius
    // will do for every direction.
    double const x = w % Mh, y = (w % B) / c.base.radius_ratio;
    // On a circular cone this is the perpendicular distance: for (3, 0, 0) and the 0.6/0.8 cone, 3
    // × 0.8 - 0.8 = 1.6. On an elliptical one it is measured in the stretched frame and is not a
    // true distance.
    return fabs(sqrt(x * x + y * y) * c.cosine_angle - (L * c.cosine_angle + z * c.sine_angle)) < t;
}

// Points near and far, inside and outside, on and off the axis, at the distances where a
// quick decision by squares would be nearest wrong: the test answers as its definition does,
// and the points on the surface and off it along the normal as their distance says.
TEST_F(Cone, PointTestAsDefinedNearAndFar) {
    int on = 0, off = 0;
    for (form_case const &fc : every_form()) {
        cone const &c = fc.c;
        unit_vector const &A = c.base.normal;
        for (double tol : {0.0, 1e-4, 0.05, 0.5}) {
            double const t = tol > resabs ? tol : resabs;
            for (par_pos const &uv : grid(fc.u, interval(-3.0, 3.0), 5)) {
                position const P = at(c, uv.u, uv.v);
                unit_vector const n = c.eval_normal(uv);
                // The point of the axis at the height of P, so P - Z is the purely radial part and
                // can be scaled without changing height.
                position const Z = c.base.centre + ((P - c.base.centre) % A) * A;
                std::vector<position> pts;
                // Multiples of the tolerance, set closely on either side of 1 and 2, where a small
                // error would turn the answer.
                for (double d : {0.0, 0.5, 0.999, 1.001, 1.999, 2.001, 4.0, 1e3})
                    for (double sg : {1.0, -1.0})
                        pts.push_back(P + (sg * d * t) * n);
                // Fractions of the radius from the axis outwards. 0.49 to 0.51 sit about a half
                // and 1.41 and 1.42 about √2, where the squared radius doubles.
                for (double k : {0.0, 0.25, 0.49, 0.5, 0.51, 0.9, 1.0, 1.1, 1.41, 1.42, 1.5, 3.0, 100.0})
                    for (double dz : {0.0, 2.0 * t, -3.0, 40.0})
                        pts.push_back(Z + k * (P - Z) + dz * A);
                // Across the radii where the test may decide by squares on a circular cone
                // (|r c| at |q| + t or |q| - t, with 1 % to spare), and where it may not.
                double const rc = (P - Z).len() * fabs(c.cosine_angle);
                if (c.circular() && !c.cylinder() && rc > 0.0) {
                    double const z = (P - c.base.centre) % A;
                    double const aq = fabs(c.base.major_axis.len() * c.cosine_angle + z * c.sine_angle);
                    for (double bound : {aq + t, aq - t, 2.0 * aq + 2.0 * t, 0.5 * aq})
                        for (double m : {0.98, 0.99, 0.994, 0.999, 1.0, 1.001, 1.006, 1.01, 1.02})
                            if (bound > 0.0)
                                pts.push_back(Z + (m * bound / rc) * (P - Z));
                }
                for (position const &p : pts) {
                    bool const want = point_on_by_frame(c, p, tol);
                    EXPECT_EQ(c.test_point_tol(p, tol) != 0, want) << fc.what << " tol " << tol;
                    (want ? on : off)++;
                }
                // Along the normal on the real sheet the distance decides it clearly.
                if (c.circular()) {
                    // Only circular forms are asked this, because there the tested quantity is the
                    // real distance along the normal; an elliptical form measures in its stretched
                    // frame.
                    EXPECT_TRUE(c.test_point_tol(P + 0.5 * t * n, tol)) << fc.what;
                    EXPECT_FALSE(c.test_point_tol(P + 2.0 * t * n, tol)) << fc.what;
                }
            }
        }
    }
    // Guards against a sample that has become one-sided: a test that always gave the same answer
    // could otherwise agree with most of the points.
    EXPECT_GT(on, 1000);
    EXPECT_GT(off, 1000);
}

// Curvatures against the second fundamental form of the derivatives.
TEST_F(Cone, PrincipalCurvatures) {
    for (form_case const &fc : every_form()) {
        cone const &c = fc.c;
        for (par_pos const &uv : grid(fc.u, interval(-2.5, 2.5), 4)) {
            vector first[2], second[3];
            c.eval(uv, NULL_REF, first, second);
            unit_vector d1, d2;
            double k1 = 0, k2 = 0;
            surf_deriv_to_curv(first, second, d1, k1, d2, k2);
            // The curvatures from the derivatives refer to the normal along Pu × Pv, so on a
            // left-handed surface their sign has to be turned to match the surface normal.
            if (c.left_handed_uv()) {
                k1 = -k1;
                k2 = -k2;
            }
            double lo = fmin(k1, k2), hi = fmax(k1, k2);
            surf_princurv got = c.eval_prin_curv(uv);
            EXPECT_EQ(got.cur1, 0.0) << fc.what;
            // A flat form has no curvature in any direction, so its principal directions mean
            // nothing and are not compared.
            if (c.flat()) {
                EXPECT_NEAR(got.cur2, 0.0, 1e-12) << fc.what;
                continue;
            }
            // The generator's curvature comes out of the derivatives as zero but for rounding, so
            // the larger in size is the one across the generators.
            double other = fabs(lo) > fabs(hi) ? lo : hi;
            EXPECT_NEAR(got.cur2, other, 1e-9 * (1 + fabs(other))) << fc.what;
            // The zero curvature runs along the generator.
            unit_vector gen = normalise(first[0]);
            EXPECT_NEAR(fabs(got.dir1 % gen), 1.0, 1e-12) << fc.what;
            EXPECT_NEAR(got.dir1 % got.dir2, 0.0, 1e-12) << fc.what;
            EXPECT_NEAR(got.dir2 % c.eval_normal(uv), 0.0, 1e-12) << fc.what;
        }
    }
    // The right cone's closed form: κ / r across the generators.
    cone c = cone68();
    unit_vector d1, d2;
    double k1, k2;
    c.point_prin_curv(position(1.6, 0, 0.8), d1, k1, d2, k2);
    EXPECT_NEAR(k2, 0.8 / 1.6, 1e-15);
    EXPECT_NEAR(c.point_cross(position(1.6, 0, 0.8), normalise(vector(0.6, 0, 0.8))), 0.5, 1e-15);
}

// The fault of the foot iteration: it is bounded, and where it converges the foot is a foot.
TEST_F(Cone, EllipticalFeetAlwaysReturn) {
    cone const elliptical[] = {
        cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.3, 0.6, 0.8),
        cone(position(1, 2, 3), normalise(vector(1, -1, 2)), vector(1, 1, 0) / sqrt(2.0),
             0.1, 0.9, sqrt(1 - 0.81)),
        -cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 3.0, 0.2, sqrt(1 - 0.04)),
    };
    for (cone const &c : elliptical) {
        // The height where the radius vanishes: for the first cone, 2 × 0.8 / 0.6, about 2.67
        // below the base. Negating a cone leaves the quotient as it is, so the formula serves the
        // hollow one too.
        position const apex = c.base.centre - (c.base.major_axis.len() * c.cosine_angle / c.sine_angle) * c.base.normal;
        int converged = 0, total = 0;
        for (double ang = -3.0; ang < 3.2; ang += 0.5)
            for (double height : {-0.9, -0.5, 0.0, 2.0, 40.0})
                for (double off : {0.01, 0.5, 3.0, 50.0}) {
                    ++total;
                    // Both parts have the length of the major axis, whatever the ratio, so off
                    // counts in major radii and most points sit away from the elliptical section
                    // at their height.
                    vector radial = cos(ang) * c.base.major_axis + sin(ang) * (c.base.normal * c.base.major_axis);
                    position p = c.base.centre + height * c.base.normal + off * radial;
                    position foot(0, 0, 0);
                    unit_vector n;
                    EXPECT_EQ(trapped([&] { c.point_perp(p, foot, n); }), 0);
                    ASSERT_TRUE(std::isfinite(foot.x()) && std::isfinite(foot.y()) && std::isfinite(foot.z()));
                    // The apex has no single normal, so the check across the normal would mean
                    // nothing there. Such points still count in the total.
                    if ((foot - apex).len() < 1e-9)
                        continue;
                    // On the surface, and the error across the normal below resabs where settled.
                    vector e = n * ((p - foot) * n);
                    if (e.len() < resabs) {
                        ++converged;
                        par_pos uv = c.param(foot);
                        EXPECT_LT((at(c, uv.u, uv.v) - foot).len(), resabs) << p.x() << " " << p.y() << " " << p.z();
                    }
                }
        // There are 13 × 5 × 4 = 260 points for each cone, so at least 131 must settle; this keeps
        // an iteration that always gave up from passing.
        EXPECT_GT(converged, total / 2);
    }
}

TEST_F(Cone, BoundsContainTheImage) {
    transf const turn = rotate_transf(0.6, vector(1, 2, 0)) * translate_transf(vector(1, -1, 2));
    for (form_case const &fc : every_form()) {
        par_box const rects[] = {
            par_box(fc.u, interval(-PI, PI)),
            par_box(fc.u, interval(0.3, 1.9)),
            par_box(interval(fc.u.start_pt(), fc.u.mid_pt()), interval(-2.8, -1.0)),
        };
        for (par_box const &r : rects) {
            // The slack has to cover what 41 samples can miss. The widest radius is 1.5 × 1.8 ×
            // 1.72, about 4.6, and half a step of 0.157 from an extreme loses 4.6 × (1 - cos
            // 0.0785), about 0.014. Fewer samples or a larger form would need more.
            check_bound(fc.c, r, NULL_REF, 41, 0.02, fc.what);
            check_bound(fc.c, r, turn, 41, 0.02, fc.what);
        }
    }
    // Across the apex both sheets are held.
    cone c = cone68();
    check_bound(c, par_box(interval(-4.0, 1.0), interval(-1.0, 2.0)), NULL_REF, 61, 0.05, "across the apex");
    // Naming the null reference with its type chooses between the two overloads of bound; the null
    // box below does the same for the other.
    par_box const &no_rect = NULL_REF;
    EXPECT_TRUE(c.bound(no_rect).empty());
    // The natural range reaches up without bound.
    box const &all = NULL_REF;
    box whole = c.bound(all);
    EXPECT_TRUE(whole.z_range().finite_below());
    EXPECT_NEAR(whole.z_range().start_pt(), -4.0 / 3.0, 1e-12);
    // Inside a box: what the box holds of the surface.
    box const cube(position(-2, -2, -2), position(2, 2, 0.5));
    box in = c.bound(cube);
    EXPECT_TRUE(cube >> in);
    EXPECT_NEAR(in.z_range().start_pt(), -4.0 / 3.0, 1e-9);
    EXPECT_NEAR(in.z_range().end_pt(), 0.5, 1e-9);
}

TEST_F(Cone, NormalCones) {
    // Over a full turn the normals (0.8 cos v, 0.8 sin v, -0.6) all make the same angle with -z,
    // whose tangent is 0.8 / 0.6, so the cone about -z fits exactly.
    surf_normcone w = cone68().normal_cone(par_box(interval(0, 1), interval(-PI, PI)));
    expect_near(w.axis, vector(0, 0, -1), 0.0);
    EXPECT_EQ(w.angle, atan2(0.8, 0.6));
    EXPECT_EQ(w.vardir, surface_vardir_v);
    // The normals sweep a quarter turn, so the axis is the bisector at 45° and each end lies π/4
    // from it.
    surf_normcone q = unit_cylinder().normal_cone(par_box(interval(0, 1), interval(0, HALF_PI)));
    expect_near(q.axis, normalise(vector(1, 1, 0)), 1e-14);
    EXPECT_NEAR(q.angle, PI / 4, 1e-13);
    surf_normcone t = unit_cylinder().normal_cone(par_box(interval(0, 1), interval(-PI, PI)),
                                                  0, rotate_transf(HALF_PI, vector(1, 0, 0)));
    expect_near(t.axis, z_axis * rotate_transf(HALF_PI, vector(1, 0, 0)), 1e-12);
    // Over a full turn the normals of a cylinder fill the plane square to its axis, and a
    // half-angle of a right angle about that axis holds them all.
    EXPECT_EQ(t.angle, HALF_PI);
    // Every sampled normal in the cone, for every form and several ranges of v.
    for (form_case const &fc : every_form())
        for (interval v : {interval(-PI, PI), interval(0.2, 1.4), interval(-2.0, 0.5), interval(2.5, 4.0),
                           interval(-1.0, -0.9)})
            check_normal_cone(fc.c, par_box(fc.u, v), 25, fc.what);
}

TEST_F(Cone, ParameterRangesInABox) {
    cone c = cone68();
    cone cyl = unit_cylinder();
    struct row {
        char const *what;
        cone c;
        box b;
        // Worked from height or radius: z from 0 to 0.8 gives u = z / 0.8, from 0 to 1. The wide
        // cone goes by radius: the box corner is 5 from the axis, so 1 + 0.8u = 5 gives u = 5,
        // although the height alone would stop it at 1.67. Its lower end is its apex, -1.25.
        interval want;
    } const rows[] = {
        {"cylinder in a slab", cyl, box(position(-5, -5, -1), position(5, 5, 2)), interval(-1.0, 2.0)},
        {"cone above the apex", c, box(position(-5, -5, 0), position(5, 5, 0.8)), interval(0.0, 1.0)},
        {"cone box through the apex", c, box(position(-5, -5, -2), position(5, 5, 0.8)), interval(-5.0 / 3.0, 1.0)},
        {"box wholly past the apex", c, box(position(-5, -5, -3), position(5, 5, -2)), unbounded_interval()},
        {"reversed cone above the apex", reversed(c), box(position(-5, -5, 0), position(5, 5, 0.8)),
         interval(-1.0, 0.0)},
        {"wide cone by radius", cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.8, 0.6),
         box(position(-3, -4, -1), position(3, 4, 1)), interval(-1.25, 5.0)},
    };
    for (row const &r : rows) {
        interval got = r.c.param_range_u(r.b);
        EXPECT_EQ(got.type(), r.want.type()) << r.what;
        // An unbounded answer has no ends to compare, so for it only the type is checked.
        if (r.want.finite()) {
            EXPECT_NEAR(got.start_pt(), r.want.start_pt(), 1e-12) << r.what;
            EXPECT_NEAR(got.end_pt(), r.want.end_pt(), 1e-12) << r.what;
        }
    }
    // The subset range restricts every answer.
    cone s = c;
    s.limit_u(interval(0.25, 0.5));
    EXPECT_TRUE(s.param_range_u(box(position(-5, -5, 0), position(5, 5, 0.8))) == interval(0.25, 0.5));
    EXPECT_TRUE(s.param_range_u() == interval(0.25, 0.5));
    // Every sampled point of the surface inside a box has its u in the box's range.
    box const boxes[] = {
        box(position(-1, -1, -1), position(1, 1, 1)),      box(position(0.5, -0.5, 0), position(2, 0.5, 0.6)),
        box(position(-3, -3, -0.2), position(3, 3, 0.3)),  box(position(-0.4, -3, -2), position(0.4, 3, 2)),
        box(position(-2.5, -0.2, -3), position(-1, 0.2, 3)), box(position(-3, 1, -1), position(3, 3, 1)),
    };
    // The sine exceeds the cosine here, so these cones widen faster than they rise and can leave a
    // box through its sides before its top. Their sampling starts just after the apex, at -1.25
    // for this one and about -1.11 for the next.
    cone const steep(position(0, 0, 0), z_axis, vector(1, 0, 0), 2.0, 0.8, 0.6);
    cone const steep_thin(position(0, 0, 0), z_axis, vector(1, 0, 0), 0.5, 0.9, sqrt(1 - 0.81));
    std::vector<form_case> forms = every_form();
    forms.push_back({"steep cone over a wide ellipse", steep, interval(-1.2, 3.0)});
    forms.push_back({"hollow steep cone", reversed(-steep), interval(-3.0, 1.2)});
    forms.push_back({"steep thin cone", steep_thin, interval(-1.0, 3.0)});
    for (form_case const &fc : forms) {
        for (box const &b0 : boxes) {
            // The boxes are laid out about the origin, so they are carried to the base centre of
            // each form; otherwise those around the tilted forms could miss the surface.
            box b = b0 + (fc.c.base.centre - position(0, 0, 0));
            interval u = fc.c.param_range_u(b);
            for (par_pos const &uv : grid(fc.u, interval(-PI, PI), 61)) {
                if (!(b >> at(fc.c, uv.u, uv.v)))
                    continue;
                // Containment is checked one way only: the range may be wider than the surface
                // inside the box needs, but must not leave out a point.
                EXPECT_TRUE(u >> uv.u) << fc.what << " (" << uv.u << ", " << uv.v << ")";
            }
        }
    }
    // A contracting cone lies below its apex.
    cone down(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, -0.6, 0.8);
    interval d = down.param_range_u();
    EXPECT_TRUE(d.finite_above());
    EXPECT_NEAR(d.end_pt(), 5.0 / 3.0, 1e-15);
}

TEST_F(Cone, Equality) {
    cone const c = every_form()[4].c;
    cone moved = c;
    // Twice resabs is already enough to make the bases differ.
    moved.base.centre = moved.base.centre + vector(0, 0, 2 * resabs);
    cone ranged = c;
    ranged.limit_u(interval(0, 1));
    struct row {
        char const *what;
        cone other;
        bool equal;
    } const rows[] = {
        {"copy", c, true},
        {"subset range not compared", ranged, true},
        {"moved base", moved, false},
        {"negated", -c, false},
        {"reversed u", reversed(c), false},
        {"other sine", cone(c.base, c.sine_angle + 1e-15, c.cosine_angle), false},
    };
    // The last row differs by 1e-15 in the sine alone, so the angle is compared without any
    // tolerance.
    for (row const &r : rows)
        EXPECT_EQ(c == r.other, r.equal) << r.what;
    EXPECT_FALSE(c == unit_cylinder());
}

TEST_F(Cone, DebugText) {
    cone c = reversed(cone68());
    c.limit_u(interval(0.0, 1.0));
    // The base writes its own text with the cone's leader plus a tab, so this test fixes only the
    // cone's layout and follows any change in that of the ellipse.
    std::string base_text = written([&](FILE *fp) { c.base.debug("  \t", fp); });
    std::string got = written([&](FILE *fp) { c.debug("  ", fp); });
    EXPECT_EQ(got, "cone:\n  base " + base_text + "\n  0.6, 0.8, reversed u\n  range 0 : 1\n        inf : inf");
    std::string plain = written([&](FILE *fp) { unit_cylinder().debug("", fp); });
    std::string plain_base = written([&](FILE *fp) { unit_cylinder().base.debug("\t", fp); });
    EXPECT_EQ(plain, "cone:\nbase " + plain_base + "\n0, 1\nrange inf : inf\n      inf : inf");
}

TEST_F(Cone, SavedRecords) {
    // Sine and cosine exact in binary, so the text shows them plainly.
    cone c = reversed(cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.5, 0.75));
    // The base as it is written in every version: centre, normal, major axis and ratio.
    std::string const ell = "0 0 0 0 0 1 1 0 0 1 ";
    // Shows how the record grows. 102 begins with numbers and has no u sense, 103 has the name and
    // the sense as a number, 107 adds the ranges, and from 200 the sense is a word.
    struct row {
        int version;
        std::string text;
    } const rows[] = {
        {300, "cone " + ell + "I I 0.5 0.75 reversed I I I I "},
        {200, "cone " + ell + "I I 0.5 0.75 reversed I I I I "},
        {107, "cone " + ell + "I I 0.5 0.75 1 I I I I "},
        {103, "cone " + ell + "0.5 0.75 1 "},
        {102, "2 2 " + ell + "0.5 0.75 "},
    };
    for (row const &r : rows) {
        set_versions(r.version);
        save_file f;
        save_surface(&c);
        EXPECT_EQ(f.bytes(), r.text) << r.version;
    }
}

TEST_F(Cone, RoundTrips) {
    for (form f : {form::text, form::binary}) {
        for (form_case const &fc : every_form()) {
            for (int version : {103, 200, 300})
                check_round_trip(fc.c, version, f, fc.what);
            // 102 carries no u sense: forward cones come back equal.
            if (!fc.c.reverse_u)
                check_round_trip(fc.c, 102, f, fc.what);
        }
        // A subset range from 106 on.
        cone r = cone68();
        // Equality does not look at the subset range, so check_round_trip could not notice a lost
        // one. Here the ranges are read back and compared themselves.
        r.limit(par_box(interval(0, 2), interval(-1, 1)));
        set_versions(300);
        save_file file(f);
        save_surface(&r);
        file.bytes();
        surface *volatile back = nullptr;
        EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0);
        std::unique_ptr<surface> owned(back);
        ASSERT_NE(owned, nullptr);
        EXPECT_TRUE(owned->subset_range_of().u_range() == interval(0, 2));
        EXPECT_TRUE(owned->subset_range_of().v_range() == interval(-1, 1));
    }
    // A 102 record restores with forward u.
    set_versions(102);
    FILE *fp = tmpfile();
    // The record is written out by hand, so reading is tested without relying on the writer.
    fputs("2 2 0 0 0 0 0 1 1 0 0 1 0.6 0.8 ", fp);
    rewind(fp);
    QtxFile in(fp);
    set_savres_file(&in);
    surface *volatile back = nullptr;
    EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0);
    // Detached before the file is closed, so that the save and restore layer is not left pointing
    // at a closed file or at a reader about to go out of scope.
    set_savres_file(nullptr);
    fclose(fp);
    std::unique_ptr<surface> owned(back);
    ASSERT_NE(owned, nullptr);
    ASSERT_EQ(owned->type(), 2);
    cone const &got = static_cast<cone const &>(*owned);
    EXPECT_EQ(got.reverse_u, 0);
    EXPECT_TRUE(got == cone68());
}

TEST_F(Cone, MovedAsBytes) {
    // The entity layer swaps whole objects byte for byte: the copy must answer as the original.
    cone const c = every_form()[4].c;
    // Raw bytes carry no alignment of their own, so it has to be asked for before they can be read
    // as a cone. No destructor runs on them, so c remains the only owner.
    alignas(cone) unsigned char store[sizeof(cone)];
    memcpy(store, static_cast<void const *>(&c), sizeof(cone));
    // Moving by bytes works only while a cone keeps no pointer into itself, since that would still
    // lead to the old place. Keep to this when adding fields.
    cone const &moved = *reinterpret_cast<cone const *>(store);
    EXPECT_TRUE(moved == c);
    expect_near(at(moved, 0.5, 1.0), at(c, 0.5, 1.0), 0.0);
}
