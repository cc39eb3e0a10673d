/*
 * Solves for the curve of height 0.5 on patches of the unit sphere and measures the result against
 * the exact circle. When the patch holds the whole circle the answer must be a single closed
 * record without a start term; when two sides of the patch cut it, the record must run between two
 * different terms.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/option/option.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {
double const pi = 3.1415926535898;
// From z = 0.5 on the unit sphere: r = sqrt(1 - 0.25), about 0.866.
double const r_circle = sqrt(0.75);

using Solve = CrossingsTest;

// Largest distance of curve points from the circle z = 0.5, r = sqrt(0.75).
double circle_error(curve const &c, int n = 200) {
    interval r = c.param_range();
    double worst = 0;
    for (int i = 0; i <= n; ++i) {
        position P = c.eval_position(r.start_pt() + r.length() * i / n);
        double rr = sqrt(P.x() * P.x() + P.y() * P.y());
        worst = fmax(worst, fmax(fabs(P.z() - 0.5), fabs(rr - r_circle)));
    }
    return worst;
}
}  // namespace

TEST_F(Solve, WholeCircleIsOneClosedPeriodicRecord) {
    struct Case {
        char const *what;
        bool spline_base;
    } const cases[] = {{"analytic sphere", false}, {"spline sphere zone", true}};
    for (Case const &c : cases) {
        // The circle is at u = asin(0.5) = 0.52, inside 0.1 to 1.3, so it does not meet the u
        // sides. Each v range is one full turn, and the seam sits at 0 for the spline and at pi
        // for the analytic sphere.
        par_box range = c.spline_base ? par_box(interval(0.1, 1.3), interval(0, 2 * pi))
                                      : par_box(interval(0.1, 1.3), interval(-pi, pi));
        owned_patch p(c.spline_base ? spline_sphere_zone(0.1, 1.3) : unit_sphere(), range);
        height_fn f(p.bs.get());
        surf_surf_int *r = f.solve();
        ASSERT_EQ(record_count(r), 1) << c.what;
        ASSERT_NE(r->int_curve, nullptr) << c.what;
        intcurve const *ic = dynamic_cast<intcurve const *>(r->int_curve);
        ASSERT_NE(ic, nullptr) << c.what;
        EXPECT_TRUE(ic->periodic()) << c.what;
        EXPECT_LT(circle_error(*ic), c.spline_base ? 2e-3 : 1e-3) << c.what;
        // A parameter curve on the surface is expected for the spline only; the analytic sphere
        // must do without one.
        EXPECT_EQ(f.base_pcurve(), c.spline_base ? 1 : 0) << c.what;
        EXPECT_EQ(ic->pcur1() != nullptr, c.spline_base) << c.what;
        EXPECT_EQ(r->start_term, nullptr) << c.what;
        EXPECT_EQ(r->int_kind, int_normal) << c.what;
    }
}

TEST_F(Solve, CircleCrossingTwoBoundariesRunsFromEntryToExit) {
    // Here v covers 2.5 radians, less than a turn, so the circle enters through one v side and
    // leaves through the other.
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    height_fn f(p.bs.get());
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 1);
    ASSERT_NE(r->int_curve, nullptr);
    EXPECT_FALSE(r->int_curve->periodic());
    EXPECT_LT(circle_error(*r->int_curve), 1e-3);
    ASSERT_NE(r->start_term, nullptr);
    ASSERT_NE(r->end_term, nullptr);
    EXPECT_NE(r->start_term, r->end_term);
    // The ends lie where the circle meets the boundaries v = -1 and v = 1.5.
    position ends[2] = {r->start_term->point, r->end_term->point};
    // On this sphere the longitude of a point is its v. Which end comes first is not fixed, so the
    // smaller and the larger are compared.
    double lon[2] = {atan2(ends[0].y(), ends[0].x()), atan2(ends[1].y(), ends[1].x())};
    EXPECT_NEAR(fmin(lon[0], lon[1]), -1.0, 1e-6);
    EXPECT_NEAR(fmax(lon[0], lon[1]), 1.5, 1e-6);
    for (position const &e : ends)
        EXPECT_NEAR(e.z(), 0.5, 1e-6);
    // The curve runs from its start term to its end term.
    interval cr = r->int_curve->param_range();
    // Here the order does count: ends[0] is the start term and must match the start of the
    // parameter range.
    EXPECT_LT((r->int_curve->eval_position(cr.start_pt()) - ends[0]).len(), 1e-6);
    EXPECT_LT((r->int_curve->eval_position(cr.end_pt()) - ends[1]).len(), 1e-6);
}
