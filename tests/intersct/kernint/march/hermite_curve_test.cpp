/*
 * Checks make_hermite_curve, which turns the points of a traced curve into one smooth curve and
 * leaves its record in obri_ssi(), or leaves null there if the curve is too small. A test traces
 * points with trace_arc on a sphere or trace_line on a plane, may then change magnitudes, add a
 * terminator or prescribe an end, and only after that makes the curve. The two magnitudes of a
 * span, lambda_start and lambda_end, are kept in the point at its far end, so loops over spans
 * begin at the second point.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/kernint/march/traced_arc.h"

namespace {
double const pi = 3.1415926535898;
// The latitude where height_fn's default h of 0.5 cuts the unit sphere, since sin(pi/6) = 0.5. The
// circle there has radius cos(lat), about 0.866.
double const lat = pi / 6;

using HermiteCurve = CrossingsTest;

// The list functions return the base type, while the magnitudes and sfval() are on the derived
// one. The cast is unchecked, so p must really be an SFN_CURVE_POINT.
SFN_CURVE_POINT *pt(FN2_CURVE_POINT *p) { return static_cast<SFN_CURVE_POINT *>(p); }

par_box patch() { return par_box(interval(0.1, 1.3), interval(-1.0, 1.5)); }

// f = -y on the plane z = 0: its zero set is the x axis, traced along +x.
class line_fn : public height_fn {
public:
    int reverse = 0;
    using height_fn::height_fn;
    int evaluate_surf_fval(SURF_FVAL &v) override {
        ++evaluations;
        // fu = 0 and fv = -1, so the curve direction (-fv, fu) is (1, 0), which is +x. With f = +y
        // it would be traced along -x.
        v.set_values(-v.base().uv().v, 0, -1, 0, 0, 0, v.uv());
        return 1;
    }
    int reverse_curves() override { return reverse; }
};

// Points along the x axis from x0 to x1, traced as the tracer does.
SFN_CURVE *trace_line(line_fn &f, double x0, double x1, int n) {
    // n must be at least 2, because the spacing divides by n - 1. For x0 = 0, x1 = 1 and n = 5 the
    // points lie 0.25 apart.
    f.start_new_curve();
    SFN_CURVE *c = f.current_sfn_curve();
    std::unique_ptr<FVAL_2V> prev;
    for (int i = 0; i < n; ++i) {
        SURF_FVAL &w = f.surf_fval();
        w.overwrite_svec(par_pos(x0 + (x1 - x0) * i / (n - 1), 0));
        // surf_fval() gives the function's one working value, which the next round overwrites, so
        // a copy is kept to serve as the start of the next step.
        std::unique_ptr<FVAL_2V> cur(w.copy());
        // The first point has no step behind it. For later points the step is judged before the
        // point is added.
        if (prev) {
            STEP s(*prev, *cur, 0);
            f.judge_step(s);
        }
        f.add_curve_point(f.make_curve_point(*cur, cur->tangent()), 1);
        prev = std::move(cur);
    }
    return c;
}

// A terminator on the line at x with its one branch along +x.
TERMINATOR *line_terminator(line_fn &f, double x) {
    SURF_FVAL &w = f.surf_fval();
    w.overwrite_svec(par_pos(x, 0));
    par_dir d(1, 0);
    int made = 0;
    return f.add_terminator(w, 0, made, 1, &d);
}

double deriv_len(curve const &c, double t) { return c.eval_deriv(t).len(); }
}  // namespace

TEST_F(HermiteCurve, CoincidentPointMidCurveIsDroppedWithFreshMagnitudes) {
    owned_patch p(unit_sphere(), patch());
    height_fn f(p.bs.get());
    SFN_CURVE *c = trace_arc(f, -0.4, 0.4, 9);
    // A second point at the place of the fifth, carrying magnitudes no step would give.
    FN2_CURVE_POINT *fifth = c->start();
    // Four moves from the first of nine points lead to the fifth, at longitude 0.
    for (int i = 0; i < 4; ++i)
        fifth = fifth->next();
    SFN_CURVE_POINT *dup = pt(f.make_curve_point(fifth->fval(), fifth->duv()));
    dup->lambda_start = dup->lambda_end = 77;
    // Both points carry the false value, so whichever of the two is dropped, the one that stays
    // shows whether its magnitudes were worked out afresh.
    pt(fifth)->lambda_start = pt(fifth)->lambda_end = 77;
    c->insert(fifth, dup);
    ASSERT_EQ(point_count(*c), 10);
    f.make_hermite_curve(*c, nullptr, nullptr);
    EXPECT_EQ(point_count(*c), 9);
    ASSERT_NE(c->obri_ssi(), nullptr);
    // Every span's magnitudes are about its arc length again.
    double arc = 0.1 * cos(lat);
    for (SFN_CURVE_POINT *q = pt(c->start())->next_point(); q; q = q->next_point()) {
        EXPECT_NEAR(q->lambda_start, arc, 0.01 * arc);
        EXPECT_NEAR(q->lambda_end, arc, 0.01 * arc);
    }
}

// The same arc is traced once from each end. Both lists must come out in curve order, with
// lambda_start at the end of the span that the curve reaches first; if a backward trace exchanged
// the two, the changing curvature would show it.
TEST_F(HermiteCurve, BackwardSpansKeepTheirMagnitudesInCurveOrder) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-2.0, 1.5)));
    height_fn f(p.bs.get());
    // An arc whose curvature changes along it, so that the two ends of each span differ.
    SFN_CURVE *fw = trace_arc(f, -1.5, 1.2, 7, false, 0.3);
    SFN_CURVE *bw = trace_arc(f, -1.5, 1.2, 7, true, 0.3);
    // Equal counts make sure that the paired loop below reaches the end of both lists together.
    ASSERT_EQ(point_count(*fw), 7);
    ASSERT_EQ(point_count(*bw), 7);
    SFN_CURVE_POINT *a = pt(fw->start())->next_point(), *b = pt(bw->start())->next_point();
    for (; a && b; a = a->next_point(), b = b->next_point()) {
        EXPECT_NEAR(a->lambda_start, b->lambda_start, 1e-6 * a->lambda_start);
        EXPECT_NEAR(a->lambda_end, b->lambda_end, 1e-6 * a->lambda_end);
        EXPECT_LT((a->sfval().P() - b->sfval().P()).len(), 1e-12);
    }
}

TEST_F(HermiteCurve, ClosedCurveWithMatchingEndsIsPeriodicWithBalancedEnds) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-pi, pi)));
    height_fn f(p.bs.get());
    SFN_CURVE *c = trace_arc(f, -pi, pi, 14);
    // Unbalance the ends.
    pt(c->end())->lambda_end *= 1.3;
    f.make_hermite_curve(*c, nullptr, nullptr);
    ASSERT_NE(c->obri_ssi(), nullptr);
    curve const &cu = *c->obri_ssi()->int_curve;
    EXPECT_TRUE(cu.periodic());
    interval r = cu.param_range();
    EXPECT_NEAR(deriv_len(cu, r.start_pt()), deriv_len(cu, r.end_pt()), 1e-6 * deriv_len(cu, r.start_pt()));
    // Within a span the speed changes by the factor lambda_end / lambda_start, and at a joint it
    // stays the same. The product R over the spans is therefore the end speed divided by the start
    // speed, and a periodic curve needs R = 1.
    double R = 1;
    for (SFN_CURVE_POINT *q = pt(c->start())->next_point(); q; q = q->next_point())
        R *= q->lambda_end / q->lambda_start;
    EXPECT_NEAR(R, 1.0, 1e-6);
}

TEST_F(HermiteCurve, StraightBridgeToATerminatorHasControlPointsAtThirds) {
    owned_patch p(new plane(position(0, 0, 0), unit_vector(0, 0, 1)), par_box(interval(-2, 2), interval(-1, 1)));
    line_fn f(p.bs.get());
    SFN_CURVE *c = trace_line(f, 0.0, 1.0, 5);
    TERMINATOR *t = line_terminator(f, 1.5);
    ASSERT_NE(t, nullptr);
    f.make_hermite_curve(*c, nullptr, t);
    ASSERT_NE(c->obri_ssi(), nullptr);
    intcurve const &ic = static_cast<intcurve const &>(*c->obri_ssi()->int_curve);
    int degree, rational, form, n, nk;
    position *ctrl;
    double *w, *knots;
    bs3_curve_to_array(ic.cur(), degree, rational, form, n, ctrl, w, nk, knots);
    ASSERT_GE(n, 3);
    // The bridge runs from the last traced point at 1.0 to the terminator at 1.5. Its inner
    // control points lie at thirds of that 0.5, about 1.1667 and 1.3333, and the last is the
    // terminator itself.
    double const want[3] = {1.0 + 0.5 / 3, 1.0 + 1.0 / 3, 1.5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ctrl[n - 3 + k].x(), want[k], 1e-12) << k;
        EXPECT_NEAR(ctrl[n - 3 + k].y(), 0.0, 1e-12) << k;
    }
    // The arrays filled by bs3_curve_to_array belong to the caller.
    delete[] ctrl;
    delete[] w;
    delete[] knots;
    // The record ends at the terminator's term; the bridge lies outside the safe range.
    EXPECT_NE(c->obri_ssi()->end_term, nullptr);
    interval safe = ic.safe_range();
    // Only the far end has a terminator, so the safe range is cut off above and left open below.
    EXPECT_TRUE(safe.bounded_above());
    EXPECT_FALSE(safe.bounded_below());
    EXPECT_LT(safe.end_pt(), ic.param_range().end_pt());
}

TEST_F(HermiteCurve, TerminatorAndBlackHoleSpansOnStraightData) {
    position nearP, nearS;
    struct Case {
        char const *what;
        bool black_hole;
        position P, S;
        unit_vector v, w;
        vector K;
        double lambda;
        position want_P, want_S;
    } const cases[] = {
        {"parallel ends, straight", false, position(0, 0, 0), position(3, 0, 0), unit_vector(1, 0, 0),
         unit_vector(1, 0, 0), vector(0, 0, 0), 3.0, position(1, 0, 0), position(2, 0, 0)},
        {"unset curvature counts as straight", false, position(1, 1, 1), position(1, 1, 4), unit_vector(0, 0, 1),
         unit_vector(0, 0, 1), vector(null, null, null), 3.0, position(1, 1, 2), position(1, 1, 3)},
        {"right angle, straight", false, position(0, 0, 0), position(1, 1, 0), unit_vector(1, 0, 0),
         unit_vector(0, 1, 0), vector(0, 0, 0), 1.5, position(0.5, 0, 0), position(1, 0, 0)},
        {"black hole in the tangent plane", true, position(0, 0, 0), position(3, 0, 0), unit_vector(1, 0, 0),
         unit_vector(0, 0, 1), vector(0, 0, 0), 3.0, position(1, 0, 0), position(2, 0, 0)},
    };
    for (Case const &c : cases) {
        // The two functions take K and w in opposite orders. In the black hole case w is
        // perpendicular to the chord, whereas in the terminator cases it is the direction of
        // arrival at S.
        double l = c.black_hole ? SFN_black_hole_span(c.P, c.v, c.S, c.K, c.w, nearP, nearS)
                                : SFN_terminator_span(c.P, c.v, c.S, c.w, c.K, nearP, nearS);
        // The magnitude is three times the distance from P to nearP. In the right-angle case nearS
        // is (1, 0, 0), where the two end tangents meet, and nearP is halfway there, so the
        // magnitude is 3 * 0.5 = 1.5 and the curve leaves P without curvature.
        EXPECT_NEAR(l, c.lambda, 1e-12) << c.what;
        EXPECT_LT((nearP - c.want_P).len(), 1e-12) << c.what;
        EXPECT_LT((nearS - c.want_S).len(), 1e-12) << c.what;
    }
}

TEST_F(HermiteCurve, PrescribedEndsGiveTheirParametersAndSpeeds) {
    owned_patch p(unit_sphere(), patch());
    struct Case {
        char const *what;
        bool at_start;
        double param, speed;
    } const cases[] = {{"start 2, speed 4", true, 2.0, 4.0}, {"end 5, speed 3", false, 5.0, 3.0}};
    for (Case const &c : cases) {
        // A new function for each case, so that an end prescribed in one case is not still set in
        // the next.
        height_fn f(p.bs.get());
        SFN_CURVE *a = trace_arc(f, -0.6, 0.7, 8);
        position const first = pt(a->start())->sfval().P(), last = pt(a->end())->sfval().P();
        if (c.at_start)
            f.set_start_data(c.param, first, c.speed);
        else
            f.set_end_data(c.param, last, c.speed);
        f.make_hermite_curve(*a, nullptr, nullptr);
        ASSERT_NE(a->obri_ssi(), nullptr) << c.what;
        curve const &cu = *a->obri_ssi()->int_curve;
        interval r = cu.param_range();
        // Computed after the curve is made, so that R is taken from the magnitudes as
        // make_hermite_curve left them.
        double R = 1;
        for (SFN_CURVE_POINT *q = pt(a->start())->next_point(); q; q = q->next_point())
            R *= q->lambda_end / q->lambda_start;
        if (c.at_start) {
            EXPECT_NEAR(r.start_pt(), c.param, 1e-12) << c.what;
            EXPECT_NEAR(deriv_len(cu, r.start_pt()), c.speed, 1e-9) << c.what;
        } else {
            EXPECT_NEAR(r.end_pt(), c.param, 1e-12) << c.what;
            EXPECT_NEAR(deriv_len(cu, r.end_pt()), c.speed, 1e-9) << c.what;
            // The end speed is R times the start speed, so prescribing 3 at the end leaves 3 / R
            // at the start.
            EXPECT_NEAR(deriv_len(cu, r.start_pt()), c.speed / R, 1e-9) << c.what;
        }
    }
}

TEST_F(HermiteCurve, FitToleranceFollowsTheFitError) {
    owned_patch p(unit_sphere(), patch());
    struct Case {
        // The small error is widened by a tenth, from 0.002 to 0.0022, while 1000 comes through
        // unchanged and not as 1100.
        double error, tol;
    } const cases[] = {{1000, 1000}, {0.002, 0.0022}};
    for (Case const &c : cases) {
        height_fn f(p.bs.get());
        SFN_CURVE *a = trace_arc(f, -0.6, 0.7, 8);
        // Written after tracing, so it replaces whatever error the trace itself left there.
        a->fit_error() = c.error;
        f.make_hermite_curve(*a, nullptr, nullptr);
        ASSERT_NE(a->obri_ssi(), nullptr);
        intcurve const &ic = static_cast<intcurve const &>(*a->obri_ssi()->int_curve);
        EXPECT_DOUBLE_EQ(ic.fitol(), c.tol) << c.error;
    }
}

TEST_F(HermiteCurve, ReversingFunctionReversesGeometryTermsAndSafeRange) {
    owned_patch p(new plane(position(0, 0, 0), unit_vector(0, 0, 1)), par_box(interval(-2, 2), interval(-1, 1)));
    surf_surf_int *made[2] = {nullptr, nullptr};
    // Kept outside the loop so that both functions outlive it, since the records compared below
    // were reached through their curves.
    std::unique_ptr<line_fn> fns[2];
    for (int rev = 0; rev < 2; ++rev) {
        fns[rev].reset(new line_fn(p.bs.get()));
        line_fn &f = *fns[rev];
        f.reverse = rev;
        // At -0.5 the terminator lies before the first traced point at 0, so it is passed as the
        // start terminator in both rounds, and reversal alone moves it to the other end.
        TERMINATOR *t = line_terminator(f, -0.5);
        SFN_CURVE *c = trace_line(f, 0.0, 1.0, 5);
        f.make_hermite_curve(*c, t, nullptr);
        made[rev] = c->obri_ssi();
        ASSERT_NE(made[rev], nullptr) << rev;
    }
    curve const &a = *made[0]->int_curve, &b = *made[1]->int_curve;
    interval ra = a.param_range(), rb = b.param_range();
    // Reversing a curve replaces t by -t, so a range from a to b becomes one from -b to -a.
    EXPECT_NEAR(rb.start_pt(), -ra.end_pt(), 1e-12);
    EXPECT_NEAR(rb.end_pt(), -ra.start_pt(), 1e-12);
    for (int i = 0; i <= 6; ++i) {
        double s = i / 6.0;
        position pa = a.eval_position(ra.start_pt() + s * ra.length());
        // The second curve is walked from its end, so that equal s means the same place on both.
        position pb = b.eval_position(rb.end_pt() - s * rb.length());
        EXPECT_LT((pa - pb).len(), 1e-12) << s;
    }
    // The terminator's term is the start of one and the end of the other.
    ASSERT_NE(made[0]->start_term, nullptr);
    EXPECT_EQ(made[0]->end_term, nullptr);
    ASSERT_NE(made[1]->end_term, nullptr);
    EXPECT_EQ(made[1]->start_term, nullptr);
    EXPECT_LT((made[0]->start_term->point - made[1]->end_term->point).len(), 1e-12);
    // The bridge to the terminator is left out of the safe range. It lies at the start of the
    // first curve, which is bounded below, and at the end of the reversed one, which is bounded
    // above.
    interval sa = static_cast<intcurve const &>(a).safe_range(), sb = static_cast<intcurve const &>(b).safe_range();
    EXPECT_TRUE(sa.bounded_below() && !sa.bounded_above());
    EXPECT_TRUE(sb.bounded_above() && !sb.bounded_below());
    EXPECT_NEAR(sb.end_pt(), -sa.start_pt(), 1e-12);
}

TEST_F(HermiteCurve, ReversingFunctionExchangesTheParameterCurves) {
    owned_patch p(spline_sphere_zone(0.1, 1.3), par_box(interval(0.1, 1.3), interval(0, 2 * pi)));
    // Records which parameter curves reach the curve maker.
    struct seen_fn : height_fn {
        int reverse = 0;
        bool got0 = false, got1 = false;
        using height_fn::height_fn;
        int reverse_curves() override { return reverse; }
        intcurve *make_nt_intcurve(bs3_curve b, double t, bs2_curve &p0, bs2_curve &p1, interval r) override {
            // Noted before the base call, which takes both by reference and could change them.
            got0 = p0 != nullptr;
            got1 = p1 != nullptr;
            return height_fn::make_nt_intcurve(b, t, p0, p1, r);
        }
    };
    for (int rev = 0; rev < 2; ++rev) {
        seen_fn f(p.bs.get());
        f.reverse = rev;
        SFN_CURVE *c = trace_arc(f, 0.5, 2.0, 6);
        f.make_hermite_curve(*c, nullptr, nullptr);
        ASSERT_NE(c->obri_ssi(), nullptr) << rev;
        // Unreversed, the parameter curve on the base surface arrives in the first place and the
        // second is null; reversed, they change places.
        EXPECT_EQ(f.got0, rev == 0) << rev;
        EXPECT_EQ(f.got1, rev == 1) << rev;
    }
}

TEST_F(HermiteCurve, TooSmallCurveIsAnIsolatedPointOnlyWithoutTerminators) {
    owned_patch p(new plane(position(0, 0, 0), unit_vector(0, 0, 1)), par_box(interval(-2, 2), interval(-1, 1)));
    struct Case {
        char const *what;
        bool terminator;
        int isolated;
    } const cases[] = {{"no terminators", false, 1}, {"with a terminator", true, 0}};
    for (Case const &c : cases) {
        line_fn f(p.bs.get());
        // Two points 4e-7 apart, and even with the bridge to the terminator the whole length is
        // only 6e-7. No curve is made in either case.
        SFN_CURVE *a = trace_line(f, 0.3, 0.3 + 4e-7, 2);
        TERMINATOR *t = c.terminator ? line_terminator(f, 0.3 + 6e-7) : nullptr;
        f.make_hermite_curve(*a, nullptr, t);
        EXPECT_EQ(a->obri_ssi(), nullptr) << c.what;
        int n = 0;
        for (HELP_POINT *h = f.isolated_points(); h; h = h->next())
            ++n;
        // Without a terminator the place survives as one isolated point. With one, no isolated
        // point is added beside it.
        EXPECT_EQ(n, c.isolated) << c.what;
    }
}

TEST_F(HermiteCurve, BothEndsPrescribedAreBalancedToTheirSpeeds) {
    owned_patch p(unit_sphere(), patch());
    height_fn f(p.bs.get());
    SFN_CURVE *a = trace_arc(f, -0.6, 0.7, 8);
    // Speeds 2 at the start and 3 at the end can both hold only if the product of lambda_end /
    // lambda_start over the spans is 3 / 2 = 1.5, so the magnitudes have to be adjusted to that.
    f.set_start_data(1.0, pt(a->start())->sfval().P(), 2.0);
    f.set_end_data(9.0, pt(a->end())->sfval().P(), 3.0);
    f.make_hermite_curve(*a, nullptr, nullptr);
    ASSERT_NE(a->obri_ssi(), nullptr);
    curve const &cu = *a->obri_ssi()->int_curve;
    interval r = cu.param_range();
    EXPECT_NEAR(r.start_pt(), 1.0, 1e-12);
    EXPECT_NEAR(deriv_len(cu, r.start_pt()), 2.0, 1e-9);
    // The end speed follows from the balanced magnitudes: its ratio to the start's is met.
    EXPECT_NEAR(deriv_len(cu, r.end_pt()) / deriv_len(cu, r.start_pt()), 1.5, 1e-3);
}
