// Extension of exact curves, parameter lines and the intersection curve's entry, against
// closed forms: a parabola continued, a meridian of a sphere stopped at the pole, the lines of
// a cylinder.

#include <math.h>

#include <memory>

#include "intersct/kernint/extend/ext_cur.h"
#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/blend_int_cur.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/intersct/kernint/extend/ext_int_cur_support.h"

using namespace ext_test;

namespace {

using ExtCurveKindsTest = CrossingsTest;

double const half_pi = 1.5707963267948966;

// y = x^2 in the plane z = 0 over x in [0, 1], x the parameter: one quadratic span.
bs3_curve parabola() {
    position const P[3] = {position(0, 0, 0), position(0.5, 0, 0), position(1, 1, 0)};
    double const k[6] = {0, 0, 0, 1, 1, 1};
    return bs3_curve_from_ctrlpts(2, 0, 0, 0, 3, P, nullptr, 1e-12, 6, k, 1e-12);
}

double off_parabola(position const &P) { return fmax(fabs(P.y() - P.x() * P.x()), fabs(P.z())); }

bool has_discontinuity(discontinuity_info const &d, double t) {
    int n = 0;
    double const *at = d.discontinuities(n, 2);
    for (int i = 0; i < n; ++i)
        if (fabs(at[i] - t) < 1e-12)
            return true;
    return false;
}

int count_discontinuities(discontinuity_info const &d) {
    int n = 0;
    d.discontinuities(n, 2);
    return n;
}

}  // namespace

// An exact curve grows itself; where a new part joins the range it had before its first
// extension there is one discontinuity of order 2, in the definition and in the record of the
// extension that made it. A second extension at the same end adds none.
TEST_F(ExtCurveKindsTest, ExactCurveExtendsItselfWithOneJoinPerEnd) {
    struct Step {
        double lo, hi;       // the request
        int new_joins;       // discontinuities in this step's record
        double join;         // where (when one)
    };
    struct Case {
        char const *what;
        Step steps[2];
    } const cases[] = {
        {"the end twice", {{0.0, 1.5, 1, 1.0}, {0.0, 2.0, 0, 0.0}}},
        {"the start, then the end", {{-0.5, 1.0, 1, 0.0}, {-0.5, 1.25, 1, 1.0}}},
        {"inside, then both ends", {{0.25, 0.75, 0, 0.0}, {-0.25, 1.25, 2, 0.0}}},
    };
    for (Case const &c : cases) {
        exact_int_cur d(parabola());
        int total = 0;
        for (Step const &s : c.steps) {
            extension_info info;
            interval const got = extend_int_cur(d, interval(s.lo, s.hi), 0, info);
            EXPECT_LE(got.start_pt(), s.lo) << c.what;
            EXPECT_GE(got.end_pt(), s.hi) << c.what;
            EXPECT_EQ(info.start_status(), 0) << c.what;
            EXPECT_EQ(info.end_status(), 0) << c.what;
            EXPECT_EQ(count_discontinuities(info.discontinuities()), s.new_joins) << c.what;
            if (s.new_joins == 1) {
                EXPECT_TRUE(has_discontinuity(info.discontinuities(), s.join)) << c.what;
            }
            total += s.new_joins;
            EXPECT_EQ(count_discontinuities(d.disc_info_of()), total) << c.what;
            // The old range is remembered; the continued curve is the same parabola.
            EXPECT_EQ(d.extension_range.start_pt(), 0.0) << c.what;
            EXPECT_EQ(d.extension_range.end_pt(), 1.0) << c.what;
            for (int i = 0; i <= 40; ++i) {
                double const t = got.start_pt() + got.length() * i / 40;
                EXPECT_LT(off_parabola(d.eval_position(t)), 1e-9) << c.what << " at " << t;
                EXPECT_NEAR(d.eval_position(t).x(), t, 1e-9) << c.what;
            }
        }
    }
}

// A curve by its parameter curve on a surface that cannot hold the whole extension is carried
// only as far as the surface reaches, in proportion along it: the meridian u = t of the unit
// sphere stops at the pole u = pi/2.
TEST_F(ExtCurveKindsTest, ParameterCurveStopsWhereItsSurfaceEnds) {
    struct Case {
        char const *what;
        double lo, hi;                 // the request
        double end_lo, end_hi;         // the range reached
        int status_lo, status_hi;
    } const cases[] = {
        {"past the north pole", 0.0, 3.0, 0.0, half_pi, 0, 1},
        {"past the south pole", -2.5, 1.0, -half_pi, 1.0, 1, 0},
        {"inside the sphere", -0.5, 1.25, -0.5, 1.25, 0, 0},
    };
    for (Case const &c : cases) {
        sphere s(position(0, 0, 0), 1.0);
        bs3_curve meridian = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, -1, 0), vector(1, 0, 0), 1.0, 0.0, 1.0);
        bs2_curve line = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 0), 0.0, NULL_REF);
        par_int_cur d(meridian, 0.0, s, line, 1);
        extension_info info;
        interval const got = extend_int_cur(d, interval(c.lo, c.hi), 0, info);
        EXPECT_NEAR(got.start_pt(), c.end_lo, 1e-9) << c.what;
        EXPECT_NEAR(got.end_pt(), c.end_hi, 1e-9) << c.what;
        EXPECT_EQ(info.start_status(), c.status_lo) << c.what;
        EXPECT_EQ(info.end_status(), c.status_hi) << c.what;
        // The parameter curve follows the range; the curve is the meridian (cos t, 0, sin t).
        bs2_curve const p = int_cur_extension::pcur1(d);
        EXPECT_NEAR(bs2_curve_range(p).start_pt(), got.start_pt(), 1e-9) << c.what;
        EXPECT_NEAR(bs2_curve_range(p).end_pt(), got.end_pt(), 1e-9) << c.what;
        for (int i = 0; i <= 20; ++i) {
            double const t = got.start_pt() + got.length() * i / 20;
            position const P = s.eval_position(bs2_curve_position(t, p));
            EXPECT_LT((P - position(cos(t), 0, sin(t))).len(), 1e-9) << c.what << " at " << t;
        }
    }
}

// A parameter line of a spline follows the extended surface: along the open direction of a
// spline cylinder it reaches the request and stays on the cylinder; along its closed
// direction it cannot grow, keeps its range and reports both ends closed.
TEST_F(ExtCurveKindsTest, ParameterLineOfASplineFollowsTheSurface) {
    struct Case {
        char const *what;
        par_int_cur_dir dir;
        double fixed;
        double lo, hi;
        bool grows;
    } const cases[] = {
        {"the u line (along the axis) past its top", par_int_cur_u_dir, 0.0, -3.0, 5.0, true},
        {"the u line past both ends", par_int_cur_u_dir, 1.0, -4.5, 4.0, true},
        {"the v line (round the axis)", par_int_cur_v_dir, 0.5, -1.0, 7.5, false},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> cz(ssi_test::spline_cylinder(1.0, -3.0, 3.0));
        spline const &sp = static_cast<spline const &>(*cz);
        par_int_cur d(sp, c.dir, c.fixed, 1);
        interval const old = d.param_range();
        extension_info info;
        interval const got = extend_int_cur(d, interval(c.lo, c.hi), 0, info);
        interval const now = d.param_range();
        EXPECT_EQ(got.start_pt(), now.start_pt()) << c.what;
        EXPECT_EQ(got.end_pt(), now.end_pt()) << c.what;
        if (c.grows) {
            EXPECT_LE(now.start_pt(), c.lo + 1e-9) << c.what;
            EXPECT_GE(now.end_pt(), c.hi - 1e-9) << c.what;
            EXPECT_EQ(info.start_status(), 0) << c.what;
            EXPECT_EQ(info.end_status(), 0) << c.what;
        } else {
            EXPECT_EQ(now.start_pt(), old.start_pt()) << c.what;
            EXPECT_EQ(now.end_pt(), old.end_pt()) << c.what;
            EXPECT_EQ(info.start_status(), 1) << c.what;
            EXPECT_EQ(info.end_status(), 1) << c.what;
        }
        // The line of the cylinder x^2 + y^2 = 1: along u at the angle of v = fixed, round v at
        // height fixed.
        position const at = cz->eval_position(par_pos(0.0, c.fixed));
        double const angle = atan2(at.y(), at.x());
        for (int i = 0; i <= 40; ++i) {
            double const t = now.start_pt() + now.length() * i / 40;
            position const P = d.eval_position(t);
            EXPECT_NEAR(hypot(P.x(), P.y()), 1.0, 1e-6) << c.what << " at " << t;
            if (c.dir == par_int_cur_u_dir) {
                EXPECT_NEAR(P.z(), t, 1e-6) << c.what;
                EXPECT_NEAR(atan2(P.y(), P.x()), angle, 1e-6) << c.what;
            } else {
                EXPECT_NEAR(P.z(), c.fixed, 1e-6) << c.what;
            }
        }
    }
}

// The curve entry: a request the curve holds, a closed curve, and the null reference for the
// record all answer at once or extend as asked.
TEST_F(ExtCurveKindsTest, IntcurveEntryAnswersHeldRequestsAndClosedCurvesAtOnce) {
    struct Case {
        char const *what;
        bool closed;
        double lo, hi;   // the request, as fractions beyond the range (negative: inside)
        bool null_record;
        int status;      // both ends
        bool grows;
    } const cases[] = {
        {"a request inside", false, -0.25, -0.25, false, 0, false},
        {"the range itself", false, 0.0, 0.0, false, 0, false},
        {"a closed curve asked for more", true, 0.5, 0.5, false, 1, false},
        {"an open curve, no record", false, 0.25, 0.25, true, 0, true},
    };
    for (Case const &c : cases) {
        bs3_curve b = c.closed ? bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0,
                                                        6.283185307179586)
                               : parabola();
        if (c.closed)
            bs3_curve_set_periodic(b);
        intcurve ic(new exact_int_cur(b));
        ic.limit(ic.param_range());
        interval const old = ic.param_range();
        double const l = old.length();
        interval const want(old.start_pt() - c.lo * l, old.end_pt() + c.hi * l);
        extension_info info;
        info.set_statuses(7);
        interval const got = c.null_record ? extend_curve(ic, want) : extend_curve(ic, want, 0, info);
        if (!c.null_record) {
            EXPECT_EQ(info.start_status(), c.status) << c.what;
            EXPECT_EQ(info.end_status(), c.status) << c.what;
        }
        EXPECT_FALSE(ic.subsetted()) << c.what;
        if (c.grows) {
            EXPECT_LE(got.start_pt(), want.start_pt()) << c.what;
            EXPECT_GE(got.end_pt(), want.end_pt()) << c.what;
        } else {
            EXPECT_EQ(got.start_pt(), old.start_pt()) << c.what;
            EXPECT_EQ(got.end_pt(), old.end_pt()) << c.what;
        }
    }
}

namespace {

// The ball of radius 1 between z = 0 and the cylinder of radius 3, its centre on the circle of
// radius 4 at z = 1; v over [0, 2].
struct plane_cylinder_ball {
    std::unique_ptr<ellipse> spine{new ellipse(position(0, 0, 1), z_axis, vector(4, 0, 0), 1.0)};
    spline hold{new rb_blend_spl_sur(plane(position(0, 0, 0), z_axis),
                                     cone(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0, 0.0, 1.0), nullptr,
                                     nullptr, *spine, interval(0.0, 2.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN)};
};

// The constant-u line of the blend, v the parameter, its approximation through a few images.
blend_int_cur *u_line(spline const &s, double u) {
    double got = 0.0;
    bs2_curve pc = bs2_curve_make_line(par_pos(u, 0.0), par_pos(u, 2.0), 1e-9, got);
    bs2_curve_reparam(0.0, 2.0, pc);
    position pts[5];
    vector d[5];
    double t[5];
    for (int i = 0; i < 5; ++i) {
        t[i] = i / 2.0;
        vector first[2];
        s.eval(par_pos(u, t[i]), pts[i], first);
        d[i] = first[1];
    }
    return new blend_int_cur(bs3_curve_hermite_interp(5, pts, d, t), 1e-3, s, pc, 1);
}

}  // namespace

// A blend curve whose blend cannot be carried along its curve direction keeps its range and
// reports what the extension of the blend reported (found again on a copy of the blend).
TEST_F(ExtCurveKindsTest, BlendCurveOnABlendThatCannotGrowKeepsItsRange) {
    plane_cylinder_ball ball;
    int checked = 0;
    for (double u : {0.0, 0.5, 1.0}) {
        std::unique_ptr<blend_int_cur> c(u_line(ball.hold, u));
        interval const old = c->param_range();
        interval const want(-1.0, 3.0);
        extension_info info;
        info.set_statuses(7);
        interval const got = extend_int_cur(*c, want, 0, info);
        // The same request on a copy of the blend.
        std::unique_ptr<surface> other(ball.hold.make_copy());
        extension_info ou, ov;
        interval v = other->param_range_v();
        v |= want;
        extend_surface(*other, par_box(other->param_range_u(), v), 0, ou, ov);
        if (other->param_range_v().length() > old.length() + resnor)
            continue;  // this blend can grow: not the case in question
        EXPECT_EQ(got.start_pt(), old.start_pt()) << u;
        EXPECT_EQ(got.end_pt(), old.end_pt()) << u;
        EXPECT_EQ(info.start_status(), ov.start_status()) << u;
        EXPECT_EQ(info.end_status(), ov.end_status()) << u;
        EXPECT_EQ(info.start_status(), 1) << u;
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "this blend grows along v";
}
