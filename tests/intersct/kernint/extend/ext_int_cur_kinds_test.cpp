// Extension of exact curves, parameter lines, blend curves and the intersection curve's entry,
// against closed forms: a parabola continued, a meridian of a sphere stopped at the pole, the
// lines of a cylinder, the contact circles and sections of a ball rolling between a plane and
// a cylinder.

#include <math.h>

#include <memory>

#include "intersct/kernint/extend/ext_cur.h"
#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/blend_int_cur.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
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

// The ball of radius 1 between the plane z = 0 (the first support, u = 0) and the cylinder of
// radius 3 about z (the second, u = 1): its centre runs round the circle of radius 4 at z = 1,
// the spine's parameter the angle.
struct plane_cylinder_ball {
    plane floor{position(0, 0, 0), z_axis};
    cone wall{position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0, 0.0, 1.0};
    std::unique_ptr<ellipse> circle{new ellipse(position(0, 0, 1), z_axis, vector(4, 0, 0), 1.0)};

    // Over v in `range` about the whole circle, the cylinder's contact given as the line of
    // its parameters over `wall_line` (none when empty).
    spline *blend(interval const &range, closed_forms v_closure, interval const &wall_line = interval()) const {
        bs2_curve on_wall = nullptr;
        if (!wall_line.empty()) {
            double const u = wall.param(position(3, 0, 1)).u;
            on_wall = bs2_curve_make_line(par_pos(u, wall_line.start_pt()), par_pos(u, wall_line.end_pt()), 0.0,
                                          NULL_REF);
            bs2_curve_reparam(wall_line.start_pt(), wall_line.end_pt(), on_wall);
        }
        // The support keeps a copy.
        spline *made = new spline(
            new rb_blend_spl_sur(floor, wall, nullptr, on_wall, *circle, range, 1.0, 1.0, CLOSURE_OPEN, v_closure));
        bs2_curve_delete(on_wall);
        return made;
    }

    // The same ball along half the circle, x >= 0, as a meridian of the sphere of radius 4
    // about the circle's centre with its poles on the y axis: a spine that ends at both poles.
    // The blend spans `range` of it, by default the whole.
    spline *blend_to_the_poles(interval const &range = interval(-half_pi, half_pi)) const {
        sphere round(position(0, 0, 1), 4.0);
        round.pole_dir = unit_vector(0, 1, 0);
        // Through 33 points of the half circle, the angle the parameter as on the sphere.
        int const n = 33;
        position pts[n];
        vector d[n];
        double t[n];
        for (int i = 0; i < n; ++i) {
            t[i] = -half_pi + i * 2.0 * half_pi / (n - 1);
            pts[i] = position(4 * cos(t[i]), 4 * sin(t[i]), 1);
            d[i] = vector(-4 * sin(t[i]), 4 * cos(t[i]), 0);
        }
        bs3_curve half = bs3_curve_hermite_interp(n, pts, d, t);
        bs2_curve line = bs2_curve_make_line(par_pos(-half_pi, 0), par_pos(half_pi, 0), 0.0, NULL_REF);
        bs2_curve_reparam(-half_pi, half_pi, line);
        intcurve meridian(new par_int_cur(half, 1e-6, round, line, 1));
        return new spline(
            new rb_blend_spl_sur(floor, wall, nullptr, nullptr, meridian, range, 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN));
    }
};

// Where the ball's section at angle t meets u: the contact on the plane, on the cylinder,
// and how far a point is from the section (the unit circle about the centre, normal to the
// path).
position floor_contact(double t) { return position(4 * cos(t), 4 * sin(t), 0); }
position wall_contact(double t) { return position(3 * cos(t), 3 * sin(t), 1); }
double off_section(double t, position const &P) {
    vector const d = P - position(4 * cos(t), 4 * sin(t), 1);
    return fabs(d.len() - 1.0) + fabs(d % vector(-sin(t), cos(t), 0));
}

double off_line(double u, double t, position const &P) {
    if (u == 0.0)
        return (P - floor_contact(t)).len();
    if (u == 1.0)
        return (P - wall_contact(t)).len();
    return off_section(t, P);
}

blend_spl_sur *blend_of(spline &s) {
    return const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(s.get_spl_sur()));
}

// The constant-u line of the blend over v in r, v the parameter, its approximation through a
// few images; on a support as well (the blend's own support surface and parameter curve)
// when `on_support`: `side`, or else the left one for u < 0.5 and the right one above.
blend_int_cur *u_line(spline const &s, double u, interval const &r, bool on_support = false,
                      blend_support const *side = nullptr) {
    bs2_curve pc = bs2_curve_make_line(par_pos(u, r.start_pt()), par_pos(u, r.end_pt()), 0.0, NULL_REF);
    bs2_curve_reparam(r.start_pt(), r.end_pt(), pc);
    int const n = 9;
    position pts[n];
    vector d[n];
    double t[n];
    for (int i = 0; i < n; ++i) {
        t[i] = r.interpolate(i / (n - 1.0));
        vector first[2];
        s.eval(par_pos(u, t[i]), pts[i], first);
        d[i] = first[1];
    }
    bs3_curve c = bs3_curve_hermite_interp(n, pts, d, t);
    if (!on_support)
        return new blend_int_cur(c, 1e-3, s, pc, 1);
    blend_spl_sur const *b = static_cast<blend_spl_sur const *>(s.get_spl_sur());
    if (side == nullptr)
        side = u < 0.5 ? b->left_sup() : b->right_sup();
    bs2_curve const p2 = side->bs2_cur();
    return new blend_int_cur(c, 1e-3, s, *side->support_surf(), pc, p2 ? bs2_curve_copy(p2) : nullptr, 1);
}

}  // namespace

// A blend curve whose blend cannot be carried along its curve direction keeps its range and
// its points, and reports what the extension of the blend reported (found again on a copy of
// the blend): a spine that ends at both ends, a blend round its whole closed spine, a blend
// whose legal range was already narrowed to its range.
TEST_F(ExtCurveKindsTest, BlendCurveOnABlendThatCannotGrowKeepsItsRange) {
    enum kind { to_the_poles, to_the_poles_approximated, whole_turn, legal_range_reached, legal_limit_above };
    struct Case {
        char const *what;
        kind k;
        interval want;  // in the curve's parameter: v, or -v for a curve run against v
        int lo, hi;     // the statuses: 1 at an end short of the request or at the legal limit
        bool against_v;
    } const cases[] = {
        {"a spine ending at both poles", to_the_poles, interval(-2.0, 2.0), 1, 1, false},
        {"a spine ending at both poles, past the upper one only", to_the_poles, interval(0.0, 3.0), 0, 1, false},
        {"a spine ending at both poles, past the upper one, the curve run against v", to_the_poles,
         interval(-3.0, 0.0), 1, 0, true},
        {"a spine ending at both poles, the blend approximated", to_the_poles_approximated, interval(-2.0, 2.0), 1, 1,
         false},
        {"a blend round the whole circle", whole_turn, interval(-1.0, 8.0), 1, 1, false},
        {"a legal range already narrowed to the range", legal_range_reached, interval(-1.0, 3.0), 1, 1, false},
        {"a legal range already narrowed to the range, below only", legal_range_reached, interval(-1.0, 1.0), 1, 1,
         false},
        {"a legal limit at the end, the curve run against v and asked past it", legal_limit_above, interval(-3.0, -1.0),
         1, 0, true},
    };
    plane_cylinder_ball ball;
    int checked = 0;
    for (Case const &c : cases) {
        std::unique_ptr<spline> hold(c.k == whole_turn            ? ball.blend(interval(0.0, two_pi), CLOSURE_PERIODIC)
                                     : c.k == legal_range_reached || c.k == legal_limit_above
                                         ? ball.blend(interval(0.0, 2.0), CLOSURE_OPEN)
                                                                  : ball.blend_to_the_poles());
        blend_spl_sur *b = blend_of(*hold);
        interval const range = b->param_range_v();
        if (c.k == to_the_poles_approximated) {
            ASSERT_EQ(b->make_approximating_surface(1e-4, range), 1) << c.what;
        }
        if (c.k == legal_range_reached)
            b->update_legal_range(range.start_pt(), 0);
        if (c.k == legal_range_reached || c.k == legal_limit_above)
            b->update_legal_range(range.end_pt(), 1);
        for (double u : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", u " << u);
            std::unique_ptr<blend_int_cur> line(u_line(*hold, u, range));
            if (c.against_v)
                int_cur_extension::reverse(*line);
            interval const old = line->param_range();
            position before[9];
            for (int i = 0; i <= 8; ++i)
                before[i] = line->eval_position(old.interpolate(i / 8.0));
            extension_info info;
            info.set_statuses(7);
            interval const got = extend_int_cur(*line, c.want, 0, info);
            // The same request on a copy of the blend.
            std::unique_ptr<surface> other(hold->make_copy());
            extension_info ou, ov;
            interval v = other->param_range_v();
            v |= c.against_v ? -c.want : c.want;
            extend_surface(*other, par_box(other->param_range_u(), v), 0, ou, ov);
            if (c.against_v) {
                int const lo = ov.start_status();
                ov.set_start_status(ov.end_status());
                ov.set_end_status(lo);
            }
            if (other->param_range_v().length() > old.length() + resnor) {
                ADD_FAILURE() << "the blend grows";
                continue;
            }
            EXPECT_EQ(got.start_pt(), old.start_pt());
            EXPECT_EQ(got.end_pt(), old.end_pt());
            EXPECT_EQ(line->param_range().start_pt(), old.start_pt());
            EXPECT_EQ(line->param_range().end_pt(), old.end_pt());
            EXPECT_EQ(info.start_status(), ov.start_status());
            EXPECT_EQ(info.end_status(), ov.end_status());
            EXPECT_EQ(info.start_status(), c.lo);
            EXPECT_EQ(info.end_status(), c.hi);
            for (int i = 0; i <= 8; ++i) {
                double const t = old.interpolate(i / 8.0);
                position const P = line->eval_position(t);
                EXPECT_LT((P - before[i]).len(), 1e-12) << t;
                EXPECT_LT(off_line(u, c.against_v ? -t : t, P), 1e-6) << t;
            }
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "no blend here could be tried";
}

// A blend curve on a blend that grows is rebuilt on the extended blend: the constant-u line of
// its approximation over the new range, on the support of its side as well when it lay on
// one. The rebuilt curve lies on the section of the ball (on the contact circles at u = 0 and
// u = 1), its approximation within its fit tolerance; its old range gives the old points; it
// reaches the request, or what the blend allows: one turn where it closes, its legal limit,
// the poles where its spine ends.
TEST_F(ExtCurveKindsTest, BlendCurveOnAGrowingBlendIsRebuiltOnTheExtendedBlend) {
    enum kind { round_the_circle, to_a_legal_limit, to_the_poles };
    struct Case {
        char const *what;
        kind k;
        double u;
        bool on_support;
        interval wall_line;  // the cylinder's contact in its parameters (empty: none given)
        interval want;
        interval reach;
        int lo, hi;
        bool closes;
    } const cases[] = {
        {"the floor's contact", round_the_circle, 0.0, false, interval(), interval(-1.0, 3.0), interval(-1.0, 3.0),
         0, 0, false},
        {"the middle of the blend", round_the_circle, 0.5, false, interval(), interval(-1.0, 3.0),
         interval(-1.0, 3.0), 0, 0, false},
        {"the wall's contact", round_the_circle, 1.0, false, interval(), interval(-1.0, 3.0), interval(-1.0, 3.0), 0,
         0, false},
        {"the wall's contact, its end only", round_the_circle, 1.0, false, interval(), interval(0.5, 3.5),
         interval(0.0, 3.5), 0, 0, false},
        {"the floor's contact on the plane too, no parameter curve there", round_the_circle, 0.0, true, interval(),
         interval(-1.0, 3.0), interval(-1.0, 3.0), 0, 0, false},
        {"the wall's contact on the cylinder too, its parameter line longer", round_the_circle, 1.0, true,
         interval(-3.0, 5.0), interval(-1.0, 3.0), interval(-1.0, 3.0), 0, 0, false},
        {"the wall's contact on the cylinder too, its parameter line the blend's", round_the_circle, 1.0, true,
         interval(0.0, 2.0), interval(-1.0, 3.0), interval(-1.0, 3.0), 0, 0, false},
        {"the wall's contact past a whole turn", round_the_circle, 1.0, true, interval(-8.0, 8.0),
         interval(-10.0, 10.0), interval(0.0, two_pi), 1, 1, true},
        {"the floor's contact past a legal limit", to_a_legal_limit, 0.0, false, interval(), interval(-1.0, 3.0),
         interval(-1.0, 2.5), 0, 1, false},
        {"the middle of the blend past both poles", to_the_poles, 0.5, false, interval(), interval(-3.0, 3.0),
         interval(-half_pi, half_pi), 1, 1, false},
        {"the wall's contact past the upper pole", to_the_poles, 1.0, false, interval(), interval(0.0, 2.0),
         interval(-1.0, half_pi), 0, 1, false},
    };
    plane_cylinder_ball ball;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        interval const from = c.k == to_the_poles ? interval(-1.0, 1.0) : interval(0.0, 2.0);
        std::unique_ptr<spline> hold(c.k == to_the_poles ? ball.blend_to_the_poles(from)
                                                         : ball.blend(from, CLOSURE_OPEN, c.wall_line));
        if (c.k == to_a_legal_limit)
            blend_of(*hold)->update_legal_range(2.5, 1);
        ASSERT_EQ(blend_of(*hold)->make_approximating_surface(1e-4, from), 1);
        std::unique_ptr<blend_int_cur> line(u_line(*hold, c.u, from, c.on_support));
        interval const old = line->param_range();
        double const old_fitol = int_cur_extension::fitol(*line);
        position before[9];
        for (int i = 0; i <= 8; ++i)
            before[i] = line->eval_position(old.interpolate(i / 8.0));

        extension_info info;
        info.set_statuses(7);
        interval const got = extend_int_cur(*line, c.want, 0, info);
        EXPECT_NEAR(got.start_pt(), c.reach.start_pt(), 1e-9);
        EXPECT_NEAR(got.end_pt(), c.reach.end_pt(), 1e-9);
        EXPECT_EQ(line->param_range().start_pt(), got.start_pt());
        EXPECT_EQ(line->param_range().end_pt(), got.end_pt());
        EXPECT_EQ(info.start_status(), c.lo);
        EXPECT_EQ(info.end_status(), c.hi);
        EXPECT_EQ(line->periodic() != 0, c.closes);

        // The blend it lies on is the extended one; the approximation and parameter curve
        // span the new range.
        surface const *on = int_cur_extension::surf1(*line);
        ASSERT_NE(on, nullptr);
        EXPECT_NEAR(on->param_range_v().start_pt(), got.start_pt(), 1e-9);
        EXPECT_NEAR(on->param_range_v().end_pt(), got.end_pt(), 1e-9);
        bs3_curve const approx = int_cur_extension::cur(*line);
        bs2_curve const p1 = int_cur_extension::pcur1(*line);
        ASSERT_NE(approx, nullptr);
        ASSERT_NE(p1, nullptr);
        for (interval const r : {bs3_curve_range(approx), bs2_curve_range(p1)}) {
            EXPECT_NEAR(r.start_pt(), got.start_pt(), 1e-9);
            EXPECT_NEAR(r.end_pt(), got.end_pt(), 1e-9);
        }
        double const fitol = int_cur_extension::fitol(*line);
        EXPECT_GT(fitol, 0.0);
        EXPECT_LE(fitol, 1e-4);

        // The support: kept on the side the curve lies on, with a parameter curve that spans the
        // curve when one is kept.
        surface const *support = int_cur_extension::surf2(*line);
        bs2_curve const p2 = int_cur_extension::pcur2(*line);
        EXPECT_EQ(support != nullptr, c.on_support);
        if (p2) {
            EXPECT_LE(bs2_curve_range(p2).start_pt(), got.start_pt() + resnor);
            EXPECT_GE(bs2_curve_range(p2).end_pt(), got.end_pt() - resnor);
        }

        for (int i = 0; i <= 32; ++i) {
            double const t = got.interpolate(i / 32.0);
            position const P = line->eval_position(t);
            EXPECT_LT(off_line(c.u, t, P), 1e-6) << t;
            EXPECT_LT((bs3_curve_position(t, approx) - P).len(), fitol + 1e-9) << t;
            par_pos const uv = bs2_curve_position(t, p1);
            EXPECT_NEAR(uv.u, c.u, 1e-9) << t;
            EXPECT_NEAR(uv.v, t, 1e-9) << t;
            EXPECT_LT((on->eval_position(uv) - P).len(), 1e-6) << t;
            if (support) {
                position foot;
                unit_vector normal;
                support->point_perp(P, foot, normal);
                EXPECT_LT((foot - P).len(), 1e-6) << t;
            }
            if (support && p2) {
                EXPECT_LT((support->eval_position(bs2_curve_position(t, p2)) - P).len(), 1e-6) << t;
            }
        }
        // The old range keeps its points.
        for (int i = 0; i <= 8; ++i) {
            double const t = old.interpolate(i / 8.0);
            EXPECT_LT((line->eval_position(t) - before[i]).len(), 1e-9) << t;
            EXPECT_LT((bs3_curve_position(t, approx) - before[i]).len(), fitol + old_fitol) << t;
        }
    }
}

// Run the other way (a reversed holder, parameter -v), a blend curve reports its ends in its
// own direction: the blend's legal limit above v = 2.5 is the curve's start.
TEST_F(ExtCurveKindsTest, ReversedBlendCurveReportsTheBlendsLimitAtItsOwnEnd) {
    struct Case {
        char const *what;
        double u;
        interval want;   // in the curve's own parameter, -v
        interval reach;
        int lo, hi;
    } const cases[] = {
        {"the floor's contact past both ends", 0.0, interval(-3.0, 1.0), interval(-2.5, 1.0), 1, 0},
        {"the wall's contact, its start only", 1.0, interval(-3.0, -0.5), interval(-2.5, 0.0), 1, 0},
        {"the middle, its end only", 0.5, interval(-1.0, 0.75), interval(-2.0, 0.75), 0, 0},
    };
    plane_cylinder_ball ball;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<spline> hold(ball.blend(interval(0.0, 2.0), CLOSURE_OPEN));
        blend_of(*hold)->update_legal_range(2.5, 1);
        ASSERT_EQ(blend_of(*hold)->make_approximating_surface(1e-4, interval(0.0, 2.0)), 1);
        intcurve ic(u_line(*hold, c.u, interval(0.0, 2.0)));
        ic.negate();
        ASSERT_TRUE(ic.reversed());
        extension_info info;
        info.set_statuses(7);
        interval const got = extend_curve(ic, c.want, 0, info);
        EXPECT_NEAR(got.start_pt(), c.reach.start_pt(), 1e-9);
        EXPECT_NEAR(got.end_pt(), c.reach.end_pt(), 1e-9);
        EXPECT_NEAR(ic.param_range().start_pt(), c.reach.start_pt(), 1e-9);
        EXPECT_NEAR(ic.param_range().end_pt(), c.reach.end_pt(), 1e-9);
        EXPECT_EQ(info.start_status(), c.lo);
        EXPECT_EQ(info.end_status(), c.hi);
        for (int i = 0; i <= 16; ++i) {
            double const s = got.interpolate(i / 16.0);
            EXPECT_LT(off_line(c.u, -s, ic.eval_position(s)), 1e-6) << s;
        }
    }
}

// A blend that grows but has no approximation to take the curve's line from: the curve is
// carried along all the same, its line fitted to the blend within its fit tolerance, and keeps
// its support.
TEST_F(ExtCurveKindsTest, BlendCurveOnABlendWithoutApproximationIsCarriedAlong) {
    plane_cylinder_ball ball;
    for (double u : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(u);
        std::unique_ptr<spline> hold(ball.blend(interval(0.0, 2.0), CLOSURE_OPEN));
        ASSERT_EQ(hold->sur(), nullptr);
        std::unique_ptr<blend_int_cur> line(u_line(*hold, u, interval(0.0, 2.0), u != 0.5));
        interval const old = line->param_range();
        position before[9];
        for (int i = 0; i <= 8; ++i)
            before[i] = line->eval_position(old.interpolate(i / 8.0));
        extension_info info;
        info.set_statuses(7);
        interval const got = extend_int_cur(*line, interval(-1.0, 3.0), 0, info);
        EXPECT_NEAR(got.start_pt(), -1.0, 1e-9);
        EXPECT_NEAR(got.end_pt(), 3.0, 1e-9);
        EXPECT_EQ(line->param_range().start_pt(), got.start_pt());
        EXPECT_EQ(line->param_range().end_pt(), got.end_pt());
        EXPECT_EQ(info.start_status(), 0);
        EXPECT_EQ(info.end_status(), 0);
        surface const *support = int_cur_extension::surf2(*line);
        EXPECT_EQ(support != nullptr, u != 0.5);
        bs3_curve const approx = int_cur_extension::cur(*line);
        ASSERT_NE(approx, nullptr);
        EXPECT_NEAR(bs3_curve_range(approx).start_pt(), got.start_pt(), 1e-9);
        EXPECT_NEAR(bs3_curve_range(approx).end_pt(), got.end_pt(), 1e-9);
        double const fitol = int_cur_extension::fitol(*line);
        EXPECT_GT(fitol, 0.0);
        EXPECT_LE(fitol, 1e-3);
        for (int i = 0; i <= 64; ++i) {
            double const t = got.interpolate(i / 64.0);
            position const P = line->eval_position(t);
            EXPECT_LT(off_line(u, t, P), 1e-6) << t;
            EXPECT_LT((bs3_curve_position(t, approx) - P).len(), fitol) << t;
            if (support) {
                position foot;
                unit_vector normal;
                support->point_perp(P, foot, normal);
                EXPECT_LT((foot - P).len(), 1e-6) << t;
            }
        }
        for (int i = 0; i <= 8; ++i) {
            double const t = old.interpolate(i / 8.0);
            EXPECT_LT((line->eval_position(t) - before[i]).len(), 1e-9) << t;
        }
    }
}

// A blend curve whose parameter is not the blend's v (shifted, reparameterised, or run
// against v) is asked in its own parameter and keeps it: the rebuilt curve reaches the
// request in that parameter and its old range gives the old points.
TEST_F(ExtCurveKindsTest, BlendCurveWhoseParameterIsNotTheBlendsKeepsItsOwn) {
    enum change { shifted, halved, against_v };
    struct Case {
        char const *what;
        change how;
        double u;
        bool legal_limit;  // the blend valid only up to v = 2.5
        interval want;     // in the curve's parameter t
        interval reach;
        int lo, hi;
    } const cases[] = {
        // t = v + 5
        {"shifted, the floor's contact", shifted, 0.0, false, interval(4.0, 8.0), interval(4.0, 8.0), 0, 0},
        {"shifted, the wall's contact, its end only", shifted, 1.0, false, interval(6.0, 8.5), interval(5.0, 8.5), 0,
         0},
        // t = v / 2
        {"halved, the middle", halved, 0.5, false, interval(-0.5, 1.5), interval(-0.5, 1.5), 0, 0},
        {"halved, past the legal limit", halved, 0.0, true, interval(-0.5, 1.5), interval(-0.5, 1.25), 0, 1},
        {"halved, past a whole turn", halved, 1.0, false, interval(-5.0, 5.0), interval(0.0, 0.5 * two_pi), 1, 1},
        // t = -v
        {"against v, the wall's contact", against_v, 1.0, false, interval(-3.0, 1.0), interval(-3.0, 1.0), 0, 0},
        {"against v, past the legal limit", against_v, 0.0, true, interval(-3.0, 1.0), interval(-2.5, 1.0), 1, 0},
    };
    plane_cylinder_ball ball;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<spline> hold(ball.blend(interval(0.0, 2.0), CLOSURE_OPEN));
        if (c.legal_limit)
            blend_of(*hold)->update_legal_range(2.5, 1);
        ASSERT_EQ(blend_of(*hold)->make_approximating_surface(1e-4, interval(0.0, 2.0)), 1);
        std::unique_ptr<blend_int_cur> line(u_line(*hold, c.u, interval(0.0, 2.0)));
        // v of the curve's parameter t.
        double const scale = c.how == halved ? 2.0 : c.how == against_v ? -1.0 : 1.0;
        double const offset = c.how == shifted ? -5.0 : 0.0;
        if (c.how == shifted)
            line->shift(5.0);
        else if (c.how == halved)
            line->reparam(0.0, 1.0);
        else
            int_cur_extension::reverse(*line);
        interval const old = line->param_range();
        position before[9];
        for (int i = 0; i <= 8; ++i) {
            double const t = old.interpolate(i / 8.0);
            before[i] = line->eval_position(t);
            ASSERT_LT(off_line(c.u, scale * t + offset, before[i]), 1e-6) << t;
        }

        extension_info info;
        info.set_statuses(7);
        interval const got = extend_int_cur(*line, c.want, 0, info);
        EXPECT_NEAR(got.start_pt(), c.reach.start_pt(), 1e-9);
        EXPECT_NEAR(got.end_pt(), c.reach.end_pt(), 1e-9);
        EXPECT_NEAR(line->param_range().start_pt(), c.reach.start_pt(), 1e-9);
        EXPECT_NEAR(line->param_range().end_pt(), c.reach.end_pt(), 1e-9);
        EXPECT_EQ(info.start_status(), c.lo);
        EXPECT_EQ(info.end_status(), c.hi);
        // Closed with the blend, its period the whole range.
        ASSERT_NE(int_cur_extension::surf1(*line), nullptr);
        EXPECT_EQ(line->periodic() != 0, int_cur_extension::surf1(*line)->periodic_v() != 0);
        if (line->periodic()) {
            EXPECT_NEAR(line->param_period(), got.length(), 1e-9);
        }
        bs3_curve const approx = int_cur_extension::cur(*line);
        bs2_curve const p1 = int_cur_extension::pcur1(*line);
        ASSERT_NE(approx, nullptr);
        ASSERT_NE(p1, nullptr);
        double const fitol = int_cur_extension::fitol(*line);
        for (int i = 0; i <= 16; ++i) {
            double const t = got.interpolate(i / 16.0);
            double const v = scale * t + offset;
            position const P = line->eval_position(t);
            EXPECT_LT(off_line(c.u, v, P), 1e-6) << t;
            EXPECT_LT((bs3_curve_position(t, approx) - P).len(), fitol + 1e-9) << t;
            EXPECT_NEAR(bs2_curve_position(t, p1).u, c.u, 1e-9) << t;
            EXPECT_NEAR(bs2_curve_position(t, p1).v, v, 1e-9) << t;
        }
        for (int i = 0; i <= 8; ++i) {
            double const t = old.interpolate(i / 8.0);
            EXPECT_LT((line->eval_position(t) - before[i]).len(), 1e-9) << t;
        }
    }
}

// A blend curve that is not a line of constant u running evenly along v cannot be carried as
// the blend's v line: it keeps its range and points, and reports both ends unreached.
TEST_F(ExtCurveKindsTest, BlendCurveThatIsNotAnEvenLineAlongTheBlendKeepsItsRange) {
    enum shape { cross_section, diagonal, uneven };
    struct Case {
        char const *what;
        shape s;
        interval want;
    } const cases[] = {
        {"a cross-section (constant v)", cross_section, interval(-0.5, 1.5)},
        {"a diagonal, u = t / 2 with v = t", diagonal, interval(-1.0, 3.0)},
        {"a line of constant u with v = 2 t^2", uneven, interval(-0.5, 1.5)},
    };
    plane_cylinder_ball ball;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<spline> hold(ball.blend(interval(0.0, 2.0), CLOSURE_OPEN));
        ASSERT_EQ(blend_of(*hold)->make_approximating_surface(1e-4, interval(0.0, 2.0)), 1);
        // The curve's parameter points: (u, v) of t.
        auto uv_of = [&](double t) {
            return c.s == cross_section ? par_pos(t, 1.0) : c.s == diagonal ? par_pos(t / 2, t) : par_pos(0.25, 2 * t * t);
        };
        interval const range = c.s == diagonal ? interval(0.0, 2.0) : interval(0.0, 1.0);
        position const P[3] = {position(uv_of(range.start_pt()).u, uv_of(range.start_pt()).v, 0),
                               position(uv_of(range.mid_pt()).u, uv_of(range.mid_pt()).v, 0),
                               position(uv_of(range.end_pt()).u, uv_of(range.end_pt()).v, 0)};
        // Quadratic through the three: for the lines the middle control point is the middle
        // point; for v = 2 t^2 over [0, 1] the control values are 0, 0, 2.
        position const mid = c.s == uneven ? position(0.25, 0.0, 0) : P[1];
        position const ctrl[3] = {P[0], mid, P[2]};
        double const k[6] = {range.start_pt(), range.start_pt(), range.start_pt(),
                             range.end_pt(),   range.end_pt(),   range.end_pt()};
        bs2_curve pc = bs2_curve_from_ctrlpts(2, 0, 0, 0, 3, ctrl, nullptr, 1e-12, 6, k, 1e-12);
        ASSERT_NE(pc, nullptr);
        ASSERT_LT((bs2_curve_position(range.interpolate(0.3), pc) - uv_of(range.interpolate(0.3))).len(), 1e-12);
        int const n = 9;
        position pts[n];
        vector d[n];
        double t[n];
        for (int i = 0; i < n; ++i) {
            t[i] = range.interpolate(i / (n - 1.0));
            par_pos const uv = uv_of(t[i]);
            vector first[2];
            hold->eval(uv, pts[i], first);
            double const h = 1e-6;
            par_pos const a = uv_of(t[i] - h), b = uv_of(t[i] + h);
            d[i] = ((b.u - a.u) / (2 * h)) * first[0] + ((b.v - a.v) / (2 * h)) * first[1];
        }
        blend_int_cur line(bs3_curve_hermite_interp(n, pts, d, t), 1e-3, *hold, pc, 1);
        position before[9];
        for (int i = 0; i <= 8; ++i)
            before[i] = line.eval_position(range.interpolate(i / 8.0));
        extension_info info;
        interval const got = extend_int_cur(line, c.want, 0, info);
        EXPECT_EQ(got.start_pt(), range.start_pt());
        EXPECT_EQ(got.end_pt(), range.end_pt());
        EXPECT_EQ(line.param_range().start_pt(), range.start_pt());
        EXPECT_EQ(line.param_range().end_pt(), range.end_pt());
        EXPECT_EQ(info.start_status(), 1);
        EXPECT_EQ(info.end_status(), 1);
        for (int i = 0; i <= 8; ++i) {
            double const s = range.interpolate(i / 8.0);
            EXPECT_LT((line.eval_position(s) - before[i]).len(), 1e-12) << s;
            EXPECT_LT((line.eval_position(s) - hold->eval_position(uv_of(s))).len(), 1e-6) << s;
        }
    }
}

// The blend's u need not run over [0, 1]: with u over [2, 3] (the floor at 2, the wall at 3) a
// curve on either contact is rebuilt on the support it lies on.
TEST_F(ExtCurveKindsTest, BlendCurveKeepsItsOwnSupportWhateverTheBlendsURange) {
    plane_cylinder_ball ball;
    for (bool on_wall : {false, true}) {
        SCOPED_TRACE(on_wall ? "the wall's contact" : "the floor's contact");
        interval const from(0.0, 2.0);
        std::unique_ptr<spline> hold(ball.blend(from, CLOSURE_OPEN, on_wall ? interval(-3.0, 5.0) : interval()));
        blend_spl_sur *bl = blend_of(*hold);
        bl->set_u_range(2.0, 3.0);
        ASSERT_EQ(bl->make_approximating_surface(1e-4, from), 1);
        double const u = on_wall ? 3.0 : 2.0;
        std::unique_ptr<blend_int_cur> line(
            u_line(*hold, u, from, true, on_wall ? bl->right_sup() : bl->left_sup()));
        extension_info info;
        interval const got = extend_int_cur(*line, interval(-1.0, 3.0), 0, info);
        EXPECT_NEAR(got.start_pt(), -1.0, 1e-9);
        EXPECT_NEAR(got.end_pt(), 3.0, 1e-9);
        surface const *support = int_cur_extension::surf2(*line);
        ASSERT_NE(support, nullptr);
        bs2_curve const q2 = int_cur_extension::pcur2(*line);
        EXPECT_EQ(q2 != nullptr, on_wall);
        for (int i = 0; i <= 16; ++i) {
            double const s = got.interpolate(i / 16.0);
            position const P = line->eval_position(s);
            EXPECT_LT(off_line(on_wall ? 1.0 : 0.0, s, P), 1e-6) << s;
            position foot;
            unit_vector normal;
            support->point_perp(P, foot, normal);
            EXPECT_LT((foot - P).len(), 1e-6) << s;
            if (q2) {
                EXPECT_LT((support->eval_position(bs2_curve_position(s, q2)) - P).len(), 1e-6) << s;
            }
        }
    }
}

// A blend carried along its spine carries its supports' parameter curves too: the wall's
// contact line, given over the blend's old range [0, 2], spans the new range and images the
// contact there, with and without an approximation.
TEST_F(ExtCurveKindsTest, ExtendedBlendsSupportParameterCurveSpansTheNewRange) {
    plane_cylinder_ball ball;
    for (bool approximated : {false, true}) {
        SCOPED_TRACE(approximated ? "approximated" : "exact only");
        interval const from(0.0, 2.0);
        std::unique_ptr<spline> hold(ball.blend(from, CLOSURE_OPEN, from));
        if (approximated) {
            ASSERT_EQ(blend_of(*hold)->make_approximating_surface(1e-4, from), 1);
        }
        extension_info info;
        extend_surface(*hold, par_box(hold->param_range_u(), interval(-1.0, 3.0)), 0, NULL_REF, info);
        EXPECT_NEAR(hold->param_range_v().start_pt(), -1.0, 1e-9);
        EXPECT_NEAR(hold->param_range_v().end_pt(), 3.0, 1e-9);
        bs2_curve const p = blend_of(*hold)->right_sup()->bs2_cur();
        ASSERT_NE(p, nullptr);
        EXPECT_LE(bs2_curve_range(p).start_pt(), -1.0 + resnor);
        EXPECT_GE(bs2_curve_range(p).end_pt(), 3.0 - resnor);
        for (int i = 0; i <= 40; ++i) {
            double const t = -1.0 + 4.0 * i / 40.0;
            EXPECT_LT((ball.wall.eval_position(bs2_curve_position(t, p)) - wall_contact(t)).len(), 1e-6) << t;
            EXPECT_LT((hold->eval_position(par_pos(1.0, t)) - wall_contact(t)).len(), 1e-6) << t;
            EXPECT_LT((hold->eval_position(par_pos(0.0, t)) - floor_contact(t)).len(), 1e-6) << t;
        }
    }
}
