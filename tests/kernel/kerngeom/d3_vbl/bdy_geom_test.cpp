// The sides of a vertex blend: the four kinds against closed forms and differences, the carried
// cross vector of each kind, the base's corner data, cross-boundary vectors, caches and
// inversion, and the guards of the kinds' divisions.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"

using namespace vbl_test;

namespace {

using BdyGeomTest = VblTest;

cone unit_cylinder() { return cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0); }

// The line from a to b in the (u, v) of s, as a pcurve.
pcurve line_on(surface const &s, par_pos const &a, par_pos const &b) {
    double achieved = 0.0;
    return pcurve(bs2_curve_make_line(a, b, 0.0, achieved), 0.0, s);
}

// A helix on the unit cylinder: u (along the axis) from 0 to 1, the angle from 0 to 1.2.
std::unique_ptr<BDY_GEOM> helix_side(int smooth = 1) {
    cone cyl = unit_cylinder();
    return std::unique_ptr<BDY_GEOM>(
        make_BDY_GEOM(0, line_on(cyl, par_pos(0, 0), par_pos(1.0, 1.2)), NULL_REF, 1.0, smooth, smooth));
}

ellipse circle(position const &c, unit_vector const &n, vector const &major) { return ellipse(c, n, major, 1.0); }

double const h = 1e-5;

// P, Pl, Pll, N, Nl, Nll at l.
struct side_values {
    position P;
    vector Pl, Pll, N, Nl, Nll;
};

side_values values_at(BDY_GEOM &g, double l) {
    g.set_l(l);
    side_values v;
    v.P = g.P();
    v.Pl = g.Pl();
    v.Pll = g.Pll();
    v.N = g.N();
    v.Nl = g.Nl();
    v.Nll = g.Nll();
    return v;
}

}  // namespace

// ---- the kinds

TEST_F(BdyGeomTest, KindsBehaveAsTheirConstructionSays) {
    // PLANE and CIRCLE made with a > b start at the curve's point at a.
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<BDY_GEOM> plane(make_BDY_GEOM(0, line, unit_vector(0, 0, 1), 3.0, 1.0));
    ellipse c = circle(position(1, 2, 0), unit_vector(0, 0, 1), vector(2, 0, 0));
    std::unique_ptr<BDY_GEOM> arc(make_BDY_GEOM(0, c, 1.0, 0.25));
    struct reversed_case {
        char const *what;
        BDY_GEOM *g;
        curve const *cu;
        double a, b;
    } const reversed[] = {{"plane", plane.get(), &line, 3.0, 1.0}, {"circle", arc.get(), &c, 1.0, 0.25}};
    for (auto const &r : reversed) {
        r.g->set_l(0.0);
        expect_near(r.g->P(), r.cu->eval_position(r.a), 1e-12, r.what);
        r.g->set_l(1.0);
        expect_near(r.g->P(), r.cu->eval_position(r.b), 1e-12, r.what);
        r.g->set_l(0.5);
        expect_near(r.g->P(), r.cu->eval_position((r.a + r.b) / 2), 1e-12, r.what);
    }

    // A circle's N has length 1 and points away from the centre.
    for (double l : {0.0, 0.3, 0.7, 1.0}) {
        arc->set_l(l);
        vector const n = arc->N();
        EXPECT_NEAR(n.len(), 1.0, 1e-12);
        EXPECT_NEAR(n % normalise(arc->P() - position(1, 2, 0)), 1.0, 1e-12);
    }

    // A collapsed side with equal normals keeps normal0; with opposite ones it turns by π and
    // its normal, cos(lπ)·normal0, vanishes half way.
    std::unique_ptr<BDY_GEOM> same(make_BDY_GEOM(0, position(1, 1, 1), unit_vector(0, 0, 1), unit_vector(0, 0, 1)));
    std::unique_ptr<BDY_GEOM> opposite(make_BDY_GEOM(0, position(1, 1, 1), unit_vector(0, 0, 1), unit_vector(0, 0, -1)));
    auto *s = static_cast<BDY_GEOM_DEG *>(same.get());
    auto *o = static_cast<BDY_GEOM_DEG *>(opposite.get());
    EXPECT_EQ(s->turn_angle(), 0.0);
    EXPECT_EQ(s->binormal().len(), 0.0);
    EXPECT_NEAR(o->turn_angle(), acos(-1.0), 1e-12);
    EXPECT_EQ(o->binormal().len(), 0.0);
    for (double l : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        s->set_l(l);
        expect_near(s->N(), vector(0, 0, 1), 0.0, "equal normals");
        o->set_l(l);
        expect_near(o->N(), cos(l * o->turn_angle()) * vector(0, 0, 1), 1e-15, "opposite normals");
    }
    o->set_l(0.5);
    EXPECT_LT(o->N().len(), 1e-12);

    // A collapsed side never inverts: a guess above one half gives 2, else -1.
    struct guess_case {
        double guess, expected;
    } const guesses[] = {{0.7, 2.0}, {0.5, -1.0}, {0.1, -1.0}, {1.3, 2.0}};
    for (auto const &g : guesses)
        EXPECT_EQ(s->param(position(5, 5, 5), g.guess), g.expected) << g.guess;
}

TEST_F(BdyGeomTest, PcurveSideWithoutSpaceCurveFitsOneOverTheUnitRange) {
    std::unique_ptr<BDY_GEOM> g = helix_side();
    double start = -1, end = -1;
    std::unique_ptr<curve> c(g->cur(start, end));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 1.0);
    interval const r = c->param_range();
    EXPECT_NEAR(r.start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(r.end_pt(), 1.0, 1e-12);
    for (int i = 0; i <= 9; ++i) {
        g->set_l(i / 9.0);
        position const P = g->P();
        position foot;
        c->point_perp(P, foot);
        EXPECT_LT((foot - P).len(), 0.005) << i;
    }
    EXPECT_EQ(g->l(), 1.0);

    // With a space curve, cur() copies it.
    cone cyl = unit_cylinder();
    straight axis(position(0, 0, 0), unit_vector(0, 0, 1));
    std::unique_ptr<BDY_GEOM> with(make_BDY_GEOM(0, line_on(cyl, par_pos(0, 0), par_pos(1, 0)), axis));
    std::unique_ptr<curve> copy(with->cur(start, end));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), axis.type());
}

TEST_F(BdyGeomTest, SideDerivativesAgreeWithDifferences) {
    std::unique_ptr<BDY_GEOM> pc = helix_side();
    ellipse c = circle(position(0.5, 0, 1), normalise(vector(0, 1, 1)), vector(0.8, 0, 0));
    std::unique_ptr<BDY_GEOM> arc(make_BDY_GEOM(0, c, 0.3, 2.0));
    std::unique_ptr<BDY_GEOM> deg(
        make_BDY_GEOM(0, position(1, 2, 3), unit_vector(0, 0, 1), normalise(vector(1, 1, 0.2))));
    struct kind_case {
        char const *what;
        BDY_GEOM *g;
    } const kinds[] = {{"pcurve", pc.get()}, {"circle", arc.get()}, {"collapsed", deg.get()}};
    for (auto const &k : kinds)
        for (double l : {0.0, 0.3, 1.0}) {
            side_values const v = values_at(*k.g, l), lo = values_at(*k.g, l - h), hi = values_at(*k.g, l + h);
            expect_near(v.Pl, (hi.P - lo.P) / (2 * h), 1e-6, k.what);
            expect_near(v.Pll, (hi.Pl - lo.Pl) / (2 * h), 1e-6, k.what);
            expect_near(v.Nl, (hi.N - lo.N) / (2 * h), 1e-6, k.what);
            expect_near(v.Nll, (hi.Nl - lo.Nl) / (2 * h), 1e-6, k.what);
            EXPECT_NEAR(v.N.len(), 1.0, 1e-12) << k.what;
        }
    // On the cylinder the normal is radial.
    values_at(*pc, 0.4);
    position const P = pc->P();
    EXPECT_NEAR(fabs(pc->N() % normalise(vector(P.x(), P.y(), 0))), 1.0, 1e-12);
}

TEST_F(BdyGeomTest, PcurveOnAProceduralSurfaceIsNotAccurate) {
    spline saddle(new saddle_def);
    std::unique_ptr<BDY_GEOM> g(make_BDY_GEOM(0, line_on(saddle, par_pos(-1, -1), par_pos(1, 0.5)), NULL_REF));
    EXPECT_EQ(g->accurate(), 0);
    g->set_l(0.3);
    expect_near(g->Nll(), vector(0, 0, 0), 0.0);
    // The first derivative of the normal is still there.
    EXPECT_GT(g->Nl().len(), 1e-3);

    std::unique_ptr<BDY_GEOM> on_cylinder = helix_side();
    EXPECT_EQ(on_cylinder->accurate(), 1);
}

TEST_F(BdyGeomTest, CarriedCrossVectorIsTheRateOfItsProjection) {
    vector const X(0.3, -0.2, 0.9);
    ellipse c = circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1.5, 0, 0));
    std::unique_ptr<BDY_GEOM> cyl(make_BDY_GEOM(0, c, 0.2, 1.7));
    // A meridian circle of the torus about z through (2, 0, 0), tube radius 0.5.
    ellipse meridian = circle(position(2, 0, 0), unit_vector(0, -1, 0), vector(0.5, 0, 0));
    std::unique_ptr<BDY_GEOM> tor(make_BDY_GEOM(0, meridian, -1.0, 1.2, position(0, 0, 0)));
    std::unique_ptr<BDY_GEOM> pc = helix_side();
    std::unique_ptr<BDY_GEOM> deg(
        make_BDY_GEOM(0, position(1, 2, 3), unit_vector(0, 0, 1), normalise(vector(1, 1, 0.2))));

    struct rate_case {
        char const *what;
        BDY_GEOM *g;
        std::function<vector(double)> normal;  // the support's normal along the side
    } const cases[] = {
        {"cylinder form", cyl.get(),
         [&](double l) {
             cyl->set_l(l);
             return normalise(cyl->P() - position(0, 0, 0));
         }},
        {"torus form", tor.get(),
         [&](double l) {
             tor->set_l(l);
             position const P = tor->P();
             vector const radial = normalise(vector(P.x(), P.y(), 0));
             return normalise(P - (position(0, 0, 0) + 2.0 * radial));
         }},
        {"pcurve on a cylinder", pc.get(),
         [&](double l) {
             pc->set_l(l);
             position const P = pc->P();
             return normalise(vector(P.x(), P.y(), 0));
         }},
        {"collapsed", deg.get(),
         [&](double l) {
             deg->set_l(l);
             return deg->N();
         }},
    };
    for (auto const &k : cases)
        for (double l : {0.0, 0.35, 0.8, 1.0}) {
            auto proj = [&](double at) {
                vector const n = k.normal(at);
                return X - (X % n) * n;
            };
            vector const expected = (proj(l + h) - proj(l - h)) / (2 * h);
            k.g->set_l(l);
            expect_near(k.g->_Xderiv(X), expected, 1e-6, k.what);
        }

    // A plane side carries its cross vector unchanged; given twists answer at the ends only.
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<BDY_GEOM> plane(make_BDY_GEOM(0, line, unit_vector(0, 0, 1), 0.0, 2.0));
    std::unique_ptr<BDY_GEOM> given(make_BDY_GEOM(0, c, 0.2, 1.7, vector(1, 2, 3), vector(-1, 0, 4)));
    struct end_case {
        double l;
        vector plane_rate, given_rate;
    } const ends[] = {{0.0, vector(0, 0, 0), vector(1, 2, 3)},
                      {0.5, vector(0, 0, 0), vector(0, 0, 0)},
                      {1.0, vector(0, 0, 0), vector(-1, 0, 4)}};
    for (auto const &e : ends) {
        plane->set_l(e.l);
        expect_near(plane->_Xderiv(X), e.plane_rate, 0.0, "plane");
        given->set_l(e.l);
        expect_near(given->_Xderiv(X), e.given_rate, 0.0, "given twist");
    }
}

TEST_F(BdyGeomTest, TorusOnTheCircleAxisFallsBackToTheCylinderRule) {
    vector const X(0.3, -0.2, 0.9);
    ellipse c = circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1.5, 0, 0));
    std::unique_ptr<BDY_GEOM> cyl(make_BDY_GEOM(0, c, 0.2, 1.7));
    // The torus centre on the circle's axis: there is no torus axis to take.
    std::unique_ptr<BDY_GEOM> tor(make_BDY_GEOM(0, c, 0.2, 1.7, position(0, 0, 1)));
    for (double l : {0.0, 0.5, 1.0}) {
        cyl->set_l(l);
        tor->set_l(l);
        expect_near(tor->_Xderiv(X), cyl->_Xderiv(X), 1e-14);
    }
}

// ---- the base

TEST_F(BdyGeomTest, MagicIsCompletedAndTurnedTowardsD0) {
    ellipse eq = circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0));
    struct magic_case {
        char const *what;
        int smooth;
        vector prev_tangent;
        vector expected;
    } const cases[] = {
        // N0 = (1, 0, 0), N1 = (0, 1, 0): unit(N0 × N1) = z, turned to meet D0 = -prev_tangent.
        {"smooth, D0 down", 1, vector(0, 0, 1), vector(0, 0, -1)},
        {"smooth, D0 up", 1, vector(0, 0, -1), vector(0, 0, 1)},
        {"neither end smooth", 0, vector(0, 0, 1), vector(0, 0, 0)},
    };
    for (auto const &k : cases) {
        std::unique_ptr<BDY_GEOM> g(make_BDY_GEOM(1, eq, 0.0, HALF_PI, 1.0, k.smooth, k.smooth));
        g->set_bounds(1, PI / 3, cos(PI / 3), k.prev_tangent, vector(0, 0, 1));
        expect_near(g->magic(), k.expected, 1e-12, k.what);
        EXPECT_GE(g->magic() % g->D0(), 0.0) << k.what;
        EXPECT_EQ(g->l(), 1.0) << k.what;
    }
}

TEST_F(BdyGeomTest, CrossVectorAtTheEndsOfASide) {
    // Two straight sides, neither end smooth; prev is a cross curve whose field is 2 magic.
    straight l0(position(0, 0, 0), unit_vector(1, 0, 0));
    straight l1(position(2, 0, 0), unit_vector(0, 1, 0));
    unit_vector const m(0, 0, 1);
    std::unique_ptr<BDY_GEOM> prev(make_BDY_GEOM(1, l0, 0.0, 2.0, 1.0, m));
    prev->set_bounds(0, PI / 4, cos(PI / 4), vector(0, -1, 0), vector(0, 3, 0));
    prev->set_fullness(0.5, 2.0);
    vector const G = 2.0 * vector(m);
    for (int cross : {0, 1}) {
        std::unique_ptr<BDY_GEOM> g(make_BDY_GEOM(cross, l1, 0.0, 3.0, 1.0, m));
        g->set_bounds(1, PI / 4, cos(PI / 4), vector(2, 0, 0), vector(-1, 0, 0));
        vector const D0 = g->D0(), chord = g->C1() - g->C0();
        expect_near(D0, vector(-2, 0, 0), 0.0);
        vector D, Dd, Ddd;
        g->set_s(0.0);
        g->Ds(*prev, D, Dd, Ddd);
        expect_near(D, D0, 1e-15, "s = 0");
        g->set_s(1.0);
        g->Ds(*prev, D, Dd, Ddd);
        expect_near(D, cross ? D0 + G : D0 - chord + G, 1e-15, cross ? "cross, s = 1" : "not cross, s = 1");
        // The field form agrees with the constant form where the field is constant.
        vector Df, Ddf[2], Dddf[3];
        g->Ds_field(*prev, Df, Ddf, Dddf);
        expect_near(Df, D, 1e-15);
        expect_near(Ddf[0], Dd, 1e-15);
        expect_near(Dddf[0], Ddd, 1e-15);
    }
}

TEST_F(BdyGeomTest, CachesAreSharedUntilTIsSet) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<BDY_GEOM> alone(make_BDY_GEOM(0, line, unit_vector(0, 0, 1), 0.0, 4.0, 1.0, 0, 0));
    alone->set_s(0.25);
    EXPECT_TRUE(alone->caches_shared());
    alone->prepare(2);
    EXPECT_EQ(alone->t(), 0.75);
    alone->su() = 0.5;
    EXPECT_EQ(alone->tu(), -0.5);
    EXPECT_EQ(alone->tu_r(), 0.5);
    expect_near(alone->P_t(), position(1, 0, 0), 1e-15);
    expect_near(alone->Pt_t(), vector(-4, 0, 0), 1e-15);

    std::unique_ptr<BDY_GEOM> both(make_BDY_GEOM(0, line, unit_vector(0, 0, 1), 0.0, 4.0, 1.0, 0, 0));
    both->set_t(0.25);
    both->set_s(0.5);
    EXPECT_FALSE(both->caches_shared());
    EXPECT_TRUE(both->has_s_cache());
    EXPECT_TRUE(both->has_t_cache());
    both->prepare(1);
    EXPECT_EQ(both->t(), 0.25);
    expect_near(both->P_s(), position(2, 0, 0), 1e-15);
    expect_near(both->P_t(), position(3, 0, 0), 1e-15);
    expect_near(both->Pt_t(), vector(-4, 0, 0), 1e-15);
}

TEST_F(BdyGeomTest, InversionFromOutsideAndNearCorners) {
    // From a guess of 1.5 the iteration starts at 1.
    std::unique_ptr<BDY_GEOM> g = helix_side(0);
    g->set_l(0.4);
    position const P4 = g->P();
    vector const n4 = g->N();
    EXPECT_NEAR(g->param(P4 + 0.1 * n4, 1.5), 0.4, 1e-6);
    // Beyond the end: the first step leaves [0, 1] again and the iteration stops at 1.
    g->set_l(1.0);
    position const beyond = g->P() + 0.3 * g->Pl();
    EXPECT_EQ(g->param(beyond, 1.5), 1.0);

    // A half circle on the cylinder: from behind the axis the perpendicular foot is the far
    // point, and the nearer corner is the answer.
    cone cyl = unit_cylinder();
    std::unique_ptr<BDY_GEOM> half(make_BDY_GEOM(0, line_on(cyl, par_pos(0, -HALF_PI), par_pos(0, HALF_PI)), NULL_REF));
    struct corner_case {
        position X;
        double expected;
    } const cases[] = {{position(-0.5, -0.1, 0), -1.0}, {position(-0.5, 0.1, 0), 2.0}};
    for (auto const &k : cases) {
        half->set_bounds(0, PI / 4, cos(PI / 4), vector(1, 0, 0), vector(-1, 0, 0));
        EXPECT_EQ(half->param(k.X, 0.5), k.expected);
    }
    // And from in front it is the foot.
    EXPECT_NEAR(half->param(position(2, 0, 0), 0.4), 0.5, 1e-6);
}

TEST_F(BdyGeomTest, ArcAcrossTheSeamInverts) {
    ellipse c = circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0));
    std::unique_ptr<BDY_GEOM> arc(make_BDY_GEOM(0, c, 3.0, 4.0));
    for (double f : {0.1, 0.5, 0.9}) {
        position const X = c.eval_position(3.0 + f) + vector(0, 0, 0.2);
        EXPECT_NEAR(arc->param(X, 0.5), f, 1e-9) << f;
    }
}

TEST_F(BdyGeomTest, NewtonStopsWhereTheSideIsStationary) {
    // The base iteration on a side whose tangent vanishes everywhere stops at its start value
    // instead of dividing by the tangent's length.
    struct still : BDY_GEOM_DEG {
        int _param(position const &X, double guess) override { return BDY_GEOM::_param(X, guess); }
    };
    still g;
    g.set_geometry(position(1, 2, 3), unit_vector(0, 0, 1), unit_vector(0, 1, 0));
    EXPECT_EQ(g._param(position(0, 0, 0), 0.3), 0);
    EXPECT_EQ(g.l(), 0.3);
    EXPECT_EQ(g.param(position(0, 0, 0), 1.7), 1.0);
}

TEST_F(BdyGeomTest, DegenerateGeometryOfTheKinds) {
    // Normals opposite up to rounding: the turn is π, with no arc cosine of a value beyond -1.
    unit_vector const n0(1, 1, 1);
    std::unique_ptr<BDY_GEOM> deg(make_BDY_GEOM(0, position(0, 0, 0), n0, -n0));
    EXPECT_NEAR(static_cast<BDY_GEOM_DEG *>(deg.get())->turn_angle(), acos(-1.0), 1e-7);
    // A meridian circle through the torus axis: at the axis the cylinder rule holds.
    vector const X(0.3, -0.2, 0.9);
    ellipse m = circle(position(0.5, 0, 0), unit_vector(0, -1, 0), vector(0.5, 0, 0));
    std::unique_ptr<BDY_GEOM> tor(make_BDY_GEOM(0, m, HALF_PI, 3 * HALF_PI, position(0, 0, 0)));
    std::unique_ptr<BDY_GEOM> cyl(make_BDY_GEOM(0, m, HALF_PI, 3 * HALF_PI));
    tor->set_l(0.5);
    cyl->set_l(0.5);
    ASSERT_LT(vec(tor->P()).len(), 1e-12);
    expect_near(tor->_Xderiv(X), cyl->_Xderiv(X), 1e-12);
}

TEST_F(BdyGeomTest, SidesOfNoLengthDoNotInvert) {
    straight line(position(1, 1, 1), unit_vector(1, 0, 0));
    ellipse c = circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0));
    std::unique_ptr<BDY_GEOM> plane(make_BDY_GEOM(0, line, unit_vector(0, 0, 1), 2.0, 2.0));
    std::unique_ptr<BDY_GEOM> arc(make_BDY_GEOM(0, c, 1.0, 1.0));
    for (BDY_GEOM *g : {plane.get(), arc.get()}) {
        g->set_l(0.25);
        double const r = g->param(position(3, 4, 5), 0.5);
        EXPECT_EQ(r, 0.25);
    }
}

TEST_F(BdyGeomTest, CopiesTakeTheConstructionOnly) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<BDY_GEOM> g(make_BDY_GEOM(1, line, unit_vector(0, 0, 1), 0.0, 2.0, 0.7, 1, 0, unit_vector(0, 1, 0)));
    g->set_bounds(0, PI / 4, cos(PI / 4), vector(0, -1, 0), vector(0, 3, 0));
    g->set_s(0.3);
    g->prepare(2);
    ASSERT_GT(g->D0().len(), 0.0);
    std::unique_ptr<BDY_GEOM> c(g->copy());
    EXPECT_EQ(c->type(), 1);
    EXPECT_EQ(c->D0().len(), 0.0);
    EXPECT_EQ(c->D1().len(), 0.0);
    EXPECT_FALSE(c->has_s_cache());
    EXPECT_FALSE(c->has_t_cache());
    EXPECT_EQ(c->cross_curve(), 1);
    EXPECT_EQ(c->fullness(), 0.7);
    EXPECT_EQ(c->smooth0(), 1);
    EXPECT_EQ(c->smooth1(), 0);
    expect_near(c->magic(), vector(0, 1, 0), 0.0);
    c->set_l(0.5);
    expect_near(c->P(), position(1, 0, 0), 1e-15);

    // replace() deletes what the slot held.
    BDY_GEOM *slot = make_BDY_GEOM(0, position(0, 0, 0), unit_vector(0, 0, 1), unit_vector(0, 0, 1));
    g->replace(slot);
    EXPECT_EQ(slot->type(), 1);
    delete slot;
}

TEST_F(BdyGeomTest, SmoothEndFieldWithoutDirectionIsZero) {
    struct probe : BDY_GEOM_DEG {
        static void field(double f, vector const &K, vector const &N, vector const &N1, vector const &N2, vector out[3]) {
            _end_field(f, K, N, N1, N2, 2, out[0], out[1], out[2]);
        }
    };
    vector out[3];
    // N along the corner normal and not turning: no direction at all.
    probe::field(0.8, vector(0, 0, 1), vector(0, 0, 1), vector(0, 0, 0), vector(0, 0, 1), out);
    for (vector const &v : out)
        expect_near(v, vector(0, 0, 0), 0.0);
    // N turning away: the direction comes from its derivative, with length f.
    probe::field(0.8, vector(0, 0, 1), vector(0, 0, 1), vector(1, 0, 0), vector(0, 0, -1), out);
    EXPECT_NEAR(out[0].len(), 0.8, 1e-15);
    // Away from the corner the field has length f.
    probe::field(0.8, vector(0, 0, 1), normalise(vector(1, 0, 1)), vector(1, 0, -1), vector(0, 0, 0), out);
    EXPECT_NEAR(out[0].len(), 0.8, 1e-15);
}
