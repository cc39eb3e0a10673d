/*
 * Drives the steps that turn traced curves and isolated points into a linked list of intersection
 * records. Arcs are traced and converted one by one, entry and exit points are partnered by hand,
 * and make_curves or make_points then joins or adds records. End terms are shared and counted: the
 * function holds one use and each record end that points to the term another. The function owns
 * the list until strip frees it or remove_results lets it go. It has only a raw pointer to the
 * surface, so the patch is declared before it.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/intersct/kernint/march/traced_arc.h"

namespace {
double const pi = 3.1415926535898;
// The height function is zero on the circle at height 0.5, which is u = pi / 6 on the unit sphere.
double const lat = pi / 6;

using Results = CrossingsTest;

double longitude(position const &p) { return atan2(p.y(), p.x()); }

// A help point that owns a copy of the function's value at (lat, v).
std::unique_ptr<HELP_POINT> point_at(height_fn &f, double v, double u = lat) {
    // A reference to the function's own working value, which the next call overwrites. Without the
    // copy two help points would share one value.
    SURF_FVAL &w = f.surf_fval();
    w.overwrite_svec(par_pos(u, v));
    return std::make_unique<HELP_POINT>(w.copy(), null);
}

// The v range stops short of a full turn, so the circle u = pi / 6 leaves through two boundaries
// and has ends.
par_box patch() { return par_box(interval(0.1, 1.3), interval(-1.0, 1.5)); }
}  // namespace

TEST_F(Results, CurvesMeetingAtUniquePartnersJoinIntoOneRecord) {
    owned_patch p(unit_sphere(), patch());
    height_fn f(p.bs.get());
    // The arcs run from -0.5 to 0 and from 0 to 0.6, so the end of the first is the start of the
    // second. Each gets its own record before the join.
    SFN_CURVE *a = trace_arc(f, -0.5, 0.0, 6);
    f.make_hermite_curve(*a, nullptr, nullptr);
    SFN_CURVE *b = trace_arc(f, 0.0, 0.6, 6);
    f.make_hermite_curve(*b, nullptr, nullptr);
    ASSERT_EQ(record_count(f.results()), 2);
    // The second curve ends at a term of its own.
    std::unique_ptr<HELP_POINT> far = point_at(f, 0.6);
    surf_surf_term *end_term = f.convert_terminator(far.get());
    // The record's pointer counts as a use, so one is added before the term is stored there;
    // otherwise the record would later give back a use it never took.
    end_term->add();
    b->obri_ssi()->end_term = end_term;
    // An exit point of the first curve partnered with an entry point of the second, alone.
    HELP_POINT *X = f.add_exit_point(*point_at(f, 0.0)->fval(), 0);
    HELP_POINT *E = f.add_entry_point(*point_at(f, 0.0)->fval(), 0);
    X->set_curve(a);
    E->set_curve(b);
    HPT_make_partners(E, X);
    f.make_curves();
    ASSERT_EQ(record_count(f.results()), 1);
    surf_surf_int *r = f.results();
    // The joined record takes its end from the second curve, so the term set there must survive
    // the loss of that curve's record.
    EXPECT_EQ(r->end_term, end_term);
    // One of the two records is gone after the join. Both curves must point to the one that is
    // left, or a later step would reach freed memory through the other.
    EXPECT_EQ(a->obri_ssi(), r);
    EXPECT_EQ(b->obri_ssi(), r);
    interval cr = r->int_curve->param_range();
    EXPECT_NEAR(longitude(r->int_curve->eval_position(cr.start_pt())), -0.5, 1e-9);
    EXPECT_NEAR(longitude(r->int_curve->eval_position(cr.end_pt())), 0.6, 1e-9);
    // The end parameter has to follow the longer curve; the value from before the join would mark
    // a point inside it.
    EXPECT_DOUBLE_EQ(r->end_param, cr.end_pt());
}

TEST_F(Results, EntryPartneredWithEntrySharesOneTermWithoutJoining) {
    owned_patch p(unit_sphere(), patch());
    height_fn f(p.bs.get());
    SFN_CURVE *a = trace_arc(f, 0.0, 0.5, 5);
    f.make_hermite_curve(*a, nullptr, nullptr);
    // This arc also starts at v = 0 but runs the other way. Two starts meet, so the curves cannot
    // be put end to start and only the term is shared.
    SFN_CURVE *b = trace_arc(f, 0.0, -0.5, 5);
    f.make_hermite_curve(*b, nullptr, nullptr);
    HELP_POINT *E1 = f.add_entry_point(*point_at(f, 0.0)->fval(), 0);
    // A second entry at the same place (seen from the other side) would merge into the first
    // through add_entry_point: link it in directly.
    HELP_POINT *E2 = point_at(f, 0.0).release();
    // The old head is hung behind the new point before the head is replaced, or the list would be
    // lost. With release() the list becomes the owner.
    E2->set_next(f.entry_point_list());
    f.entry_point_list() = E2;
    ASSERT_NE(E1, nullptr);
    ASSERT_NE(E2, nullptr);
    ASSERT_NE(E1, E2);
    E1->set_curve(a);
    E2->set_curve(b);
    HPT_make_partners(E1, E2);
    f.make_curves();
    ASSERT_EQ(record_count(f.results()), 2);
    surf_surf_int *ra = a->obri_ssi(), *rb = b->obri_ssi();
    ASSERT_NE(ra->start_term, nullptr);
    EXPECT_EQ(ra->start_term, rb->start_term);
    EXPECT_EQ(ra->end_term, nullptr);
    EXPECT_EQ(rb->end_term, nullptr);
    // The holder and the two records.
    EXPECT_EQ(ra->start_term->use_count, 3);
}

TEST_F(Results, EndPointsWithinResabsShareOneTerm) {
    owned_patch p(unit_sphere(), patch());
    height_fn f(p.bs.get());
    struct Case {
        char const *what;
        double dv;
        bool shared;
    } const cases[] = {{"0.1 resabs apart", 1e-7, true}, {"10 resabs apart", 1e-5, false}};
    for (Case const &c : cases) {
        // Moving by dv along the circle takes dv / cos(lat) in v, since the circle's radius is
        // cos(lat). So the case value is a true distance in space: 1e-7 is a tenth of resabs.
        std::unique_ptr<HELP_POINT> h1 = point_at(f, 0.2), h2 = point_at(f, 0.2 + c.dv / cos(lat));
        surf_surf_term *t1 = f.convert_terminator(h1.get());
        surf_surf_term *t2 = f.convert_terminator(h2.get());
        EXPECT_EQ(t1 == t2, c.shared) << c.what;
        EXPECT_EQ(h2->obri_term(), t2) << c.what;
        // Stays 1 even when both help points lead to the same term: their pointers are not
        // counted, only the function's own use is.
        EXPECT_EQ(t1->use_count, 1) << c.what;
        EXPECT_EQ(f.convert_terminator(h1.get()), t1) << c.what;
        // Both cases start at v = 0.2, so the terms of the first must be gone before the second
        // looks for a match.
        f.strip();
    }
    EXPECT_EQ(f.convert_terminator(nullptr), nullptr);
}

TEST_F(Results, IntcurveInputKeepsCopiesOfItsOwnParameterCurves) {
    owned_patch p(spline_sphere_zone(0.1, 1.3), par_box(interval(0.1, 1.3), interval(0, 2 * pi)));
    height_fn f(p.bs.get());
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 1);
    intcurve const &ic = static_cast<intcurve const &>(*r->int_curve);
    // Borrowed from the curve of the first record, which stays in the function's list for the
    // whole test; it must not be deleted here.
    bs2_curve own = ic.pcur1();
    ASSERT_NE(own, nullptr);
    interval pr = bs2_curve_range(own);
    struct Case {
        char const *what;
        bool reversed;
    } const cases[] = {{"as made", false}, {"reversed", true}};
    for (Case const &c : cases) {
        curve *cp = ic.copy_curve();
        if (c.reversed)
            cp->negate();
        surf_surf_int *made = f.add_parcurve(cp, 0, nullptr, nullptr);
        EXPECT_EQ(cp, nullptr) << c.what;
        ASSERT_NE(made->pcurve1, nullptr) << c.what;
        bs2_curve got = made->pcurve1->cur();
        ASSERT_NE(got, nullptr) << c.what;
        // Equal pointers would mean that two records depend on one parameter curve, and freeing
        // one record would break the other.
        EXPECT_NE(got, own) << c.what;
        interval gr = bs2_curve_range(got);
        for (int i = 0; i <= 4; ++i) {
            double s = i / 4.0;
            par_pos want = bs2_curve_position(pr.start_pt() + s * pr.length(), own);
            // A reversed curve is read from its far end: at s = 0.25 the copy is evaluated three
            // quarters of the way along its range and must give the point a quarter of the way
            // along the original.
            par_pos have = bs2_curve_position(c.reversed ? gr.end_pt() - s * gr.length() : gr.start_pt() + s * gr.length(), got);
            EXPECT_NEAR(have.u, want.u, 1e-9) << c.what << " at " << s;
            EXPECT_NEAR(have.v, want.v, 1e-9) << c.what << " at " << s;
        }
    }
}

TEST_F(Results, FittedParameterCurveKeepsInnerControlPointsInsideTheRanges) {
    // The boundary circle u = 0.1 of the spline zone: a fitted parameter curve along it hugs the
    // low end of the non-periodic u range.
    owned_patch p(spline_sphere_zone(0.1, 1.3), par_box(interval(0.1, 1.3), interval(0, 2 * pi)));
    height_fn f(p.bs.get());
    double const u0 = 0.1;
    curve *c = new ellipse(position(0, 0, sin(u0)), unit_vector(0, 0, 1), vector(cos(u0), 0, 0), 1.0);
    // Limited to part of the circle, so the fitted curve is open and v runs from 0.3 to 2.5
    // without reaching the seam at 0.
    c->limit(interval(0.3, 2.5));
    surf_surf_int *r = f.add_parcurve(c, 0, nullptr, nullptr);
    ASSERT_NE(r->pcurve1, nullptr);
    bs2_curve pc = r->pcurve1->cur();
    int degree, rational, form, n, nk;
    position *ctrl;
    double *w, *knots;
    // Hands back arrays that the caller must free. A control point's x is u and its y is v.
    bs2_curve_to_array(pc, degree, rational, form, n, ctrl, w, nk, knots);
    for (int i = 0; i < n; ++i) {
        // The circle lies exactly on the low limit, so the least overshoot of a control point
        // fails here. A curve with positive weights stays within the hull of its control points,
        // so keeping these in range keeps the curve in range too.
        EXPECT_GE(ctrl[i].x(), 0.1) << i;
        EXPECT_LE(ctrl[i].x(), 1.3) << i;
    }
    delete[] ctrl;
    delete[] w;
    delete[] knots;
    // The parameter curve lies along the circle.
    interval pr = bs2_curve_range(pc);
    for (int i = 0; i <= 8; ++i) {
        double t = pr.start_pt() + pr.length() * i / 8;
        par_pos uv = bs2_curve_position(t, pc);
        EXPECT_NEAR(uv.u, u0, 2e-3) << t;
        // The ellipse starts on the x axis and turns about z, so its parameter is the longitude
        // and v must equal t.
        EXPECT_NEAR(uv.v, t, 2e-3) << t;
    }
}

TEST_F(Results, IsolatedTangencyOnALeftHandedBaseSwapsItsRelations) {
    struct Case {
        char const *what;
        int left_handed;
        int here, other;
    } const cases[] = {{"right-handed", 0, surf_outside, surf_inside}, {"left-handed", 1, surf_inside, surf_outside}};
    for (Case const &c : cases) {
        plane *pl = new plane(position(0, 0, 0), unit_vector(0, 0, 1));
        // Reversing v turns the parameter directions into a left-handed pair while the plane stays
        // where it is. It is set before the patch takes the plane over.
        pl->reverse_v = c.left_handed;
        owned_patch p(pl, par_box(interval(-1, 1), interval(-1, 1)));
        ASSERT_EQ(p.sf->left_handed_uv(), c.left_handed) << c.what;
        // f = x^2 + y^2 - h with h = 0: the height function reads z, so use a paraboloid in
        // closed form instead.
        struct bowl : height_fn {
            using height_fn::height_fn;
            // u^2 + v^2 is zero at the origin and positive all round it, so the zero is a single
            // point and no curve passes through it. The derivatives go in the order u, v, uu, uv,
            // vv.
            int evaluate_surf_fval(SURF_FVAL &v) override {
                par_pos uv = v.base().uv();
                v.set_values(uv.u * uv.u + uv.v * uv.v, 2 * uv.u, 2 * uv.v, 2, 0, 2, v.uv());
                return 1;
            }
        } f(p.bs.get());
        SURF_FVAL &w = f.surf_fval();
        ASSERT_TRUE(w.overwrite_svec(par_pos(0, 0)));
        w.set_type(FVAL_2V_TANGENT);
        ASSERT_NE(f.add_isolated_point(w, null), nullptr);
        f.make_points();
        surf_surf_int *r = f.results();
        ASSERT_EQ(record_count(r), 1) << c.what;
        EXPECT_EQ(r->int_curve, nullptr);
        EXPECT_EQ(r->int_kind, int_tangent) << c.what;
        // The same neighbourhood surrounds the point, so left and right must agree. Handedness
        // only swaps the relation to the first surface with that to the second.
        EXPECT_EQ(r->left_containment[0], c.here) << c.what;
        EXPECT_EQ(r->left_containment[1], c.other) << c.what;
        EXPECT_EQ(r->right_containment[0], c.here) << c.what;
        EXPECT_EQ(r->right_containment[1], c.other) << c.what;
        EXPECT_TRUE(r->start_term->params_known);
        EXPECT_EQ(r->start_term->uv1.u, 0.0);
    }
}

TEST_F(Results, EveryIsolatedPointOffTheCurvesBecomesARecord) {
    owned_patch p(unit_sphere(), patch());
    height_fn f(p.bs.get());
    SFN_CURVE *a = trace_arc(f, -0.5, 0.5, 8);
    f.make_hermite_curve(*a, nullptr, nullptr);
    ASSERT_EQ(record_count(f.results()), 1);
    double const at[] = {0.0, 0.9, 1.1};  // the first lies on the curve
    for (double v : at) {
        // Each pass overwrites the same working value, so add_isolated_point has to copy what it
        // is given.
        SURF_FVAL &w = f.surf_fval();
        w.overwrite_svec(par_pos(lat, v));
        f.add_isolated_point(w, null);
    }
    f.make_points();
    // One curve and the points at 0.9 and 1.1. The point at 0 lies within the arc from -0.5 to 0.5
    // and is dropped.
    EXPECT_EQ(record_count(f.results()), 3);
    int points = 0;
    for (surf_surf_int *r = f.results(); r; r = r->next)
        if (!r->int_curve) {
            ++points;
            // A count of two alone would not tell which point was dropped; this shows that it was
            // the one on the curve.
            EXPECT_GT(fabs(longitude(r->start_term->point)), 0.8);
        }
    EXPECT_EQ(points, 2);
}

TEST_F(Results, RecordsAndTermsGoWithTheFunctionUnlessRemoved) {
    owned_patch p(unit_sphere(), patch());
    {
        height_fn f(p.bs.get());
        ASSERT_EQ(record_count(f.solve()), 1);
        f.strip();
        EXPECT_EQ(f.results(), nullptr);
    }
    surf_surf_int *kept = nullptr;
    {
        height_fn f(p.bs.get());
        kept = f.solve();
        // Lets go of the list without freeing it, so the records outlive the function and the
        // caller has to delete them.
        f.remove_results();
        EXPECT_EQ(f.results(), nullptr);
    }
    ASSERT_EQ(record_count(kept), 1);
    ASSERT_NE(kept->start_term, nullptr);
    // The function dropped its own uses: the record holds the terms alone.
    EXPECT_EQ(kept->start_term->use_count, 1);
    delete_records(kept);
}
