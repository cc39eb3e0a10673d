// The torus in all its forms: parameterisation, point queries, bounds, normal cones, ranges in
// boxes, transforms, parameter lines, debug text and saved records.

#include "kernel/kerngeom/surface/torus.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/kernel/kerngeom/surface/analytic_test_support.h"

using namespace surface_test;
using namespace analytic_test;

namespace {

// The torus stands on the origin with its axis along z, so a point at angles u and v is ((R + r
// cos u) cos v, (R + r cos u) sin v, r sin u). The expected values in the tests below can be
// worked out by hand from this.
torus ring(double R, double r) { return torus(position(0, 0, 0), z_axis, R, r); }

// Takes the torus by value, so the caller's object keeps its sense. The flag is set and not
// toggled, so reversing a torus twice leaves it reversed.
torus reversed(torus t) {
    t.reverse_v = 1;
    return t;
}

// A torus with the label that failing checks print, since most loops run the same checks over many
// forms.
struct form_case {
    char const *what;
    torus t;
};

// The order matters: Transforms picks entries 0, 3, 5 and 6 by index and Equality picks entry 3,
// so a new form belongs at the end.
std::vector<form_case> every_form() {
    position const c(1, -2, 0.5);
    unit_vector const n = normalise(vector(1, 2, 2));
    return {
        {"doughnut", ring(5, 1)},
        {"hollow doughnut", -ring(5, 1)},
        {"reversed doughnut", reversed(ring(3, 1.5))},
        {"tilted doughnut", torus(c, n, 2.0, 0.75)},
        {"tilted hollow reversed", reversed(-torus(c, n, 2.0, 0.75))},
        {"apple", torus(c, n, 0.5, 1.0)},
        {"lemon", torus(c, n, -0.5, 1.0)},
        {"hollow lemon", -ring(-0.3, 1.2)},
        {"vortex", ring(1.0, 1.0)},
    };
}

// A u interval inside the natural range, short of the apexes.
interval sample_u(torus const &t) {
    // The margin of 0.3 keeps samples away from the apexes, where v is undetermined. For the lemon
    // with radii -0.5 and 1 the apex angle is π/3, about 1.047, which leaves ±0.747. A form whose
    // apex angle is below 0.3 would give a reversed interval here.
    double A = t.apex_angle();
    return t.doughnut() ? interval(-3.0, 3.0) : interval(-A + 0.3, A - 0.3);
}

// Tells whether x, or x moved by up to two whole periods either way, lies in r. A range may be
// reported one turn away from the sampled parameter: x = -2 is in [2, 5.5] because -2 + 2π is
// about 4.28.
bool in_range(interval const &r, double x, double period) {
    if (r.empty())
        return false;
    for (int k = -2; k <= 2; ++k)
        if (r >> (x + k * period))
            return true;
    return false;
}

}  // namespace

class Torus : public SurfaceTest {};

// The apex angle A is where the tube meets the axis, so R + r cos A = 0. Radii 0.5 and 1 give cos
// A = -0.5 and A = 2π/3; radii -0.5 and 1 give π/3. The apex distance is sqrt(r² - R²), here
// sqrt(0.75) for both. The vortex is expected slightly short of π, and a zero major radius counts
// as a lemon.
TEST_F(Torus, Forms) {
    struct row {
        char const *what;
        torus t;
        int doughnut, vortex, apple, lemon;
        double apex, A;
    } const rows[] = {
        {"doughnut", ring(5, 1), 1, 0, 0, 0, 0.0, PI},
        {"vortex", ring(1, 1), 0, 1, 0, 0, sqrt(resabs / 2), PI - sqrt(resabs / 2)},
        {"apple", ring(0.5, 1), 0, 0, 1, 0, sqrt(0.75), 2 * PI / 3},
        {"lemon", ring(-0.5, 1), 0, 0, 0, 1, sqrt(0.75), PI / 3},
        {"sphere-like", ring(0, 1), 0, 0, 0, 1, 1.0, HALF_PI},
    };
    for (row const &r : rows) {
        EXPECT_EQ(r.t.doughnut(), r.doughnut) << r.what;
        EXPECT_EQ(r.t.degenerate(), !r.doughnut) << r.what;
        EXPECT_EQ(r.t.vortex(), r.vortex) << r.what;
        EXPECT_EQ(r.t.apple(), r.apple) << r.what;
        EXPECT_EQ(r.t.lemon(), r.lemon) << r.what;
        EXPECT_NEAR(r.t.apex_dist(), r.apex, 1e-15) << r.what;
        EXPECT_NEAR(r.t.apex_angle(), r.A, 1e-6) << r.what;
        interval u = r.t.param_range_u();
        // Compared exactly, so the natural range has to be built from the very value apex_angle()
        // returns.
        EXPECT_EQ(u.start_pt(), -r.t.apex_angle()) << r.what;
        EXPECT_EQ(u.end_pt(), r.t.apex_angle()) << r.what;
        EXPECT_EQ(r.t.type(), 4);
        EXPECT_STREQ(r.t.type_name(), "torus");
    }
    // These two angles are known in closed form, so they get a much tighter tolerance than the
    // table's 1e-6.
    EXPECT_NEAR(ring(0.5, 1).apex_angle(), 2 * PI / 3, 1e-13);
    EXPECT_NEAR(ring(-0.5, 1).apex_angle(), PI / 3, 1e-13);

    torus d = ring(5, 1);
    EXPECT_TRUE(d.periodic_u() && d.periodic_v() && d.closed_u() && d.closed_v());
    // The comparison is exact and the literal ends at 13 decimals, so a period held at full double
    // precision, 6.283185307179586, would not match.
    EXPECT_EQ(d.param_period_u(), 6.2831853071796);
    EXPECT_EQ(d.param_period_v(), 6.2831853071796);
    // The values include both ends of the natural range: the seam of a doughnut is an ordinary
    // circle, not a singularity.
    for (double u : {-PI, -1.0, 0.0, PI})
        EXPECT_FALSE(d.singular_u(u));
    EXPECT_FALSE(d.singular_v(0.0));
    torus a = ring(0.5, 1);
    double A = a.apex_angle();
    EXPECT_FALSE(a.periodic_u());
    EXPECT_FALSE(a.closed_u());
    EXPECT_TRUE(a.singular_u(A));
    EXPECT_TRUE(a.singular_u(-A));
    // The singularity test is narrow: a parameter only 1e-9 short of the apex already counts as
    // regular.
    EXPECT_FALSE(a.singular_u(A - 1e-9));
    // At an apex every v gives the same point, so there is no curve to return and callers must
    // expect null.
    EXPECT_EQ(a.v_param_line(A), nullptr);
    // At an apex only the direction along the axis is known.
    EXPECT_NEAR(a.param_unitvec(z_axis, par_pos(A, 0.0)).u, -1.0, 1e-15);
    // The height of a point is r sin u, so it changes with u as r cos u. At the apple's upper apex
    // cos A is -0.5 and moving up lowers u; at the lemon's it is +0.5 and moving up raises u.
    torus l = ring(-0.5, 1);
    EXPECT_NEAR(l.param_unitvec(z_axis, par_pos(l.apex_angle(), 0.0)).u, 1.0, 1e-15);
    EXPECT_NEAR(l.param_unitvec(-z_axis, par_pos(l.apex_angle(), 0.0)).u, -1.0, 1e-15);
    // A subset decides the closure.
    d.limit_u(interval(0.0, 1.0));
    // Limiting u must clear periodicity, closure and period together, because code that sees a
    // nonzero period may shift parameters by it. The v direction is not affected until its own
    // limit below.
    EXPECT_FALSE(d.periodic_u());
    EXPECT_FALSE(d.closed_u());
    EXPECT_EQ(d.param_period_u(), 0.0);
    d.limit_v(interval(0.0, 2.0));
    EXPECT_FALSE(d.periodic_v() || d.closed_v());
    // A new torus takes its uv origin from y × N, or x × N near y.
    expect_near(ring(5, 1).uv_origin, vector(1, 0, 0), 0.0);
    expect_near(torus(position(0, 0, 0), y_axis, 5, 1).uv_origin, vector(0, 0, 1), 0.0);
    EXPECT_FALSE(ring(5, 1).undef());
    // A default-constructed torus counts as undefined until it is given data.
    EXPECT_TRUE(torus().undef());
}

TEST_F(Torus, PointsOfTheDoughnut) {
    torus t = ring(5, 1);
    // u = 0 is the outer equator at R + r = 6, u = π/2 the top of the tube at height 1, and u = π
    // the inner equator at R - r = 4.
    expect_near(at(t, 0, 0), position(6, 0, 0), 0.0);
    expect_near(at(t, HALF_PI, 0), position(5, 0, 1), 1e-14);
    expect_near(at(t, PI, HALF_PI), position(0, 4, 0), 1e-13);
    expect_near(t.point_normal(position(6, 0, 0)), vector(1, 0, 0), 0.0);
    expect_near(t.point_normal(position(4, 0, 0)), vector(-1, 0, 0), 0.0);
    // At (6, 0, 0) the u derivative points along z and the v derivative along y; their cross
    // product is -x, against the outward normal.
    EXPECT_TRUE(t.left_handed_uv());
    unit_vector d1, d2;
    double k1, k2;
    t.point_prin_curv(position(6, 0, 0), d1, k1, d2, k2);
    // The first curvature is that of the tube, 1/r. The second is cos u / (R + r cos u): 1/6 on
    // the outer equator and -1/4 on the inner one, where the surface bends the other way.
    EXPECT_EQ(k1, 1.0);
    EXPECT_NEAR(k2, 1.0 / 6.0, 1e-15);
    t.point_prin_curv(position(4, 0, 0), d1, k1, d2, k2);
    EXPECT_NEAR(k2, -1.0 / 4.0, 1e-15);
    // On the axis: no normal, an infinite curvature, v from the guess or -π.
    position const on_axis(0, 0, 0.5);
    EXPECT_EQ(t.point_normal(on_axis).len(), 0.0);
    expect_near(t.point_outdir(on_axis), vector(0, 0, 1), 0.0);
    t.point_prin_curv(on_axis, d1, k1, d2, k2);
    EXPECT_EQ(k2, HUGE_VAL);
    EXPECT_EQ(t.param(on_axis).v, -3.1415926535898);
    EXPECT_EQ(t.param(on_axis, par_pos(0, 0.7)).v, 0.7);
    // On the spine circle: u from the guess or -π.
    EXPECT_EQ(t.param(position(5, 0, 0)).u, -3.1415926535898);
    EXPECT_EQ(t.param(position(5, 0, 0), par_pos(0.2, 0)).u, 0.2);
    // Negated: the same points, normals reversed, left-handedness toggled.
    torus n = -ring(5, 2);
    // Negation is carried by the sign of the minor radius, which makes a hollow torus; no separate
    // flag is involved.
    EXPECT_EQ(n.minor_radius, -2.0);
    for (par_pos const &uv : grid(interval(-3, 3), interval(-3, 3), 4)) {
        expect_near(at(n, uv.u, uv.v), at(ring(5, 2), uv.u, uv.v), 0.0);
        expect_near(n.eval_normal(uv), -ring(5, 2).eval_normal(uv), 1e-15);
    }
    EXPECT_FALSE(n.left_handed_uv());
    EXPECT_TRUE(ring(5, 2).left_handed_uv());
    // From a point on the axis the foot is taken towards x × N.
    position foot(0, 0, 0);
    t.point_perp(position(0, 0, 0), foot);
    // The whole inner equator is equally near the centre, at distance 5 - 1 = 4. The length and
    // the height are therefore checked, not the foot itself.
    EXPECT_NEAR((foot - position(0, 0, 0)).len(), 4.0, 1e-14);
    EXPECT_NEAR(foot.z(), 0.0, 1e-14);
}

TEST_F(Torus, ParametersMoveIntoTheSubset) {
    torus t = ring(5, 1);
    t.limit_u(interval(2.5, 4.0));
    t.limit_v(interval(3.0, 5.0));
    // The point is made on an unlimited torus at u = -2.78 and v = -2.28, one period below the
    // subset. The limited torus has to answer with 3.5 and 4.0, the equivalents inside its limits.
    position p = at(ring(5, 1), 3.5 - TWO_PI, 4.0 - TWO_PI);
    par_pos uv = t.param(p);
    EXPECT_NEAR(uv.u, 3.5, 1e-12);
    EXPECT_NEAR(uv.v, 4.0, 1e-12);
    // Inside the subset nothing moves.
    torus w = ring(5, 1);
    w.limit_v(interval(-1.0, 1.0));
    EXPECT_NEAR(w.param(at(w, 0.5, 0.5)).v, 0.5, 1e-12);
}

TEST_F(Torus, Transforms) {
    struct row {
        char const *what;
        torus t;
        transf tr;
        bool reflects;
    };
    // Kept in a vector because the rows below pick their forms by index.
    std::vector<form_case> forms = every_form();
    row const rows[] = {
        {"reflection", forms[0].t, reflect_transf(vector(0, 0, 1)), true},
        {"tilted reflection", forms[3].t, reflect_transf(vector(1, -1, 0)) * scale_transf(2.0), true},
        {"reflection of a reversed lemon", reversed(forms[6].t), reflect_transf(vector(0, 1, 2)), true},
        {"rotation and move", forms[5].t, rotate_transf(0.8, vector(1, 0, 1)) * translate_transf(vector(1, 2, 3)),
         false},
    };
    for (row const &r : rows) {
        torus m = r.t * r.tr;
        // A reflection turns the sense of v round. Toggling the flag is what lets each image point
        // keep the u and v of its original, as the loop below checks.
        EXPECT_EQ(m.reverse_v, r.reflects ? !r.t.reverse_v : r.t.reverse_v) << r.what;
        for (par_pos const &uv : grid(sample_u(r.t), interval(-3, 3), 5))
            expect_near(at(m, uv.u, uv.v), at(r.t, uv.u, uv.v) * r.tr, 1e-12, r.what);
        par_pos const uv(0.3, 0.8);
        // The mapped normal is normalised again because a transform that scales, such as the
        // factor 2 in the second row, may change its length.
        expect_near(m.eval_normal(uv), normalise(vector(r.t.eval_normal(uv)) * r.tr), 1e-12, r.what);
    }
    // A uniform scale multiplies both radii, so the shape stays a torus of the same proportions.
    torus big = ring(5, 1) * scale_transf(2.0);
    EXPECT_EQ(big.major_radius, 10.0);
    EXPECT_EQ(big.minor_radius, 2.0);
    int const shear = surface_error("SHEAR_TORUS");
    // A trapped call that raises nothing gives 0, so an error number of 0 would let the next check
    // pass without any error.
    ASSERT_NE(shear, 0);
    torus s = forms[3].t;
    EXPECT_EQ(trapped([&] { s *= scale_transf(1, 1, 2); }), shear);
    // The stretch along z alone is refused before anything is changed: after the error the torus
    // still equals the original.
    EXPECT_TRUE(s == forms[3].t);
    // A torus with no direction at all cannot be evaluated.
    int const zero = surface_error("ZERO_TORUS_NORM");
    ASSERT_NE(zero, 0);
    torus none;
    EXPECT_EQ(trapped([&] { at(none, 0, 0); }), zero);
    EXPECT_EQ(trapped([&] { none.param(position(1, 1, 1)); }), zero);
    // The delete matters only if no error is raised; the curve would then be released and the
    // check would still fail.
    EXPECT_EQ(trapped([&] { delete none.u_param_line(0.0); }), zero);
}

// Takes each grid point through evaluation and back. Inversion, derivatives, normal, foot,
// curvatures and parameter lines must all agree with the position at the same u and v, for hollow,
// reversed and degenerate forms alike.
TEST_F(Torus, EveryFormOnAGrid) {
    for (form_case const &fc : every_form()) {
        torus const &t = fc.t;
        for (par_pos const &uv : grid(sample_u(t), interval(-3.0, 3.0), 7)) {
            position P = at(t, uv.u, uv.v);
            expect_same_param(t.param(P), uv, TWO_PI, 1e-9, fc.what);
            check_derivatives(t, uv, 5, fc.what);
            check_normal(t, uv, fc.what);
            EXPECT_TRUE(t.test_point(P)) << fc.what;
            unit_vector n = t.eval_normal(uv);
            // A step of 0.03 to either side is small against the thinnest tube here, radius 0.75,
            // so the foot must come back to the point the step started from.
            for (double d : {0.03, -0.03}) {
                position foot(0, 0, 0);
                unit_vector fn;
                par_pos fuv(9, 9);
                t.point_perp(P + d * n, foot, fn, NULL_REF, fuv);
                expect_near(foot, P, 1e-12, fc.what);
                expect_near(fn, n, 1e-12, fc.what);
                expect_same_param(fuv, uv, TWO_PI, 1e-9, fc.what);
            }
            // The same offset of 0.01 fails at the default tolerance and passes at 0.02, so the
            // tolerance given is shown to be used.
            EXPECT_FALSE(t.test_point(P + 0.01 * n)) << fc.what;
            EXPECT_TRUE(t.test_point_tol(P + 0.01 * n, 0.02)) << fc.what;
            // Curvatures from the derivatives.
            vector first[2], second[3];
            t.eval(uv, NULL_REF, first, second);
            unit_vector d1, d2;
            double k1 = 0, k2 = 0;
            surf_deriv_to_curv(first, second, d1, k1, d2, k2);
            // Curvatures from derivatives refer to the normal du × dv. On a left-handed surface
            // the outward normal is opposite to that, so both change sign.
            double sign = t.left_handed_uv() ? -1.0 : 1.0;
            surf_princurv got = t.eval_prin_curv(uv);
            // The two methods need not list the curvatures in the same order, so the smaller and
            // the larger are compared separately.
            double lo = fmin(sign * k1, sign * k2), hi = fmax(sign * k1, sign * k2);
            EXPECT_NEAR(fmin(got.cur1, got.cur2), lo, 1e-8) << fc.what;
            EXPECT_NEAR(fmax(got.cur1, got.cur2), hi, 1e-8) << fc.what;
            EXPECT_NEAR(got.dir1 % got.dir2, 0.0, 1e-12) << fc.what;
            vector tdir = 0.4 * first[0] + 0.9 * first[1];
            // The answer is a direction in parameter space. Multiplied back through the first
            // derivatives it must give the unit tangent, which is checked without assuming how it
            // was solved.
            par_vec pd = t.param_unitvec(normalise(tdir), uv);
            expect_near(pd.u * first[0] + pd.v * first[1], normalise(tdir), 1e-12, fc.what);
        }
        // The value w serves as v for the u line and as u for the v line. It has to stay inside
        // the narrowest natural range among the forms, the lemon's ±π/3, about 1.047, and so do
        // the u values tried just below.
        for (double w : {-0.8, 0.1, 0.6}) {
            std::unique_ptr<curve> ul(t.u_param_line(w));
            std::unique_ptr<curve> vl(t.v_param_line(w));
            ASSERT_NE(ul, nullptr);
            ASSERT_NE(vl, nullptr);
            for (double x : {-0.7, 0.0, 0.5})
                expect_near(ul->eval_position(x), at(t, x, w), 1e-12, fc.what);
            for (double x : {-2.5, 0.0, 2.0})
                expect_near(vl->eval_position(x), at(t, w, x), 1e-12, fc.what);
        }
    }
}

// Without a parameter to give back the test may answer from the tube's meridian circles; with
// one it always goes through the foot. Both must agree, near the surface, on the axis, at the
// apexes and far off.
TEST_F(Torus, TestPointAgreesWithTheFoot) {
    // A fixed seed gives the same engine sequence on each run, so a failure can be repeated.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> r(-1.0, 1.0);
    for (form_case const &fc : every_form()) {
        torus const &t = fc.t;
        std::vector<position> pts;
        for (par_pos const &uv : grid(sample_u(t), interval(-3.0, 3.0), 5)) {
            position const P = at(t, uv.u, uv.v);
            unit_vector const n = t.eval_normal(uv);
            // Offsets 1.5e-6 and 2.5e-6 lie on either side of the 2e-6 tolerance tried below, and
            // 1e-5 and 0.3 on either side of 0.05. The two ways of answering are thus compared
            // close to their limits.
            for (double d : {0.0, 0.5e-6, -0.9e-6, 1.5e-6, 2.5e-6, 1e-5, 0.3, -0.4})
                pts.push_back(P + d * n);
        }
        for (double h : {0.0, 1e-7, 0.5, -2.0})
            pts.push_back(t.centre + h * t.normal);
        // Only degenerate forms have apexes. Both are visited, exactly and at small steps outward
        // along the axis.
        if (t.degenerate())
            for (double s : {1.0, -1.0})
                for (double e : {0.0, 0.8e-6, 3e-6})
                    pts.push_back(t.centre + (s * (t.apex_dist() + e)) * t.normal);
        for (int i = 0; i < 200; ++i)
            pts.push_back(t.centre + 4.0 * vector(r(gen), r(gen), r(gen)));
        for (position const &p : pts)
            for (double tol : {0.0, 2e-6, 0.05}) {
                // Passing a parameter to fill selects the path through the foot. The check asks
                // only that both paths agree, not which answer is right.
                par_pos uv;
                EXPECT_EQ(t.test_point_tol(p, tol), t.test_point_tol(p, tol, NULL_REF, uv)) << fc.what;
            }
    }
}

TEST_F(Torus, Bounds) {
    torus const d = ring(5, 1);
    box b = d.bound(par_box(interval(-PI, PI), interval(-PI, PI)));
    EXPECT_NEAR(b.x_range().start_pt(), -6, 1e-12);
    EXPECT_NEAR(b.x_range().end_pt(), 6, 1e-12);
    EXPECT_NEAR(b.y_range().start_pt(), -6, 1e-12);
    EXPECT_NEAR(b.y_range().end_pt(), 6, 1e-12);
    EXPECT_NEAR(b.z_range().start_pt(), -1, 1e-12);
    EXPECT_NEAR(b.z_range().end_pt(), 1, 1e-12);
    // The typed reference selects the overload that takes a parameter box; the overload that takes
    // a space box is used further down.
    par_box const &no_rect = NULL_REF;
    box whole = d.bound(no_rect);
    // With no parameter box the extents are compared exactly, ±(5 + 1) and ±1, while the box made
    // from full parameter ranges above is allowed rounding.
    EXPECT_TRUE(whole.x_range() == interval(-6, 6));
    EXPECT_TRUE(whole.z_range() == interval(-1, 1));
    transf const turn = rotate_transf(0.9, vector(1, -1, 2)) * translate_transf(vector(2, 0, -1));
    for (form_case const &fc : every_form()) {
        interval u = sample_u(fc.t);
        // The u ranges are cut from each form's own sampled range, so they stay valid for the
        // short lemon as well as the doughnut. The last v range, 2.0 to 5.5, runs across the seam
        // at π.
        par_box const rects[] = {
            par_box(u, interval(-PI, PI)),
            par_box(interval(u.start_pt(), u.mid_pt()), interval(0.5, 2.0)),
            par_box(interval(u.mid_pt() - 0.3, u.end_pt()), interval(-3.0, -2.0)),
            par_box(interval(u.interpolate(0.3), u.interpolate(0.6)), interval(2.0, 5.5)),
        };
        for (par_box const &r : rects) {
            check_bound(fc.t, r, NULL_REF, 41, 0.05, fc.what);
            check_bound(fc.t, r, turn, 41, 0.05, fc.what);
        }
    }
    // Inside a box: at most the box, and nothing when the box misses the torus.
    box const hole(position(-1, -1, -0.5), position(1, 1, 0.5));
    // No point of this box is farther than sqrt(2) from the axis, while the torus begins at 5 - 1
    // = 4.
    EXPECT_TRUE(d.bound(hole).empty());
    box const part(position(4, -1, -2), position(8, 1, 2));
    box in = d.bound(part);
    EXPECT_TRUE(part >> in);
    EXPECT_NEAR(in.x_range().end_pt(), 6.0, 1e-9);
}

TEST_F(Torus, NormalCones) {
    torus const d = ring(5, 1);
    // The range is centred on u = π/2, where the normal is +z, and reaches (5π/4 + π/4) / 2 = 3π/4
    // to each side. Turning about z does not change that angle, so the v range has no effect.
    surf_normcone up = d.normal_cone(par_box(interval(-PI / 4, 5 * PI / 4), interval(-1, 1)));
    expect_near(up.axis, vector(0, 0, 1), 0.0);
    EXPECT_NEAR(up.angle, 3 * PI / 4, 1e-14);
    surf_normcone all = d.normal_cone(par_box(interval(-PI, PI), interval(-PI, PI)));
    expect_near(all.axis, vector(1, 0, 0), 0.0);
    EXPECT_EQ(all.angle, 6.2831853071796);
    // Negation turns the normals round, so the axis of the cone turns with them.
    surf_normcone hollow_up = (-d).normal_cone(par_box(interval(-PI / 4, 5 * PI / 4), interval(-1, 1)));
    expect_near(hollow_up.axis, vector(0, 0, -1), 0.0);
    // The outer half follows the sphere: a strip on the equator.
    surf_normcone strip = d.normal_cone(par_box(interval(0, 0), interval(0, 0.2)));
    expect_near(strip.axis, vector(cos(0.1), sin(0.1), 0), 1e-15);
    EXPECT_NEAR(strip.angle, 0.1, 1e-15);
    // Every sampled normal in the cone, on both halves of the tube and across them.
    for (form_case const &fc : every_form()) {
        // The ranges below are clipped to this interval where they could leave it. The first, -0.5
        // to 0.7, just fits the lemon's ±0.747.
        interval u = sample_u(fc.t);
        par_box const rects[] = {
            par_box(interval(-0.5, 0.7), interval(0.0, 1.0)),
            par_box(interval(fmax(u.start_pt(), -1.4), 0.2), interval(-PI, PI)),
            par_box(interval(0.3, fmin(u.end_pt(), 1.5)), interval(1.0, 2.5)),
            par_box(interval(fmax(-1.0, u.start_pt()), u.end_pt()), interval(-0.5, 0.5)),
        };
        for (par_box const &r : rects)
            check_normal_cone(fc.t, r, 31, fc.what);
        // These ranges reach the inner half of the tube, and 4.0 and -4.5 lie beyond ±π. Such
        // values are meaningful only where u is periodic, which excludes the forms with apexes.
        if (fc.t.doughnut()) {
            check_normal_cone(fc.t, par_box(interval(2.0, 3.0), interval(-1.0, 0.5)), 31, fc.what);
            check_normal_cone(fc.t, par_box(interval(-3.0, -2.0), interval(1.0, 2.5)), 31, fc.what);
            check_normal_cone(fc.t, par_box(interval(1.0, 4.0), interval(0.0, 1.0)), 31, fc.what);
            check_normal_cone(fc.t, par_box(interval(-4.5, -1.0), interval(0.0, 1.0)), 31, fc.what);
        }
    }
}

TEST_F(Torus, RangesInABox) {
    torus const d = ring(5, 1);
    box const hole(position(-1, -1, -0.5), position(1, 1, 0.5));
    EXPECT_TRUE(d.param_range_u(hole).empty());
    box const all(position(-10, -10, -10), position(10, 10, 10));
    interval u = d.param_range_u(all);
    EXPECT_NEAR(u.start_pt(), -PI, 1e-12);
    EXPECT_NEAR(u.end_pt(), PI, 1e-12);
    interval v = d.param_range_v(all);
    EXPECT_EQ(v.start_pt(), -3.1415926535898);
    EXPECT_EQ(v.end_pt(), 3.1415926535898);
    // A small box to one side: the angular span of its corners from the uv origin.
    box const side(position(4, 1, -0.2), position(5, 2, 0.2));
    interval sv = d.param_range_v(side);
    // Seen from the axis the smallest angle is at corner (5, 1) and the largest at corner (4, 2).
    EXPECT_NEAR(sv.start_pt(), atan2(1.0, 5.0), 1e-12);
    EXPECT_NEAR(sv.end_pt(), atan2(2.0, 4.0), 1e-12);
    // With v reversed the angles change sign, so the two ends also change places.
    interval rsv = reversed(d).param_range_v(side);
    EXPECT_NEAR(rsv.start_pt(), -atan2(2.0, 4.0), 1e-12);
    EXPECT_NEAR(rsv.end_pt(), -atan2(1.0, 5.0), 1e-12);
    // The option off: the natural ranges whatever the box.
    torus_param_range_option.push(0);
    interval off = ring(0.5, 1).param_range_u(side);
    EXPECT_EQ(off.start_pt(), -ring(0.5, 1).apex_angle());
    EXPECT_EQ(off.end_pt(), ring(0.5, 1).apex_angle());
    EXPECT_TRUE(d.param_range_v(side) == interval(-PI, PI));
    // The setting is shared with the code under test and the remaining checks need it on again.
    // Everything since the push uses EXPECT, which does not leave the test on failure, so this
    // line is reached.
    torus_param_range_option.pop();
    // A box unbounded on a side restricts nothing.
    box const open(interval(4, 5), interval(1, 2), unbounded_interval());
    EXPECT_TRUE(d.param_range_v(open) == interval(-PI, PI));

    // Every point of the surface inside a box has its parameters in the box's ranges.
    box const boxes[] = {
        box(position(4, 1, -0.2), position(5, 2, 0.2)),   box(position(5.5, -1, 0.5), position(7, 1, 2)),
        box(position(-4.5, -1, -2), position(-3.5, 1, 2)), box(position(-1, -6, -0.9), position(1, -3, 0.1)),
        box(position(-2, -2, -2), position(2, 2, 2)),     box(position(3, 3, 0.8), position(4, 4, 1.2)),
        box(position(0.2, 0.2, -3), position(1.5, 1.5, 3)), box(position(-6, -6, 0.5), position(6, 6, 1)),
    };
    for (form_case const &fc : every_form()) {
        torus const &t = fc.t;
        // The boxes scaled to the torus and moved to its centre.
        double scale = fabs(t.major_radius) + fabs(t.minor_radius);
        // The boxes are laid out for outer radius 6. A torus with radii 2 and 0.75 gets them
        // multiplied by 2.75 / 6, and the scaling comes before the move so that it acts about the
        // origin.
        for (box const &b0 : boxes) {
            box b = (b0 * (scale / 6.0)) + (t.centre - position(0, 0, 0));
            par_box r = t.param_range(b);
            interval ru = t.param_range_u(b), rv = t.param_range_v(b);
            // The combined query and the separate ones must agree. Two empty ranges are accepted
            // as equal without relying on how their ends compare.
            EXPECT_TRUE(ru == r.u_range() || (ru.empty() && r.u_range().empty())) << fc.what;
            EXPECT_TRUE(rv == r.v_range() || (rv.empty() && r.v_range().empty())) << fc.what;
            for (par_pos const &uv : grid(sample_u(t), interval(-PI, PI), 61)) {
                position P = at(t, uv.u, uv.v);
                // Only points inside the box say something about its ranges. An empty range fails
                // as soon as one such point turns up, because in_range() is false for it.
                if (!(b >> P))
                    continue;
                EXPECT_TRUE(in_range(ru, uv.u, TWO_PI)) << fc.what << " u " << uv.u << " " << uv.v;
                EXPECT_TRUE(in_range(rv, uv.v, TWO_PI)) << fc.what << " v " << uv.u << " " << uv.v;
            }
        }
    }
}

TEST_F(Torus, RangesFitTheSubset) {
    torus t = ring(5, 1);
    t.limit_v(interval(3.0, 5.0));
    box const side(position(-5, -2, -0.2), position(-4, -1, 0.2));  // v near -2.8, i.e. 3.5
    interval v = t.param_range_v(side);
    // The corner (-5, -1) is at about -2.944 and (-4, -2) at about -2.678. One period more gives
    // 3.339 and 3.605, both inside the subset 3 to 5.
    EXPECT_NEAR(v.start_pt(), atan2(-1.0, -5.0) + TWO_PI, 1e-12);
    EXPECT_NEAR(v.end_pt(), atan2(-2.0, -4.0) + TWO_PI, 1e-12);
    t.limit_u(interval(0.0, 1.0));
    box const all(position(-10, -10, -10), position(10, 10, 10));
    // The box holds the whole torus, so only the subset limits the answer.
    EXPECT_TRUE(t.param_range_u(all) == interval(0.0, 1.0));
    EXPECT_TRUE(t.param_range_u() == interval(0.0, 1.0));
}

TEST_F(Torus, Equality) {
    torus const t = every_form()[3].t;
    torus moved = t;
    // A shift of twice resabs is already enough to make two tori differ.
    moved.centre = moved.centre + vector(0, 2 * resabs, 0);
    torus ranged = t;
    // Limits on the parameters take no part in equality; the table expects this torus to equal the
    // unlimited one.
    ranged.limit_u(interval(0, 1));
    struct row {
        char const *what;
        torus o;
        bool equal;
    } const rows[] = {
        {"copy", t, true},      {"range", ranged, true},          {"moved", moved, false},
        {"negated", -t, false}, {"reversed", reversed(t), false},
    };
    for (row const &r : rows)
        EXPECT_EQ(t == r.o, r.equal) << r.what;
}

TEST_F(Torus, DebugText) {
    torus t = reversed(ring(5, 1.5));
    t.limit_u(interval(0, 1));
    EXPECT_EQ(written([&](FILE *fp) { t.debug("  ", fp); }),
              "torus:\n  0, 0, 0\n  0, 0, 1\n  5, 1.5, reversed v\n  range 0 : 1\n        inf : inf");
    // A null file must be accepted without a crash.
    t.debug("", nullptr);
}

TEST_F(Torus, SavedRecords) {
    torus t = reversed(ring(5, 1.5));
    struct row {
        int version;
        char const *text;
    } const rows[] = {
        {300, "torus 0 0 0 0 0 1 5 1.5 1 0 0 reverse_v I I I I "},
        {150, "torus 0 0 0 0 0 1 5 1.5 1 0 0 reverse_v I I I I "},
        {103, "torus 0 0 0 0 0 1 5 1.5 1 0 0 1 "},
        {102, "4 0 0 0 0 0 1 5 1.5 "},
    };
    for (row const &r : rows) {
        set_versions(r.version);
        save_file f;
        save_surface(&t);
        EXPECT_EQ(f.bytes(), r.text) << r.version;
    }
}

TEST_F(Torus, RoundTrips) {
    for (form f : {form::text, form::binary})
        for (form_case const &fc : every_form()) {
            for (int version : {103, 200, 300})
                check_round_trip(fc.t, version, f, fc.what);
            // A version 102 record cannot carry the uv origin or the sense, so the torus is
            // rebuilt from its centre, normal and radii. It then has the defaults that restoring
            // would also choose.
            torus plain(fc.t.centre, fc.t.normal, fc.t.major_radius, fc.t.minor_radius);
            check_round_trip(plain, 102, f, fc.what);
        }
}

TEST_F(Torus, RestoreRepairsTheUvOrigin) {
    int const changed = surface_error("CHANGE_TORUS_UV_ORIGIN");
    ASSERT_NE(changed, 0);
    // In the first record the uv origin is parallel to the normal, so it is replaced and one
    // warning given. In the second it is perpendicular and kept. The third has none to read, so a
    // default is taken silently; for normal y that is x × y = z.
    struct row {
        int version;
        char const *record;
        vector origin;
        int reverse_v, warnings;
    } const rows[] = {
        {300, "torus 0 0 0 0 0 1 5 1 0 0 1 forward_v I I I I ", vector(1, 0, 0), 0, 1},
        {300, "torus 0 0 0 0 0 1 5 1 0 1 0 reverse_v I I I I ", vector(0, 1, 0), 1, 0},
        {102, "4 0 0 0 0 1 0 5 1 ", vector(0, 0, 1), 0, 0},
    };
    for (row const &r : rows) {
        set_versions(r.version);
        // Warnings are cleared for each record, so that the count at the end belongs to this one
        // alone.
        init_warnings();
        FILE *fp = tmpfile();
        fputs(r.record, fp);
        rewind(fp);
        QtxFile in(fp);
        set_savres_file(&in);
        surface *volatile back = nullptr;
        EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0) << r.record;
        // The reader and its file live only for this pass, so the stream layer must let go of them
        // before the file is closed.
        set_savres_file(nullptr);
        fclose(fp);
        std::unique_ptr<surface> owned(back);
        ASSERT_NE(owned, nullptr) << r.record;
        // The cast is unchecked and relies on each record in the table describing a torus.
        torus const &t = static_cast<torus const &>(*owned);
        expect_near(t.uv_origin, r.origin, 1e-15, r.record);
        EXPECT_EQ(t.reverse_v, r.reverse_v) << r.record;
        EXPECT_EQ(warnings_of(changed), r.warnings) << r.record;
    }
}

namespace {

// The point of the torus by its definition, from its public data alone.
position by_definition(torus const &t, double u, double v) {
    vector N = t.normal;
    // Only the part of the uv origin perpendicular to the normal counts. If nothing is left, y × N
    // takes its place.
    vector w = t.uv_origin - (t.uv_origin % N) * N;
    if (w.len() < resabs)
        w = y_axis * t.normal;
    // The length of y × N is the sine of the angle between them, so a value under 0.5 means the
    // normal is within 30 degrees of the y axis and x × N is the better conditioned choice.
    if (w.len() < 0.5)
        w = x_axis * t.normal;
    vector X = w / w.len(), Y = N * X;
    if (t.reverse_v)
        Y = -Y;
    // The sign of the minor radius affects normals and not points, hence fabs. g is the distance
    // from the axis: radii -0.5 and 1 give 0.5 at u = 0 and zero at u = ±π/3.
    double s = fabs(t.minor_radius), g = t.major_radius + s * cos(u);
    return t.centre + g * (cos(v) * X + sin(v) * Y) + (s * sin(u)) * N;
}

}  // namespace

// The frame the torus keeps for evaluation follows every change, whoever makes it: its data
// are public, so a writer may change them between two evaluations.
TEST_F(Torus, KeptFrameFollowsEveryChange) {
    struct change {
        char const *what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(torus &);
    };
    // Some entries write public members directly, past any method that could note the change; the
    // others go through operators and assignment. A kept frame has to be found stale in both
    // cases.
    change const changes[] = {
        {"normal written", [](torus &t) { t.normal = normalise(vector(1, 1, 0)); }},
        {"uv origin written", [](torus &t) { t.uv_origin = normalise(vector(0, 1, 0)); }},
        {"sense written", [](torus &t) { t.reverse_v = !t.reverse_v; }},
        {"transformed", [](torus &t) { t *= rotate_transf(0.7, vector(1, 2, 0)); }},
        {"reflected", [](torus &t) { t *= reflect_transf(vector(0, 1, 1)); }},
        {"negated", [](torus &t) { t.negate(); }},
        {"assigned", [](torus &t) { t = torus(position(1, 2, 3), normalise(vector(0, 1, 1)), 3.0, 0.5); }},
        {"copied", [](torus &t) { t = torus(torus(position(0, 0, 1), normalise(vector(1, 0, 1)), 2.0, 0.7)); }},
    };
    for (change const &c : changes) {
        torus t = ring(4, 1);
        t.uv_origin = x_axis;
        // Without this first evaluation there would be no earlier frame to go stale, and the
        // checks below would prove nothing.
        at(t, 0.2, 0.3);  // the frame made and kept
        c.apply(t);
        for (par_pos const &uv : grid(interval(-3, 3), interval(-3, 3), 4)) {
            expect_near(at(t, uv.u, uv.v), by_definition(t, uv.u, uv.v), 1e-12, c.what);
            position P;
            vector *none = nullptr;
            // Asks for the position with no derivatives through evaluate(), so that this entry
            // point is held to the same definition as at().
            t.evaluate(uv, P, &none, 0);
            expect_near(P, by_definition(t, uv.u, uv.v), 1e-12, c.what);
        }
    }
}
