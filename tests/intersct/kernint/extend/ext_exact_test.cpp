// The exact B-spline extender: one discontinuity per side however often it is extended, the
// statuses against the request, the fit tolerance of a rational surface measured against its
// linear continuation, and a boundary of a rational surface carried on with it.

#include <math.h>

#include "intersct/kernint/extend/ext_exact.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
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

// The quarter cylinder's net with weights w and 2w across its middle row: rational both ways,
// its side u = 0 the segment from (1, 0, 0) to (1, 0, 1).
bs3_surface unevenly_weighted_bs3() {
    double const w = sqrt(0.5);
    position pts[6] = {position(1, 0, 0), position(1, 0, 1), position(1, 1, 0),
                       position(1, 1, 1), position(0, 1, 0), position(0, 1, 1)};
    double const weights[6] = {1, 1, w, 2 * w, 1, 1};
    double const ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(2, 1, 0, 0, 3, 1, 1, 0, 0, 2, pts, weights, 1e-9, 6, ku, 4, kv, 1e-10);
}

TEST_F(ExtendExactTest, ARationalSurfaceGetsItsMeasuredFitTolerance) {
    // The quarter cylinder's side u = 0 has equal weights along it, so the spline carried on
    // along its tangents is the continuation itself: tolerance 0.
    {
        held<exact_spl_sur> ex(new exact_spl_sur(quarter_cylinder_bs3()));
        ASSERT_EQ(ex->fitol(), 0.0);
        for (double u0 : {-0.2, -0.4}) {
            SCOPED_TRACE(u0);
            extension_info u, v;
            extend_spl_sur(*ex, par_box(interval(u0, 1.0), interval(0.0, 1.0)), 0, u, v);
            for (double vv : {0.0, 0.5, 1.0}) {
                EXPECT_NEAR((ex->eval_position(par_pos(u0, vv)) - continued_cylinder(u0, vv)).len(), 0.0, 1e-9);
                EXPECT_NEAR((bs3_surface_position(par_pos(u0, vv), ex->sur()) - continued_cylinder(u0, vv)).len(),
                            0.0, 1e-12);
            }
            position const P = ex->eval_position(par_pos(0.5, 0.5));
            EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), 1.0, 1e-12);
            EXPECT_EQ(ex->fitol(), 0.0);
        }
    }
    // Weights w and 2w across the middle row, 1 along the side: the side's tangent S_u(0, v)
    // is not the blend of its rows' tangents, so the carried-on spline departs from the
    // continuation, by 2·w·v(1 - v)·|u| (the derivative's extra term), and the definition
    // records the largest gap as its tolerance.
    double const w = sqrt(0.5);
    bs3_surface original = unevenly_weighted_bs3();
    held<exact_spl_sur> ex(new exact_spl_sur(unevenly_weighted_bs3()));
    double previous = 0.0;
    for (double u0 : {-0.2, -0.4}) {
        SCOPED_TRACE(u0);
        extension_info u, v;
        extend_spl_sur(*ex, par_box(interval(u0, 1.0), interval(0.0, 1.0)), 0, u, v);
        double gap = 0.0;
        for (double vv : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            position S;
            vector d[2];
            vector *slots[1] = {d};
            bs3_surface_evaluate(par_pos(0.0, vv), original, S, slots, 1, 1, 1);
            position const along = S + u0 * d[0];
            EXPECT_NEAR((ex->eval_position(par_pos(u0, vv)) - along).len(), 0.0, 1e-9);
            double const off = (bs3_surface_position(par_pos(u0, vv), ex->sur()) - along).len();
            EXPECT_NEAR(off, 2 * w * vv * (1 - vv) * fabs(u0), 1e-9);
            gap = fmax(gap, off);
        }
        EXPECT_NEAR(ex->fitol(), gap, 1e-6 + 1e-3 * gap);
        // A second extension of the same side keeps a measured tolerance, never less.
        EXPECT_GE(ex->fitol(), previous);
        previous = ex->fitol();
    }
    bs3_surface_delete(original);
}

// The edge of the quarter cylinder at height z: the arc from x to y, as the surface runs in u.
bs3_curve quarter_arc_bs3(double z) {
    double const w = sqrt(0.5);
    position const pts[3] = {position(1, 0, z), position(1, 1, z), position(0, 1, z)};
    double const weights[3] = {1, w, 1};
    double const k[6] = {0, 0, 0, 1, 1, 1};
    return bs3_curve_from_ctrlpts(2, 1, 0, 0, 3, pts, weights, 1e-12, 6, k, 1e-12);
}

// How far P is from the arc at u: inside [0, 1] on the unit circle at height z, beyond it on the
// tangent at its end at the same speed, at the start (1, √2 u), at the end (-√2 (u - 1), 1).
double off_continued_arc(double u, double z, position const &P) {
    if (u < 0)
        return (P - position(1.0, sqrt(2.0) * u, z)).len();
    if (u > 1)
        return (P - position(-sqrt(2.0) * (u - 1), 1.0, z)).len();
    return fmax(fabs(hypot(P.x(), P.y()) - 1.0), fabs(P.z() - z));
}

// A rational surface and its boundary, each asked for the same parameter range, stay together:
// both continue along the end tangents of the arc, and once more when extended again.
TEST_F(ExtendExactTest, ABoundaryOfARationalSurfaceExtendedAsFarStaysOnIt) {
    struct row {
        char const *what;
        interval steps[2];
    } const rows[] = {
        {"the start", {interval(-0.3, 1.0), interval(-0.3, 1.0)}},
        {"the end, then further", {interval(0.0, 1.2), interval(0.0, 1.5)}},
        {"both ends, then the start further", {interval(-0.25, 1.25), interval(-0.6, 1.25)}},
    };
    for (row const &r : rows) {
        for (double z : {0.0, 1.0}) {
            SCOPED_TRACE(std::string(r.what) + (z == 0.0 ? ", the edge z = 0" : ", the edge z = 1"));
            spline sf(quarter_cylinder_bs3());
            intcurve edge(new exact_int_cur(quarter_arc_bs3(z)));
            for (interval const &want : r.steps) {
                extend_surface(sf, par_box(want, interval(0.0, 1.0)), 1);
                interval const got = extend_curve(edge, want, 1);
                EXPECT_NEAR(got.start_pt(), want.start_pt(), 1e-12);
                EXPECT_NEAR(got.end_pt(), want.end_pt(), 1e-12);
                for (int i = 0; i < 20; ++i) {
                    double const u = got.start_pt() + got.length() * i / 19;
                    position const P = edge.eval_position(u);
                    EXPECT_LT((P - sf.eval_position(par_pos(u, z))).len(), resabs) << "at " << u;
                    position foot;
                    sf.point_perp(P, foot);
                    EXPECT_LT((P - foot).len(), resabs) << "at " << u;
                    EXPECT_LT(off_continued_arc(u, z, P), 1e-9) << "at " << u;
                }
            }
        }
    }
}

}  // namespace
