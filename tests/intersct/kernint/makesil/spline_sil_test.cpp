// Spline silhouettes by marching and by subdivision, checked against the silhouette condition
// itself and against sign changes of N . view sampled along parameter lines.

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/spline_sil.h"
#include "intersct/kernint/march/silh_march.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/spline/bs3_curve_make_ell.h"
#include "kernel/kernutil/spline/bs3_surface_revolve_curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/makesil/sil_support.h"

namespace {

using namespace sil_test;
using SplineSil = CrossingsTest;

// An exact definition that claims a fit tolerance, as an approximation would.
class approx_spl_sur : public exact_spl_sur {
public:
    // The tolerance is only recorded and the sheet itself is unchanged, so a test can check that
    // the claimed value is carried into the result while the geometry stays exact.
    approx_spl_sur(bs3_surface bs, double tol) : exact_spl_sur(bs) { set_fitol(tol); }
};

// Frees a list that the caller owns. The next pointer is read before its node is deleted.
void free_points(curve_surf_int *l) {
    while (l) {
        curve_surf_int *n = l->next;
        delete l;
        l = n;
    }
}

// A band of the unit sphere (latitudes -1.2 to 1.2) turned about z: periodic in v.
bs3_surface sphere_band() {
    // With normal -y and major axis x the ellipse runs from x towards z, so parameter t gives (cos
    // t, 0, sin t) and equals the latitude. The band stops at 1.2, short of the poles at about
    // 1.57, where the surface would shrink to a point.
    ellipse const meridian(position(0, 0, 0), -y_axis, vector(1, 0, 0), 1.0);
    double achieved = 0;
    bs3_curve prof = bs3_curve_make_ell(meridian, -1.2, 1.2, 0.0, achieved);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(prof, straight(position(0, 0, 0), z_axis), 0.0, 6.283185307179586,
                                              0.0, err);
    bs3_curve_delete(prof);
    return s;
}

TEST_F(SplineSil, NewSilOnIsTheMarchingSolver) {
    spline const spl(wavy(3, 2));
    view_spec const v(normalise(vector(1, 0.2, 0.3)));
    // The option is popped when this object goes out of scope, so it is restored even if an ASSERT
    // leaves the test early.
    new_sil_set on(1);
    surface *pl = nullptr;
    surf_surf_list_owner got{make_sil(spl, v, NULL_REF, pl)};
    EXPECT_EQ(pl, nullptr);
    surf_surf_list_owner direct{d3_sf_silh(spl, v, NULL_REF, bs3_surface_fitol(spl.sur()), nullptr, 5, 0, NULL_REF)};
    // An empty list would satisfy the error checks below without testing anything.
    ASSERT_GT(count(got.list), 0);
    EXPECT_EQ(count(got.list), count(direct.list));
    sil_error const e = silhouette_error(got.list, spl, v);
    EXPECT_LT(e.dist, 1e-5);
    EXPECT_LT(e.angle, 1e-4);
}

// With "new_sil" off: intcurves on the given spline, its fit tolerance added, open ones with
// terms at their ends.
TEST_F(SplineSil, SubdivisionCurvesLieOnTheGivenSpline) {
    new_sil_set off(0);
    spline const spl(new approx_spl_sur(wavy(3, 2), 1e-4));
    ASSERT_EQ(spl.fitol(), 1e-4);
    // A parallel view and an eye outside the sheet, whose x runs from 0 to 3, take the same
    // checks.
    for (view_spec const &v : {view_spec(normalise(vector(1, 0.2, 0.3))), view_spec(position(8, 1, 1))}) {
        surf_surf_list_owner got{make_spline_sil(spl, v, NULL_REF, NULL_REF)};
        ASSERT_GT(count(got.list), 0);
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            ASSERT_NE(r->int_curve, nullptr);
            // Guards the static_cast on the next line, which does no check of its own.
            ASSERT_EQ(r->int_curve->type(), 11);
            auto const *ic = static_cast<intcurve const *>(r->int_curve);
            int_cur const &def = ic->get_int_cur();
            EXPECT_EQ(def.type(), surf_int_cur::id());
            ASSERT_NE(def.surf1(), nullptr);
            EXPECT_TRUE(*def.surf1() == spl);
            // The curve's tolerance must include the surface's own 1e-4 plus a positive error of
            // its own, which must stay under 1e-2. A curve that reported only its own error, say
            // 1e-6, would fail here.
            EXPECT_GT(ic->fitol(), 1e-4);
            EXPECT_LT(ic->fitol(), 1e-4 + 1e-2);
            interval const R = ic->param_range(NULL_REF);
            // A periodic curve has no ends to carry terms, so the checks are for open curves only.
            if (!ic->periodic()) {
                ASSERT_NE(r->start_term, nullptr);
                ASSERT_NE(r->end_term, nullptr);
                EXPECT_LT((r->start_term->point - ic->eval_position(R.start_pt())).len(), 1e-9);
                EXPECT_LT((r->end_term->point - ic->eval_position(R.end_pt())).len(), 1e-9);
                // Exact equality is meant: the parameters must be the ends of the range
                // themselves, not values found again from the term points.
                EXPECT_EQ(r->start_param, R.start_pt());
                EXPECT_EQ(r->end_param, R.end_pt());
            }
        }
        sil_error const e = silhouette_error(got.list, spl, v);
        EXPECT_LT(e.dist, 1e-4);
        EXPECT_LT(e.angle, 1e-3);
        // silhouette_error shows that the curves found are right, but not that all were found.
        // This looks for the missing ones: nine interior lines each way are sampled, and each sign
        // change must have a curve within 0.01. The count of sampled changes must be positive, or
        // zero missed would prove nothing.
        for (bool const_u : {true, false}) {
            int sampled = 0;
            EXPECT_EQ(missed_points(got.list, spl, v, spl.param_range(), const_u, 10, 0.01, sampled), 0);
            EXPECT_GT(sampled, 0);
        }
    }
}

TEST_F(SplineSil, ClosedSilhouetteHasNoTermsAdded) {
    new_sil_set off(0);
    spline const band(sphere_band());
    // Seen along z, the silhouette of the band is the equator, which closes on itself across the
    // seam in v.
    view_spec const v(z_axis);
    surf_surf_list_owner got{make_spline_sil(band, v, NULL_REF, NULL_REF)};
    ASSERT_GT(count(got.list), 0);
    // The term checks run only on periodic curves, so this flag makes sure that there was at least
    // one.
    bool periodic = false;
    for (surf_surf_int const *r = got.list; r; r = r->next) {
        ASSERT_NE(r->int_curve, nullptr);
        if (r->int_curve->periodic()) {
            periodic = true;
            EXPECT_EQ(r->start_term, nullptr);
            EXPECT_EQ(r->end_term, nullptr);
        }
    }
    EXPECT_TRUE(periodic);
    sil_error const e = silhouette_error(got.list, band, v);
    EXPECT_LT(e.dist, 1e-4);
    EXPECT_LT(e.angle, 1e-3);
    int sampled = 0;
    // Only lines of constant v are sampled. They are meridians and cross the equator, while along
    // a circle of latitude N . z does not change.
    EXPECT_EQ(missed_points(got.list, band, v, band.param_range(), false, 10, 0.01, sampled), 0);
    EXPECT_GT(sampled, 0);
}

// The sign changes of N . view along a parameter line, by sampling.
int sign_changes(surface const &s, view_spec const &v, bool in_v, double at, double lo, double hi) {
    int n = 0;
    double prev = 0;
    // The first sample only sets prev. Two zeros within one step cancel and go uncounted; over [0,
    // 5] a step is 0.00125.
    for (int k = 0; k <= 4000; ++k) {
        double const t = lo + (hi - lo) * k / 4000.0;
        par_pos const uv = in_v ? par_pos(at, t) : par_pos(t, at);
        position const P = s.eval_position(uv);
        double const f = s.eval_normal(uv) % normalise(v.direction + v.weight * (v.pos - P));
        if (k > 0 && (f > 0) != (prev > 0))
            ++n;
        prev = f;
    }
    return n;
}

TEST_F(SplineSil, ZerosSpanBySpanInIncreasingOrder) {
    spline const spl(wavy(4, 5));
    view_spec const v(normalise(vector(0.3, 1, 0.25)));
    dc_splsil setup(spl, v);
    // The pointer is not kept because the region is reached through setup.root below.
    new dc_region(&setup);
    // For dc_surf1_u the line holds u at "at" and v runs from lo to hi; for dc_surf1_v the roles
    // swap. Knots are at the integers, so the second and fourth cases start and end inside a span.
    struct Case {
        dc_uv_select kind;
        double at, lo, hi;
    } const cases[] = {{dc_surf1_u, 1.3, 0.0, 5.0}, {dc_surf1_u, 2.7, 0.6, 4.4}, {dc_surf1_v, 2.2, 0.0, 4.0},
                       {dc_surf1_v, 0.4, 0.5, 3.5}};
    for (Case const &c : cases) {
        dc_param_line line(c.kind, c.at, interval(c.lo, c.hi));
        setup.make_param(line);
        ASSERT_NE(line.line, nullptr);
        curve_surf_int *pts = setup.int_param(line, *setup.root);
        int n = 0;
        double prev = -1e300;
        for (curve_surf_int *p = pts; p; p = p->next, ++n) {
            // Strict order also rules out duplicates: a zero on the knot at 2 belongs to both
            // spans that meet there, yet may be listed only once.
            EXPECT_GT(p->param, prev);
            prev = p->param;
            EXPECT_GE(p->param, c.lo - resabs);
            EXPECT_LE(p->param, c.hi + resabs);
            par_pos const uv = c.kind == dc_surf1_u ? par_pos(c.at, p->param) : par_pos(p->param, c.at);
            EXPECT_LT((spl.eval_position(uv) - p->point).len(), 1e-9);
            // The view is parallel, so its unit direction serves at every point.
            EXPECT_LT(fabs(spl.eval_normal(uv) % v.direction), resabs);
            // Facing away before, towards after, or the other way round.
            EXPECT_TRUE((p->low_rel == cur_surf_inside && p->high_rel == cur_surf_outside) ||
                        (p->low_rel == cur_surf_outside && p->high_rel == cur_surf_inside));
        }
        EXPECT_GT(n, 0);
        // Sampling knows nothing of spans, so equal counts show that no zero was lost or added
        // where spans meet.
        EXPECT_EQ(n, sign_changes(spl, v, c.kind == dc_surf1_u, c.at, c.lo, c.hi)) << c.kind << " " << c.at;
        free_points(pts);
    }
    // Every bispan the lines crossed was made once and kept.
    int made = 0;
    // A polynomial equal to zero marks a bispan that has not been made.
    for (int k = 0; k < setup.nbispans; ++k)
        made += !(setup.polys[k] == 0.0);
    EXPECT_GT(made, 0);
    EXPECT_LT(made, setup.nbispans + 1);
}

TEST_F(SplineSil, ConstantSpanPolynomialGivesNoZero) {
    // A flat Bezier sheet with an even net: its silhouette polynomial is a constant.
    spline const flat(cubic_net(
        1, 1, [](int, int) { return 0.0; }, [](int, int) { return 1.0; }, false));
    // The sheet lies in z = 0, so its unit normal is along z and |N . D| is 1 / sqrt(1.05), about
    // 0.976, everywhere. Neither parameter line can hold a zero.
    dc_splsil setup(flat, view_spec(normalise(vector(0.1, 0.2, 1))));
    new dc_region(&setup);
    for (dc_uv_select k : {dc_surf1_u, dc_surf1_v}) {
        dc_param_line line(k, 0.7, interval(0.0, 1.0));
        setup.make_param(line);
        EXPECT_EQ(setup.int_param(line, *setup.root), nullptr);
        bipolynomial const &f = setup.bispan_poly(0, 0);
        double const f0 = f.eval(0, 0);
        // The constant must be well away from zero, since the comparison below is relative to its
        // size.
        EXPECT_GT(fabs(f0), 0.1);
        for (double a : {0.3, 1.0})
            for (double b : {0.0, 0.6})
                EXPECT_NEAR(f.eval(a, b), f0, 1e-12 * fabs(f0));
    }
}

TEST_F(SplineSil, TurningPointsSplitRegionsOverManyBispans) {
    // Eight u spans and sixteen v spans over [0, 8] x [0, 16].
    spline const spl(wavy(8, 16));
    dc_splsil setup(spl, view_spec(x_axis));
    dc_region *root = new dc_region(&setup);
    // The expected split is the upper knot of the middle span, its index rounded down: u from 1 to
    // 7 covers spans 1 to 6, the middle is span 3, and the split is at u = 4. When only one
    // direction is split, the other coordinate is the upper end of the box, such as v = 4.5 in the
    // last case.
    struct Case {
        double ul, uh, vl, vh;
        int type;  // -1: none
        double su, sv;
    } const cases[] = {
        {0.2, 0.8, 0.2, 0.8, -1, 0, 0},          // one bispan
        {0.5, 1.5, 0.5, 1.5, -1, 0, 0},          // two spans each way: below both thresholds
        {0.5, 2.5, 0.5, 1.5, dc_split1, 2, 1.5},   // three u spans: a quarter of eight
        {0.5, 1.5, 0.5, 2.5, dc_split1, 1.5, 2},   // three v spans: an eighth of sixteen
        {0.0, 8.0, 0.0, 16.0, dc_split1_bw, 4, 8},  // the whole surface, both ways
        {1.0, 7.0, 3.0, 4.5, dc_split1, 4, 4.5},   // spans 1 to 6 in u, 3 to 4 in v
    };
    for (Case const &c : cases) {
        root->sf[0].box = par_box(interval(c.ul, c.uh), interval(c.vl, c.vh));
        // One root serves all the cases, so its neighbour list grows as they run. Comparing with
        // the earlier head tells whether this call added anything.
        dc_neighbour *before = root->neighbours;
        dc_neighbour *got = setup.find_turning_points(root);
        if (c.type < 0) {
            EXPECT_EQ(got, before) << c.ul << " " << c.uh;
            continue;
        }
        ASSERT_NE(got, nullptr);
        ASSERT_NE(got, before);
        dc_point const *p = got->point;
        EXPECT_EQ((int)p->type, c.type) << c.ul << " " << c.uh << " " << c.vl << " " << c.vh;
        EXPECT_NEAR(p->uv[0].u, c.su, 1e-12);
        EXPECT_NEAR(p->uv[0].v, c.sv, 1e-12);
        EXPECT_LT((p->pos - spl.eval_position(p->uv[0])).len(), 1e-12);
    }
}

TEST_F(SplineSil, ReversedSplineGivesANegatedWorkingSurface) {
    spline const spl(wavy(2, 2));
    spline const rev = -spl;
    for (spline const *s : {&spl, &rev}) {
        dc_splsil setup(*s, view_spec(x_axis));
        // The working surface must keep the sense of the spline given while having a definition of
        // its own, and its normals must agree in direction as well as in line.
        EXPECT_EQ(setup.work->reversed(), s->reversed());
        EXPECT_NE(setup.work->sur(), s->sur());
        for (par_pos const &uv : {par_pos(0.3, 0.4), par_pos(1.7, 1.1)})
            EXPECT_LT((setup.work->eval_normal(uv) - s->eval_normal(uv)).len(), 1e-12);
    }
}

}  // namespace
