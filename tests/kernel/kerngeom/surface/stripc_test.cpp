// The strip surface: evaluation against closed forms of two strips whose parameter curves are
// straight 2D B-splines, the foot search, negation and reflection, ranges and parameter lines,
// its record, and the refusal to save a strip that lacks its parameter curve.

#include "kernel/kerngeom/surface/stripc.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/debug/debug.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace surface_test;

namespace {

// The straight 2D B-spline from p at t0 to q at t1.
bs2_curve bs2_line(par_pos const &p, par_pos const &q, double t0, double t1) {
    // bs2_curve_make_line is given no parameter range, so the reparametrisation sets it to t0..t1.
    // The B-spline must run on the same parameter as the 3D curve it accompanies: for line_strip,
    // t = 0.5 gives (1.6, 2.8), which is also line_root + 2 * 0.5 * line_dir.
    double achieved = 0.0;
    bs2_curve c = bs2_curve_make_line(p, q, 0.0, achieved);
    bs2_curve_reparam(t0, t1, c);
    return c;
}

// The plane z = 0 (u along x, v along y) and the line root + 2t d on it, d = (0.6, 0.8, 0):
// S(u, v) = root + 2u d + 2v z. Its plane parameters at t are (1 + 1.2t, 2 + 1.6t).
position const line_root(1.0, 2.0, 0.0);
// Of unit length, since 0.36 + 0.64 = 1. The closed forms and the projections below use it as a
// direction without normalising it.
vector const line_dir(0.6, 0.8, 0.0);

// The third argument of the straight makes one unit of u two units of length, so u = 1 is the
// point (2.2, 3.6, 0) where the B-spline ends. v is scaled alike: S_v is the plane's normal times
// the length of the curve's derivative, hence 2v in the closed form. The line, the plane and the
// pcurve are locals, so the strip returned must hold copies of them.
stripc line_strip() {
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    straight const line(line_root, unit_vector(0.6, 0.8, 0.0), 2.0);
    pcurve const p(bs2_line(par_pos(1.0, 2.0), par_pos(2.2, 3.6), 0.0, 1.0), 1e-6, ground);
    return stripc(line, ground, &p);
}

// The equator of the sphere of radius 2 about the origin, at latitude 0 and longitude t:
// S(u, v) = 2 (1 + v) (cos u, sin u, 0).
stripc equator_strip() {
    // The sphere's parameters are (latitude, longitude), so the B-spline keeps its first
    // coordinate at 0 and runs the second over one full turn, in step with the ellipse's own
    // parameter. S_v is the outward normal times the radius 2. At u = 0, S_u = (0, 2, 0) and S_v =
    // (2, 0, 0), so S_u × S_v points along -z.
    sphere const ball(position(0, 0, 0), 2.0);
    ellipse const equator(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    pcurve const p(bs2_line(par_pos(0.0, 0.0), par_pos(0.0, TWO_PI), 0.0, TWO_PI), 1e-6, ball);
    return stripc(equator, ball, &p);
}

// Asks for the position alone, so the tests that use it compare points without depending on the
// derivative code.
position at(surface const &s, double u, double v) {
    position p(0, 0, 0);
    s.eval(par_pos(u, v), p);
    return p;
}

// A plane whose principal curvatures are counted, or infinite along x.
int curvature_calls = 0;
// Stands in for the plane under a strip to show when the strip asks for curvature. The count is a
// global rather than a member because the query is const and the strip works on its own copy of
// the surface. make_copy has to return this type: a copy sliced to a plain plane would lose the
// override and the count would stay at 0.
class curvature_test_plane : public plane {
public:
    // Set this before a strip is built on the plane, since a strip made earlier holds a copy with
    // the old value.
    bool infinite_along_x = false;
    curvature_test_plane() : plane(position(0, 0, 0), unit_vector(0, 0, 1)) {}
    surface *make_copy() const override { return new curvature_test_plane(*this); }
    void point_prin_curv(position const &, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &) const override {
        ++curvature_calls;
        dir1 = x_axis;
        dir2 = y_axis;
        cur1 = infinite_along_x ? HUGE_VAL : 0.0;
        cur2 = 0.0;
    }
};

// Passes no parameter curve, which evaluation does not need. With a parameter scale of 1, u is the
// distance from the origin along dir.
stripc strip_on(curvature_test_plane const &ground, unit_vector const &dir) {
    straight const line(position(0, 0, 0), dir, 1.0);
    return stripc(line, ground);
}

// The mirror plane is at 45 degrees to x and y, so the reflection takes (x, y, z) to (-y, -x, z).
// The shift added to it moves positions but must leave normals alone, so a mix-up of the two shows
// in the results.
transf reflection() { return reflect_transf(vector(1, 1, 0)) * translate_transf(vector(0.5, 0.0, -1.0)); }

}  // namespace

class StripSurface : public SurfaceTest {};

// One strip with its expected position and derivatives as functions of (u, v). S_vv has no entry
// because a strip is linear in v, and S_uu has none because it is checked against differences of
// Su.
struct closed_form_case {
    char const *name;
    std::function<stripc()> make;
    std::function<position(double, double)> S;
    std::function<vector(double, double)> Su, Sv, Suv;
};

TEST_F(StripSurface, EvaluatesAsItsClosedForm) {
    closed_form_case const cases[] = {
        {"line on a plane", line_strip,
         [](double u, double v) { return line_root + 2 * u * line_dir + 2 * v * vector(0, 0, 1); },
         [](double, double) { return 2 * line_dir; }, [](double, double) { return vector(0, 0, 2); },
         [](double, double) { return vector(0, 0, 0); }},
        {"equator of a sphere", equator_strip,
         [](double u, double v) { return position(2 * (1 + v) * cos(u), 2 * (1 + v) * sin(u), 0); },
         [](double u, double v) { return vector(-2 * (1 + v) * sin(u), 2 * (1 + v) * cos(u), 0); },
         [](double u, double) { return vector(2 * cos(u), 2 * sin(u), 0); },
         [](double u, double) { return vector(-2 * sin(u), 2 * cos(u), 0); }},
        {"equator, v reversed",
         [] {
             // Reversing v replaces v by -v in the closed form: 1 + v becomes 1 - v, and S_v and
             // S_uv change sign while S_u on the curve stays as it was.
             stripc s = equator_strip();
             s.reverse_v = 1;
             return s;
         },
         [](double u, double v) { return position(2 * (1 - v) * cos(u), 2 * (1 - v) * sin(u), 0); },
         [](double u, double v) { return vector(-2 * (1 - v) * sin(u), 2 * (1 - v) * cos(u), 0); },
         [](double u, double) { return vector(-2 * cos(u), -2 * sin(u), 0); },
         [](double u, double) { return vector(2 * sin(u), -2 * cos(u), 0); }},
    };
    for (auto const &c : cases) {
        stripc const s = c.make();
        for (double u : {0.0, 0.3, 1.7, 4.0}) {
            // The equator's strip shrinks to the centre of the sphere at v = -1, where S_u
            // vanishes and there is no normal. The samples keep clear of that: v = -0.6 leaves a
            // ring of radius 0.8, or 3.2 with v reversed.
            for (double v : {0.0, 0.25, -0.6}) {
                std::string const what = std::string(c.name) + " at " + std::to_string(u) + ", " + std::to_string(v);
                position p(0, 0, 0);
                vector first[2], second[3];
                // The second derivatives come back in the order uu, uv, vv.
                s.eval(par_pos(u, v), p, first, second);
                expect_near(p, c.S(u, v), 1e-12, what.c_str());
                expect_near(first[0], c.Su(u, v), 1e-12, what.c_str());
                expect_near(first[1], c.Sv(u, v), 1e-12, what.c_str());
                expect_near(second[1], c.Suv(u, v), 1e-12, what.c_str());
                // A tolerance of 0 asks for an exactly null S_vv, not merely a small one.
                expect_near(second[2], vector(0, 0, 0), 0.0, what.c_str());
                // Along the curve itself S_uu is the curve's second derivative.
                if (v == 0.0) {
                    // A central difference of the closed form's S_u. With a step of 1e-5 its error
                    // is of the order of 1e-10, well inside the tolerance of 1e-8.
                    expect_near(second[0], (c.Su(u + 1e-5, 0) - c.Su(u - 1e-5, 0)) / 2e-5, 1e-8, what.c_str());
                }
                // The normal of the strip: along S_u × S_v, against it when v is reversed.
                unit_vector const n = s.point_normal(p);
                // Between vectors * is the cross product and % the dot product. S_u is taken at v
                // = 0, where it is the curve's derivative. For the equator at u = 0 this gives -z;
                // with v reversed it gives +z, which the sign below turns back, so both strips
                // have the normal -z.
                vector const across = normalise(c.Su(u, 0) * c.Sv(u, 0));
                expect_near(n, s.left_handed_uv() ? -across : across, 1e-9, what.c_str());
            }
        }
    }
}

// Off the curve, S_u has a term in v that holds the surface's curvature along the curve. At v = 0
// that term drops out, so the query can be spared. S_uv needs the curvature even at v = 0, hence
// the count goes 0, 1, 2 over the three evaluations.
TEST_F(StripSurface, NoCurvatureIsComputedAlongTheCurveForFirstDerivatives) {
    curvature_test_plane const ground;
    stripc const s = strip_on(ground, unit_vector(1, 0, 0));
    // Reset after the strip is built, so that calls made by construction or by another test do not
    // count.
    curvature_calls = 0;
    position p(0, 0, 0);
    vector first[2], second[3];
    s.eval(par_pos(0.4, 0.0), p, first, nullptr);
    EXPECT_EQ(curvature_calls, 0);
    expect_near(first[0], vector(1, 0, 0), 0.0);
    expect_near(first[1], vector(0, 0, 1), 0.0);
    s.eval(par_pos(0.4, 0.5), p, first, nullptr);
    EXPECT_EQ(curvature_calls, 1);
    // Second derivatives asked for without first ones: the two arrays are independent, and a null
    // one is left out.
    s.eval(par_pos(0.4, 0.0), p, nullptr, second);
    EXPECT_EQ(curvature_calls, 2);
}

// The infinite curvature lies along x. A strip along y needs the curvature along y, which is 0,
// and must not multiply the infinite one by its zero share, an invalid operation. A strip along x
// does need the infinite value, so its second derivatives do not exist and the evaluation raises
// an error.
TEST_F(StripSurface, InfiniteCurvatureOnlyAcrossTheCurveIsAllowed) {
    curvature_test_plane ground;
    ground.infinite_along_x = true;
    vector second[3];
    stripc const across = strip_on(ground, unit_vector(0, 1, 0));
    // A result of 0 from trapped means that no error was raised. The position is omitted through
    // NULL_REF.
    EXPECT_EQ(trapped([&] { across.eval(par_pos(0.2, 0.3), NULL_REF, nullptr, second); }), 0);
    expect_near(second[1], vector(0, 0, 0), 0.0);
    stripc const along = strip_on(ground, unit_vector(1, 0, 0));
    EXPECT_EQ(trapped([&] { along.eval(par_pos(0.2, 0.3), NULL_REF, nullptr, second); }),
              surface_error("SINGULAR_PARAM"));
}

// This strip is the upright plane through the line, so the foot has a closed form. For P = (3, -1,
// 2), w = (2, -3, 2) and w % d = -1.2, giving the foot (0.28, 1.04, 2) at u = -0.6, v = 1. That u
// lies outside the 0..1 of the parameter curve, which must not hold the search back, as the line
// itself is unbounded. The point (1, 2, 0) lies on the curve, at distance zero.
TEST_F(StripSurface, OnAPlaneTheFootIsTheProjectionOntoTheStrip) {
    stripc const s = line_strip();
    unit_vector const d(0.6, 0.8, 0.0);
    vector const z(0, 0, 1);
    for (position const &P : {position(3, -1, 2), position(-4, 5, -0.5), position(1, 2, 0), position(10, 0, 7)}) {
        vector const w = P - line_root;
        position const projection = line_root + (w % d) * d + (w % z) * z;
        position foot(0, 0, 0);
        unit_vector normal;
        par_pos uv(0, 0);
        s.point_perp(P, foot, normal, NULL_REF, NULL_REF, uv);
        expect_near(foot, projection, 1e-9);
        // Halved because S moves two units of length for one unit of u or v.
        EXPECT_NEAR(uv.u, (w % d) / 2, 1e-9);
        EXPECT_NEAR(uv.v, (w % z) / 2, 1e-9);
        expect_near(normal, vector(d) * z, 1e-12);
        expect_near(s.point_normal(P), vector(d) * z, 1e-12);
        // param has to land on the same foot as point_perp, here too without a starting guess.
        par_pos const again = s.param(P);
        EXPECT_NEAR(again.u, uv.u, 1e-12);
        EXPECT_NEAR(again.v, uv.v, 1e-12);
    }
}

TEST_F(StripSurface, AFootSearchIsHeldAtTheEndOfACurveThatIsNotPeriodic) {
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    straight line(position(0, 0, 0), unit_vector(1, 0, 0), 1.0);
    // The line has to be limited before the strip is built, because the strip takes its own copy.
    line.limit(interval(0.0, 1.0));
    stripc const s(line, ground);
    // On a periodic curve u could run past the end of the range and wrap round, and there would be
    // no end to be held at.
    ASSERT_FALSE(s.periodic_u());
    // Beyond the end u stays on the limit; v still finds the height of the point.
    for (par_pos const guess : {par_pos(1.0, 0.0), par_pos(0.5, 0.0), par_pos(0.9, 3.0)}) {
        position foot(0, 0, 0);
        par_pos uv(0, 0);
        // On the unlimited line the foot of (2, 3, 1) would have u = 2. Held at u = 1, it is (1,
        // 0, 1): y is dropped as the offset from the strip and v takes the height. The guesses
        // start on the limit, in mid-range, and close to the limit with a v far off.
        s.point_perp(position(2, 3, 1), foot, NULL_REF, NULL_REF, guess, uv);
        EXPECT_EQ(uv.u, 1.0);
        EXPECT_NEAR(uv.v, 1.0, 1e-12);
        expect_near(foot, position(1, 0, 1), 1e-12);
    }
}

// Negation changes the sense of the normal and not the parametrisation: the same (u, v) still
// gives the same point. Handedness records the difference, so it flips once for one negation and
// returns after two.
TEST_F(StripSurface, NegatingKeepsThePointsAndReversesTheNormal) {
    for (auto make : {line_strip, equator_strip}) {
        stripc const s = make();
        stripc const once = -s;
        stripc const twice = -once;
        EXPECT_NE(once.left_handed_uv(), s.left_handed_uv());
        EXPECT_EQ(twice.left_handed_uv(), s.left_handed_uv());
        for (double u : {0.1, 0.8}) {
            for (double v : {0.0, 0.4}) {
                position const p = at(s, u, v);
                expect_near(at(once, u, v), p, 1e-12);
                expect_near(at(twice, u, v), p, 1e-12);
                expect_near(once.point_normal(p), -s.point_normal(p), 1e-12);
                expect_near(twice.point_normal(p), s.point_normal(p), 1e-12);
            }
        }
    }
}

// A reflection maps S_u × S_v to minus the cross product of the mapped vectors. The image's
// handedness must therefore flip, or its normal would point opposite to the mapped normal of the
// original.
TEST_F(StripSurface, AReflectionMapsPositionsAndNormals) {
    transf const t = reflection();
    // Without a reflecting transform the handedness would have no reason to change, and the checks
    // below would mean nothing.
    ASSERT_TRUE(t.reflect());
    for (auto make : {line_strip, equator_strip}) {
        stripc const s = make();
        stripc const image = s * t;
        EXPECT_NE(image.left_handed_uv(), s.left_handed_uv());
        for (double u : {0.2, 1.1, 3.0}) {
            for (double v : {0.0, 0.3}) {
                position const p = at(s, u, v);
                position moved = p;
                moved *= t;
                expect_near(at(image, u, v), moved, 1e-12);
                unit_vector n = s.point_normal(p);
                n *= t;
                expect_near(image.point_normal(moved), n, 1e-12);
            }
        }
    }
}

// The v range is the single value 0, although evaluation accepts other values of v. The u range
// and period are those of the curve.
TEST_F(StripSurface, RangesAndParameterLines) {
    stripc const s = equator_strip();
    interval const v = s.param_range_v();
    EXPECT_TRUE(v.finite());
    EXPECT_EQ(v.start_pt(), 0.0);
    EXPECT_EQ(v.end_pt(), 0.0);
    EXPECT_TRUE(s.param_range().v_range() == v);
    EXPECT_TRUE(s.param_range_u() == s.cur->param_range());
    EXPECT_TRUE(s.periodic_u());
    EXPECT_FALSE(s.periodic_v());
    EXPECT_EQ(s.param_period_u(), s.cur->param_period());
    std::unique_ptr<curve> along(s.u_param_line(0.0));
    ASSERT_NE(along, nullptr);
    EXPECT_TRUE(*along == *s.cur);
    // The caller owns the parameter line returned, so it must be a copy: handing out the strip's
    // own curve would have it deleted twice.
    EXPECT_NE(along.get(), s.cur);
    // For u lines there is an answer at v = 0, where the line is the strip's own curve, and null
    // for v = 0.5.
    EXPECT_EQ(s.u_param_line(0.5), nullptr);
    // The straight line across the strip must run on v itself, so its position at t equals S(0.7,
    // t), also for t outside the v range.
    std::unique_ptr<curve> across(s.v_param_line(0.7));
    ASSERT_NE(across, nullptr);
    for (double t : {-0.5, 0.0, 1.5})
        expect_near(across->eval_position(t), at(s, 0.7, t), 1e-12);
}

TEST_F(StripSurface, DirectionsAndPointTestsFollowTheCurve) {
    stripc s = line_strip();
    // One unit of u covers two units of length, so a unit vector along the curve is 0.5 in u. The
    // same holds for v, with the sign turned when v is reversed.
    par_vec const along = s.param_unitvec(unit_vector(0.6, 0.8, 0.0), par_pos(0.3, 0.0));
    EXPECT_NEAR(along.u, 0.5, 1e-15);
    EXPECT_NEAR(along.v, 0.0, 1e-15);
    par_vec const up = s.param_unitvec(unit_vector(0, 0, 1), par_pos(0.3, 0.0));
    EXPECT_NEAR(up.u, 0.0, 1e-15);
    EXPECT_NEAR(up.v, 0.5, 1e-15);
    s.reverse_v = 1;
    EXPECT_NEAR(s.param_unitvec(unit_vector(0, 0, 1), par_pos(0.3, 0.0)).v, -0.5, 1e-15);

    stripc const e = equator_strip();
    // Starts away from the answer, so the checks show that the parameters were written.
    par_pos uv(9, 9);
    EXPECT_TRUE(e.test_point_tol(position(0, 2, 0), 0.0, NULL_REF, uv));
    EXPECT_NEAR(uv.u, HALF_PI, 1e-9);
    EXPECT_NEAR(uv.v, 0.0, 1e-9);
    // On the strip but off its curve.
    EXPECT_FALSE(e.test_point_tol(position(0, 3, 0), 0.1));

    // The equator's strip is the flat ring z = 0: no bending along or across the curve.
    position const on(0, 2, 0);
    EXPECT_NEAR(e.point_cross(on, unit_vector(1, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(e.point_cross(on, unit_vector(0, 0, 1)), 0.0, 1e-9);
    surf_princurv const k = e.point_prin_curv(on);
    EXPECT_NEAR(k.cur1, 0.0, 1e-9);
    EXPECT_NEAR(k.cur2, 0.0, 1e-9);

    surf_normcone const cone = e.normal_cone(NULL_REF);
    // An angle of a full turn rules out no direction.
    EXPECT_EQ(cone.angle, TWO_PI);
    EXPECT_EQ(cone.vardir, surface_vardir_u);
    EXPECT_EQ(cone.approximate, 0);
    EXPECT_EQ(cone.enclosing, 0);

    // The v interval has no effect on the box: at v = 5 the strip would reach x = 12, but the
    // bound is exactly that of the quarter curve, with x from 0 to 2.
    box const quarter = e.bound(par_box(interval(0.0, HALF_PI), interval(-5.0, 5.0)));
    box const of_curve = e.cur->bound(interval(0.0, HALF_PI));
    expect_near(quarter.low(), of_curve.low(), 0.0);
    expect_near(quarter.high(), of_curve.high(), 0.0);
    EXPECT_NEAR(quarter.high().x(), 2.0, 1e-9);
    EXPECT_NEAR(quarter.low().x(), 0.0, 1e-9);
}

TEST_F(StripSurface, ItsRecordRoundTrips) {
    struct row {
        char const *name;
        std::function<stripc()> make;
        // The trailing blanks matter: without them "forward" would also match the start of
        // "forward_v". The first sense word belongs to the parameter curve, the second to v.
        std::vector<char const *> words;  // of the text record, in order
    } const rows[] = {
        {"line", line_strip, {"stripc ", "straight ", "plane ", "forward ", "forward_v "}},
        {"equator", equator_strip, {"stripc ", "ellipse ", "sphere ", "forward ", "forward_v "}},
        {"equator, both senses reversed",
         [] {
             stripc s = equator_strip();
             s.pcur->negate();
             s.reverse_v = 1;
             return s;
         },
         {"stripc ", "ellipse ", "sphere ", "reversed ", "reverse_v "}},
    };
    for (form f : {form::text, form::binary}) {
        for (row const &r : rows) {
            std::string const what = std::string(r.name) + (f == form::text ? " text" : " binary");
            stripc const s = r.make();
            // Has to exist before save_surface, which is given no file: what is saved and restored
            // goes through this object.
            save_file file(f);
            save_surface(&s);
            std::string const first = file.bytes();
            // Volatile because it is assigned inside the trapped call and read after it, so its
            // value stays defined if an error leaves that call by a jump.
            surface *volatile got = nullptr;
            ASSERT_EQ(trapped([&] { got = restore_surface(); }), 0) << what;
            std::unique_ptr<surface> back(got);
            ASSERT_NE(back, nullptr) << what;
            // Guards the static_cast below, which does not check the type itself.
            ASSERT_EQ(back->type(), s.type()) << what;
            auto const &b = static_cast<stripc const &>(*back);
            EXPECT_EQ(b.reverse_v, s.reverse_v) << what;
            ASSERT_NE(b.pcur, nullptr) << what;
            EXPECT_EQ(b.pcur->reversed(), s.pcur->reversed()) << what;
            EXPECT_TRUE(*b.cur == *s.cur) << what;
            EXPECT_TRUE(*b.surf == *s.surf) << what;
            for (double u : {0.0, 0.6}) {
                for (double v : {0.0, 0.5}) {
                    // Zero tolerance in both forms: the text record, too, must carry numbers with
                    // enough digits to restore them exactly.
                    expect_near(at(b, u, v), at(s, u, v), 0.0, what.c_str());
                    par_pos const pb = b.pcur->eval_position(u), ps = s.pcur->eval_position(u);
                    EXPECT_EQ(pb.u, ps.u) << what;
                    EXPECT_EQ(pb.v, ps.v) << what;
                }
            }
            {
                // Saving the restored strip must give the same bytes, which also catches
                // differences the comparisons above do not look at.
                save_file again(f);
                save_surface(back.get());
                EXPECT_EQ(again.bytes(), first) << what;
            }
            if (f == form::text) {
                EXPECT_EQ(first.rfind("stripc ", 0), 0u) << first;
                size_t from = 0;
                for (char const *word : r.words) {
                    size_t const found = first.find(word, from);
                    EXPECT_NE(found, std::string::npos) << what << ": " << word << "\n" << first;
                    // Moving the search past the match enforces the order of the words. After a
                    // missing word it stays put, so the later words are still looked for.
                    if (found != std::string::npos)
                        from = found + 1;
                }
            }
        }
    }
}

TEST_F(StripSurface, AStripWithoutItsParameterCurveIsNotSaved) {
    int const refused = surface_error("STRIPC_NO_PCURVE");
    // 0 is what trapped returns when nothing is raised, so an unknown name giving 0 would let the
    // checks below pass without a refusal. The comparison with a second name shows that the lookup
    // tells errors apart.
    ASSERT_NE(refused, 0);
    ASSERT_NE(refused, surface_error("CHANGE_TORUS_UV_ORIGIN"));
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    stripc const bare(straight(position(0, 0, 0), unit_vector(1, 0, 0)), ground);
    // A parameter curve with no B-spline behind it is no better.
    stripc empty = bare;
    // The pointer is no longer null, so a check for null alone would let this strip through.
    empty.pcur = new pcurve;
    for (form f : {form::text, form::binary}) {
        for (stripc const *s : {&bare, static_cast<stripc const *>(&empty)}) {
            save_file file(f);
            EXPECT_EQ(trapped([&] { save_surface(s); }), refused);
            EXPECT_EQ(trapped([&] { s->save_data(); }), refused);
            // The refusal must come before the first byte is written, or the file would be left
            // with a broken record. This holds for the call through save_surface and for save_data
            // called directly.
            EXPECT_EQ(file.bytes(), "");
        }
    }
    // Everything else about it works.
    expect_near(at(bare, 0.5, 2.0), position(0.5, 0, 2), 1e-12);
}

TEST_F(StripSurface, CopiesOwnTheirPartsAndTheFootSearchTraces) {
    stripc const s = equator_strip();
    stripc copy(s);
    EXPECT_NE(copy.cur, s.cur);
    EXPECT_NE(copy.surf, s.surf);
    EXPECT_NE(copy.pcur, s.pcur);
    copy = line_strip();
    // Self-assignment must not free the parts before copying them; the comparison below would then
    // read deleted objects.
    copy = copy;
    expect_near(at(copy, 0.5, 0.5), at(line_strip(), 0.5, 0.5), 0.0);
    std::unique_ptr<surface> made(s.make_copy());
    expect_near(at(*made, 1.0, 0.2), at(s, 1.0, 0.2), 0.0);
    EXPECT_TRUE(s.parametric());
    EXPECT_FALSE(s.undef());
    EXPECT_TRUE(stripc().undef());
    EXPECT_STREQ(s.type_name(), "stripc");

    module_debug *m = find_module("stcdef");
    ASSERT_NE(m, nullptr);
    // The level belongs to the module and outlives the test, so it is put back afterwards.
    unsigned const old = m->level;
    m->level = 40;
    std::string const text = obri_test::written([&](FILE *fp) {
        // The trace goes to whatever debug file is set, so that is pointed at the capture file for
        // one foot search and restored before the file is read.
        FILE *const old_fp = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        s.param(position(3, 1, 0), par_pos(0.2, 0.0));
        set_debug_file_ptr(old_fp);
    });
    m->level = old;
    EXPECT_NE(text.find("\tfoot ("), std::string::npos) << text;
    EXPECT_NE(text.find("\t1st derivs:\n\t\t("), std::string::npos) << text;
    EXPECT_NE(text.find("(), returning param "), std::string::npos) << text;
    EXPECT_NE(text.find("\n\t\tnormal "), std::string::npos) << text;
}
