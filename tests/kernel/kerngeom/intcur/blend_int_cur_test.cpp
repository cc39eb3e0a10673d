// The blend parameter-space curve: the chain rule on a spline surface against differences, the
// rolling-ball boundaries from the blend's contacts with their speed scaling, the degenerate
// ends, the foot with an interrupt raised inside it, and the save ladder.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/blend_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

class BlendIntCurTest : public SplsurTest {};

// A cubic pcurve from four control points over [0, 1].
bs2_curve cubic_pcurve(par_pos a, par_pos b, par_pos c, par_pos d) {
    // The control points carry (u, v) in x and y with z left at 0. Four equal knots at each end
    // clamp the curve, so it starts at a, ends at d and has first derivative 3(b - a) at t = 0.
    position pts[4] = {position(a.u, a.v, 0), position(b.u, b.v, 0), position(c.u, c.v, 0), position(d.u, d.v, 0)};
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs2_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-6, 8, knots, 1e-10);
}

// A rough approximation through the images of a few pcurve points.
bs3_curve rough_image(surface const &s, bs2_curve pc) {
    // The fit passes through the true image, with its true tangent, at t = 0, 0.25, 0.5, 0.75 and
    // 1 and only comes near it between. The samples lie in [0, 1] whatever the range of pc, so pc
    // has to be defined there.
    position pts[5];
    vector d[5];
    double t[5];
    for (int i = 0; i < 5; ++i) {
        t[i] = i / 4.0;
        par_pos uv;
        par_vec duv;
        bs2_curve_eval(t[i], pc, uv, duv);
        vector first[2];
        s.eval(uv, pts[i], first);
        // The chain rule for the tangent: dS/dt = u' S_u + v' S_v.
        d[i] = duv.u * first[0] + duv.v * first[1];
    }
    return bs3_curve_hermite_interp(5, pts, d, t);
}

// The image S(p(t)) and its derivatives by central differences of it.
vector difference(std::function<position(double)> const &Q, double t, int order) {
    // Taking the origin away turns positions into vectors, which can be scaled and added in the
    // difference formulas.
    auto P = [&](double x) { return Q(x) - position(0, 0, 0); };
    if (order == 1) {
        // The step grows with the order, from 1e-5 to 1e-2, because rounding error is divided by h
        // to that order. At order 4 a step of 1e-5 would divide it by 1e-20 and drown the result,
        // while 1e-2 divides it by 1e-8.
        double const h = 1e-5;
        return (P(t + h) - P(t - h)) / (2 * h);
    }
    if (order == 2) {
        double const h = 1e-4;
        return (P(t + h) - 2.0 * P(t) + P(t - h)) / (h * h);
    }
    if (order == 3) {
        double const h = 1e-3;
        return (P(t + 2 * h) - 2.0 * P(t + h) + 2.0 * P(t - h) - P(t - 2 * h)) / (2 * h * h * h);
    }
    // Any order other than 1, 2 or 3 ends here and gets the fourth difference, with weights 1, -4,
    // 6, -4, 1.
    double const h = 1e-2;
    return (P(t + 2 * h) - 4.0 * P(t + h) + 6.0 * P(t) - 4.0 * P(t - h) + P(t - 2 * h)) / (h * h * h * h);
}

TEST_F(BlendIntCurTest, ChainRuleDerivativesToFourOnASplineSurface) {
    spline const cyl(full_cylinder(2.0, 3.0));
    bs2_curve pc = cubic_pcurve(par_pos(0.3, 0.2), par_pos(0.42, 1.5), par_pos(0.33, 0.4), par_pos(0.45, 2.5));
    // The first curve is given pc itself, so the second pass has a copy made before that curve
    // exists.
    bs2_curve pc2 = bs2_curve_copy(pc);
    for (int on1 : {1, 0}) {
        SCOPED_TRACE(on1);
        bs2_curve const mine = on1 ? pc : pc2;
        // The last argument says which of the two surface and pcurve slots the data fills. Q below
        // therefore reads pcur1 when it is 1 and pcur2 when it is 0.
        blend_int_cur c(rough_image(cyl, mine), 1e-3, cyl, mine, on1);
        EXPECT_EQ(c.on_surf1(), on1);
        auto Q = [&](double t) { return cyl.eval_position(bs2_curve_position(t, on1 ? c.pcur1() : c.pcur2())); };
        for (double t : {0.3, 0.55}) {
            position P;
            vector d[4];
            vector *slots[4] = {&d[0], &d[1], &d[2], &d[3]};
            // evaluate returns how many derivatives it filled in. The assertion stops the test if
            // there are fewer than four, as the loop below reads all of d.
            ASSERT_EQ(c.evaluate(t, P, slots, 4), 4);
            expect_near(P, Q(t), 1e-12, "position");
            // The tolerances loosen with the order because the differences themselves get less
            // exact, not only the curve. Each is scaled by 1 + the length of the expected vector,
            // so large derivatives are compared relatively.
            double const tols[4] = {1e-7, 1e-5, 1e-4, 3e-3};
            for (int k = 1; k <= 4; ++k) {
                vector const want = difference(Q, t, k);
                expect_near(d[k - 1], want, tols[k - 1] * (1 + want.len()), "derivative");
            }
            // Asked for more than four: four.
            vector e[6];
            vector *eslots[6] = {&e[0], &e[1], &e[2], &e[3], &e[4], &e[5]};
            EXPECT_EQ(c.evaluate(t, P, eslots, 6), 4);
        }
    }
}

// A curve with no pcurve and a fit tolerance of 0 must give just what its B-spline gives, so
// values are compared with tolerance 0.0. The number of derivatives is checked against the
// library's own count, not against the four of the chain rule.
TEST_F(BlendIntCurTest, AnExactCurveEvaluatesItsBSplineWithoutTheLimit) {
    position pts[2] = {position(0, 0, 0), position(1, 2, 3)};
    vector d[2] = {vector(1, 0, 0), vector(0, 1, 0)};
    double t[2] = {0, 1};
    spline const sq(flat_square());
    intcurve const ic(new blend_int_cur(bs3_curve_hermite_interp(2, pts, d, t), 0.0, sq, nullptr, 1));
    // c refers into the object held by ic, so it is good only while ic lives.
    blend_int_cur const &c = static_cast<blend_int_cur const &>(ic.get_int_cur());
    vector e[6];
    vector *slots[6] = {&e[0], &e[1], &e[2], &e[3], &e[4], &e[5]};
    position P, Pb;
    vector f[6];
    vector *fslots[6] = {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]};
    int const got = c.evaluate(0.4, P, slots, 6);
    int const lib = bs3_curve_evaluate(0.4, ic.cur(), Pb, fslots, 6, 0);
    EXPECT_EQ(got, lib);
    expect_near(P, Pb, 0.0, "bs3");
    for (int k = 0; k < got; ++k)
        expect_near(e[k], f[k], 0.0, "bs3 derivative");
}

// The ball of radius 1 between z = 0 and the cylinder of radius 3, its centre on the circle of
// radius 4 at z = 1 (the left contact 4(cos v, sin v, 0)).
struct plane_cylinder_ball {
    // The spine is declared before hold because members are initialised in that order and hold's
    // initialiser dereferences it. A centre 4 from the axis and at height 1 is 1 above the plane
    // and 1 outside the cylinder, so a ball of radius 1 touches both.
    std::unique_ptr<ellipse> spine{new ellipse(position(0, 0, 1), z_axis, vector(4, 0, 0), 1.0)};
    spline hold{new rb_blend_spl_sur(plane(position(0, 0, 0), z_axis),
                                     cone(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0, 0.0, 1.0), nullptr,
                                     nullptr, *spine, interval(0.0, 2.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN)};
    rb_blend_spl_sur const *b() const { return static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur()); }
    static vector left_deriv(double v, int k) {
        // Each differentiation of cos or sin adds a quarter turn to its angle. For k = 1 this
        // gives (-4 sin v, 4 cos v, 0), and k = 0 gives the contact itself.
        double const a = v + k * HALF_PI;
        return vector(4 * cos(a), 4 * sin(a), 0);
    }
};

// The constant-u line at u of the blend, running v = speed · t over t in [0, 2 / speed].
blend_int_cur *u_line(spline const &s, double u, double speed) {
    double got = 0.0;
    bs2_curve pc = bs2_curve_make_line(par_pos(u, 0.0), par_pos(u, 2.0), 1e-9, got);
    // The reparametrisation comes before rough_image, which samples pc by t. At speed 2 the range
    // [0, 2] shrinks to [0, 1], and t = 0.35 gives v = 0.7.
    bs2_curve_reparam(0.0, 2.0 / speed, pc);
    return new blend_int_cur(rough_image(s, pc), 1e-3, s, pc, 1);
}

TEST_F(BlendIntCurTest, RollingBallBoundariesComeFromTheContacts) {
    plane_cylinder_ball ball;
    struct line_case {
        double u, speed;
    };
    // u = 0 and u = 1 are the contacts on the plane and on the cylinder; u = 0.3 lies inside the
    // blend and goes through the surface. Only the left contact is run at two speeds.
    for (line_case const k : {line_case{0.0, 1.0}, line_case{0.0, 2.0}, line_case{1.0, 1.0}, line_case{0.3, 1.0}}) {
        SCOPED_TRACE(k.u);
        SCOPED_TRACE(k.speed);
        std::unique_ptr<blend_int_cur> c(u_line(ball.hold, k.u, k.speed));
        // Dividing by the speed brings each case to the same v = 0.7 and keeps t within the [0, 1]
        // that rough_image samples.
        double const t = 0.7 / k.speed;
        double const v = 0.7;
        position P;
        vector d[4];
        vector *slots[4] = {&d[0], &d[1], &d[2], &d[3]};
        int const got = c->evaluate(t, P, slots, 4);
        // A boundary takes the contact's four derivatives.
        EXPECT_GE(got, k.u == 0.3 ? 3 : 4);
        expect_near(P, ball.b()->eval_position(par_pos(k.u, v)), 1e-9, "on the blend");
        if (k.u == 0.0) {
            expect_near(P, position(4 * cos(v), 4 * sin(v), 0), 1e-9, "left contact");
            // With v = speed · t, the derivative of order o gains a factor speed^o. At speed 2 the
            // fourth derivative is 16 times the one with respect to v.
            for (int o = 1; o <= 4; ++o)
                expect_near(d[o - 1], pow(k.speed, o) * plane_cylinder_ball::left_deriv(v, o), 1e-7, "scaled");
        } else if (k.u == 1.0) {
            expect_near(P, position(3 * cos(v), 3 * sin(v), 1), 1e-9, "right contact");
            expect_near(d[0], vector(-3 * sin(v), 3 * cos(v), 0), 1e-7, "right rate");
        } else {
            // These differences are taken in v, which matches derivatives in t only because the
            // case with u = 0.3 has speed 1.
            auto Q = [&](double x) { return ball.b()->eval_position(par_pos(k.u, x)); };
            for (int o = 1; o <= 3; ++o) {
                vector const want = difference(Q, v, o);
                expect_near(d[o - 1], want, 1e-4 * (1 + want.len()), "through the surface");
            }
        }
    }
}

TEST_F(BlendIntCurTest, DegenerateEndsUseTheSecondDerivative) {
    // p(t) = t²(1, 1) near the start: no first derivative there; mirrored at the end.
    spline const bq(biquad());
    struct end_case {
        bs2_curve pc;
        double t;
        par_pos uv;
    };
    // Repeating an end control point makes the first derivative vanish there. In the first case
    // both coordinates are 1.5t² - 0.5t³, so the second derivative at 0 is (3, 3). In the second
    // case it is (-3, -3) at t = 1, against the direction of travel.
    end_case const cases[] = {
        {cubic_pcurve(par_pos(0, 0), par_pos(0, 0), par_pos(0.5, 0.5), par_pos(1, 1)), 0.0, par_pos(0, 0)},
        {cubic_pcurve(par_pos(0, 0), par_pos(0.5, 0.5), par_pos(1, 1), par_pos(1, 1)), 1.0, par_pos(1, 1)},
    };
    for (end_case const &k : cases) {
        SCOPED_TRACE(k.t);
        blend_int_cur c(rough_image(bq, k.pc), 1e-3, bq, k.pc, 1);
        unit_vector const T = c.eval_direction(k.t);
        // Both pcurves head along (1, 1) in parameter space at their degenerate end, so the image
        // heads along S_u + S_v.
        vector const along = biquad_form::du(k.uv.u, k.uv.v) + biquad_form::dv(k.uv.u, k.uv.v);
        expect_near(T, normalise(along), 1e-9, "direction of travel");
        // The limit curvature from the second and third derivatives.
        vector d2, d3;
        vector *slots[3] = {nullptr, &d2, &d3};
        // The null reference and the null first slot skip the position and the vanishing first
        // derivative. The side is chosen to look into the curve's range: from above at t = 0, from
        // below at t = 1.
        ASSERT_EQ(c.evaluate(k.t, NULL_REF, slots, 3, k.t == 0.0 ? evaluate_curve_above : evaluate_curve_below), 3);
        double const l = d2.len();
        vector K = ((d2 % d3) * d2 - (d2 % d2) * d3) / (2 * l * l * l);
        if (k.t != 0.0)
            K = -K;
        expect_near(c.eval_curvature(k.t), K, 1e-9, "limit curvature");
        // The position of a degenerate end inverts to the end exactly.
        intcurve const ic(static_cast<int_cur *>(c.copy()));
        // The comparison has no tolerance, so a parameter merely close to 0 or 1 fails.
        EXPECT_EQ(c.param(bq.eval_position(k.uv)), k.t);
    }
}

int interrupts_raised = 0;
void raising_checker(char const *) {
    // The count goes up first because sys_error leaves this function and does not come back.
    ++interrupts_raised;
    sys_error(SIGINT_FAULT);
}

TEST_F(BlendIntCurTest, AnInterruptInsideTheFootLeavesTheCurveWhole) {
    spline const cyl(full_cylinder(2.0, 3.0));
    bs2_curve pc = cubic_pcurve(par_pos(0.3, 0.2), par_pos(0.42, 1.5), par_pos(0.33, 0.4), par_pos(0.45, 2.5));
    intcurve const ic(new blend_int_cur(rough_image(cyl, pc), 1e-3, cyl, pc, 1));
    blend_int_cur const &c = static_cast<blend_int_cur const &>(ic.get_int_cur());
    // The target is 0.01 off the image of t = 0.4, so finding its foot takes a real search near
    // that parameter.
    position const target = cyl.eval_position(bs2_curve_position(0.4, pc)) + vector(0.01, 0, 0);
    position before;
    // The value is taken before the checker is installed, for comparison after the interrupt.
    c.eval(0.4, before);
    set_obri_interrupt_checker(raising_checker);
    curve_evaluator_count = 1001;
    interrupts_raised = 0;
    EXPECT_EQ(trapped([&] { c.point_perp(target, NULL_REF, NULL_REF, NULL_REF, NULL_REF, NULL_REF); }),
              SIGINT_FAULT);
    EXPECT_EQ(interrupts_raised, 1);
    // The checker is global. Left in place, it could raise again in the second point_perp below,
    // or in a later test.
    set_obri_interrupt_checker(nullptr);
    // Everything is still there and still its own.
    ASSERT_NE(ic.cur(), nullptr);
    ASSERT_NE(c.pcur1(), nullptr);
    ASSERT_NE(c.surf1(), nullptr);
    position after;
    c.eval(0.4, after);
    expect_near(after, before, 0.0, "evaluates as before");
    parameter t(0.0);
    c.point_perp(target, NULL_REF, NULL_REF, NULL_REF, parameter(0.4), t);
    // The tolerance is wide because the offset of 0.01 along x can have a part along the curve,
    // which moves the foot away from 0.4.
    EXPECT_NEAR((double)t, 0.4, 0.05);
}

// Each version's output is compared with a layout written out by hand below, then the warnings are
// checked and, from 103 on, the text is read back. Both choices of surface are run, since versions
// before 105 treat them differently.
TEST_F(BlendIntCurTest, SaveLadder) {
    spline const sq(flat_square());
    double got = 0.0;
    bs2_curve pc = bs2_curve_make_line(par_pos(0.1, 0.2), par_pos(0.9, 0.7), 1e-9, got);
    for (int on1 : {1, 0}) {
        SCOPED_TRACE(on1);
        // Each curve gets its own copy of the pcurve, which leaves pc to be used in the next pass
        // and deleted at the end.
        intcurve const ic(new blend_int_cur(rough_image(sq, pc), 1e-3, sq, bs2_curve_copy(pc), on1));
        blend_int_cur const &c = static_cast<blend_int_cur const &>(ic.get_int_cur());
        surface const *own = on1 ? c.surf1() : c.surf2();
        bs2_curve own_pc = on1 ? c.pcur1() : c.pcur2();
        ASSERT_NE(own, nullptr);
        // The list has versions on both sides of the layout changes at 103, 105, 200 and 300.
        for (int version : {300, 200, 105, 104, 103, 102}) {
            SCOPED_TRACE(version);
            // The warning counts are reset for each version, so those read below belong to this
            // version alone.
            init_warnings();
            std::string const text = saved_text(version, [&] { c.save_data(); });
            std::string const want = saved_text(version, [&] {
                bs3_curve_save(ic.cur());
                write_real(1e-3);
                write_newline(1);
                // Versions 103 and 104 write no flag for the surface the curve lies on. A curve on
                // surface 2 is therefore written with its surfaces and pcurves exchanged, its own
                // pair first.
                bool const swap = (version == 103 || version == 104) && !on1;
                bool const only_own = version <= 102;
                surface const *first = swap ? c.surf2() : c.surf1();
                surface const *second = swap ? c.surf1() : c.surf2();
                bs2_curve p1 = swap ? c.pcur2() : c.pcur1(), p2 = swap ? c.pcur1() : c.pcur2();
                // Up to 102 only the curve's own surface and pcurve are written, in their own
                // slot, and the other slot is saved as null.
                if (only_own) {
                    first = on1 ? own : nullptr;
                    second = on1 ? nullptr : own;
                    p1 = on1 ? own_pc : nullptr;
                    p2 = on1 ? nullptr : own_pc;
                }
                save_surface(first);
                write_newline(1);
                save_surface(second);
                write_newline(1);
                bs2_curve_save(p1);
                write_newline(1);
                bs2_curve_save(p2);
                // At 103 and 104 only a curve on surface 1 goes on past the pcurves; one on
                // surface 2 ends there. Of the versions tried, 105, 104 and 103 add just the line
                // break here, 200 adds the range, and 300 adds the range and the discontinuity
                // data.
                if (version >= 105 || (on1 && version >= 103)) {
                    write_newline(1);
                    if (version >= 107)
                        write_interval(c.safe_range_of());
                    if (version >= 300) {
                        write_newline(1);
                        c.disc_info_of().save();
                    }
                }
                if (version >= 105)
                    write_logical(on1, 200, "surf2", "surf1");
            });
            EXPECT_EQ(text, want);
            if (version >= 200) {
                EXPECT_NE(text.find(on1 ? "surf1" : "surf2"), std::string::npos);
            }
            // The exchange at 103 and 104 warns once, and only for a curve on surface 2. The
            // reduced form up to 102 warns once for either surface.
            int const warned_par2 = warnings_of(intcur_error("OLD_PAR2_CUR"));
            int const warned_par = warnings_of(intcur_error("OLD_PAR_CUR"));
            EXPECT_EQ(warned_par2, (version == 103 || version == 104) && !on1 ? 1 : 0);
            EXPECT_EQ(warned_par, version <= 102 ? 1 : 0);
            // What the reader of that version makes of it.
            if (version >= 103) {
                set_versions(version);
                text_file f;
                c.save_data();
                f.bytes();
                std::unique_ptr<subtype_object> back(restore_blend_int_cur());
                ASSERT_NE(back, nullptr);
                blend_int_cur const *r = static_cast<blend_int_cur const *>(back.get());
                // Without the flag the curve reads back as lying on surface 1. For example, a
                // curve on surface 2 saved at 104 returns with on_surf1() equal to 1, yet its
                // on_surface() is still the original surface because that was written first.
                int const reads_as = version >= 105 ? on1 : 1;
                EXPECT_EQ(r->on_surf1(), reads_as);
                ASSERT_NE(r->on_surface(), nullptr);
                EXPECT_TRUE(*r->on_surface() == *own);
            }
        }
    }
    bs2_curve_delete(pc);
}

TEST_F(BlendIntCurTest, NamesOfTheKindAndItsHolder) {
    spline const sq(flat_square());
    double got = 0.0;
    bs2_curve pc = bs2_curve_make_line(par_pos(0.1, 0.2), par_pos(0.9, 0.7), 1e-9, got);
    intcurve const ic(new blend_int_cur(rough_image(sq, pc), 1e-3, sq, pc, 1));
    EXPECT_STREQ(ic.get_int_cur().type_name(), "bldcur");
    EXPECT_STREQ(ic.type_name(), "bldcur-intcurve");
    EXPECT_EQ(ic.get_int_cur().type(), blend_int_cur::id());
    std::string const text = written([&](FILE *fp) { ic.get_int_cur().debug("", 0, fp); });
    // rfind with a start of 0 can match only at the beginning, so this checks that the text opens
    // with the heading.
    EXPECT_EQ(text.rfind("blend-parameter-space curve\n", 0), 0u);
    EXPECT_NE(text.find("projecting to surface 1"), std::string::npos);
}

}  // namespace
