// The plane: its parameterisation, point queries, bounds and ranges, transforms, parameter lines,
// debug text, and its saved record across versions and forms.

#include "kernel/kerngeom/surface/plane.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/straight.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace surface_test;

namespace {

// Only the position output of eval is used, so a test that compares P with root + u U + v V checks
// the evaluation itself rather than a second copy of the formula.
position P(plane const &p, double u, double v) {
    position pos(0.0, 0.0, 0.0);
    p.eval(par_pos(u, v), pos);
    return pos;
}

// The constructor first sets a default u direction from n, then both fields are overwritten
// directly. u is stored as given, neither normalised nor made perpendicular to n, and rev changes
// the v sense without touching the normal, so rows can state planes that the constructor alone
// does not produce.
plane with_u(position const &root, unit_vector const &n, vector const &u, int rev = 0) {
    plane p(root, n);
    p.u_deriv = u;
    p.reverse_v = rev;
    return p;
}

// The values are not symmetric about zero, so a flipped sign or exchanged u and v moves grid
// points instead of mapping the grid onto itself.
double const grid[] = {-2.5, -1.0, 0.0, 0.75, 3.0};

}  // namespace

class Plane : public SurfaceTest {};

// Each row states the two parameter axes by hand. U is u_deriv less its part along the normal, and
// V is normal × U, negated when reverse_v is set. For the normal z and u_deriv (0, 3, 4) the 4
// drops out, so U = (0, 3, 0) and V = z × U = (-3, 0, 0).
TEST_F(Plane, Parameterisations) {
    struct row {
        char const *what;
        plane p;
        vector U, V;
        int left;
    };
    // negate flips the normal and the v sense together. V = -(-z × x) = y, the same as before, but
    // U × V now points against the stored normal, hence left = 1 in its row.
    plane negated(position(0.0, 0.0, 0.0), z_axis);
    negated.negate();
    row const rows[] = {
        {"z normal", plane(position(0, 0, 0), z_axis), vector(1, 0, 0), vector(0, 1, 0), 0},
        {"y normal falls back to x", plane(position(0, 0, 0), y_axis), vector(0, 0, 1), vector(1, 0, 0), 0},
        {"x normal", plane(position(0, 0, 0), x_axis), vector(0, 0, -1), vector(0, 1, 0), 0},
        {"negated z normal", negated, vector(1, 0, 0), vector(0, 1, 0), 1},
        {"scaled u direction", with_u(position(0, 0, 0), z_axis, vector(2, 0, 0)), vector(2, 0, 0), vector(0, 2, 0), 0},
        {"u direction with a normal part", with_u(position(1, 1, 1), z_axis, vector(0, 3, 4)), vector(0, 3, 0),
         vector(-3, 0, 0), 0},
        {"reversed v", with_u(position(0, 0, 0), z_axis, vector(1, 0, 0), 1), vector(1, 0, 0), vector(0, -1, 0), 1},
    };
    for (row const &r : rows) {
        expect_near(r.p.u_axis(), r.U, 1e-15, r.what);
        EXPECT_EQ(r.p.left_handed_uv(), r.left) << r.what;
        for (double u : grid)
            for (double v : grid)
                expect_near(P(r.p, u, v), r.p.root_point + u * r.U + v * r.V, 1e-14, r.what);
        // U × V along the normal unless left-handed; |V| = |U|.
        vector c = r.U * r.V;
        // U and V are perpendicular and equally long, so |U × V| = |U|². In the scaled row (2, 0,
        // 0) × (0, 2, 0) = (0, 0, 4), and U.len_sq() is 4.
        EXPECT_NEAR(c % r.p.normal, (r.left ? -1.0 : 1.0) * r.U.len_sq(), 1e-14) << r.what;
    }
    // A new plane has a unit u direction.
    plane y(position(0, 0, 0), y_axis);
    // A tolerance of 0 asks for the exact vector: the default direction must come out with no
    // rounding for an axis normal.
    expect_near(y.u_deriv, vector(0, 0, 1), 0.0);
    plane z(position(0, 0, 0), z_axis);
    expect_near(z.u_deriv, vector(1, 0, 0), 0.0);
}

// The u direction here has a part along the normal (their dot product before normalising is 0.5 +
// 2 - 6 = -3.5), so the test also needs the projection to give the same U for a normal of either
// sign.
TEST_F(Plane, NegateKeepsEveryPoint) {
    plane p = with_u(position(1.0, -2.0, 3.0), normalise(vector(1, 2, 3)), vector(0.5, 1.0, -2.0));
    plane n = -p;
    EXPECT_EQ(n.reverse_v, 1 - p.reverse_v);
    expect_near(n.normal, -p.normal, 0.0);
    for (double u : grid)
        for (double v : grid)
            expect_near(P(n, u, v), P(p, u, v), 1e-13);
    // p starts with reverse_v 0, so its negation is left-handed. U × V then still points along
    // p.normal, while eval_normal has to give the stored, flipped normal; computing it from the
    // derivatives alone would give the wrong sign.
    EXPECT_TRUE(n.left_handed_uv());
    expect_near(n.eval_normal(par_pos(0, 0)), -p.normal, 0.0);
}

// A u_deriv of length 2 makes one unit of either parameter cover a distance of 2, so going from
// space to parameters divides by 2.
TEST_F(Plane, ScaledParametersAndTheirLines) {
    plane p = with_u(position(0, 0, 0), z_axis, vector(2, 0, 0));
    expect_near(P(p, 1.0, 1.0), position(2.0, 2.0, 0.0), 0.0);
    // The height 5 above the plane drops out, and (2, 2) divided by the axis length 2 gives (1,
    // 1).
    par_pos uv = p.param(position(2.0, 2.0, 5.0));
    EXPECT_NEAR(uv.u, 1.0, 1e-15);
    EXPECT_NEAR(uv.v, 1.0, 1e-15);
    // A unit step along x is half a parameter step, since U is (2, 0, 0): d = (1/2, 0).
    par_vec d = p.param_unitvec(x_axis, par_pos(0, 0));
    EXPECT_NEAR(d.u, 0.5, 1e-15);
    EXPECT_NEAR(d.v, 0.0, 1e-15);

    std::unique_ptr<curve> ul(p.u_param_line(0.0));
    ASSERT_NE(ul, nullptr);
    // static_cast does not look at the object's real type, so the type number has to be asserted
    // first; the ASSERT ends the test before a wrong cast can be read.
    ASSERT_EQ(ul->type(), 1);
    straight const &s = static_cast<straight const &>(*ul);
    expect_near(s.root_point, position(0, 0, 0), 0.0);
    expect_near(s.direction, vector(1, 0, 0), 0.0);
    // The line keeps a unit direction and carries the length of U in param_scale. Storing a unit
    // direction with scale 1 would give the right line but the wrong parameter on it.
    EXPECT_EQ(s.param_scale, 2.0);
    // Each line's parameter is the surface parameter that varies along it.
    plane q = with_u(position(1, 2, 3), normalise(vector(1, 1, 0)), vector(0, 0, 3), 1);
    // The argument of u_param_line is the fixed v, and that of v_param_line the fixed u, which is
    // why t changes places in the two calls of P. q has reversed v, so a v line that ignored the
    // sense would run backwards.
    for (double t : grid) {
        std::unique_ptr<curve> u_line(q.u_param_line(t));
        std::unique_ptr<curve> v_line(q.v_param_line(t));
        for (double s2 : grid) {
            expect_near(u_line->eval_position(s2), P(q, s2, t), 1e-13, "u line");
            expect_near(v_line->eval_position(s2), P(q, t, s2), 1e-13, "v line");
        }
    }
}

TEST_F(Plane, PointQueries) {
    plane p = with_u(position(1.0, 2.0, 3.0), normalise(vector(0, 3, 4)), vector(1, 0, 0), 0);
    position const off(4.0, -1.0, 7.0);
    position foot(0, 0, 0);
    unit_vector n;
    // The curvatures start at 5 and the parameters at 9, values that the checks below reject, so
    // an output that point_perp leaves unwritten makes the test fail.
    surf_princurv c(x_axis, 5.0, x_axis, 5.0);
    par_pos uv(9.0, 9.0);
    p.point_perp(off, foot, n, c, NULL_REF, uv);
    // The foot lies on the plane, straight below the point.
    EXPECT_NEAR((foot - p.root_point) % p.normal, 0.0, 1e-14);
    // A zero cross product means that off - foot is parallel to the normal. Together with the dot
    // product above this fixes the foot uniquely.
    EXPECT_NEAR(((off - foot) * p.normal).len(), 0.0, 1e-14);
    expect_near(n, p.normal, 0.0);
    EXPECT_EQ(c.cur1, 0.0);
    EXPECT_EQ(c.cur2, 0.0);
    // With zero curvature no direction in the plane is special. The convention checked here is the
    // parameter axes, scaled to unit length, with dir1 along u and dir2 along v.
    expect_near(c.dir1, normalise(p.u_axis()), 1e-15);
    expect_near(c.dir2, normalise(p.v_axis()), 1e-15);
    // The parameters of a point off the plane are those of its foot.
    expect_near(P(p, uv.u, uv.v), foot, 1e-13);
    par_pos pf = p.param(foot);
    EXPECT_NEAR(pf.u, uv.u, 1e-14);
    EXPECT_NEAR(pf.v, uv.v, 1e-14);
    // The short forms.
    position f2(0, 0, 0);
    p.point_perp(off, f2);
    expect_near(f2, foot, 0.0);
    expect_near(p.point_normal(off), p.normal, 0.0);
    EXPECT_EQ(p.point_cross(off, x_axis), 0.0);
    EXPECT_EQ(p.eval_cross(par_pos(1, 1), x_axis), 0.0);
    surf_princurv e = p.eval_prin_curv(par_pos(1, 1));
    expect_near(e.dir1, c.dir1, 0.0);
    EXPECT_EQ(e.cur1 + e.cur2, 0.0);

    // test_point_tol: the tolerance is at least resabs.
    position const on = P(p, 0.5, -0.5);
    // The effective tolerance is the larger of tol and resabs: with tol 0 an offset of half resabs
    // still counts as on the plane and twice resabs does not, while 0.01 passes under a tol of 0.1
    // and 0.2 fails.
    struct row {
        double offset, tol;
        int on;
    } const rows[] = {
        {0.0, 0.0, 1}, {0.5 * resabs, 0.0, 1}, {2.0 * resabs, 0.0, 0}, {0.01, 0.1, 1}, {0.2, 0.1, 0},
    };
    for (row const &r : rows) {
        par_pos got(9, 9);
        // The normal has unit length, so r.offset is the distance from the plane. The parameters
        // are checked for the rows that answer 0 too: got must be filled in whether or not the
        // point is on the surface.
        EXPECT_EQ(p.test_point_tol(on + r.offset * p.normal, r.tol, NULL_REF, got), r.on) << r.offset;
        EXPECT_NEAR(got.u, 0.5, 1e-12);
        EXPECT_NEAR(got.v, -0.5, 1e-12);
    }
    EXPECT_EQ(p.test_point(on), 1);

    position root(0, 0, 0);
    unit_vector pn;
    EXPECT_EQ(p.planar(root, pn), 1);
    expect_near(root, p.root_point, 0.0);
    expect_near(pn, p.normal, 0.0);
}

TEST_F(Plane, EvaluateFillsWhatIsAsked) {
    plane p = with_u(position(1, 2, 3), z_axis, vector(0, 2, 0));
    vector d1[2], d2[3], d3[4];
    // The loop sets the two entries that all three arrays have; the line after it sets the third
    // and fourth entries of the longer ones. The 9s let the later checks tell a zero that was
    // written from an entry that was skipped.
    for (vector *a : {d1, d2, d3})
        for (int j = 0; j < 2; ++j)
            a[j] = vector(9, 9, 9);
    d2[2] = d3[2] = d3[3] = vector(9, 9, 9);
    vector *table[3] = {d1, d2, d3};
    position pos(0, 0, 0);
    // U = (0, 2, 0) and V = z × U = (-2, 0, 0), so the point is (1, 2, 3) + 0.5 U + V = (-1, 3,
    // 3). The return value is the number of derivative orders supplied, including the orders that
    // are zero.
    EXPECT_EQ(p.evaluate(par_pos(0.5, 1.0), pos, table, 3), 3);
    expect_near(pos, position(-1.0, 3.0, 3.0), 1e-15);
    expect_near(d1[0], p.u_axis(), 0.0);
    expect_near(d1[1], p.v_axis(), 0.0);
    for (int j = 0; j < 3; ++j)
        expect_near(d2[j], null_vector, 0.0);
    for (int j = 0; j < 4; ++j)
        expect_near(d3[j], null_vector, 0.0);

    // With zero orders asked for, the table must stay untouched even though its pointers are
    // valid, so the 9 has to survive the call.
    d1[0] = vector(9, 9, 9);
    position only(0, 0, 0);
    EXPECT_EQ(p.evaluate(par_pos(0.0, 0.0), only, table, 0), 0);
    expect_near(only, position(1, 2, 3), 0.0);
    EXPECT_EQ(d1[0].x(), 9.0);
    // Orders not wanted are skipped.
    vector *partial[3] = {nullptr, nullptr, d3};
    // Null entries for the first two orders must not stop the third from being written, nor lower
    // the returned count, and the position may be left out as well.
    d3[0] = vector(9, 9, 9);
    EXPECT_EQ(p.evaluate(par_pos(0.0, 0.0), NULL_REF, partial, 3), 3);
    expect_near(d3[0], null_vector, 0.0);
    vector second[3] = {vector(9, 9, 9), vector(9, 9, 9), vector(9, 9, 9)};
    p.eval(par_pos(0, 0), NULL_REF, nullptr, second);
    expect_near(second[1], null_vector, 0.0);
    EXPECT_EQ(p.accurate_derivs(), 9999);
}

TEST_F(Plane, BoundsAndParameterRanges) {
    plane p(position(0, 0, 0), z_axis);
    box b = p.bound(par_box(interval(0.0, 1.0), interval(0.0, 1.0)));
    EXPECT_TRUE(b.x_range() == interval(0.0, 1.0));
    EXPECT_TRUE(b.y_range() == interval(0.0, 1.0));
    EXPECT_TRUE(b.z_range() == interval(0.0, 0.0));
    // bound takes either a parameter rectangle or a space box; the typed reference settles which
    // one is meant. A null rectangle gives an empty box, whereas a null space box, further down,
    // gives the bounds of the whole plane.
    par_box const &no_rect = NULL_REF;
    EXPECT_TRUE(p.bound(no_rect).empty());

    box const cube(position(-1, -1, -1), position(2, 2, 2));
    EXPECT_TRUE(p.param_range_u(cube) == interval(-1.0, 2.0));
    EXPECT_TRUE(p.param_range_v(cube) == interval(-1.0, 2.0));
    EXPECT_TRUE(p.param_range_u().infinite());
    EXPECT_TRUE(p.param_range().v_range().infinite());

    // A tilted, scaled plane: every corner of the rectangle lies in the box, and the box is tight.
    plane q = with_u(position(1, -1, 2), normalise(vector(1, 2, 2)), vector(2, -1, 0) * 1.5, 1);
    par_box const rect(interval(-1.0, 2.0), interval(0.5, 3.0));
    transf const t = rotate_transf(0.4, vector(0, 1, 1)) * translate_transf(vector(1, 2, 3)) * scale_transf(2.0);
    box qb = q.bound(rect, t);
    plane moved = q * t;
    position lo = qb.low(), hi = qb.high();
    // Each coordinate is linear in u and v, so its extremes over the rectangle lie at the four
    // corners. Comparing both ends of the box with them shows that it is neither too small nor too
    // large. P(moved, u, v) serves because a transform keeps the parameters of points.
    for (int i = 0; i < 3; ++i) {
        double mn = 1e300, mx = -1e300;
        for (double u : {-1.0, 2.0})
            for (double v : {0.5, 3.0}) {
                double c = P(moved, u, v).coordinate(i);
                mn = c < mn ? c : mn;
                mx = c > mx ? c : mx;
            }
        EXPECT_NEAR(lo.coordinate(i), mn, 1e-12) << i;
        EXPECT_NEAR(hi.coordinate(i), mx, 1e-12) << i;
    }

    // The part of a plane inside a box.
    box const slab(position(-1, 0, -1), position(2, 1, 1));
    // U and V are x and y here, so the plane z = 0 takes the slab's x and y extents, and its z
    // extent shrinks from [-1, 1] to the single value 0.
    box in = p.bound(slab);
    EXPECT_TRUE(in.x_range() == interval(-1.0, 2.0));
    EXPECT_TRUE(in.y_range() == interval(0.0, 1.0));
    EXPECT_TRUE(in.z_range() == interval(0.0, 0.0));
    box lifted = p.bound(slab, translate_transf(vector(0, 0, 0.5)));
    EXPECT_TRUE(lifted.z_range() == interval(0.5, 0.5));
    // The whole plane: unbounded across it, flat along its normal.
    box const &all = NULL_REF;
    box whole = p.bound(all);
    EXPECT_TRUE(whole.x_range().infinite());
    EXPECT_TRUE(whole.y_range().infinite());
    EXPECT_TRUE(whole.z_range() == interval(0.0, 0.0));
    // Half-bounded sides reach only one way.
    box half = p.bound(par_box(interval(finite_below_interval, 1.0, NULL_REF), interval(0.0, 1.0)));
    EXPECT_TRUE(half.x_range().finite_below());
    // The rectangle has u from 1 upwards, and u is x: the box starts at x = 1 and has no upper end
    // there, while v still gives y a finite range.
    EXPECT_EQ(half.x_range().start_pt(), 1.0);
    EXPECT_TRUE(half.y_range() == interval(0.0, 1.0));

    // Ranges honour the subset range.
    plane r(position(0, 0, 0), z_axis);
    // The cube alone would give u in [-1, 2]; cut with the subset range [0, 1.5] it gives [0,
    // 1.5]. Without a box the subset range is returned as it stands.
    r.limit_u(interval(0.0, 1.5));
    EXPECT_TRUE(r.param_range_u(cube) == interval(0.0, 1.5));
    EXPECT_TRUE(r.param_range_u() == interval(0.0, 1.5));

    // A plane has one normal, so the cone has angle 0 and no direction of variation. The range is
    // null, and the transform must still be applied to the axis.
    surf_normcone nc = q.normal_cone(NULL_REF, 0, rotate_transf(HALF_PI, vector(0, 0, 1)));
    expect_near(nc.axis, q.normal * rotate_transf(HALF_PI, vector(0, 0, 1)), 1e-15);
    EXPECT_EQ(nc.angle, 0.0);
    EXPECT_EQ(nc.vardir, surface_vardir_none);
}

TEST_F(Plane, TransformsMoveTheParameterisation) {
    plane const p = with_u(position(1, -1, 2), normalise(vector(1, 2, 2)), vector(2, -1, 0), 0);
    struct row {
        char const *what;
        transf t;
        bool reflects;
    } const rows[] = {
        {"rotation and translation", rotate_transf(0.8, vector(1, 0, 1)) * translate_transf(vector(3, 0, -1)), false},
        {"uniform scale", scale_transf(2.5), false},
        {"reflection", reflect_transf(vector(0, 0, 1)), true},
        {"reflection, rotation and scale", reflect_transf(vector(1, 1, 0)) * rotate_transf(1.2, vector(0, 1, 0)) *
                                               scale_transf(0.5),
         true},
    };
    // The parameters stay with the points: the image of the point at (u, v) is at (u, v) on the
    // moved plane. A reflection reverses the sign of normal × U relative to the moved V, so
    // reverse_v must change to keep this true; a scale has to go into u_deriv, because the normal
    // stays a unit vector.
    for (row const &r : rows) {
        plane q = p;
        q *= r.t;
        EXPECT_EQ(q.reverse_v, r.reflects ? 1 : 0) << r.what;
        for (double u : grid)
            for (double v : grid)
                expect_near(P(q, u, v), P(p, u, v) * r.t, 1e-12, r.what);
        plane c = p * r.t;
        EXPECT_TRUE(c == q) << r.what;
        // The normal stays a normal of the moved plane.
        EXPECT_NEAR((P(q, 1, 0) - P(q, 0, 0)) % q.normal, 0.0, 1e-12) << r.what;
    }

    // A shear cannot move the normal: the error, with the root already moved.
    int const shear = error_number("kernel/kernutil/vector", "SHEAR_UNIT");
    // trapped gives 0 when no error is raised, so an error number of 0 could not be told apart
    // from success in the check below.
    ASSERT_NE(shear, 0);
    plane s = p;
    transf const t = scale_transf(1.0, 2.0, 3.0) * translate_transf(vector(1, 1, 1));
    EXPECT_EQ(trapped([&] { s *= t; }), shear);
    // The steps of the transform show here: the root moves first, then the normal fails and keeps
    // its old value. After this error the plane is neither the old one nor the transformed one.
    expect_near(s.root_point, p.root_point * t, 1e-14);
    expect_near(s.normal, p.normal, 0.0);
}

TEST_F(Plane, Equality) {
    plane const p = with_u(position(1, 2, 3), z_axis, vector(1, 0, 0));
    struct row {
        char const *what;
        plane q;
        bool equal;
    };
    // Equality passes over the subset range, so the round-trip tests, which compare with ==, say
    // nothing about whether a range was restored.
    plane restricted = p;
    restricted.limit_u(interval(0.0, 1.0));
    row const rows[] = {
        {"copy", p, 1},
        {"root within resabs", with_u(position(1, 2, 3 + 0.5 * resabs), z_axis, vector(1, 0, 0)), 1},
        {"root beyond resabs", with_u(position(1, 2, 3 + 2 * resabs), z_axis, vector(1, 0, 0)), 0},
        {"other normal", with_u(position(1, 2, 3), normalise(vector(0, 1e-6, 1)), vector(1, 0, 0)), 0},
        {"other u direction", with_u(position(1, 2, 3), z_axis, vector(1, 1e-6, 0)), 0},
        {"other v sense", with_u(position(1, 2, 3), z_axis, vector(1, 0, 0), 1), 0},
        {"subset range not compared", restricted, 1},
    };
    // The root is compared within resabs, but a change of 1e-6 in the normal or the u direction
    // already makes two planes differ.
    for (row const &r : rows) {
        EXPECT_EQ(p == r.q, r.equal) << r.what;
        EXPECT_EQ(p != r.q, !r.equal) << r.what;
    }
    // The operand is a surface of another type, so the comparison has to settle the type before it
    // reads any plane field.
    ranged_test_surface other(0);
    EXPECT_FALSE(p == other);
}

TEST_F(Plane, ZeroNormal) {
    int const zero = surface_error("ZERO_PLANE_NORM");
    ASSERT_NE(zero, 0);
    // A default plane has neither a usable normal nor a usable u direction. The u axis then has to
    // be derived from the normal, and the calls that need it raise the error instead of returning
    // a meaningless result.
    plane p;
    EXPECT_TRUE(p.undef());
    EXPECT_TRUE(undefined(&p));
    EXPECT_EQ(trapped([&] { p.u_axis(); }), zero);
    EXPECT_EQ(trapped([&] { P(p, 1, 1); }), zero);
    EXPECT_EQ(trapped([&] { p.param(position(1, 1, 1)); }), zero);
    // The delete frees the line if the call should return one, so a failing check does not also
    // leak.
    EXPECT_EQ(trapped([&] { delete p.u_param_line(0.0); }), zero);
    EXPECT_EQ(trapped([&] { p.bound(par_box(interval(0, 1), interval(0, 1))); }), zero);
    // A usable u direction needs no normal.
    p.u_deriv = vector(1, 0, 0);
    EXPECT_EQ(trapped([&] { p.u_axis(); }), 0);
    plane q(position(0, 0, 0), z_axis);
    EXPECT_FALSE(q.undef());
}

TEST_F(Plane, DebugText) {
    plane p = with_u(position(1, 2, 3), z_axis, vector(2, 0, 0), 1);
    p.limit_v(interval(0.0, 1.0));
    // The leader goes before each line except the first. The second interval is indented by six
    // more characters, the length of "range ", so that it stands under the first: two plus six
    // spaces here, six for the empty leader below. No newline ends the text.
    std::string got = written([&](FILE *fp) { p.debug("  ", fp); });
    EXPECT_EQ(got,
              "plane:\n  1, 2, 3\n  0, 0, 1\n  u direction 2, 0, 0, reversed v\n  range inf : inf\n        0 : 1");
    plane q(position(0, 0, 0), z_axis);
    EXPECT_EQ(written([&](FILE *fp) { q.debug("", fp); }),
              "plane:\n0, 0, 0\n0, 0, 1\nu direction 1, 0, 0\nrange inf : inf\n      inf : inf");
    // A null file must be accepted; returning normally is the whole check.
    p.debug("", nullptr);
}

TEST_F(Plane, SavedRecordText) {
    plane p = with_u(position(1, 2, 3), z_axis, vector(1, 0, 0), 1);
    // The rows lie on both sides of the format changes. At 102 a number stands in place of the
    // name, and neither u direction nor v sense is written; from 103 both are. The four range
    // marks are there at 107 but not at 105, and by 200 the sense is a word instead of 0 or 1.
    struct row {
        int version;
        char const *text;
    } const rows[] = {
        {300, "plane 1 2 3 0 0 1 1 0 0 reverse_v I I I I "},
        {200, "plane 1 2 3 0 0 1 1 0 0 reverse_v I I I I "},
        {107, "plane 1 2 3 0 0 1 1 0 0 1 I I I I "},
        {105, "plane 1 2 3 0 0 1 1 0 0 1 "},
        {103, "plane 1 2 3 0 0 1 1 0 0 1 "},
        {102, "1 1 2 3 0 0 1 "},
    };
    for (row const &r : rows) {
        set_versions(r.version);
        save_file f;
        save_surface(&p);
        EXPECT_EQ(f.bytes(), r.text) << r.version;
    }
    set_versions(300);
    plane q = with_u(position(0, 0, 0), z_axis, vector(1, 0, 0), 0);
    save_file f;
    q.save_surface();
    EXPECT_EQ(f.bytes(), "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I ");
}

TEST_F(Plane, RoundTripsInEveryForm) {
    // The u directions given here are perpendicular to their normals, for instance (3, -1.5, 0)
    // with (1, 2, 2): 3 - 3 = 0. One with a normal part would be altered on restoring and would
    // raise the warning that the loop below forbids.
    plane const planes[] = {
        plane(position(0, 0, 0), z_axis),
        with_u(position(1, -2, 0.5), normalise(vector(1, 2, 2)), vector(3.0, -1.5, 0.0), 1),
        with_u(position(1e3, 1e-3, -7), y_axis, vector(0, 0, 0.25), 0),
        -plane(position(3, 2, 1), x_axis),
    };
    for (form f : {form::text, form::binary}) {
        for (int version : {103, 106, 200, 300}) {
            for (plane const &p : planes) {
                std::string what = std::string(f == form::text ? "text " : "binary ") + std::to_string(version);
                set_versions(version);
                // The count is cleared for each plane, so a warning from an earlier pass is not
                // charged to this one.
                init_warnings();
                save_file file(f);
                save_surface(&p);
                file.bytes();
                surface *volatile back = nullptr;
                EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0) << what;
                std::unique_ptr<surface> owned(back);
                ASSERT_NE(owned, nullptr) << what;
                EXPECT_TRUE(*owned == p) << what;
                EXPECT_EQ(warnings_of(surface_error("CHANGE_PLANE_U_DERIV")), 0) << what;
            }
        }
    }
    // Before 103 the u direction and v sense are not saved: planes with the defaults come back.
    for (form f : {form::text, form::binary}) {
        set_versions(102);
        // The plane must keep its default u direction: version 102 stores just the root and the
        // normal, and restoring derives u again from the normal.
        plane const p(position(4, 5, 6), normalise(vector(0, 1, 1)));
        save_file file(f);
        save_surface(&p);
        file.bytes();
        surface *volatile back = nullptr;
        EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0);
        std::unique_ptr<surface> owned(back);
        ASSERT_NE(owned, nullptr);
        EXPECT_TRUE(*owned == p);
        plane const &b = static_cast<plane const &>(*owned);
        EXPECT_EQ(b.reverse_v, 0);
    }
}

TEST_F(Plane, RestoreRepairsABadUDirection) {
    int const changed = surface_error("CHANGE_PLANE_U_DERIV");
    ASSERT_NE(changed, 0);
    // The repair removes the part along the normal and keeps the rest: (1, 0, 1) on the normal z
    // becomes (1, 0, 0) with one warning, while (2, 0, 0) keeps its length and gives none. In the
    // 102 records no u direction is read, so the default is derived without a warning.
    struct row {
        int version;
        char const *record;
        vector u_deriv;
        int reverse_v;
        int warnings;
    } const rows[] = {
        {300, "plane 0 0 0 0 0 1 1 0 1 reverse_v I I I I ", vector(1, 0, 0), 1, 1},
        {300, "plane 0 0 0 0 0 1 2 0 0 forward_v I I I I ", vector(2, 0, 0), 0, 0},
        {105, "plane 0 0 0 0 0 1 0 3 0 1 ", vector(0, 3, 0), 1, 0},
        {102, "1 0 0 0 0 1 0 ", vector(0, 0, 1), 0, 0},
        {102, "1 0 0 0 0 0 1 ", vector(1, 0, 0), 0, 0},
    };
    for (row const &r : rows) {
        set_versions(r.version);
        init_warnings();
        FILE *fp = tmpfile();
        fputs(r.record, fp);
        // C requires a repositioning call between writing to a stream and reading from it; this
        // one also takes the reader back to the start of the record.
        rewind(fp);
        QtxFile in(fp);
        set_savres_file(&in);
        surface *volatile back = nullptr;
        EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0) << r.record;
        // The current file is shared state that points at the local reader, so it is cleared
        // before the stream is closed and the reader goes out of scope.
        set_savres_file(nullptr);
        fclose(fp);
        std::unique_ptr<surface> owned(back);
        ASSERT_NE(owned, nullptr) << r.record;
        plane const &p = static_cast<plane const &>(*owned);
        expect_near(p.u_deriv, r.u_deriv, 1e-15, r.record);
        EXPECT_EQ(p.reverse_v, r.reverse_v) << r.record;
        EXPECT_EQ(warnings_of(changed), r.warnings) << r.record;
    }
}

TEST_F(Plane, FailedRestoreLeavesNoPlane) {
    // A record cut short: the half-read plane is freed and the error passes on.
    set_versions(300);
    FILE *fp = tmpfile();
    // The record ends after the root and two of the three components of the normal, so the read
    // fails inside the plane's own data, after its type name has been recognised.
    fputs("plane 0 0 0 0 0 ", fp);
    rewind(fp);
    QtxFile in(fp);
    set_savres_file(&in);
    surface *volatile back = nullptr;
    EXPECT_NE(trapped([&] { back = restore_surface(); }), 0);
    // The error leaves the lambda before the assignment, so back keeps its initial null and there
    // is nothing for the test to delete.
    EXPECT_EQ(back, nullptr);
    set_savres_file(nullptr);
    fclose(fp);
}
