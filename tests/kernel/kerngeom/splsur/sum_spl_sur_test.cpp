// The sum surface: exact positions and derivatives (an extrusion, two circles), closed-form
// principal curvatures against known surfaces and the derivative method, parameter lines,
// splits, the saved forms and the errors of bad input.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/cached_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;

// Checks a surface whose points are A(u) + B(v) − d, made from two curves and a datum point. Small
// makers supply circles and unit-speed lines, so positions, derivatives and curvatures have closed
// forms to compare with. The fitted B-spline is a second description of the same surface and is
// held to its own fit tolerance, while points found from the curves are held to rounding. Calls
// that must raise run inside trapped, which hands back the error number for comparison.
double const rad = 2.0;

// The circle of radius 2 about the origin in z = 0.
ellipse circle_a() { return ellipse(position(0, 0, 0), z_axis, vector(rad, 0, 0), 1.0); }
// A circle of radius 1 in the plane x = 1, centred at (1, 0, 1).
ellipse circle_b() { return ellipse(position(1, 0, 1), unit_vector(1, 0, 0), vector(0, 1, 0), 1.0); }
straight up() { return straight(position(0, 0, 0), z_axis, 1.0); }
straight along_x() { return straight(position(0, 0, 0), unit_vector(1, 0, 0), 1.0); }
straight along_y() { return straight(position(0, 0, 0), unit_vector(0, 1, 0), 1.0); }

// A line that delivers at most two derivatives.
class short_line : public straight {
public:
    short_line() : straight(position(0, 0, 0), unit_vector(0, 0, 1), 1.0) {}
    // Returns the derived kind, so that a copy keeps the cap on derivatives.
    curve *make_copy() const override { return new short_line(*this); }
    // Answers with the count really delivered: asked for 6 it fills 2 and returns 2, and the slots
    // beyond the second stay untouched. A caller that combines two curves has to go by this count.
    int evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const override {
        int const n = nd < 2 ? nd : 2;
        straight::evaluate(t, P, derivs, n, side);
        return n;
    }
};

// Parallel derivatives are looked up among the intcur errors, unlike the unbounded sweep, for
// which BadInputRaises uses splsur_error.
int intcur_error(char const *ident) { return error_number("kernel/kerngeom/intcur", ident); }

class SumTest : public SplsurTest {};

TEST_F(SumTest, ACircleAlongALineIsACylinder) {
    interval const h(0, 3);
    sum_spl_sur s(circle_a(), up(), NULL_REF, h);
    // The circle's own range is a turn about 0.
    for (double u : {0.0, 1.0, -2.3})
        for (double v : {0.0, 1.5, 3.0}) {
            position P;
            vector d1[2], d2[3];
            // Order n has n + 1 partials, pure u first: d1 holds Su and Sv, d2 holds Suu, Suv and
            // Svv.
            vector *slots[2] = {d1, d2};
            EXPECT_EQ(s.evaluate(par_pos(u, v), P, slots, 2), 2);
            expect_same_point(P, position(rad * cos(u), rad * sin(u), v), 1e-12);
            EXPECT_LT((d1[0] - vector(-rad * sin(u), rad * cos(u), 0)).len(), 1e-12);
            EXPECT_LT((d1[1] - vector(0, 0, 1)).len(), 1e-12);
            EXPECT_LT((d2[0] - vector(-rad * cos(u), -rad * sin(u), 0)).len(), 1e-12);
            // No term of the sum depends on both u and v, so Suv is an exact zero, and Svv is zero
            // because the line is straight. Both are compared without a tolerance.
            EXPECT_EQ(d2[1].len(), 0.0);
            EXPECT_EQ(d2[2].len(), 0.0);
            // The approximation within its fit.
            EXPECT_LT((bs3_surface_position(par_pos(u, v), s.sur()) - P).len(), s.fitol() + 1e-12);
        }
}

// A periodic curve swept over one whole period makes a surface periodic in u, whatever the
// curve's kind; over less it is open.
TEST_F(SumTest, AWholePeriodOfAPeriodicCurveIsPeriodic) {
    bs3_curve bs = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(rad, 0, 0), 1.0, 0.0, 2.0 * M_PI);
    // The mark is set before the intcurve is made from the B-spline, and the assertion below
    // confirms that the curve took it over. Without it the ring's whole-turn case would not test a
    // periodic curve.
    bs3_curve_set_periodic(bs);
    intcurve const ring(bs, 0.0);
    ASSERT_TRUE(ring.periodic());
    struct periodic_case {
        char const *name;
        curve const *c;
        interval range;
        int periodic;
    };
    ellipse const a = circle_a();
    interval const whole_a = a.param_range(), whole_ring = ring.param_range();
    periodic_case const cases[] = {
        {"circle, a turn", &a, whole_a, 1},
        {"circle, half a turn", &a, interval(whole_a.start_pt(), whole_a.mid_pt()), 0},
        {"periodic B-spline, a turn", &ring, whole_ring, 1},
        {"periodic B-spline, half a turn", &ring, interval(whole_ring.start_pt(), whole_ring.mid_pt()), 0},
    };
    for (periodic_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sum_spl_sur s(*c.c, up(), c.range, interval(0, 1));
        EXPECT_EQ(s.periodic_u() != 0, c.periodic != 0);
        EXPECT_EQ(s.periodic_v(), 0);
        if (c.periodic) {
            EXPECT_NEAR(s.param_period_u(), c.range.length(), 1e-12);
            // Across the seam the surface runs on: one position and one direction at both ends.
            for (double v : {0.0, 0.5}) {
                position P0, P1;
                vector d0[2], d1[2];
                vector *s0[1] = {d0}, *s1[1] = {d1};
                s.evaluate(par_pos(c.range.start_pt(), v), P0, s0, 1);
                // The two ends are evaluated separately, with no reduction by the period in the
                // test, so a jump in position or in Su would show.
                s.evaluate(par_pos(c.range.end_pt(), v), P1, s1, 1);
                expect_same_point(P0, P1, 1e-12);
                EXPECT_LT((d0[0] - d1[0]).len(), 1e-9);
            }
        }
    }
}

TEST_F(SumTest, HigherOrdersStopAtTheShorterCurveAndMixedOnesVanish) {
    struct order_case {
        char const *what;
        bool short_b;
        int nd, want;
    } const cases[] = {
        {"two circles, 6", false, 6, 6},
        {"two circles, 3", false, 3, 3},
        {"short second curve, 6", true, 6, 2},
        {"none", false, 0, 0},
    };
    for (order_case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<curve> b(c.short_b ? static_cast<curve *>(new short_line) : new ellipse(circle_b()));
        sum_spl_sur s(circle_a(), *b, NULL_REF, interval(0, 2));
        std::vector<std::vector<vector>> store((size_t)c.nd);
        std::vector<vector *> slots((size_t)c.nd);
        for (int j = 0; j < c.nd; ++j) {
            // Entry j serves order j + 1, which has j + 2 partials. The fill of nines makes a slot
            // that evaluate skips fail the comparisons below, those with zero included.
            store[(size_t)j].assign((size_t)j + 2, vector(9, 9, 9));
            slots[(size_t)j] = store[(size_t)j].data();
        }
        double const u = 0.7, v = 1.3;
        position P;
        int const got = s.evaluate(par_pos(u, v), P, c.nd ? slots.data() : nullptr, c.nd);
        EXPECT_EQ(got, c.want);
        // Derivatives of a circle repeat after four orders, so four entries serve them all: order
        // 6 takes entry (6 - 1) % 4 = 1, the second derivative again.
        vector const a_d[4] = {vector(-rad * sin(u), rad * cos(u), 0), vector(-rad * cos(u), -rad * sin(u), 0),
                               vector(rad * sin(u), -rad * cos(u), 0), vector(rad * cos(u), rad * sin(u), 0)};
        // Only orders up to got are defined. For the short line that is 2, and orders 3 to 6 are
        // not looked at even though 6 were asked for.
        for (int j = 1; j <= got; ++j) {
            EXPECT_LT((store[(size_t)j - 1][0] - a_d[(j - 1) % 4]).len(), 1e-12) << j;
            for (int k = 1; k < j; ++k)
                EXPECT_EQ(store[(size_t)j - 1][(size_t)k].len(), 0.0) << j << " " << k;
            position Q;
            vector bd[8];
            vector *bs[8];
            for (int i = 0; i < 8; ++i)
                bs[i] = &bd[i];
            // Order j of B fills bd[0] to bd[j - 1]. The last is the pure v partial, which the
            // surface stores at the end of its row, at index j.
            b->evaluate(v, Q, bs, j);
            EXPECT_LT((store[(size_t)j - 1][(size_t)j] - bd[j - 1]).len(), 1e-12) << j;
        }
    }
}

TEST_F(SumTest, EvaluationCacheAddsWhatBothCurvesAchieved) {
    cached_ellipse const a(circle_a(), 0.25), b(circle_b(), 0.5);
    sum_spl_sur s(a, b, NULL_REF, interval(0, 2));
    // The tolerance asked for is read from the curves the surface holds, so they are fetched from
    // it. The cast also shows that they are still the derived kind.
    cached_ellipse const *ha = dynamic_cast<cached_ellipse const *>(s.curve_a());
    cached_ellipse const *hb = dynamic_cast<cached_ellipse const *>(s.curve_b());
    ASSERT_NE(ha, nullptr);
    ASSERT_NE(hb, nullptr);
    std::unique_ptr<surface_evaldata> data(s.make_evaldata());
    ASSERT_NE(dynamic_cast<sum_evaldata *>(data.get()), nullptr);
    // cached_a is the tolerance that must reach both curves unchanged. The 7.0 is a leftover:
    // without clearing, the result would be 7.75.
    data->cached_a = 1e-6;
    data->cached_b = 7.0;
    position P, Q;
    vector d[2], e[2];
    vector *sd[1] = {d}, *se[1] = {e};
    s.evaluate_iter(par_pos(0.4, 1.2), data.get(), P, sd, 1);
    EXPECT_EQ(ha->asked_tol, 1e-6);
    EXPECT_EQ(hb->asked_tol, 1e-6);
    EXPECT_EQ(data->cached_b, 0.75) << "cleared, then both added";
    s.evaluate(par_pos(0.4, 1.2), Q, se, 1);
    expect_same_point(P, Q, 0.0);
    EXPECT_EQ((d[0] - e[0]).len(), 0.0);
    EXPECT_EQ((d[1] - e[1]).len(), 0.0);
}

TEST_F(SumTest, TheDatumPlacesTheSurface) {
    ellipse const a = circle_a(), b = circle_b();
    // Without a datum the first v line is A itself.
    sum_spl_sur s(a, b, NULL_REF, interval(0.5, 2.5));
    // The default datum is B at the start of the v range, so S(u, 0.5) = A(u) + B(0.5) − B(0.5) =
    // A(u).
    expect_same_point(s.datum(), b.eval_position(0.5), 1e-15);
    spline hold;
    std::unique_ptr<curve> first(s.u_param_line(0.5, hold));
    ASSERT_NE(first, nullptr);
    for (double u : {0.0, 1.0, 3.0}) {
        expect_same_point(s.eval_position(par_pos(u, 0.5)), a.eval_position(u), 1e-12);
        expect_same_point(first->eval_position(u), a.eval_position(u), 1e-12);
    }
    // A datum moves every point by B(v start) − d; the approximation follows.
    position const d(5, -1, 2);
    sum_spl_sur t(a, b, NULL_REF, interval(0.5, 2.5), d);
    for (double u : {0.0, 2.0})
        for (double v : {0.5, 1.7}) {
            // At u = 0, v = 0.5: A is (2, 0, 0), B is about (1, 0.878, 1.479) and B − d is (−4,
            // 1.878, −0.521), so the point is (−2, 1.878, −0.521).
            position const want = a.eval_position(u) + (b.eval_position(v) - d);
            expect_same_point(t.eval_position(par_pos(u, v)), want, 1e-12);
            EXPECT_LT((bs3_surface_position(par_pos(u, v), t.sur()) - want).len(), t.fitol() + 1e-12);
        }
    // The v line at u is B moved by A(u) − d, over the v range.
    std::unique_ptr<curve> vl(t.v_param_line(2.0, hold));
    ASSERT_NE(vl, nullptr);
    for (double v : {0.5, 1.7})
        expect_same_point(vl->eval_position(v), t.eval_position(par_pos(2.0, v)), 1e-12);
    // An unbounded curve is limited to the range.
    sum_spl_sur e(a, up(), NULL_REF, interval(0, 3));
    std::unique_ptr<curve> ext(e.v_param_line(1.0, hold));
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->param_range(), interval(0, 3));
}

TEST_F(SumTest, PrincipalCurvaturesOfKnownSurfaces) {
    struct curv_case {
        char const *what;
        curve *(*a)();
        curve *(*b)();
        // Curvatures expected along A's and along B's tangent, whichever of the two the surface
        // returns first.
        double k_along_a, k_along_b;
    } const cases[] = {
        {"plane", [] { return static_cast<curve *>(new straight(along_x())); },
         [] { return static_cast<curve *>(new straight(along_y())); }, 0.0, 0.0},
        // Su × Sv points out of the circle: the cylinder bends away from it.
        {"cylinder", [] { return static_cast<curve *>(new ellipse(circle_a())); },
         [] { return static_cast<curve *>(new straight(up())); }, 1.0 / rad, 0.0},
    };
    for (curv_case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<curve> a(c.a()), b(c.b());
        sum_spl_sur s(*a, *b, interval(0, 1), interval(0, 1));
        for (double u : {0.2, 0.8}) {
            unit_vector d1, d2;
            double k1 = 0, k2 = 0;
            s.eval_prin_curv(par_pos(u, 0.5), d1, k1, d2, k2);
            unit_vector const ta = a->eval_direction(u);
            // With equal curvatures every direction is principal, so the test pins down the choice
            // made, leaving only its sign free.
            if (c.k_along_a == c.k_along_b) {
                EXPECT_NEAR(fabs(d1 % ta), 1.0, 1e-12) << "dir1 is A's tangent";
                EXPECT_NEAR(k1, 0.0, 1e-12);
                EXPECT_NEAR(k2, 0.0, 1e-12);
                continue;
            }
            // The curved direction is A's tangent, the flat one B's.
            bool const first_is_a = fabs(d1 % ta) > 0.5;
            double const ka = first_is_a ? k1 : k2, kb = first_is_a ? k2 : k1;
            EXPECT_NEAR(fabs((first_is_a ? d1 : d2) % ta), 1.0, 1e-12);
            EXPECT_NEAR(ka, c.k_along_a, 1e-12);
            EXPECT_NEAR(kb, c.k_along_b, 1e-12);
        }
    }
}

TEST_F(SumTest, PrincipalCurvaturesAgreeWithTheDerivativeMethod) {
    ellipse const a = circle_a(), b = circle_b();
    ellipse const tilted(position(0, 0, 0), normalise(vector(1, 1, 1)), vector(1, -1, 0), 0.5);
    for (ellipse const *second : {&b, &tilted}) {
        sum_spl_sur s(a, *second, NULL_REF, interval(0.3, 2.5));
        // u = 5 lies beyond the circle's range of −pi to pi and is usable because a whole turn
        // makes the surface periodic.
        for (par_pos const uv : {par_pos(0.4, 0.6), par_pos(2.0, 1.9), par_pos(5.0, 2.2)}) {
            unit_vector d1, d2, e1, e2;
            double k1 = 0, k2 = 0, c1 = 0, c2 = 0;
            s.eval_prin_curv(uv, d1, k1, d2, k2);
            // The qualified name calls the base class's method directly instead of the sum's own,
            // giving a second result for the same surface.
            s.spl_sur::eval_prin_curv(uv, e1, c1, e2, c2);
            // Match the pairs by curvature.
            if ((k1 - c1) * (k1 - c1) + (k2 - c2) * (k2 - c2) > (k1 - c2) * (k1 - c2) + (k2 - c1) * (k2 - c1)) {
                // Reached when the crossed pairing fits better: k = (0.5, 0) against c = (0, 0.5)
                // gives 0.5 straight and 0 crossed. Directions are swapped along with their
                // curvatures.
                std::swap(c1, c2);
                std::swap(e1, e2);
            }
            EXPECT_NEAR(k1, c1, 1e-8);
            EXPECT_NEAR(k2, c2, 1e-8);
            // Where the curvatures nearly agree the principal directions are poorly determined, so
            // they are compared only when apart. Their sense is free, hence the absolute values.
            if (fabs(k1 - k2) > 1e-6) {
                EXPECT_NEAR(fabs(d1 % e1), 1.0, 1e-7);
                EXPECT_NEAR(fabs(d2 % e2), 1.0, 1e-7);
            }
            EXPECT_NEAR(d1 % d2, 0.0, 1e-10);
        }
    }
}

TEST_F(SumTest, FeetOfPerpendicularsAreTheCylindersOwn) {
    spline hold(new sum_spl_sur(circle_a(), up(), NULL_REF, interval(0, 3)));
    spl_sur const *s = hold.get_spl_sur();
    for (double phi : {0.4, 2.0, -2.5})
        for (double z : {0.5, 2.2})
            for (double d : {0.3, -0.7}) {
                unit_vector const e(cos(phi), sin(phi), 0);
                position const want = position(0, 0, z) + rad * e;
                // d = 0.3 puts P outside at radius 2.3 and d = −0.7 inside at 1.3. Both keep clear
                // of the axis, where every point of the circle would be equally near.
                position const P = want + d * e;
                position foot;
                par_pos uv;
                s->point_perp(P, foot, NULL_REF, NULL_REF, NULL_REF, uv);
                expect_same_point(foot, want, 1e-9);
                EXPECT_NEAR(uv.u, phi, 1e-9);
                EXPECT_NEAR(uv.v, z, 1e-9);
                par_pos const back = s->param(P);
                EXPECT_NEAR(back.u, phi, 1e-9);
                EXPECT_NEAR(back.v, z, 1e-9);
            }
}

TEST_F(SumTest, BadInputRaises) {
    ellipse const a = circle_a();
    // Parallel tangents: a line swept along itself.
    sum_spl_sur flat(along_x(), along_x(), interval(0, 1), interval(0, 1));
    unit_vector d1, d2;
    double k1, k2;
    EXPECT_EQ(trapped([&] { flat.eval_prin_curv(par_pos(0.5, 0.5), d1, k1, d2, k2); }),
              intcur_error("PARALLEL_SURF_DERIVS"));
    // Tangents parallel only at one point of two curves.
    straight const tangent_line(position(rad, 0, 0), unit_vector(0, 1, 0), 1.0);
    // At u = 0 the circle's tangent is along y, the line's direction. Su × Sv vanishes there and
    // not at nearby u, so only an evaluation at such a point can detect it.
    sum_spl_sur touching(a, tangent_line, NULL_REF, interval(0, 1));
    EXPECT_EQ(trapped([&] { touching.eval_prin_curv(par_pos(0.0, 0.5), d1, k1, d2, k2); }),
              intcur_error("PARALLEL_SURF_DERIVS"));
    // Nearly parallel, so that c rounds to 1 while n is not zero.
    straight const almost(position(0, 0, 0), normalise(vector(1, 1e-9, 0)), 1.0);
    // The angle is 1e-9: its cosine is about 1 − 5e-19, which a double rounds to 1, so 1 − c * c
    // is 0 although the cross product still has length 1e-9. Testing the cross product for exact
    // zero would not catch this case.
    sum_spl_sur rounded(along_x(), almost, interval(0, 1), interval(0, 1));
    EXPECT_EQ(trapped([&] { rounded.eval_prin_curv(par_pos(0.5, 0.5), d1, k1, d2, k2); }),
              intcur_error("PARALLEL_SURF_DERIVS"));
    // An unbounded curve without a range, in either place.
    EXPECT_EQ(trapped([&] { sum_spl_sur s(a, up()); }), splsur_error("SWEEP_UNBOUNDED"));
    EXPECT_EQ(trapped([&] { sum_spl_sur s(up(), a); }), splsur_error("SWEEP_UNBOUNDED"));
}

TEST_F(SumTest, TransformsAndSplitsKeepTheExactSurface) {
    ellipse const a = circle_a(), b = circle_b();
    std::unique_ptr<sum_spl_sur> s(new sum_spl_sur(a, b, interval(0.5, 3.0), interval(0.5, 2.5)));
    std::unique_ptr<sum_spl_sur> m(static_cast<sum_spl_sur *>(s->copy()));
    EXPECT_TRUE(*m == *s);
    // The scale of 1.5 enlarges the fit error too, so the transformed surface has to report a
    // tolerance that matches its own approximation.
    transf const t = rotate_transf(0.4, vector(0, 1, 1)) * translate_transf(vector(1, 2, 3)) * scale_transf(1.5);
    *m *= t;
    EXPECT_FALSE(*m == *s);
    for (double u : {0.6, 2.0})
        for (double v : {0.7, 2.2}) {
            expect_same_point(m->eval_position(par_pos(u, v)), s->eval_position(par_pos(u, v)) * t, 1e-12);
            EXPECT_LT((bs3_surface_position(par_pos(u, v), m->sur()) - m->eval_position(par_pos(u, v))).len(),
                      m->fitol() + 1e-12);
        }
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir);
        // Each direction splits a fresh copy, since a split cuts down the object it is called on;
        // s stays whole for the comparison.
        sum_spl_sur *whole = static_cast<sum_spl_sur *>(s->copy());
        spline hold(whole);
        spl_sur *pieces[2] = {nullptr, nullptr};
        if (dir)
            whole->split_v(1.5, pieces);
        else
            whole->split_u(1.5, pieces);
        // The lower piece is the object itself, already owned by hold; only the upper one is new
        // and needs an owner.
        ASSERT_EQ(pieces[0], whole);
        ASSERT_NE(pieces[1], nullptr);
        std::unique_ptr<spl_sur> upper(pieces[1]);
        sum_spl_sur const *hi = static_cast<sum_spl_sur const *>(upper.get());
        EXPECT_EQ(dir ? whole->v_range() : whole->u_range(), dir ? interval(0.5, 1.5) : interval(0.5, 1.5));
        EXPECT_EQ(dir ? hi->v_range() : hi->u_range(), dir ? interval(1.5, 2.5) : interval(1.5, 3.0));
        for (sum_spl_sur const *p : {static_cast<sum_spl_sur const *>(whole), hi}) {
            par_pos const uv(p->u_range().mid_pt(), p->v_range().mid_pt());
            // A split changes the ranges and not the defining sum, so the points agree exactly.
            // Were the datum moved to B at the new v start, the upper piece of a v split would
            // shift.
            expect_same_point(p->eval_position(uv), s->eval_position(uv), 0.0);
            EXPECT_LT((bs3_surface_position(uv, p->sur()) - p->eval_position(uv)).len(), p->fitol() + 1e-12);
        }
    }
}

TEST_F(SumTest, SavedFormIsTheDefiningDataAndRestoreRefits) {
    ellipse const a = circle_a(), b = circle_b();
    for (int version : {300, 200}) {
        SCOPED_TRACE(version);
        spline hold(new sum_spl_sur(a, b, interval(0.5, 3.0), interval(0.5, 2.5), position(1, 2, 3)));
        sum_spl_sur const *s = static_cast<sum_spl_sur const *>(hold.get_spl_sur());
        std::string const got = saved_text(version, [&] { s->save_data(); });
        std::string const want = saved_text(version, [&] {
            // The expected record is written by hand with the low-level calls, in the order a
            // reader relies on: A, B, datum, u range, v range, discontinuities. A changed order or
            // line break in save_data shows up here.
            write_newline(0);
            save_curve(&a);
            write_newline(0);
            save_curve(&b);
            write_newline(0);
            write_position(position(1, 2, 3));
            write_newline(0);
            write_interval(interval(0.5, 3.0));
            write_interval(interval(0.5, 2.5));
            save_discontinuities(version, *s);
        });
        EXPECT_EQ(got, want);
        expect_approximation_left_out(got, version, s->sur());
        // The record holds no B-spline, so the restored surface has to fit a new one from the
        // curves, datum and ranges.
        spline back = saved_and_restored(version, s);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        ASSERT_STREQ(back.get_spl_sur()->type_name(), "sumsur");
        sum_spl_sur const *r = static_cast<sum_spl_sur const *>(back.get_spl_sur());
        EXPECT_TRUE(*r == *s);
        ASSERT_NE(r->sur(), nullptr);
        for (double u : {0.6, 2.0})
            for (double v : {0.7, 2.2}) {
                par_pos const uv(u, v);
                expect_same_point(r->eval_position(uv), s->eval_position(uv), 0.0);
                EXPECT_LT((bs3_surface_position(uv, r->sur()) - s->eval_position(uv)).len(), r->fitol() + 1e-12);
            }
    }
}

TEST_F(SumTest, DiscontinuitiesComeFromTheCurvesAndFilesBefore300HaveNone) {
    // The kink sits at parameter 1 of the line, inside the v range 0 to 2, so it becomes a v
    // discontinuity of the surface.
    kinked_line const line(position(0, 0, 0), unit_vector(0, 0, 1));
    spline hold(new sum_spl_sur(circle_a(), line, NULL_REF, interval(0, 2)));
    spl_sur const *s = hold.get_spl_sur();
    EXPECT_EQ(s->v_disc_info_of().discontinuous_at(1.0), 1);
    for (int version : {300, 200}) {
        spline back = saved_and_restored(version, s);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        // At 200 the discontinuity is expected to be lost: restore does not find it again from the
        // curve, so the answer is 0.
        EXPECT_EQ(back.get_spl_sur()->v_disc_info_of().discontinuous_at(1.0), version >= 300 ? 1 : 0) << version;
    }
}

TEST_F(SumTest, BeforeTheProceduralIdsASumIsItsApproximation) {
    spline hold(new sum_spl_sur(circle_a(), circle_b(), NULL_REF, interval(0, 2)));
    sum_spl_sur const *s = static_cast<sum_spl_sur const *>(hold.get_spl_sur());
    // The warning is due only for an inexact fit, so the test first makes sure that this one is.
    ASSERT_GT(s->fitol(), 0.0);
    // Clears the warnings, so that the count below belongs to these saves alone. The base class's
    // save runs too, and a count of 1 shows that it adds no second warning.
    init_warnings();
    EXPECT_EQ(saved_text(102, [&] { s->save_data(); }), saved_text(102, [&] { s->spl_sur::save_data(); }));
    EXPECT_EQ(warnings_of(splsur_error("OLD_SUM_SPLSUR")), 1);
    // A reader of that version takes an exact spline.
    expect_read_at_102_as_its_approximation(hold);
    // Two lines fit exactly: no warning.
    spline exact(new sum_spl_sur(along_x(), along_y(), interval(0, 1), interval(0, 1)));
    ASSERT_EQ(exact.get_spl_sur()->fitol(), 0.0);
    init_warnings();
    saved_text(102, [&] { exact.get_spl_sur()->save_data(); });
    EXPECT_EQ(warnings_of(splsur_error("OLD_SUM_SPLSUR")), 0);
}

TEST_F(SumTest, DebugNamesTheCurvesDatumAndRanges) {
    sum_spl_sur s(circle_a(), up(), NULL_REF, interval(0, 1));
    std::string const text = written([&](FILE *fp) { s.debug("> ", 1, fp); });
    // The first 14 characters are the title, a line end and the leader. The title itself goes
    // without a leader, and the lines checked after it start with one.
    EXPECT_EQ(text.compare(0, 14, "sum surface\n> "), 0) << text;
    EXPECT_NE(text.find("\n> curves ellipse\n> and straight\n> datum point "), std::string::npos) << text;
    EXPECT_NE(text.find("\n> u parameter range "), std::string::npos) << text;
    EXPECT_NE(text.find("\n> v parameter range "), std::string::npos) << text;
}

}  // namespace
