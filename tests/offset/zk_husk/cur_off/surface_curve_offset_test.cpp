#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "tests/offset/spacer_test_support.h"

using namespace spacer_test;

namespace {

constexpr int straight_kind = 1, ellipse_kind = 2, intcurve_kind = 11;

class SurfaceCurveOffset : public SpacerTest {};

// The curve (u, v) = (0.5 sin 3s, s) on a torus, as a fitting source.
class on_torus_wave : public bs3_curve_evaluator {
    torus const &t_;

public:
    explicit on_torus_wave(torus const &t) : t_(t) {}
    void eval(double s, position &P, vector &D1, vector *D2) const override {
        double const u = 0.5 * sin(3 * s), du = 1.5 * cos(3 * s), ddu = -4.5 * sin(3 * s);
        vector first[2], second[3];
        t_.eval(par_pos(u, s), P, first, second);
        D1 = first[0] * du + first[1];
        if (D2)
            *D2 = second[0] * (du * du) + second[1] * (2 * du) + second[2] + first[0] * ddu;
    }
};

ellipse const &as_ellipse(curve const &c) { return static_cast<ellipse const &>(c); }

}  // namespace

TEST_F(SurfaceCurveOffset, ZeroDistanceIsAPlainCopy) {
    ellipse const c(position(0, 0, 3), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    sphere const s(position(0, 0, 0), 5.0);
    torus const t(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0);
    plane const p(position(0, 0, 3), unit_vector(0, 0, 1));
    for (surface const *sf : {(surface const *)&s, (surface const *)&t, (surface const *)&p}) {
        std::unique_ptr<curve> got(zk_offset_surface_curve(&c, nullptr, sf, sf, 0, 1, 0.0));
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(*got == c);
    }
}

TEST_F(SurfaceCurveOffset, ExactCasesMatchTheirClosedForms) {
    // A circle of latitude at height 3 on a sphere of radius 5: radius 4.
    sphere const s(position(1, 1, 1), 5.0);
    ellipse const latitude(position(1, 1, 4), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    double const d = 1.5;
    std::unique_ptr<curve> lat(zk_offset_surface_curve(&latitude, nullptr, &s, &s, -pi, pi, d));
    ASSERT_EQ(lat->type(), ellipse_kind);
    double const x = (5.0 + d) / 5.0;
    EXPECT_LT(dist(as_ellipse(*lat).centre, position(1, 1, 1 + 3 * x)), resabs);
    EXPECT_NEAR(as_ellipse(*lat).major_axis.len(), 4 * x, resabs);
    ellipse const oval(position(1, 1, 4), unit_vector(0, 0, 1), vector(4, 0, 0), 0.5);
    EXPECT_EQ(zk_offset_surface_curve(&oval, nullptr, &s, &s, -pi, pi, d), nullptr);

    // A meridian of a hollow torus shrinks by d; a circle round the axis moves along the normal.
    torus const hollow(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, -2.0);
    ellipse const meridian(position(10, 0, 0), unit_vector(0, 1, 0), vector(2, 0, 0), 1.0);
    std::unique_ptr<curve> m(zk_offset_surface_curve(&meridian, nullptr, &hollow, &hollow, -pi, pi, 0.5));
    ASSERT_EQ(m->type(), ellipse_kind);
    EXPECT_NEAR(as_ellipse(*m).major_axis.len(), 1.5, resabs);
    EXPECT_LT(dist(as_ellipse(*m).centre, meridian.centre), resabs);
    torus const ring(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0);
    ellipse const top(position(0, 0, 2), unit_vector(0, 0, 1), vector(10, 0, 0), 1.0);
    std::unique_ptr<curve> up(zk_offset_surface_curve(&top, nullptr, &ring, &ring, -pi, pi, 0.5));
    ASSERT_EQ(up->type(), ellipse_kind);
    EXPECT_LT(dist(as_ellipse(*up).centre, position(0, 0, 2.5)), resabs);
    EXPECT_NEAR(as_ellipse(*up).major_axis.len(), 10.0, resabs);

    // A plane translates; a cylinder's circle grows; a line on a cone moves along its normal.
    plane const p(position(0, 0, 0), unit_vector(0, 0, 1));
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0), 1.0);
    std::unique_ptr<curve> lp(zk_offset_surface_curve(&line, nullptr, &p, &p, 0, 1, 2.0));
    EXPECT_LT(dist(lp->eval_position(0.5), position(0.5, 0, 2)), resabs);
    cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0);
    ellipse const ring_c(position(0, 0, 2), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0);
    std::unique_ptr<curve> cc(zk_offset_surface_curve(&ring_c, nullptr, &cyl, &cyl, -pi, pi, 0.5));
    ASSERT_EQ(cc->type(), ellipse_kind);
    EXPECT_NEAR(as_ellipse(*cc).major_axis.len(), 3.5, resabs);
    EXPECT_NEAR(as_ellipse(*cc).radius_ratio, 1.0, resabs);
    cone const kone(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, -0.6, 0.8);
    straight const generator(position(3, 0, 0), normalise(vector(-3, 0, 4)), 1.0);
    std::unique_ptr<curve> g(zk_offset_surface_curve(&generator, nullptr, &kone, &kone, 0, 5, 1.0));
    ASSERT_EQ(g->type(), straight_kind);
    EXPECT_LT(dist(g->eval_position(0), position(3.8, 0, 0.6)), resabs);
    ellipse const section(position(0, 0, 2), unit_vector(0, 0, 1), vector(1.5, 0, 0), 1.0);
    std::unique_ptr<curve> cs(zk_offset_surface_curve(&section, nullptr, &kone, &kone, -pi, pi, 1.0));
    ASSERT_EQ(cs->type(), ellipse_kind);
    // The section's points moved by the normal (0.8, 0, 0.6) times 1.
    EXPECT_LT(dist(cs->eval_position(0), position(2.3, 0, 2.6)), resabs);
}

// The apex of a cone to (0, 0, 4) from radius 3 at z = 0: offset outward (d > 0, the cone not
// hollow) it sweeps the circle of radius 0.8 d at height 4 + 0.6 d; inward there is none.
TEST_F(SurfaceCurveOffset, TheApexEdgeOpensOnOneSideOnly) {
    cone const kone(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, -0.6, 0.8);
    struct Case {
        cone c;
        double d;
        bool circle;
    } const cases[] = {
        {kone, 1.0, true},
        {kone, -1.0, false},
    };
    for (Case const &k : cases) {
        std::unique_ptr<curve> got(zk_offset_surface_curve(nullptr, nullptr, &k.c, &k.c, 0, 0, k.d));
        ASSERT_EQ(got != nullptr, k.circle) << k.d;
        if (!got)
            continue;
        ASSERT_EQ(got->type(), ellipse_kind);
        ellipse const &e = as_ellipse(*got);
        EXPECT_LT(dist(e.centre, position(0, 0, 4 + 0.6 * k.d)), resabs);
        EXPECT_NEAR(e.major_axis.len(), 0.8 * k.d, resabs);
        EXPECT_NEAR(fabs(e.normal % unit_vector(0, 0, 1)), 1.0, resnor);
    }
    cone hollow = kone;
    hollow.negate();
    ASSERT_TRUE(hollow.hollow());
    std::unique_ptr<curve> inward(zk_offset_surface_curve(nullptr, nullptr, &hollow, &hollow, 0, 0, -1.0));
    EXPECT_NE(inward, nullptr);
    EXPECT_EQ(zk_offset_surface_curve(nullptr, nullptr, &hollow, &hollow, 0, 0, 1.0), nullptr);
    sphere const s(position(0, 0, 0), 1.0);
    EXPECT_EQ(zk_offset_surface_curve(nullptr, nullptr, &s, &s, 0, 0, 1.0), nullptr);
}

// A curve with no exact form is fitted: every point of the result lies at d from the surface
// along the normal of its foot, and the samples' parameters on a periodic offset never jump.
TEST_F(SurfaceCurveOffset, FittedCurvesLieAtTheirDistance) {
    torus const ring(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0);
    // A curve on the torus across the seam of v at -x: (u, v) = (0.5 sin 3s, s), s in
    // [pi - 1, pi + 1], fitted closely enough to lie on it.
    on_torus_wave const source(ring);
    bs3_curve bs = bs3_curve_make_cur(static_cast<bs3_curve_evaluator const &>(source), pi - 1.0, pi + 1.0, 1e-9, NULL_REF);
    ASSERT_NE(bs, nullptr);
    intcurve const wavy(bs, 0.0);
    interval const r = wavy.param_range();
    double const d = 0.7;
    torus const off(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.7);
    std::unique_ptr<curve> got;
    std::string const trace = debug_text([&] {
        debug_level z("zk_offset", 30);
        got.reset(zk_offset_surface_curve(&wavy, nullptr, &ring, &off, r.start_pt(), r.end_pt(), d));
    });
    ASSERT_NE(got, nullptr);
    // The samples handed to the fitter: their v runs on past pi instead of jumping back.
    std::vector<double> vs;
    for (size_t at = trace.find("\tuv = "); at != std::string::npos; at = trace.find("\tuv = ", at + 1)) {
        double u = 0, v = 0;
        ASSERT_EQ(sscanf(trace.c_str() + at + 6, "%lf, %lf", &u, &v), 2) << trace.substr(at, 40);
        vs.push_back(v);
    }
    ASSERT_EQ(vs.size(), 7u) << trace;
    for (size_t i = 1; i < vs.size(); ++i)
        EXPECT_LT(fabs(vs[i] - vs[i - 1]), pi) << i;
    EXPECT_GT(fabs(vs.back() - vs.front()), 1.5) << "the samples cross the seam";
    ASSERT_EQ(got->type(), intcurve_kind);
    for (int i = 0; i <= 49; ++i) {
        double const t = r.start_pt() + r.length() * i / 49.0;
        position const q = got->eval_position(t);
        position foot;
        ring.point_perp(q, foot);
        EXPECT_NEAR(dist(q, foot), d, resfit) << t;
        // Its original point moved along the normal is near the offset curve.
        position const p = wavy.eval_position(t);
        position const moved = p + ring.point_normal(p) * d;
        position near;
        got->point_perp(moved, near);
        EXPECT_LT(dist(near, moved), resfit) << t;
    }
    // The parameter curve on the offset torus runs without a jump across v = 0.
    ASSERT_TRUE(got->pcur_present(1));
    std::unique_ptr<pcurve> pc(got->pcur(1));
    ASSERT_NE(pc, nullptr);
    double const period = off.param_period_v();
    ASSERT_GT(period, 0.0);
    // The seam is crossed: the surface's own parameters of the ends lie on either side of it.
    EXPECT_GT(fabs(off.param(got->eval_position(r.start_pt())).v - off.param(got->eval_position(r.end_pt())).v),
              period / 2);
    par_pos prev = pc->eval_position(r.start_pt());
    for (int i = 1; i <= 49; ++i) {
        par_pos const uv = pc->eval_position(r.start_pt() + r.length() * i / 49.0);
        EXPECT_LT(fabs(uv.v - prev.v), period / 2) << i;
        EXPECT_LT(fabs(uv.u - prev.u), period / 2) << i;
        prev = uv;
    }
}

// The derivative of the offset point against differences of offset points along the curve.
TEST_F(SurfaceCurveOffset, TheTangentStepIsTheOffsetsDerivative) {
    torus const ring(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0);
    cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0);
    cone const kone(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, -0.6, 0.8);
    spline const bump(bump_bs3());
    struct Case {
        char const *what;
        surface const *sf;
    } const cases[] = {{"torus", &ring}, {"cylinder", &cyl}, {"cone", &kone}, {"spline", &bump}};
    for (Case const &k : cases) {
        // A curve on the surface through its parameters (0.3 + 0.2 s, 0.5 + 0.3 s^2).
        position pts[9];
        for (int i = 0; i < 9; ++i) {
            double const s = i / 8.0;
            par_pos const uv = k.sf->type() == 10 ? par_pos(0.2 + 0.5 * s, 0.3 + 0.3 * s * s)
                                                  : par_pos(0.3 + 0.2 * s, 0.5 + 0.3 * s * s);
            pts[i] = k.sf->eval_position(uv);
        }
        intcurve const c(bs3_curve_interp(9, pts, NULL_REF, NULL_REF, 0.0, NULL_REF), 0.0);
        interval const r = c.param_range();
        double const d = 0.4, h = 1e-5;
        for (double f : {0.3, 0.5, 0.7}) {
            double const t = r.start_pt() + f * r.length();
            auto on = [&](double s) {
                position foot;
                k.sf->point_perp(c.eval_position(s), foot);
                return foot;
            };
            position q, qa, qb;
            vector dq, ignore;
            zk_offset_pos_tan(&c, nullptr, k.sf, on(t), t, d, q, dq);
            zk_offset_pos_tan(&c, nullptr, k.sf, on(t - h), t - h, d, qa, ignore);
            zk_offset_pos_tan(&c, nullptr, k.sf, on(t + h), t + h, d, qb, ignore);
            vector const diff = (qb - qa) / (2 * h);
            EXPECT_LT((dq - diff).len(), 1e-3 * (1 + diff.len())) << k.what << " at " << f;
        }
    }
}

TEST_F(SurfaceCurveOffset, TheTangentStepSurvivesADegeneratePoint) {
    // At the pole of a lemon torus the normal's derivative has no meaning: dq stays finite.
    torus const lemon(position(0, 0, 0), unit_vector(0, 0, 1), 0.0, 2.0);
    bs3_curve bs = bs3_curve_make_line(position(0, 0, 2), position(1, 0, 1.7), 0, 1);
    intcurve const ic(bs, 0.0);
    position q;
    vector dq;
    zk_offset_pos_tan(&ic, nullptr, &lemon, position(0, 0, 2), 0.0, 0.5, q, dq);
    EXPECT_TRUE(std::isfinite(dq.x()) && std::isfinite(dq.y()) && std::isfinite(dq.z()));
}

TEST_F(SurfaceCurveOffset, EllipseParametersWrapAndShift) {
    struct Case {
        double ratio;
        double offset;
        position p;
        double expect;
    } const cases[] = {
        {1.0, 0.0, position(0, 2, 0), pi / 2},
        {1.0, 0.5, position(0, 2, 0), pi / 2 + 0.5},
        {1.0, 3.0, position(0, 2, 0), pi / 2 + 3.0 - 2 * pi},
        {1.0, 0.0, position(-2, 0, 0), pi},  // below the decimal pi, so it stays
        {1.0, -0.5, position(0, -2, 0), -pi / 2 - 0.5},
        {0.5, 0.0, position(2 * cos(1.0), sin(1.0), 0), 1.0},  // on the ellipse
        {0.5, 0.2, position(2 * cos(-2.0), sin(-2.0), 0), -1.8},
    };
    for (Case const &k : cases) {
        ellipse const e(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), k.ratio, k.offset);
        double const t = curve_param(e, k.p, NULL_REF);
        EXPECT_NEAR(t, k.expect, 1e-9) << k.ratio << " " << k.offset;
        EXPECT_GE(t, -3.1415926535898);
        EXPECT_LT(t, 3.1415926535898);
    }
}

// Far from a nearly round ellipse the osculating-circle iteration still ends, at a parameter
// whose point is near the true foot.
TEST_F(SurfaceCurveOffset, TheEllipseIterationEnds) {
    ellipse const e(position(0, 0, 0), unit_vector(0, 0, 1), vector(5, 0, 0), 0.999999);
    position const far(3000, 4000, 0);
    double const t = curve_param(e, far, NULL_REF);
    EXPECT_TRUE(std::isfinite(t));
    position foot;
    e.point_perp(far, foot);
    EXPECT_LT(dist(e.eval_position(t), foot), 1e-3);
}

TEST_F(SurfaceCurveOffset, IntcurveParametersComeFromTheSpline) {
    intcurve const wave(wave_bs3(5), 0.0);
    position const p = wave.eval_position(2.3);
    EXPECT_NEAR(curve_param(wave, p, NULL_REF), 2.3, 1e-8);
    intcurve back = wave;
    back.negate();
    EXPECT_NEAR(curve_param(back, p, NULL_REF), -2.3, 1e-8);
    EXPECT_NEAR(curve_param(back, p, parameter(-2.0)), -2.3, 1e-8);
}

TEST_F(SurfaceCurveOffset, TheSurfaceKindIsTraced) {
    ellipse const c(position(0, 0, 3), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    sphere const s(position(0, 0, 0), 5.0);
    plane const p(position(0, 0, 3), unit_vector(0, 0, 1));
    torus const t(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0);
    struct Case {
        surface const *sf;
        char const *line;
    } const cases[] = {{&s, "Sphere Curve Offset\n"}, {&p, "Plane Curve Offset\n"}, {&t, "Torus Curve Offset\n"}};
    for (Case const &k : cases) {
        std::string const text = debug_text([&] {
            debug_level z("zk_offset", 20);
            std::unique_ptr<curve> got(zk_offset_surface_curve(&c, nullptr, k.sf, k.sf, -pi, pi, 0.5));
        });
        EXPECT_EQ(text, k.line);
    }
}
