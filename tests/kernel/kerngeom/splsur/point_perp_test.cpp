// Feet of perpendiculars: the definition's iteration on its true surface, the exact shortcut,
// the general iteration surface_perp, and the evaluation defaults that rest on them. A foot is
// checked by its defining property: the offset to the point is normal to the surface there.

#include <gtest/gtest.h>

#include <algorithm>

#include "kernel/kerngeom/splsur/surface_perp.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

class PointPerp : public SplsurTest {};

// The option on for the span of a scope.
struct option_push {
    option_header &o;
    explicit option_push(option_header &h) : o(h) { o.push(1); }
    ~option_push() { o.pop(); }
};

// The residuals of a foot on the wave: the offset's components along Su and Sv.
void expect_foot_on_wave(double a, position const &X, position const &foot, par_pos const &uv, double tol,
                         std::string const &what) {
    expect_same_point(foot, test_wave_sur::point(a, uv.u, uv.v), 1e-12, what);
    vector Su(1, 0, 3 * a * cos(3 * uv.u) * sin(2 * uv.v)), Sv(0, 1, 2 * a * sin(3 * uv.u) * cos(2 * uv.v));
    vector D = X - foot;
    EXPECT_NEAR(D % normalise(Su), 0.0, tol) << what;
    EXPECT_NEAR(D % normalise(Sv), 0.0, tol) << what;
}

TEST_F(PointPerp, TheIterationFindsTheFootOnTheTrueSurface) {
    double const a = 0.05;
    test_wave_sur *w = new test_wave_sur(a);
    spline s(w);
    struct {
        par_pos at;
        double h;
        bool guess;
    } const cases[] = {
        {{0.4, 0.6}, 0.03, false}, {{0.4, 0.6}, -0.2, true}, {{0.7, 0.2}, 0.5, false}, {{0.1, 0.9}, 0.0, true},
    };
    for (auto const &c : cases) {
        vector Su(1, 0, 3 * a * cos(3 * c.at.u) * sin(2 * c.at.v)), Sv(0, 1, 2 * a * sin(3 * c.at.u) * cos(2 * c.at.v));
        unit_vector N = normalise(Su * Sv);
        position X = test_wave_sur::point(a, c.at.u, c.at.v) + c.h * N;
        position foot;
        unit_vector n;
        surf_princurv k;
        par_pos uv;
        std::string what = std::to_string(c.at.u) + "," + std::to_string(c.at.v) + " h " + std::to_string(c.h);
        w->point_perp(X, foot, n, k, c.guess ? par_pos(0.5, 0.5) : NULL_REF, uv);
        expect_foot_on_wave(a, X, foot, uv, 1e-8, what);
        EXPECT_NEAR(uv.u, c.at.u, 1e-6) << what;
        EXPECT_NEAR(uv.v, c.at.v, 1e-6) << what;
        expect_near(n, N, 1e-6, what.c_str());
        // The parameter enquiry and the normal agree with the foot.
        par_pos p = s.param(X);
        EXPECT_NEAR(p.u, c.at.u, 1e-6) << what;
        expect_near(s.point_normal(X), N, 1e-6, what.c_str());
    }
    // A guess that is the foot already is the answer.
    position X = test_wave_sur::point(a, 0.3, 0.3) + vector(0, 0, 0);
    par_pos uv;
    position foot;
    w->point_perp(X, foot, par_pos(0.3, 0.3), uv);
    EXPECT_EQ(uv.u, 0.3);
    EXPECT_EQ(uv.v, 0.3);
}

TEST_F(PointPerp, APointBeyondAnEdgeEndsOnTheEdge) {
    double const a = 0.05;
    test_wave_sur *w = new test_wave_sur(a);
    spline s(w);
    position X(1.4, 0.5, 0.3);
    position foot;
    par_pos uv;
    w->point_perp(X, foot, NULL_REF, uv);
    EXPECT_EQ(uv.u, 1.0);
    vector Sv(0, 1, 2 * a * sin(3.0) * cos(2 * uv.v));
    EXPECT_NEAR((X - foot) % normalise(Sv), 0.0, 1e-8);
}

TEST_F(PointPerp, AnExactDefinitionAnswersFromItsBSpline) {
    spline s(biquad());
    position X(0.3, 0.6, 1.0);
    position foot;
    unit_vector n;
    surf_princurv k;
    par_pos uv;
    s.point_perp(X, foot, n, k, NULL_REF, uv);
    expect_same_point(foot, biquad_form::point(uv.u, uv.v), 1e-9);
    vector D = X - foot;
    EXPECT_NEAR(D % normalise(biquad_form::du(uv.u, uv.v)), 0.0, 1e-7);
    EXPECT_NEAR(D % normalise(biquad_form::dv(uv.u, uv.v)), 0.0, 1e-7);
    expect_near(n, normalise(biquad_form::du(uv.u, uv.v) * biquad_form::dv(uv.u, uv.v)), 1e-9);
    // Its principal curvatures are those of the evaluation at the foot.
    unit_vector e1, e2;
    double k1, k2;
    s.eval_prin_curv(uv, e1, k1, e2, k2);
    EXPECT_NEAR(std::min(k.cur1, k.cur2), std::min(k1, k2), 1e-6);
    EXPECT_NEAR(std::max(k.cur1, k.cur2), std::max(k1, k2), 1e-6);
    EXPECT_GT(((k.dir1 * k.dir2) % n), 0.0);
    EXPECT_TRUE(s.test_point(foot));
    EXPECT_FALSE(s.test_point(X));
}

// A fit of a sphere collapses a row of control points into each pole, where Su x Sv vanishes:
// the normal there is the one of the points round it, the equator's side.
TEST_F(PointPerp, AnExactDefinitionAtAPoleAnswersTheNormalRoundIt) {
    sphere const ball(position(0, 0, 0), 2.0);
    double fit_error = 0;
    bs3_surface fit = bs3_surface_make_sur(ball, NULL_REF, 1e-7, fit_error, ball.param_range());
    ASSERT_NE(fit, nullptr);
    bs3_surface_set_periodic_v(fit);
    spline s(fit);
    par_pos const on_equator(0.0, 0.3);
    position const E = s.eval_position(on_equator);
    double const side = s.eval_normal(on_equator) % (E - position(0, 0, 0)) > 0 ? 1.0 : -1.0;
    for (double z : {2.0, -2.0, 3.0, -3.0}) {
        std::string const what = "z " + std::to_string(z);
        position foot;
        unit_vector n;
        s.point_perp(position(0, 0, z), foot, n);
        expect_same_point(foot, position(0, 0, z > 0 ? 2.0 : -2.0), 1e-6, what);
        expect_near(n, unit_vector(0, 0, z > 0 ? side : -side), 1e-6, what.c_str());
        expect_near(s.point_normal(position(0, 0, z)), n, 1e-12, what.c_str());
    }
}

TEST_F(PointPerp, TheGeneralIterationAgreesWithTheDefinitions) {
    double const a = 0.05;
    spline s(new test_wave_sur(a));
    struct {
        position X;
        bool guess;
        int bounded;
    } const cases[] = {
        {position(0.4, 0.6, 0.2), false, 1}, {position(0.2, 0.8, -0.1), true, 1}, {position(0.5, 0.5, 0.05), true, 0},
    };
    for (auto const &c : cases) {
        par_pos uv;
        position foot;
        vector first[2], second[3];
        ASSERT_EQ(surface_perp(s, c.X, c.guess ? par_pos(0.5, 0.5) : NULL_REF, 1e-9, uv, foot, first, second,
                               c.bounded),
                  1);
        expect_foot_on_wave(a, c.X, foot, uv, 1e-8, "surface_perp");
        // With the option on, the spline answers through it.
        option_push on(new_perp_surface);
        position f2;
        unit_vector n2;
        par_pos uv2;
        s.point_perp(c.X, f2, n2, NULL_REF, uv2);
        expect_foot_on_wave(a, c.X, f2, uv2, 1e-8, "option");
    }
    // Beyond an edge, bounded, the parameter lies exactly on the end.
    par_pos uv;
    position foot;
    surface_perp(s, position(-0.5, 0.4, 0.1), NULL_REF, 1e-9, uv, foot, nullptr, nullptr, 1);
    EXPECT_EQ(uv.u, 0.0);
    // A surface that is not parametric answers through its own foot.
    plane p(position(0, 0, 1), unit_vector(0, 0, 1));
    vector first[2] = {vector(7, 7, 7), vector(7, 7, 7)};
    EXPECT_EQ(surface_perp(p, position(1, 2, 5), NULL_REF, 1e-9, uv, foot, first, nullptr, 1), 1);
    expect_same_point(foot, position(1, 2, 1), 1e-12);
    expect_near(first[0], vector(7, 7, 7), 0.0);
}

TEST_F(PointPerp, DegenerateNormalsFollowTheirRules) {
    // The cylinder of radius 0 in u at v = 0 collapses: a cone-like patch (u around, v up).
    // Here: the square with its v = 0 edge pulled to a point.
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}};
    double k[4] = {0, 0, 1, 1};
    spline s(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10));
    // At the collapsed edge Su is zero; the normal comes from the second derivatives and is
    // the plane's, the same on either side of the middle.
    unit_vector n = s.eval_normal(par_pos(0.2, 0.0));
    unit_vector m = s.eval_normal(par_pos(0.5, 0.5));
    EXPECT_NEAR(fabs(n % m), 1.0, 1e-9);
    // The parameter direction of a surface direction solves the tangent plane.
    par_vec d = s.param_unitvec(normalise(vector(1, 1, 0)), par_pos(0.5, 0.5));
    vector first[2];
    position Q;
    s.eval(par_pos(0.5, 0.5), Q, first);
    vector back = d.u * first[0] + d.v * first[1];
    EXPECT_NEAR((normalise(back) * normalise(vector(1, 1, 0))).len(), 0.0, 1e-9);
}

}  // namespace

namespace {

// The wave with its first derivatives given a hundred times too long, so that a foot
// iteration creeps and never arrives, and a point_perp of its own that always starts the general one from a guess of its own (as
// the sweep surface does from its curves); it counts how deep the calls go.
class creeping_sur : public test_wave_sur {
public:
    mutable int depth = 0, deepest = 0;

    creeping_sur() : test_wave_sur(0.05) {}
    creeping_sur(creeping_sur const &o) : test_wave_sur(o) {}
    subtrans_object *copy() const override { return new creeping_sur(*this); }
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override {
        int const r = test_wave_sur::evaluate(uv, P, d, nd, q);
        if (nd > 0 && d && d[0]) {
            d[0][0] *= 100.0;
            d[0][1] *= 100.0;
        }
        return r;
    }
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &, par_pos &uv) const override {
        ++depth;
        deepest = std::max(deepest, depth);
        // Far enough down to have gone round for good: stop short of the stack's end.
        if (depth > 50) {
            --depth;
            return;
        }
        spl_sur::point_perp(P, foot, normal, curv, par_pos(0.9, 0.1), uv);
        --depth;
    }
};

TEST_F(PointPerp, AFailedIterationFromAGuessEndsInTheOwnSearch) {
    creeping_sur *c = new creeping_sur;
    spline s(c);
    position foot;
    unit_vector n;
    par_pos uv;
    c->point_perp(position(0.5, 0.3, 0.1), foot, n, NULL_REF, NULL_REF, uv);
    // Once round the override and its search without a guess; no calls back into it.
    EXPECT_EQ(c->deepest, 1);
}

}  // namespace
