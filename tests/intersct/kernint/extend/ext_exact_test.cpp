// The exact B-spline extender: one discontinuity per side however often it is extended, the
// statuses against the request, and the fit tolerance of a rational surface measured against
// its linear continuation.

#include <math.h>

#include "intersct/kernint/extend/ext_exact.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/extend/extend_test_support.h"

namespace {

using ExtendExactTest = CrossingsTest;

int count_discs(discontinuity_info const &d, int order) {
    int n = 0;
    d.discontinuities(n, order);
    return n;
}

TEST_F(ExtendExactTest, ASideExtendedTwiceGetsOneDiscontinuityAtItsOriginalBound) {
    held<exact_spl_sur> ex(new exact_spl_sur(paraboloid_bs3()));
    struct step {
        interval u;
        int record_discs;  // new discontinuities the record reports
    } const steps[] = {{interval(-0.5, 1.0), 1}, {interval(-1.0, 1.0), 0}, {interval(-1.0, 1.7), 1}};
    for (step const &s : steps) {
        extension_info u, v;
        par_box const got = extend_spl_sur(*ex, par_box(s.u, interval(0, 1)), 0, u, v);
        EXPECT_NEAR(got.u_range().start_pt(), s.u.start_pt(), 1e-12);
        EXPECT_NEAR(got.u_range().end_pt(), s.u.end_pt(), 1e-12);
        EXPECT_EQ(count_discs(u.discontinuities(), 2), s.record_discs);
        EXPECT_EQ(count_discs(v.discontinuities(), 2), 0);
        EXPECT_EQ(u.start_status(), 0);
        EXPECT_EQ(u.end_status(), 0);
        // Polynomial: the continued spline is the paraboloid, and the tolerance stays 0.
        EXPECT_EQ(ex->fitol(), 0.0);
        EXPECT_NEAR((ex->eval_position(par_pos(s.u.start_pt(), 0.5)) - paraboloid_point(s.u.start_pt(), 0.5)).len(),
                    0.0, 1e-12);
    }
    discontinuity_info const &d = ex->u_disc_info_of();
    EXPECT_EQ(count_discs(d, 2), 2);
    EXPECT_EQ(d.discontinuous_at(0.0), 2);
    EXPECT_EQ(d.discontinuous_at(1.0), 2);
    EXPECT_EQ(d.discontinuous_at(-0.5), 0);
    // The box before the first extension is kept.
    EXPECT_EQ(ex->extension_box().u_range().start_pt(), 0.0);
    EXPECT_EQ(ex->extension_box().u_range().end_pt(), 1.0);
}

TEST_F(ExtendExactTest, StatusesSayWhichRequestedEndsWereReached) {
    struct row {
        char const *what;
        par_box request;
        int u_lo, u_hi, v_lo, v_hi;
    } const rows[] = {
        {"inside", par_box(interval(0.2, 0.8), interval(0.1, 0.9)), 0, 0, 0, 0},
        {"beyond u", par_box(interval(-2.0, 0.5), interval(0.0, 1.0)), 0, 0, 0, 0},
        {"unbounded above in v", par_box(interval(0.0, 1.0), interval(finite_below_interval, 0.0, NULL_REF)), 0, 0, 0,
         1},
        {"unbounded below in u", par_box(interval(finite_above_interval, NULL_REF, 2.0), interval(0.0, 1.0)), 1, 0,
         0, 0},
    };
    for (row const &r : rows) {
        held<exact_spl_sur> ex(new exact_spl_sur(paraboloid_bs3()));
        extension_info u, v;
        u.set_statuses(7);
        v.set_statuses(7);
        extend_spl_sur(*ex, r.request, 0, u, v);
        EXPECT_EQ(u.start_status(), r.u_lo) << r.what;
        EXPECT_EQ(u.end_status(), r.u_hi) << r.what;
        EXPECT_EQ(v.start_status(), r.v_lo) << r.what;
        EXPECT_EQ(v.end_status(), r.v_hi) << r.what;
    }
}

// The definition continues linearly from its original box: at u < 0 on the quarter cylinder
// that is (1, √2 u, v), the tangent of the arc at its start.
position continued_cylinder(double u, double v) { return position(1.0, sqrt(2.0) * u, v); }

TEST_F(ExtendExactTest, ARationalSurfaceGetsItsMeasuredFitTolerance) {
    held<exact_spl_sur> ex(new exact_spl_sur(quarter_cylinder_bs3()));
    ASSERT_EQ(ex->fitol(), 0.0);
    double previous = 0.0;
    for (double u0 : {-0.2, -0.4}) {
        SCOPED_TRACE(u0);
        extension_info u, v;
        extend_spl_sur(*ex, par_box(interval(u0, 1.0), interval(0.0, 1.0)), 0, u, v);
        // The exact surface beyond the box is the tangent continuation.
        for (double vv : {0.0, 0.5, 1.0})
            EXPECT_NEAR((ex->eval_position(par_pos(u0, vv)) - continued_cylinder(u0, vv)).len(), 0.0, 1e-9);
        // Inside the box it is still the cylinder.
        position const P = ex->eval_position(par_pos(0.5, 0.5));
        EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), 1.0, 1e-12);
        // The tolerance is the largest gap between the continued spline and the continuation
        // along the new side (the gap does not depend on v here).
        double gap = 0.0;
        for (double vv : {0.0, 0.5, 1.0})
            gap = fmax(gap, (bs3_surface_position(par_pos(u0, vv), ex->sur()) - continued_cylinder(u0, vv)).len());
        EXPECT_GT(gap, 1e-4);
        EXPECT_NEAR(ex->fitol(), gap, 1e-6 + 1e-3 * gap);
        // A second extension of the same side keeps a measured tolerance, never less.
        EXPECT_GE(ex->fitol(), previous);
        previous = ex->fitol();
    }
}

}  // namespace
