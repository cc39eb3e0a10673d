// The skin surface's operations: shifts, splits, copies, comparison, transforms, parameter
// inversion, periodic reduction, parameter lines, the registrations and the approximation's
// values.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

namespace {

using namespace skin_surface_test;

class SkinOperationsTest : public SplsurTest {};

skin_spl_sur const *as_skin(spline const &s) { return dynamic_cast<skin_spl_sur const *>(s.get_spl_sur()); }

spline f3_skin(int arc = 0) {
    sections s = f3();
    double knots[3] = {0, 1, 3};
    return spline(new skin_spl_sur(arc, 3, s.data(), knots));
}

TEST_F(SkinOperationsTest, RegistrationsOfTheModuleTheOptionAndTheRecord) {
    char const *const idents[5] = {"BAD_UV_VALUE", "G1_DISCONT_LOFT", "BAD_LOFT_DIR", "BAD_UV_SKIN_DIR",
                                   "BAD_UV_LOFT_DIR"};
    char const *const texts[5] = {
        "Skin Evaluator called with Bad UV values",
        "Lofting G1 discontinuous sections, result will have gaps at vertices",
        "Lofting Bad loft take off direction found, perpendicular option was used to create the loft",
        "Surface U and V are in the same or opposite direction.",
        "Surface U and V are in the same or opposite direction.",
    };
    int const first = skin_error(idents[0]);
    ASSERT_NE(first, 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(idents[i]);
        EXPECT_EQ(skin_error(idents[i]), first + i);
        EXPECT_STREQ(find_err_mess(skin_error(idents[i])), texts[i]);
    }
    option_header *o = find_option("regen_skin_approx");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->on(), 0);
    EXPECT_NE(search_subtype_table("skinsur"), nullptr);
    spline k = f3_skin();
    EXPECT_STREQ(k.get_spl_sur()->type_name(), "skinsur");
    EXPECT_EQ(k.get_spl_sur()->type(), skin_spl_sur::id());
    EXPECT_EQ(k.get_spl_sur()->accurate_derivs(), 2);
}

TEST_F(SkinOperationsTest, ShiftsMoveTheKnotsOrTheApproximationAlone) {
    spline k = f3_skin();
    skin_spl_sur *s = const_cast<skin_spl_sur *>(as_skin(k));
    s->shift_v(2.5);
    double const *kn = s->get_v_knots();
    EXPECT_EQ(kn[0], 2.5);
    EXPECT_EQ(kn[1], 3.5);
    EXPECT_EQ(kn[2], 5.5);
    EXPECT_EQ(s->param_range_v().start_pt(), 2.5);
    expect_same_point(s->eval_position(par_pos(0.5, 4.0)), position(1, 1.5, 0), 1e-12);
    s->shift_u(1.0);
    EXPECT_EQ(s->get_v_knots()[1], 3.5);
    EXPECT_EQ(s->param_range_u().start_pt(), 1.0);
    // The skin itself did not move in u.
    expect_same_point(s->eval_position(par_pos(0.5, 4.0)), position(1, 1.5, 0), 1e-12);
}

// In either direction each piece keeps every section, spans its side of the split in that
// direction and the whole range in the other, and lies on the plane x = 2u, y = v that the
// sections sweep.
TEST_F(SkinOperationsTest, SplitPiecesKeepEverySection) {
    struct split_case {
        int in_u;
        double at, lo, hi;
    };
    for (split_case const &c : {split_case{1, 0.4, 0.0, 1.0}, split_case{0, 1.5, 0.0, 3.0}}) {
        SCOPED_TRACE(c.in_u ? "split in u" : "split in v");
        spline k = f3_skin();
        skin_spl_sur *s = const_cast<skin_spl_sur *>(as_skin(k));
        spl_sur *pieces[2] = {nullptr, nullptr};
        if (c.in_u)
            s->split_u(c.at, pieces);
        else
            s->split_v(c.at, pieces);
        ASSERT_NE(pieces[0], nullptr);
        ASSERT_NE(pieces[1], nullptr);
        spline p0(pieces[0] == s ? static_cast<spl_sur *>(s->copy()) : pieces[0]);
        spline p1(pieces[1] == s ? static_cast<spl_sur *>(s->copy()) : pieces[1]);
        struct piece_case {
            spl_sur const *p;
            double a, b;
        };
        piece_case const both[2] = {{p0.get_spl_sur(), c.lo, c.at}, {p1.get_spl_sur(), c.at, c.hi}};
        for (piece_case const &q : both) {
            skin_spl_sur const *m = dynamic_cast<skin_spl_sur const *>(q.p);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->get_num_curves(), 3);
            interval const split = c.in_u ? m->param_range_u() : m->param_range_v();
            interval const whole = c.in_u ? m->param_range_v() : m->param_range_u();
            EXPECT_NEAR(split.start_pt(), q.a, 1e-12);
            EXPECT_NEAR(split.end_pt(), q.b, 1e-12);
            EXPECT_NEAR(whole.start_pt(), 0.0, 1e-12);
            EXPECT_NEAR(whole.end_pt(), c.in_u ? 3.0 : 1.0, 1e-12);
            double const mid = 0.5 * (q.a + q.b);
            double const u = c.in_u ? mid : 0.25, v = c.in_u ? 2.0 : mid;
            expect_same_point(m->eval_position(par_pos(u, v)), position(2 * u, v, 0), 1e-12);
        }
    }
}

TEST_F(SkinOperationsTest, CopiesOwnTheirTangentSurfacesAndCompareEqual) {
    sections s = f3();
    double knots[3] = {0, 1, 3};
    double factors[3] = {1, 2, 3};
    surface *surfs[3] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr,
                         new plane(position(0, 3, 0), unit_vector(0, 0, -1))};
    spline loft(new skin_spl_sur(0, 1, 3, s.data(), knots, nullptr, nullptr, surfs, factors));
    skin_spl_sur const *a = as_skin(loft);
    spline c(static_cast<spl_sur *>(a->copy()));
    skin_spl_sur const *b = as_skin(c);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->get_tangent_surface(0), a->get_tangent_surface(0));
    EXPECT_NE(b->get_tangent_surface(0), nullptr);
    EXPECT_EQ(b->get_tangent_surface(1), nullptr);
    EXPECT_NE(b->get_tangent_surface(2), nullptr);
    EXPECT_NE(b->get_curve(0), a->get_curve(0));
    EXPECT_TRUE(*a == *b);
    expect_same_point(b->eval_position(par_pos(0.3, 0.5)), a->eval_position(par_pos(0.3, 0.5)), 0.0);
    // Knots, derivative lengths, surfaces and factors are not compared; sections are.
    sections t = f3();
    double other_knots[3] = {0, 2, 3};
    spline d(new skin_spl_sur(0, 1, 3, t.data(), other_knots, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(*as_skin(d) == *a);
    sections u = f3();
    u.held[2].reset(line(position(0, 4, 0), vector(1, 0, 0), 2));
    u.ptrs[2] = u.held[2].get();
    spline e(new skin_spl_sur(0, 1, 3, u.data(), knots, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(*as_skin(e) == *a);
    spline f(new skin_spl_sur(0, 0, 3, t.data(), knots, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(*as_skin(f) == *a);  // the perpendicular option differs
}

TEST_F(SkinOperationsTest, TransformsScaleFactorsAndDerivativeLengths) {
    sections s = f2();
    double knots[2] = {0, 1};
    double start[2] = {4, 2}, end[2] = {3, 2};
    spline k(new skin_spl_sur(0, 2, s.data(), knots, start, end));
    skin_spl_sur *a = const_cast<skin_spl_sur *>(as_skin(k));
    position const before = a->eval_position(par_pos(0.3, 0.4));
    *a *= scale_transf(2.0);
    ASSERT_NE(a->get_natural_derivs(), nullptr);
    EXPECT_DOUBLE_EQ(a->get_natural_derivs()[0], 4.0);
    expect_same_point(a->eval_position(par_pos(0.3, 0.4)), position(2 * before.x(), 2 * before.y(), 2 * before.z()),
                      1e-12);
    expect_same_point(a->eval_position(par_pos(0.0, 0.0)), position(0, 0, 0), 1e-12);
    sections t = f2();
    double factors[2] = {1.5, 1};
    surface *surfs[2] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr};
    spline loft(new skin_spl_sur(0, 1, 2, t.data(), knots, nullptr, nullptr, surfs, factors));
    skin_spl_sur *b = const_cast<skin_spl_sur *>(as_skin(loft));
    *b *= scale_transf(2.0);
    EXPECT_DOUBLE_EQ(b->get_tangent_factors()[0], 3.0);
    // The perpendicular tangent scales with the surface: (0, 1.5/3, 0) becomes (0, 1, 0).
    vector d[2];
    position P;
    b->eval(par_pos(0.5, 0), P, d);
    expect_vec(d[1], vector(0, 1, 0), 1e-9);
}

// The skin answers a repeat at the point it evaluated last from what it kept: the same bits as
// a fresh copy gives, with fewer derivatives or all of them; a change of the skin (a shift, a
// transform, another parameterisation) is seen at once.
TEST_F(SkinOperationsTest, RepeatEvaluationsAnswerAsFreshOnes) {
    // Sections whose spacing changes along u, so that the two parameterisations differ.
    auto fanned = [](int arc) {
        sections c;
        c.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
        c.add(line(position(0, 1, 0.5), vector(1, 0, 0), 2));
        c.add(line(position(0, 3, 0), vector(1, 1, 0), 2 * sqrt(2.0)));
        double knots[3] = {0, 1, 3};
        return spline(new skin_spl_sur(arc, 3, c.data(), knots));
    };
    auto same_bits = [](position const &a, position const &b) {
        return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
    };
    auto same_vec = [](vector const &a, vector const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); };
    for (int arc = 0; arc < 2; ++arc) {
        SCOPED_TRACE(arc ? "arc length" : "iso");
        spline k = fanned(arc);
        skin_spl_sur *s = const_cast<skin_spl_sur *>(as_skin(k));
        par_pos const uv(0.3, 1.7);
        std::unique_ptr<skin_spl_sur> fresh(static_cast<skin_spl_sur *>(s->copy()));
        position P, Q;
        vector d1[2], d2[3], e1[2], e2[3];
        s->eval(uv, P, d1, d2);
        fresh->eval(uv, Q, e1, e2);
        EXPECT_TRUE(same_bits(P, Q));
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(same_vec(d1[i], e1[i]));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(same_vec(d2[i], e2[i]));
        // Fewer derivatives at the same point: what a fresh evaluation of as many gives.
        std::unique_ptr<skin_spl_sur> fresh1(static_cast<skin_spl_sur *>(s->copy()));
        s->eval(uv, P, d1);
        fresh1->eval(uv, Q, e1);
        EXPECT_TRUE(same_bits(P, Q));
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(same_vec(d1[i], e1[i]));
        EXPECT_TRUE(same_bits(s->eval_position(uv), fresh->eval_position(uv)));

        // A shift in v moves the sections' knots: the same (u, v) is another point.
        position const at_v0 = s->eval_position(par_pos(0.3, 0.7));
        s->eval_position(uv);
        s->shift_v(1.0);
        expect_same_point(s->eval_position(uv), at_v0, 1e-12);
        // A translation moves every point.
        position const before = s->eval_position(uv);
        *s *= translate_transf(vector(1, 2, 3));
        expect_same_point(s->eval_position(uv), before + vector(1, 2, 3), 1e-12);
    }
    // Another parameterisation of the same sections: the evaluation is that of a skin made so.
    spline iso = fanned(0), arc = fanned(1);
    skin_spl_sur *s = const_cast<skin_spl_sur *>(as_skin(iso));
    par_pos const uv(0.3, 1.7);
    position const was = s->eval_position(uv);
    s->set_arc_param(1);
    position const now = s->eval_position(uv);
    EXPECT_TRUE(same_bits(now, as_skin(arc)->eval_position(uv)));
    EXPECT_GT((now - was).len(), 1e-9);
}

TEST_F(SkinOperationsTest, ParamKeepsAGoodGuessAndFindsFeet) {
    spline k = f3_skin();
    skin_spl_sur const *s = as_skin(k);
    par_pos const guess(0.3, 1.7);
    position const P = s->eval_position(guess) + vector(0.1 * resabs, 0, 0) * 0.5;
    par_pos const got = s->param(P, guess);
    EXPECT_EQ(got.u, guess.u);
    EXPECT_EQ(got.v, guess.v);
    par_pos const foot = s->param(position(1.0, 2.0, 0.0));
    expect_same_point(s->eval_position(foot), position(1, 2, 0), 1e-6);
}

TEST_F(SkinOperationsTest, PeriodicSkinsReduceByWholePeriods) {
    sections s;
    s.add(new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0));
    s.add(new ellipse(position(0, 0, 2), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0));
    double knots[2] = {0, 1};
    spline k(new skin_spl_sur(0, 2, s.data(), knots));
    skin_spl_sur *a = const_cast<skin_spl_sur *>(as_skin(k));
    bs3_surface_set_periodic_u(a->sur());
    ASSERT_TRUE(a->periodic_u());
    double const period = a->param_period_u();
    ASSERT_DOUBLE_EQ(period, 1.0);
    for (double u : {0.1, 0.55}) {
        SCOPED_TRACE(u);
        evaluated const e = eval_all(*a, u, 0.4), f = eval_all(*a, u + 3 * period, 0.4);
        expect_same_point(f.P, e.P, 1e-12);
        expect_vec(f.d1[0], e.d1[0], 1e-9);
        expect_same_point(a->eval_position(par_pos(u - 2 * period, 0.4)), e.P, 1e-12);
        // A huge parameter ends; a non-finite one is refused.
        a->eval_position(par_pos(1e17, 0.4));
    }
    EXPECT_EQ(obri_test::trapped([&] { a->eval_position(par_pos(INFINITY, 0.4)); }), skin_error("BAD_UV_VALUE"));
    // After a whole period's shift the approximation still matches the exact points.
    a->shift_u(period);
    position Q;
    bs3_surface_eval(par_pos(0.3, 0.4), a->sur(), Q);
    expect_same_point(a->eval_position(par_pos(0.3, 0.4)), Q, 10 * a->fitol());
}

TEST_F(SkinOperationsTest, ApproximationValuesAndTolerance) {
    // A point section adds no u values; the requested tolerance 0 gives 10 x resfit.
    sections s;
    s.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    s.add(line(position(0, 1, 0), vector(1, 0, 0), 2));
    spline k(new skin_spl_sur(0, 2, s.data(), std::vector<double>{0, 1}.data()));
    double actual = -1;
    bs3_surface made = make_skin_approx(*as_skin(k), interval(0, 1), interval(0, 1), 0.0, actual);
    EXPECT_DOUBLE_EQ(actual, 0.01);
    ASSERT_NE(made, nullptr);
    bs3_surface_delete(made);
    // A reversed intcurve section contributes the knots of its B-spline over [0, 1].
    std::unique_ptr<curve> base(line(position(0, 2, 0), vector(1, 0, 0), 2));
    double achieved = 0;
    bs3_curve fit = bs3_curve_make_cur(*base, 0, 2, 1e-6, achieved);
    ASSERT_NE(fit, nullptr);
    std::unique_ptr<intcurve> ic(new intcurve(fit, 0.0));
    ic->negate();
    sections r;
    r.add(line(position(2, 0, 0), vector(-1, 0, 0), 2));
    r.add(ic.release());
    spline rk(new skin_spl_sur(0, 2, r.data(), std::vector<double>{0, 1}.data()));
    skin_spl_sur const *rs = as_skin(rk);
    expect_same_point(rs->eval_position(par_pos(0.25, 1)), position(1.5, 2, 0), 1e-9);
    EXPECT_NEAR(rs->param_range_u().start_pt(), 0.0, 1e-15);
    EXPECT_NEAR(rs->param_range_u().end_pt(), 1.0, 1e-15);
    // In arc-length mode the approximation is measured within its fit.
    spline arc = f3_skin(1);
    bs3_surface approx = arc.get_spl_sur()->sur();
    EXPECT_LT(surface_tolerance(*as_skin(arc), approx), 1e-6);
    EXPECT_DOUBLE_EQ(arc.get_spl_sur()->fitol(), resfit);
}

TEST_F(SkinOperationsTest, ParameterLinesLieOnTheSkin) {
    sections s = f2();
    double knots[2] = {0, 1};
    spline k(new skin_spl_sur(0, 2, s.data(), knots));
    for (int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        std::unique_ptr<curve> c(dir == 0 ? k.get_spl_sur()->u_param_line(0.5, k)
                                          : k.get_spl_sur()->v_param_line(0.5, k));
        ASSERT_NE(c, nullptr);
        intcurve const *ic = dynamic_cast<intcurve const *>(c.get());
        ASSERT_NE(ic, nullptr);
        EXPECT_NE(dynamic_cast<par_int_cur const *>(&ic->get_int_cur()), nullptr);
        interval const r = c->param_range();
        for (int i = 0; i <= 4; ++i) {
            double const t = r.start_pt() + r.length() * i / 4;
            position const P = c->eval_position(t);
            position const Q = dir == 0 ? position(2 * t, 1.5, 0.5) : position(1, 3 * t, t);
            expect_same_point(P, Q, k.get_spl_sur()->fitol() + 1e-9);
        }
    }
}

}  // namespace

namespace {

using namespace skin_surface_test;

class SkinPointSectionTest : public SplsurTest {};


sections apex_and_line() {
    sections s;
    curve *apex = new degenerate_curve(position(1, 0, 0));
    apex->limit(interval(0, 1));
    s.add(apex);
    s.add(line(position(0, 3, 1), vector(1, 0, 0), 2));
    return s;
}

TEST_F(SkinPointSectionTest, APointSectionAddsNoValuesAndHasNoPerpendicularDirection) {
    sections s = apex_and_line();
    double knots[2] = {0, 1};
    spline k(new skin_spl_sur(0, 2, s.data(), knots));
    sections lines = f2();
    spline both(new skin_spl_sur(0, 2, lines.data(), knots));
    EXPECT_EQ(distinct_knots(k.get_spl_sur()->sur(), 0), distinct_knots(both.get_spl_sur()->sur(), 0));
    expect_same_point(k.get_spl_sur()->eval_position(par_pos(0.7, 0)), position(1, 0, 0), 1e-15);
    expect_same_point(k.get_spl_sur()->eval_position(par_pos(0.7, 1)), position(1.4, 3, 1), 1e-15);
    // The section's direction is shorter than resnor: its perpendicular tangent is zero,
    // whatever the factor, with no division by its length.
    for (int perp : {1, 0}) {
        SCOPED_TRACE(perp);
        sections t = apex_and_line();
        surface *surfs[2] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr};
        spline loft(new skin_spl_sur(0, perp, 2, t.data(), knots, nullptr, nullptr, surfs, nullptr));
        int const got = obri_test::trapped([&] {
            evaluated const e = eval_all(*loft.get_spl_sur(), 0.4, 0.0);
            if (perp)
                expect_vec(e.d1[1], vector(0, 0, 0), 0.0);
            else  // the chord turned into the plane, keeping its length
                expect_vec(e.d1[1], vector(-0.2, 3.0, 0) * (sqrt(0.04 + 9 + 1) / sqrt(0.04 + 9)), 1e-9);
            EXPECT_TRUE(isfinite(e.d2[0].x()) && isfinite(e.d2[1].y()) && isfinite(e.d2[2].z()));
        });
        EXPECT_EQ(got, 0);
    }
}

}  // namespace

namespace {

// The largest distance between a skin and its approximation over a dense grid of its range.
double approximation_miss(spline const &k) {
    spl_sur const *s = k.get_spl_sur();
    interval const ur = s->param_range_u(), vr = s->param_range_v();
    double worst = 0.0;
    for (int i = 0; i <= 60; ++i)
        for (int j = 0; j <= 60; ++j) {
            par_pos const p(ur.interpolate(i / 60.0), vr.interpolate(j / 60.0));
            double const d = (s->eval_position(p) - bs3_surface_position(p, s->sur())).len();
            if (d > worst)
                worst = d;
        }
    return worst;
}

// Sections along y whose heights zigzag, so that the skin bends between every two.
sections zigzag(int n) {
    sections s;
    for (int i = 0; i < n; ++i)
        s.add(line(position(0, i, i % 2 ? 1.0 : 0.0), vector(1, 0, 0.3 * i), 2));
    return s;
}

// In arc-length mode the approximation takes its v values from lines traced over the whole v
// range: over a range beyond [0, 1] the sections there are grid values too, and the
// approximation misses the skin no more than over [0, 1] (the same surface, v scaled).
TEST_F(SkinOperationsTest, ArcModeApproximationFollowsTheSkinOverAWideVRange) {
    double narrow = -1.0;
    for (double scale : {1.0 / 3.0, 1.0, 4.0}) {
        SCOPED_TRACE(scale);
        sections s = zigzag(4);
        std::vector<double> knots;
        for (int i = 0; i < 4; ++i)
            knots.push_back(scale * i);
        spline k(new skin_spl_sur(1, 4, s.data(), knots.data()));
        spl_sur const *sur = k.get_spl_sur();
        // The straight sections give u values 0 and 1 only.
        for (double v : knots)
            for (double u : {0.0, 1.0}) {
                par_pos const p(u, v);
                EXPECT_LT((sur->eval_position(p) - bs3_surface_position(p, sur->sur())).len(), 1e-9) << u << " " << v;
            }
        double const miss = approximation_miss(k);
        EXPECT_LT(miss, 0.01);
        if (narrow < 0.0)
            narrow = miss;
        EXPECT_NEAR(miss, narrow, 1e-6);
    }
}

}  // namespace
