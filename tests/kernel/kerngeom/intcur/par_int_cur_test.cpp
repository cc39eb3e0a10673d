// Parameter-line curves: the lines of spline surfaces (exact and with a true surface of their
// own), the quadrants the surface is evaluated in, the derivative counts, the fitter of the
// image of a pcurve, and the saved forms across versions.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/intcur/par_int_interp.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace intcur_test;

namespace {

// P(u, v) = (u, v, u³ − 3uv² + u²v) over [0, 1]², a bicubic B-spline that is exact.
struct bicubic_form {
    // The third coordinate carries the shape, and du and dv below are its partials taken by hand.
    // At (1, 1) it is 1 - 3 + 1 = -1, with du = 3 - 3 + 2 = 2 and dv = -6 + 1 = -5. A change to
    // the polynomial has to be made here, in both partials and in the control points of bicubic().
    static position point(double u, double v) { return position(u, v, u * u * u - 3 * u * v * v + u * u * v); }
    static vector du(double u, double v) { return vector(1, 0, 3 * u * u - 3 * v * v + 2 * u * v); }
    static vector dv(double u, double v) { return vector(0, 1, -6 * u * v + u * u); }
};

bs3_surface bicubic() {
    // Bézier ordinates of 1, t, t² and t³ raised to degree 3 over [0, 1]: t gives i/3 and t² gives
    // i(i-1)/6, hence 0, 0, 1/3, 1. The product of a u ordinate and a v ordinate is the control
    // value of the matching monomial, so the sum in the loop reproduces the polynomial without any
    // fitting.
    double const one[4] = {1, 1, 1, 1}, lin[4] = {0, 1.0 / 3, 2.0 / 3, 1}, sq[4] = {0, 0, 1.0 / 3, 1},
                 cube[4] = {0, 0, 0, 1};
    position P[16];
    // The u index runs slowest: neighbours in P differ in v. Exchanging i and j would give the
    // surface with u and v swapped.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P[i * 4 + j] = position(lin[i] * one[j], one[i] * lin[j],
                                    cube[i] * one[j] - 3 * lin[i] * sq[j] + sq[i] * lin[j]);
    // Fourfold knots at both ends and none between make a single Bézier span in each direction: 4
    // control points and degree 3 need 4 + 3 + 1 = 8 knots.
    double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P, nullptr, 1e-6, 8, k, 8, k, 1e-10);
}

// The wave a sin(3u) sin(2v) over the flat square, with all four derivative levels in closed
// form; it notes the quadrant of its last evaluation.
evaluate_surface_quadrant last_quadrant = evaluate_surface_unknown;

// Each differentiation of a sine advances its phase by a quarter turn, so one formula serves every
// order. The inner factors 3 and 2 of the wave are not included; partial() multiplies them in as
// powers.
double sin_deriv(double x, int k) { return sin(x + k * 1.5707963267948966); }

class wave4_sur : public splsur_test::test_wave_sur {
public:
    // The definition this leaves yields no parameter lines, which NoApproximationNoLine depends
    // on; the lines of the other tests need the amplitude constructor below.
    wave4_sur() {}
    explicit wave4_sur(double amp) : test_wave_sur(amp) {}
    subtrans_object *copy() const override { return new wave4_sur(*this); }
    // The derivative p times in u and q times in v. The flat part (u, v, 0) contributes only to
    // the two first partials; from second order on just the height is left. For p = 2, q = 1 the
    // height is a · 9 · 2 · sin(3u + π) · cos(2v). It is not meant for p = q = 0, where u and v
    // would be missing; point() gives the position.
    static vector partial(double a, double u, double v, int p, int q) {
        vector base(p == 1 && q == 0 ? 1.0 : 0.0, p == 0 && q == 1 ? 1.0 : 0.0, 0.0);
        return base + vector(0, 0, a * pow(3.0, p) * pow(2.0, q) * sin_deriv(3 * u, p) * sin_deriv(2 * v, q));
    }
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant quad = evaluate_surface_unknown) const override {
        // Noted before anything else and at every call, so a test must read it straight after the
        // evaluation it asks about.
        last_quadrant = quad;
        if (!is_null_ref(P))
            P = point(a, uv.u, uv.v);
        int n = nd < 0 ? 0 : nd > 4 ? 4 : nd;
        // Level l holds the l + 2 partials of order l + 1, from pure u to pure v: d[2] is uuu,
        // uuv, uvv, vvv. A null level is skipped but still counted in the result, which depends on
        // nd alone, cut to 0..4.
        for (int l = 0; l < n; ++l)
            if (d && d[l])
                for (int b = 0; b <= l + 1; ++b)
                    d[l][b] = partial(a, uv.u, uv.v, l + 1 - b, b);
        return n;
    }
};

class ParIntCur : public IntcurTest {
protected:
    // The locals of a test body are destroyed before this runs, so a definition still counted here
    // is held by a reference that nobody gave back. The check comes ahead of the base class's own
    // clean-up.
    void TearDown() override {
        EXPECT_EQ(splsur_test::wave_defs_alive, 0) << "surface definition left";
        IntcurTest::TearDown();
    }
};

using curve_ptr = std::unique_ptr<curve>;

// The cast is unchecked: the pointer must be non-null and point to an intcurve. The result refers
// into the curve, so the owning curve_ptr has to outlive it.
intcurve const &as_intcurve(curve const *c) { return *static_cast<intcurve const *>(c); }

}  // namespace

// ---------------------------------------------------------------- parameter lines of splines

TEST_F(ParIntCur, LinesOfAnExactPatchAreItsBSplineLines) {
    spline sp(bicubic());
    for (double c : {0.0, 0.3, 0.75, 1.0}) {
        for (int along_u = 0; along_u < 2; ++along_u) {
            // A u line runs in u with v held at c, and a v line the other way round; the par_pos
            // built below follows the same convention. The values of c include both borders of the
            // patch.
            curve_ptr line(along_u ? sp.u_param_line(c) : sp.v_param_line(c));
            ASSERT_NE(line, nullptr) << c;
            EXPECT_STREQ(line->type_name(), "parcur-intcurve");
            intcurve const &ic = as_intcurve(line.get());
            // Exactly zero, not merely small: a line of a B-spline surface is itself a B-spline,
            // and a zero tolerance is what makes the evaluation stay on that B-spline. The count
            // of accurate derivatives is therefore the B-spline's own as well.
            EXPECT_EQ(ic.fitol(), 0.0);
            EXPECT_EQ(ic.accurate_derivs(), bs3_curve_accurate_derivs(ic.cur()));
            for (int i = 0; i <= 10; ++i) {
                double t = i / 10.0;
                par_pos uv = along_u ? par_pos(t, c) : par_pos(c, t);
                expect_near(line->eval_position(t), sp.eval_position(uv), 1e-12, "line point");
                expect_near(line->eval_position(t), bicubic_form::point(uv.u, uv.v), 1e-12, "closed form");
                vector want = along_u ? bicubic_form::du(uv.u, uv.v) : bicubic_form::dv(uv.u, uv.v);
                expect_near(line->eval_deriv(t), want, 1e-10, "tangent");
            }
        }
    }
}

// A definition whose true surface is not its approximation: the line is the true surface at
// the line's (u, v), and its derivatives are the true surface's along the line.
TEST_F(ParIntCur, LinesFollowTheTrueSurfaceWithFourDerivatives) {
    double const a = 0.1;
    spline sp(new wave4_sur(a));
    struct row {
        int along_u;
        double c;
    } const rows[] = {{1, 0.3}, {1, 0.8}, {0, 0.25}, {0, 0.6}};
    for (row const &r : rows) {
        curve_ptr line(r.along_u ? sp.u_param_line(r.c) : sp.v_param_line(r.c));
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line->type_name(), "parcur-intcurve");
        // The wave leaves the flat square by at most its amplitude, since both sines stay within
        // ±1, so the amplitude serves as the line's tolerance. Being nonzero, it sends the
        // evaluation to the true surface.
        EXPECT_EQ(as_intcurve(line.get()).fitol(), a);
        for (double t : {0.1, 0.45, 0.9}) {
            par_pos uv = r.along_u ? par_pos(t, r.c) : par_pos(r.c, t);
            position P;
            vector d[6];
            vector *slots[6] = {&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]};
            // Six asked, four delivered.
            int_cur const &def = as_intcurve(line.get()).get_int_cur();
            ASSERT_EQ(def.evaluate(t, P, slots, 6), 4);
            expect_near(P, wave4_sur::point(a, uv.u, uv.v), 1e-12, "point");
            // Differences of the true surface along the line.
            double const h = 1e-3;
            // The point of the line at x, taken straight from the closed form, so that the
            // differences below are independent of the curve's evaluation.
            auto at = [&](double x) {
                return r.along_u ? wave4_sur::point(a, x, r.c) : wave4_sur::point(a, r.c, x);
            };
            // The truncation error of the first difference is at most h²/6 · 0.1 · 27, about
            // 4.5e-7, well inside the 1e-5 allowed. The second is formed from two vectors between
            // positions.
            vector fd1 = (at(t + h) - at(t - h)) / (2 * h);
            vector fd2 = ((at(t + h) - at(t)) - (at(t) - at(t - h))) / (h * h);
            expect_near(d[0], fd1, 1e-5, "first");
            expect_near(d[1], fd2, 1e-4, "second");
            for (int k = 1; k <= 4; ++k) {
                // The line's parameter is the surface's own u or v, so its speed in (u, v) is 1
                // and derivative k is the pure partial of order k with no chain-rule factor.
                vector want = r.along_u ? wave4_sur::partial(a, uv.u, uv.v, k, 0) : wave4_sur::partial(a, uv.u, uv.v, 0, k);
                expect_near(d[k - 1], want, 1e-10, "closed-form derivative");
            }
            // Higher differences: derivative k by central differences of derivative k - 1.
            for (int k = 2; k <= 4; ++k) {
                position Pa, Pb;
                vector da[4], db[4];
                vector *sa[4] = {&da[0], &da[1], &da[2], &da[3]}, *sb[4] = {&db[0], &db[1], &db[2], &db[3]};
                def.evaluate(t + h, Pa, sa, 4);
                def.evaluate(t - h, Pb, sb, 4);
                // Index k - 2 is the derivative of order k - 1. The tolerance grows with the
                // length of the result because the fourth derivative reaches 0.1 · 81 = 8.1 along
                // u.
                expect_near(d[k - 1], (da[k - 2] - db[k - 2]) / (2 * h), 5e-4 * (1 + d[k - 1].len()), "difference");
            }
        }
    }
}

namespace {

// The wave as a surface evaluated through eval alone: two levels at most.
class two_level_wave : public surface_test::plain_test_surface {
public:
    surface *make_copy() const override { return new two_level_wave(*this); }
    // Only first and second partials can be asked for here, in the order u, v and uu, uv, vv, and
    // each output may be null. The amplitude is fixed at 0.1, the value the test below compares
    // with.
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        if (!is_null_ref(pos))
            pos = wave4_sur::point(0.1, uv.u, uv.v);
        if (first)
            for (int b = 0; b < 2; ++b)
                first[b] = wave4_sur::partial(0.1, uv.u, uv.v, 1 - b, b);
        if (second)
            for (int b = 0; b < 3; ++b)
                second[b] = wave4_sur::partial(0.1, uv.u, uv.v, 2 - b, b);
    }
};

}  // namespace

TEST_F(ParIntCur, ASurfaceOfTwoLevelsLimitsTheDerivatives) {
    two_level_wave w;
    // The approximation is flat at z = 0, while the surface at (0.5, 0.4) has height 0.1 ·
    // sin(1.5) · sin(0.8), about 0.072. The point check at the end thus tells an evaluation on the
    // surface from one on the B-spline.
    bs3_curve c3 = bs3_curve_make_line(position(0, 0.4, 0), position(1, 0.4, 0), 0.0, 1.0);
    bs2_curve line = bs2_curve_make_line(par_pos(0, 0.4), par_pos(1, 0.4), 0.0, NULL_REF);
    // The pcurve must share the curve's parameter: with both over [0, 1], t = 0.5 is (0.5, 0.4)
    // and u moves at speed 1. At another speed D[1] would be the uu partial times the square of
    // that speed.
    bs2_curve_reparam(0.0, 1.0, line);
    held<par_int_cur> d(new par_int_cur(c3, 0.1, w, line, 1));
    position P;
    vector D[6];
    vector *slots[6] = {&D[0], &D[1], &D[2], &D[3], &D[4], &D[5]};
    for (int nd : {2, 3, 4, 6})
        EXPECT_EQ(d->evaluate(0.5, P, slots, nd), 2) << nd;
    expect_near(D[1], wave4_sur::partial(0.1, 0.5, 0.4, 2, 0), 1e-12);
    EXPECT_EQ(d->evaluate(0.5, P, slots, 1), 1);
    EXPECT_EQ(d->evaluate(0.5, P, slots, 0), 0);
    expect_near(P, wave4_sur::point(0.1, 0.5, 0.4), 1e-12);
}

TEST_F(ParIntCur, EachLineCarriesTheDiscontinuitiesOfItsDirection) {
    wave4_sur *def = new wave4_sur(0.1);
    // The three values differ in direction, place and order, so a line that took the other
    // direction's list, or mixed up the orders, fails in some row.
    def->u_disc_info.add_discontinuity(0.5, 2);
    def->v_disc_info.add_discontinuity(0.25, 1);
    def->v_disc_info.add_discontinuity(0.75, 3);
    spline sp(def);
    curve_ptr ul(sp.u_param_line(0.3)), vl(sp.v_param_line(0.3));
    ASSERT_NE(ul, nullptr);
    ASSERT_NE(vl, nullptr);
    discontinuity_info const &du = as_intcurve(ul.get()).get_int_cur().disc_info_of();
    discontinuity_info const &dv = as_intcurve(vl.get()).get_int_cur().disc_info_of();
    struct row {
        discontinuity_info const *d;
        int order;
        std::vector<double> want;
    } const rows[] = {{&du, 1, {}},     {&du, 2, {0.5}}, {&du, 3, {}},
                      {&dv, 1, {0.25}}, {&dv, 2, {}},    {&dv, 3, {0.75}}};
    for (row const &r : rows) {
        int n = -1;
        // The count starts at -1 so that a call that leaves it alone fails. The list holds the
        // values of exactly the order asked, not of lower ones too: v has 0.25 at order 1, yet
        // order 2 is empty. The count is asserted before vals is indexed.
        double const *vals = r.d->discontinuities(n, r.order);
        ASSERT_EQ(n, (int)r.want.size()) << r.order;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(vals[i], r.want[(size_t)i]);
    }
}

// A definition without approximation has no line: a bounded surface keeps a degenerate side.
TEST_F(ParIntCur, NoApproximationNoLine) {
    spline sp(new wave4_sur());
    EXPECT_EQ(sp.u_param_line(0.5), nullptr);
    EXPECT_EQ(sp.v_param_line(0.5), nullptr);
}

// ---------------------------------------------------------------- evaluation

TEST_F(ParIntCur, QuadrantOfEachDirectionAndSide) {
    using Q = evaluate_surface_quadrant;
    // The first half of a quadrant name is u, the second v. With the side above, u is above only
    // for du > 0 and v is above for dv >= 0; with the side below both answers are reversed. A zero
    // thus counts as falling in u but as rising in v: (1, 0) above gives above_above, (0, 1) above
    // gives below_above. With no side given the quadrant is unknown whatever the direction.
    struct row {
        double du, dv;
        evaluate_curve_side side;
        Q want;
    } const rows[] = {
        {1, 1, evaluate_curve_unknown, evaluate_surface_unknown},
        {-1, -1, evaluate_curve_unknown, evaluate_surface_unknown},
        {1, 1, evaluate_curve_above, evaluate_surface_above_above},
        {1, 0, evaluate_curve_above, evaluate_surface_above_above},
        {1, -1, evaluate_curve_above, evaluate_surface_above_below},
        {0, 1, evaluate_curve_above, evaluate_surface_below_above},
        {-1, 0, evaluate_curve_above, evaluate_surface_below_above},
        {-1, -1, evaluate_curve_above, evaluate_surface_below_below},
        {0, -1, evaluate_curve_above, evaluate_surface_below_below},
        {1, 1, evaluate_curve_below, evaluate_surface_below_below},
        {1, 0, evaluate_curve_below, evaluate_surface_below_below},
        {1, -1, evaluate_curve_below, evaluate_surface_below_above},
        {0, 0, evaluate_curve_below, evaluate_surface_above_below},
        {-1, 1, evaluate_curve_below, evaluate_surface_above_below},
        {-1, -1, evaluate_curve_below, evaluate_surface_above_above},
        {0, -1, evaluate_curve_below, evaluate_surface_above_above},
    };
    for (row const &r : rows)
        EXPECT_EQ(par_int_cur_quadrant(r.du, r.dv, r.side), r.want) << r.du << " " << r.dv << " " << r.side;
    // The quadrant reaches the surface: a line running up in u and down in v.
    spline sp(new wave4_sur(0.1));
    // Only the signs of the direction matter, here plus in u and minus in v. They are the same all
    // along a straight line, so the middle of the range serves as well as any parameter.
    bs2_curve line = bs2_curve_make_line(par_pos(0.2, 0.8), par_pos(0.8, 0.2), 0.0, NULL_REF);
    bs3_curve c3 = bs3_curve_make_line(position(0.2, 0.8, 0), position(0.8, 0.2, 0), 0.0, 1.0);
    // The tolerance must not be 0: the evaluation would then stay on the B-spline and
    // last_quadrant would keep an old value.
    held<par_int_cur> d(new par_int_cur(c3, 0.1, sp, line, 1));
    intcurve ic(d.d);
    interval r = ic.param_range();
    position P;
    vector D;
    vector *slots[1] = {&D};
    struct seen {
        evaluate_curve_side side;
        Q want;
    } const sides[] = {{evaluate_curve_above, evaluate_surface_above_below},
                       {evaluate_curve_below, evaluate_surface_below_above},
                       {evaluate_curve_unknown, evaluate_surface_unknown}};
    // The row with no side comes last because its answer is also the initial value of
    // last_quadrant; in first place it would pass without the surface having been asked.
    for (seen const &s : sides) {
        ic.evaluate(r.mid_pt(), P, slots, 1, s.side);
        EXPECT_EQ(last_quadrant, s.want) << s.side;
    }
}

// Fit tolerance 0: the B-spline alone, even where the surface is elsewhere.
TEST_F(ParIntCur, AnExactCurveEvaluatesOnItsBSplineAlone) {
    spline sp(new wave4_sur(0.1));
    // The B-spline lies at z = 5 and the wave within 0.1 of z = 0, so a point taken from the
    // surface could not be mistaken for one from the curve.
    bs3_curve c3 = bs3_curve_make_line(position(0, 0, 5), position(1, 0, 5), 0.0, 1.0);
    bs2_curve line = bs2_curve_make_line(par_pos(0.2, 0.5), par_pos(0.7, 0.5), 0.0, NULL_REF);
    held<par_int_cur> d(new par_int_cur(c3, 0.0, sp, line, 1));
    intcurve ic(d.d);
    interval r = ic.param_range();
    for (double f : {0.0, 0.5, 1.0}) {
        double t = r.interpolate(f);
        expect_near(ic.eval_position(t), bs3_curve_position(t, ic.cur()), 1e-14);
        EXPECT_NEAR(ic.eval_position(t).z(), 5.0, 1e-14);
    }
    EXPECT_EQ(ic.accurate_derivs(), bs3_curve_accurate_derivs(ic.cur()));
}

// A line of the wave on the second slot evaluates on the second surface and its pcurve.
TEST_F(ParIntCur, OnTheSecondSurface) {
    spline sp(new wave4_sur(0.2));
    plane pl(position(0, 0, 0), z_axis);
    bs3_curve c3 = bs3_curve_make_line(position(0.1, 0.5, 0), position(0.9, 0.5, 0), 0.0, 1.0);
    bs2_curve l2 = bs2_curve_make_line(par_pos(0.1, 0.5), par_pos(0.9, 0.5), 0.0, NULL_REF);
    // The final 0 selects the second slot, and the plane in the first has no pcurve at all. The
    // plane is at height 0, whereas the wave at (0.1, 0.5) is at 0.2 · sin(0.3) · sin(1), about
    // 0.05, so the wrong surface would show at once.
    held<par_int_cur> d(new par_int_cur(c3, 0.2, pl, sp, nullptr, l2, 0));
    intcurve ic(d.d);
    interval r = ic.param_range();
    for (double f : {0.0, 0.3, 1.0}) {
        double t = r.interpolate(f);
        // The (u, v) is read from the curve's own pcurve rather than computed from f, which keeps
        // the test independent of how that pcurve is parametrised.
        par_pos uv = bs2_curve_position(t, ic.pcur2());
        expect_near(ic.eval_position(t), wave4_sur::point(0.2, uv.u, uv.v), 1e-12);
    }
}

// ---------------------------------------------------------------- the fitter

namespace {

// The cylinder of radius 2 about z.
cone cylinder() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }

// A pcurve on s along the straight (u, v) line from a to b over [0, 1].
pcurve straight_pcurve(par_pos a, par_pos b, surface const &s) {
    bs2_curve c = bs2_curve_make_line(a, b, 0.0, NULL_REF);
    // After this t is the fraction of the way from a to b. The callers rely on it: they hand the
    // fitter intervals within [0, 1] and evaluate pcurve and fitted curve at the same t.
    bs2_curve_reparam(0.0, 1.0, c);
    return pcurve(c, 0.0, s);
}

}  // namespace

// A straight pcurve on a cylinder is a helix: the fit lies within its tolerance of the image.
TEST_F(ParIntCur, FitsAHelixOnACylinder) {
    cone cyl = cylinder();
    interval ur = cyl.param_range_u(), vr = cyl.param_range_v();
    (void)ur;
    ASSERT_TRUE(cyl.periodic_v());
    double const v0 = vr.start_pt();
    // On this cylinder u runs along the axis and v around it. Starting from v0, the line turns
    // through 2.8, less than half a period, while it climbs, so it does not cross the seam.
    pcurve pc = straight_pcurve(par_pos(-1.0, v0 + 0.2), par_pos(1.0, v0 + 3.0), cyl);
    double const tol = 1e-4;
    par_int_interp fitter(pc, 5, interval(0.0, 1.0), tol, 1);
    intcurve ic(fitter, NULL_REF);
    ASSERT_FALSE(ic.undef());
    EXPECT_STREQ(ic.type_name(), "parcur-intcurve");
    EXPECT_LE(ic.fitol(), tol);
    // The definition keeps its own copy of the pcurve's curve.
    ASSERT_NE(ic.pcur1(), nullptr);
    EXPECT_NE(ic.pcur1(), pc.cur());
    // A curve made from one pcurve fills only the first slot.
    EXPECT_EQ(ic.surf2(), nullptr);
    double z0 = 0.0, z1 = 0.0;
    for (int i = 0; i <= 50; ++i) {
        double t = i / 50.0;
        position want = cyl.eval_position(pc.eval_position(t));
        if (i == 0)
            z0 = want.z();
        if (i == 50)
            z1 = want.z();
        // On the cylinder: a helix.
        EXPECT_NEAR(sqrt(want.x() * want.x() + want.y() * want.y()), 2.0, 1e-12);
        // Two different demands: the B-spline may miss the image by the fit tolerance of 1e-4, but
        // the evaluated point comes from the surface at the pcurve's (u, v) and has to agree to
        // rounding.
        expect_near(bs3_curve_position(t, ic.cur()), want, tol, "approximation");
        expect_near(ic.eval_position(t), want, 1e-12, "exact point");
        EXPECT_NEAR(bs2_curve_position(t, ic.pcur1()).u, pc.eval_position(t).u, 1e-12);
    }
    // A curve of constant height would pass the radius check too; the rise between the two ends,
    // noted at i = 0 and i = 50, rules that out.
    EXPECT_GT(fabs(z1 - z0), 0.5);
}

// A line of constant height over one period is a circle, fitted as a periodic curve.
TEST_F(ParIntCur, FitsACircleAsAPeriodicCurve) {
    cone cyl = cylinder();
    interval vr = cyl.param_range_v();
    double const per = cyl.param_period_v();
    // The v values of the ends differ by one whole period, so their images on the cylinder
    // coincide and the fit can close.
    pcurve pc = straight_pcurve(par_pos(0.5, vr.start_pt()), par_pos(0.5, vr.start_pt() + per), cyl);
    double const tol = 1e-4;
    // A negative count asks for a periodic fit and its absolute value is the number of points: -7
    // gives npts() 7 and periodic() true.
    par_int_interp fitter(pc, -7, interval(0.0, 1.0), tol, 1);
    EXPECT_EQ(fitter.npts(), 7);
    EXPECT_TRUE(fitter.periodic());
    intcurve ic(fitter, NULL_REF);
    ASSERT_FALSE(ic.undef());
    EXPECT_TRUE(ic.periodic());
    // The height depends on u alone, so v = 0 gives the same z as any point of the circle.
    double const z = cyl.eval_position(par_pos(0.5, 0.0)).z();
    for (int i = 0; i <= 40; ++i) {
        double t = i / 40.0;
        position A = bs3_curve_position(t, ic.cur());
        EXPECT_NEAR(sqrt(A.x() * A.x() + A.y() * A.y()), 2.0, tol);
        EXPECT_NEAR(A.z(), z, tol);
    }
}

// Fewer than two points: the ends of the interval are sampled.
TEST_F(ParIntCur, AFitterOfOnePointSamplesBothEnds) {
    cone cyl = cylinder();
    pcurve pc = straight_pcurve(par_pos(-1.0, 0.2), par_pos(1.0, 2.0), cyl);
    // The sign makes no difference below two points: -1 also yields the two ends. They lie at
    // parameters 0.25 and 0.75, that is at (u, v) = (-0.5, 0.65) and (0.5, 1.55). The count is
    // asserted because points()[1] is read next.
    for (int n : {1, 0, -1}) {
        par_int_interp fitter(pc, n, interval(0.25, 0.75), 1e-6, 1);
        ASSERT_EQ(fitter.npts(), 2) << n;
        expect_near(fitter.points()[0], cyl.eval_position(pc.eval_position(0.25)), 1e-14);
        expect_near(fitter.points()[1], cyl.eval_position(pc.eval_position(0.75)), 1e-14);
    }
}

// The true point of a point near the image; beyond an end, the end it passed.
TEST_F(ParIntCur, TruePointStaysAtTheEndItPassed) {
    spline flat(splsur_test::flat_square());
    pcurve pc = straight_pcurve(par_pos(0.0, 0.5), par_pos(1.0, 0.5), flat);
    par_int_interp fitter(pc, 3, interval(0.0, 1.0), 1e-6, 1);
    // The image is the segment (t, 0.5, 0) for t in [0, 1]. The foot of (1.3, 0.5, 0) on the
    // prolonged line would be at t = 1.3, outside the interval, so the answer is held at t = 1;
    // the second row does the same at 0. In the third the distance 1e-7 is under the tolerance,
    // yet the point returned is the image's, with z = 0, not the one given.
    struct row {
        double start;  // the parameter the search starts from
        position X;
        position want;
    } const rows[] = {
        {0.9, position(1.3, 0.5, 0.0), position(1.0, 0.5, 0.0)},
        {0.1, position(-0.3, 0.5, 0.0), position(0.0, 0.5, 0.0)},
        // Already within the tolerance: the image at the given parameter at once.
        {0.4, position(0.4, 0.5, 1e-7), position(0.4, 0.5, 0.0)},
    };
    for (row const &r : rows) {
        // Only param and point go in; true_point fills the direction and magnitude and overwrites
        // the point. The image moves from x = 0 to x = 1 over a unit of parameter, hence magnitude
        // 1 along x.
        point_data pt;
        pt.param = r.start;
        pt.point = r.X;
        fitter.true_point(1e-6, pt);
        expect_near(pt.point, r.want, 1e-9, "true point");
        EXPECT_EQ(pt.magnitude, 1.0);
        expect_near(vector(pt.direction), vector(1, 0, 0), 1e-12, "direction");
    }
}

// ---------------------------------------------------------------- saved forms

namespace {

// The wrapping changed twice: braces and the type's id from 104, the id alone at 103, the bare
// fields before. The closing brace follows the body directly, so the body has to end with its own
// separator.
std::string framed(int v, char const *id, std::string const &body) {
    if (v >= 104)
        return std::string("{ ") + id + " " + body + "} ";
    if (v >= 103)
        return std::string(id) + " " + body;
    return body;
}

// The base fields with the slots as given, as their own writers write them.
std::string fields_text(int v, bs3_curve cur, double fitol, surface const *s1, surface const *s2, bs2_curve p1,
                        bs2_curve p2, bool whole) {
    // The order of the pieces and the places of the newlines are the format itself: curve and
    // tolerance share a line, then each surface and each pcurve has one. The flag whole has an
    // effect only from 107 on, where the range is added, and from 300 the discontinuities too; 200
    // therefore has the range but no discontinuities.
    std::string nl = saved_text(v, [] { write_newline(1); });
    std::string t = saved_text(v, [&] { bs3_curve_save(cur); });
    t += saved_text(v, [&] { write_real(fitol); }) + nl;
    t += saved_text(v, [&] { save_surface(s1); }) + nl;
    t += saved_text(v, [&] { save_surface(s2); }) + nl;
    t += saved_text(v, [&] { bs2_curve_save(p1); }) + nl;
    t += saved_text(v, [&] { bs2_curve_save(p2); }) + nl;
    if (whole && v >= 107)
        t += saved_text(v, [&] { write_interval(unbounded_interval()); });
    if (whole && v >= 300) {
        discontinuity_info none;
        t += nl + saved_text(v, [&] { none.save(); });
    }
    return t;
}

// Before 103 the text carries no id, so the name to restore has to be supplied; from 103 on it is
// read from the text. The reference is taken before the table is emptied and passes to the caller,
// who must give it back. A failed read leaves null.
int_cur *read_back(int v) {
    subtype_object *volatile got = nullptr;
    EXPECT_EQ(trapped([&] {
                  init_subtype_io_table();
                  got = dispatch_restore_subtype("cur", v < 103 ? "surfintcur" : nullptr, 0);
                  if (got)
                      got->add_ref();
                  empty_subtype_io_table();
              }),
              0);
    return static_cast<int_cur *>((subtype_object *)got);
}

// Gives back the reference from read_back when the scope ends, also when an assertion or continue
// leaves the round early. Null is allowed; a copy would release the same reference twice.
struct released {
    int_cur *d;
    ~released() {
        if (d)
            d->remove_ref();
    }
};

}  // namespace

TEST_F(ParIntCur, SavedFormsAcrossVersions) {
    plane a(position(0, 0, 0), z_axis);
    spline b(splsur_test::flat_square());
    int const old_par = intcur_error("OLD_PAR_CUR"), old_par2 = intcur_error("OLD_PAR2_CUR");
    for (int on1 = 1; on1 >= 0; --on1)
        for (int v : {300, 200, 108, 105, 104, 103, 102}) {
            // The warnings are reset in each round because the counts checked below are exact, 0
            // or 1 for this one save.
            init_warnings();
            bs3_curve cur = bs3_curve_make_line(position(0.1, 0.5, 0), position(0.9, 0.5, 0), 0.0, 1.0);
            bs2_curve p = bs2_curve_make_line(par_pos(0.1, 0.5), par_pos(0.9, 0.5), 0.0, NULL_REF);
            bs2_curve_reparam(0.0, 1.0, p);
            // The spline and its pcurve always go together: first slot when on1 is 1, second when
            // it is 0, with the plane in the other slot and no pcurve on it.
            held<par_int_cur> d(on1 ? new par_int_cur(cur, 1e-3, b, a, p, nullptr, 1)
                                    : new par_int_cur(cur, 1e-3, a, b, nullptr, p, 0));
            intcurve holder(d.d);
            surface const *s1 = d->surf1(), *s2 = d->surf2();
            bs2_curve q1 = d->pcur1(), q2 = d->pcur2();
            std::string body;
            // Three ways to tell which surface carries the curve. From 105 a flag follows the
            // fields. At 103 and 104 there is none, so a curve on the second surface is written
            // with its slots exchanged and the carrier first. Before 103 only the carrier and its
            // pcurve are written, in their own slots, and the others are null.
            if (v >= 105)
                body = fields_text(v, holder.cur(), 1e-3, s1, s2, q1, q2, true) +
                       saved_text(v, [&] { write_logical(on1, 200, "surf2", "surf1"); });
            else if (v >= 103)
                body = on1 ? fields_text(v, holder.cur(), 1e-3, s1, s2, q1, q2, true)
                           : fields_text(v, holder.cur(), 1e-3, s2, s1, q2, q1, false);
            else
                body = fields_text(v, holder.cur(), 1e-3, on1 ? s1 : nullptr, on1 ? nullptr : s2, on1 ? q1 : nullptr,
                                   on1 ? nullptr : q2, false);
            set_versions(v);
            text_file f;
            init_subtype_io_table();
            // The fields alone are written for the oldest versions, since save() would add the id
            // that framed() leaves out there.
            if (v >= 103)
                d->save();
            else
                d->save_data();
            empty_subtype_io_table();
            std::string text = f.bytes();
            EXPECT_EQ(text, framed(v, "parcur", body)) << v << " on1 " << on1;
            // Exchanging the slots at 103 and 104 is reported once, and only for a curve on the
            // second surface; writing the form before 103 is reported for either slot.
            EXPECT_EQ(warnings_of(old_par2), v >= 103 && v < 105 && !on1 ? 1 : 0) << v;
            EXPECT_EQ(warnings_of(old_par), v < 103 ? 1 : 0) << v;

            released back{read_back(v)};
            ASSERT_NE(back.d, nullptr) << v;
            intcurve again(back.d);
            EXPECT_TRUE(bs3_curve_same(again.cur(), holder.cur(), 0.0)) << v;
            if (v < 103) {
                // Readers of that age know it as a curve on a surface.
                EXPECT_STREQ(back.d->type_name(), "surfcur") << v;
                // The object is no par_int_cur here, so the cast below must not be reached.
                continue;
            }
            ASSERT_STREQ(back.d->type_name(), "parcur") << v;
            par_int_cur *r = static_cast<par_int_cur *>(back.d);
            EXPECT_TRUE(r->safe_range_of().infinite());
            // With the flag saved, the curve comes back equal, slot included. From the older forms
            // it is always on surface 1, and equality is not asked because the slots may have been
            // exchanged.
            if (v >= 105) {
                EXPECT_TRUE(*r == *d) << v;
                EXPECT_EQ(r->on_surf1(), on1);
            } else {
                EXPECT_EQ(r->on_surf1(), 1);
            }
            // Evaluates on the spline, whichever slot it was saved in.
            ASSERT_NE(r->on_surface(), nullptr) << v;
            EXPECT_TRUE(*r->on_surface() == b) << v << " on1 " << on1;
            expect_near(again.eval_position(0.5), position(0.5, 0.5, 0.0), 1e-12);
        }
}

// Traces go to the debug module "curve"; the debug output names the surface projected to.
TEST_F(ParIntCur, TracesAndDebugOutput) {
    spline sp(new wave4_sur(0.1));
    curve_ptr line(sp.u_param_line(0.4));
    ASSERT_NE(line, nullptr);
    int_cur const &def = as_intcurve(line.get()).get_int_cur();
    // Runs one evaluation with the module's level raised and returns what was traced. The debug
    // file and the level are global, so both are put back before the temporary file goes;
    // otherwise later tests would trace into it.
    auto traced = [&](module_debug &m, unsigned level) {
        return written([&](FILE *fp) {
            FILE *old = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            m.level = level;
            position P;
            vector d1, d2;
            vector *slots[2] = {&d1, &d2};
            def.evaluate(0.5, P, slots, 2);
            m.level = 0;
            set_debug_file_ptr(old);
        });
    };
    std::string text = traced(curve_module_header, 30);
    for (char const *want : {"\n\t\t\tpar_int_cur:evaluate() at param ", "  nd = 2\n", "\t\t\tfitol = ", "par_intcur pos  (",
                             "C'(t)  (", "C''(t)  ("})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Two derivatives were asked for, so no line for a third may appear. The same evaluation must
    // also stay silent when only the other module is raised, even at a higher level.
    EXPECT_EQ(text.find("C'''(t)"), std::string::npos);
    EXPECT_EQ(traced(intcur_module_header, 40), "");
    std::string dbg = written([&](FILE *fp) { def.debug("", 1, fp); });
    // An rfind limited to position 0 tests that the text begins with the heading, not merely that
    // it contains it.
    EXPECT_EQ(dbg.rfind("parameter-space curve\n", 0), 0u) << dbg;
    EXPECT_NE(dbg.find("\nprojecting to surface 1"), std::string::npos) << dbg;
}
