#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/bounded/svec_test_support.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

using namespace svec_test;

class SvecRelaxTest : public SvecTest {};

namespace {

double const pi = 3.1415926535898;
double const half_pi = 1.5707963267949;

using point_fn = std::function<position(double, double)>;
using normal_fn = std::function<vector(double, double)>;

// A surface with its closed form: position and unit normal by parameters.
struct Form {
    char const *name;
    surface const &s;
    interval u, v;
    point_fn P;
    normal_fn N;
    std::vector<par_pos> at;
    double offset;  // well inside the smallest radius of curvature near the samples
};

struct Surfaces {
    sphere sp = unit_sphere(2.0);
    torus to = test_torus();
    cone co = test_cone();
    plane pl{position(1, 2, 3), normalise(vector(1, 1, 1))};
    spline sq{splsur_test::biquad()};
    interval whole{-pi, pi};

    std::vector<Form> forms() {
        return {
            {"plane", pl, interval(-5, 5), interval(-5, 5),
             [this](double u, double v) { return pl.root_point + u * pl.u_axis() + v * pl.v_axis(); },
             [this](double, double) { return vector(pl.normal); }, {{1.5, -2.0}, {-3.0, 0.5}}, 0.7},
            {"cone", co, interval(-2, 1), whole,
             [this](double u, double v) { return co.base.centre + cone_deriv(co, u, v, 0, 0); },
             [this](double u, double v) { return cone_normal(co, u, v); }, {{-1.0, 0.4}, {0.5, -2.2}}, 0.2},
            {"sphere", sp, interval(-half_pi, half_pi), whole,
             [this](double u, double v) { return sp.centre + sphere_deriv(sp, u, v, 0, 0); },
             [this](double u, double v) { return sphere_normal(sp, u, v); }, {{0.3, -1.2}, {-1.1, 2.5}}, 0.3},
            {"torus", to, whole, whole,
             [this](double u, double v) { return to.centre + torus_deriv(to, u, v, 0, 0); },
             [this](double u, double v) { return torus_normal(to, u, v); }, {{0.3, -1.2}, {2.9, 0.7}}, 0.3},
            {"spline", sq, interval(0, 1), interval(0, 1),
             [](double u, double v) { return splsur_test::biquad_form::point(u, v); },
             [](double u, double v) {
                 return vector(normalise(splsur_test::biquad_form::du(u, v) * splsur_test::biquad_form::dv(u, v)));
             },
             {{0.4, 0.6}, {0.7, 0.2}}, 0.05},
        };
    }
};

void expect_at(Form const &f, SVEC &p, position const &foot, char const *what) {
    expect_near(p.P(), foot, resabs, what);
    par_pos uv = p.uv();
    ASSERT_NE(uv.u, null) << f.name << " " << what;
    // The parameters themselves give the foot.
    expect_near(f.P(uv.u, uv.v), foot, resabs, what);
}

}  // namespace

TEST_F(SvecRelaxTest, LandsOnTheFootOnEverySurface) {
    Surfaces all;
    for (Form const &f : all.forms()) {
        auto bs = bounded(f.s, f.u, f.v);
        for (par_pos const &uv : f.at)
            for (double k : {0.0, 1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << f.name << " at (" << uv.u << ", " << uv.v << ") offset " << k);
                position const foot = f.P(uv.u, uv.v);
                position const X = foot + k * f.offset * f.N(uv.u, uv.v);
                // From nearby parameters.
                SVEC near(bs.get(), uv.u + 0.03, uv.v - 0.04, 99, 99);
                EXPECT_EQ(near.relax(X), 1);
                expect_at(f, near, foot, "relax from nearby parameters");
                // Without the plain Newton stage.
                SVEC robust(bs.get(), uv.u - 0.02, uv.v + 0.02, 99, 99);
                EXPECT_EQ(robust.relax(X, 1), 1);
                expect_at(f, robust, foot, "relax without the plain stage");
                // From nothing, with the first guess from the bounded surface.
                SVEC fresh(bs.get(), null, null, 99, 99);
                EXPECT_EQ(fresh.estimate_and_relax(X), 1);
                expect_at(f, fresh, foot, "estimate and relax");
            }
    }
}

TEST_F(SvecRelaxTest, ParametrisesPositionsOnEverySurface) {
    Surfaces all;
    for (Form const &f : all.forms()) {
        auto bs = bounded(f.s, f.u, f.v);
        for (par_pos const &uv : f.at) {
            SCOPED_TRACE(testing::Message() << f.name << " at (" << uv.u << ", " << uv.v << ")");
            position const X = f.P(uv.u, uv.v);
            SVEC p(bs.get(), null, null, 99, 99);
            EXPECT_EQ(p.parametrise(X), 1);
            expect_at(f, p, X, "parametrise");
            // A point known by its position finds its parameters on its first uv().
            SVEC q(bs.get(), X);
            EXPECT_TRUE(q.uv_unset());
            par_pos const got = q.uv();
            ASSERT_NE(got.u, null);
            expect_near(f.P(got.u, got.v), X, resabs, "first uv()");
        }
    }
}

TEST_F(SvecRelaxTest, AtTheExactFootStaysPut) {
    // Seen as parametric the sphere goes through the Newton stage, which must not move a point
    // already at the foot.
    parametric_wrapper w(new sphere(unit_sphere(2.0)));
    sphere const &sp = static_cast<sphere const &>(*w.inner);
    auto bs = bounded(w, interval(-half_pi, half_pi), interval(-pi, pi));
    par_pos const uv(0.4, 1.1);
    position const X = sp.centre + 2.5 / 2.0 * sphere_deriv(sp, uv.u, uv.v, 0, 0);
    SVEC p(bs.get(), uv, 99, 99);
    EXPECT_EQ(p.relax(X), 1);
    EXPECT_EQ(p.u(), uv.u);
    EXPECT_EQ(p.v(), uv.v);
}

TEST_F(SvecRelaxTest, CylinderKeepsParametersWithinHalfAPeriod) {
    cone cy = test_cylinder();
    auto bs = bounded(cy, interval(-1, 1), interval(-pi, pi));
    // The target's angle lies beyond pi: the surface's own inverse gives it one period lower.
    double const target = 3.3;
    position const X =
        cy.base.centre + cone_deriv(cy, 0.25, target, 0, 0) + 0.3 * cone_normal(cy, 0.25, target);
    SVEC p(bs.get(), 0.2, 3.0, 99, 99);
    ASSERT_EQ(p.relax(X), 1);
    EXPECT_NEAR(p.v(), target, 1e-9);
    EXPECT_NEAR(p.u(), 0.25, 1e-9);
}

TEST_F(SvecRelaxTest, EllipticalConeWithParametersUsesNewton) {
    // An elliptical cylinder: the closed-form foot is skipped once the point has parameters.
    cone ec(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5, 0.0, 1.0);
    auto bs = bounded(ec, interval(-1, 1), interval(-pi, pi));
    for (double v : {0.3, 1.2, -2.0}) {
        vector Pu = cone_deriv(ec, 0.4, v, 1, 0), Pv = cone_deriv(ec, 0.4, v, 0, 1);
        position const foot = ec.base.centre + cone_deriv(ec, 0.4, v, 0, 0);
        position const X = foot + 0.1 * normalise(Pv * Pu);
        SVEC p(bs.get(), 0.35, v + 0.05, 99, 99);
        ASSERT_EQ(p.relax(X), 1) << v;
        expect_near(p.P(), foot, resabs, "elliptical cylinder foot");
        EXPECT_NEAR(p.v(), v, 1e-6);
    }
}

TEST_F(SvecRelaxTest, ParametriseOffTheBoxFails) {
    // Longitudes over [0, 2 pi]: the inverse's -1 comes back as 2 pi - 1; the latitude 1.3 lies
    // outside [-1, 1] and the position is off the surface.
    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-1, 1), interval(0, 2 * pi));
    position const X = sp.centre + 1.1 * sphere_deriv(sp, 1.3, -1.0, 0, 0);
    SVEC p(bs.get(), null, null, 99, 99);
    EXPECT_EQ(p.parametrise(X), 0);
    EXPECT_NEAR(p.u(), 1.3, 1e-12);
    EXPECT_NEAR(p.v(), 2 * pi - 1.0, 1e-12);
}

TEST_F(SvecRelaxTest, ParametriseOnASplineTrustsTheNewtonStage) {
    // From known parameters the plain stage succeeds on any position whose offset is along the
    // normal, even off the surface.
    spline sq(splsur_test::biquad());
    auto bs = bounded(sq, interval(0, 1), interval(0, 1));
    position const foot = splsur_test::biquad_form::point(0.5, 0.5);
    vector const n = normalise(splsur_test::biquad_form::du(0.5, 0.5) * splsur_test::biquad_form::dv(0.5, 0.5));
    SVEC p(bs.get(), 0.52, 0.47, 99, 99);
    EXPECT_EQ(p.parametrise(foot + 0.01 * n), 1);
    expect_near(p.P(), foot, resabs, "the foot, not the position");
}

TEST_F(SvecRelaxTest, FrameStageConvergesAtPoleAndApex) {
    sphere sp = unit_sphere(2.0);
    cone co = test_cone();
    struct Case {
        char const *name;
        surface const &s;
        interval u, v;
        par_pos start;   // on the singular side
        par_pos target;
        position P;
        vector N;
    };
    par_pos const ts(1.45, 0.6), tc(-1.8, 0.4);
    Case const cases[] = {
        {"sphere pole", sp, interval(-half_pi, half_pi), interval(-pi, pi), par_pos(half_pi, 0.3), ts,
         sp.centre + sphere_deriv(sp, ts.u, ts.v, 0, 0), sphere_normal(sp, ts.u, ts.v)},
        {"cone apex", co, interval(-2, 1), interval(-pi, pi), par_pos(-2.0, 0.0), tc,
         co.base.centre + cone_deriv(co, tc.u, tc.v, 0, 0), cone_normal(co, tc.u, tc.v)},
    };
    for (Case const &c : cases) {
        for (double k : {0.0, 0.05}) {
            SCOPED_TRACE(testing::Message() << c.name << " offset " << k);
            // Seen as parametric, so that no closed form helps.
            parametric_wrapper w(c.s.make_copy());
            auto bs = bounded(w, c.u, c.v);
            position const X = c.P + k * c.N;
            SVEC p(bs.get(), c.start, 99, 99);
            ASSERT_EQ(p.relax(X, 1), 1);
            expect_near(p.P(), c.P, resabs, "foot");
        }
    }
}

namespace {

// The meridian of a sphere at longitude v, by latitude: a circle through both poles.
ellipse meridian(sphere const &sp, double v) {
    vector const ev = sphere_deriv(sp, 0.0, v, 0, 0);
    return ellipse(sp.centre, normalise(ev * sp.pole_dir), ev, 1.0);
}

double angle_diff(double a, double b) {
    double d = fmod(a - b, 2 * pi);
    if (d > pi)
        d -= 2 * pi;
    if (d < -pi)
        d += 2 * pi;
    return d;
}

}  // namespace

TEST_F(SvecRelaxTest, SingularPointTakesTheMeridiansParameter) {
    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-half_pi, half_pi), interval(-pi, pi));
    for (double v : {0.7, -2.4}) {
        SCOPED_TRACE(v);
        ellipse m = meridian(sp, v);
        BOUNDED_CURVE bc(&m, interval(-1.0, 2.5));
        CVEC at_pole(&bc, 1.5707963267948966, 0);
        expect_near(at_pole.P(), sp.centre + 2.0 * sp.pole_dir, 1e-12, "the meridian reaches the pole");
        // Arriving with rising parameter: the samples lie behind.
        SVEC p(bs.get(), half_pi, 0.0, 99, 99);
        ASSERT_NE(p.degenerate_boundary(), nullptr);
        EXPECT_EQ(p.parametrise_singular(at_pole, 0), 1);
        EXPECT_NEAR(angle_diff(p.v(), v), 0.0, 1e-6);
        EXPECT_NEAR(p.u(), half_pi, 1e-9);
        // Leaving the pole forward, the curve goes down the opposite meridian.
        SVEC q(bs.get(), half_pi, 0.0, 99, 99);
        EXPECT_EQ(q.parametrise_singular(at_pole, 1), 1);
        EXPECT_NEAR(angle_diff(q.v(), v + pi), 0.0, 1e-6);
    }
}

TEST_F(SvecRelaxTest, SingularPointWithoutRegularSamplesFails) {
    // Along the axis every foot is a pole: no regular sample can be found.
    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-half_pi, half_pi), interval(-pi, pi));
    straight axis(sp.centre, sp.pole_dir);
    BOUNDED_CURVE bc(&axis, interval(-5.0, 5.0));
    CVEC at_pole(&bc, 2.0, 0);
    SVEC p(bs.get(), half_pi, 0.3, 99, 99);
    EXPECT_EQ(p.parametrise_singular(at_pole, 0), 0);
    EXPECT_EQ(p.v(), 0.3);
}

TEST_F(SvecRelaxTest, TreeSearchFindsWhatTheNewtonStagesMiss) {
    // On a closed spline cylinder, from a quarter turn short of the opposite side, both stages
    // run to the far side, where the offset is along the normal; the span tree finds X.
    spline cyl(splsur_test::full_cylinder(1.0, 2.0));
    auto bs = bounded(cyl, interval(0, 1), interval(0, 2));
    SVEC on(bs.get(), 0.5, 1.0, 99, 99);
    position const X = on.P();
    for (double su : {0.05, 0.1, 0.2}) {
        SCOPED_TRACE(su);
        SVEC stages(bs.get(), su, 0.3, 99, 99);
        stages.relax(X);
        EXPECT_GT((stages.P() - X).len(), 1.0);
        SVEC tree(bs.get(), su, 0.3, 99, 99);
        ASSERT_EQ(tree.parametrise(X), 1);
        expect_near(tree.P(), X, resabs, "found by the tree");
        EXPECT_NEAR(tree.u(), 0.5, 1e-6);
        EXPECT_NEAR(tree.v(), 1.0, 1e-6);
    }
}
