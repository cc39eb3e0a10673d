// The B-spline operations the procedural surfaces rely on, checked where they call them:
// against closed forms, polynomial reproduction and invariance under reparameterisation.

#include <math.h>

#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/zk_husk/skin/skin_test_support.h"

using namespace skin_test;

namespace {

// The cubic (t, t² − t, t³) and its derivative.
position cubic_pt(double t) { return position(t, t * t - t, t * t * t); }
vector cubic_d(double t) { return vector(1, 2 * t - 1, 3 * t * t); }

// Three u nodes by two v nodes over the unit square, so the surface has two u spans and one v
// span. The last argument, 0, leaves the grid untraced. Ownership passes to the caller, who has to
// delete the surface.
bs3_surface cubic_grid(form_sur const &S) {
    double const u[3] = {0, 0.5, 1}, v[2] = {0, 1};
    return make_grid_approx(S, 3, 2, u, v, 0);
}

// The cylinder (cos 2πu, sin 2πu, v).
void cylinder_form(double u, double v, position &P, vector d1[2], vector d2[3]) {
    // The factor w = 2π makes one turn take a u range of exactly 1, the period the test expects.
    // By the chain rule each u derivative brings in another w, hence w in d1[0] and w² in d2[0].
    double const w = 2 * 3.14159265358979323846, c = cos(w * u), s = sin(w * u);
    P = position(c, s, v);
    d1[0] = vector(-w * s, w * c, 0);
    d1[1] = vector(0, 0, 1);
    d2[0] = vector(-w * w * c, -w * w * s, 0);
    d2[1] = d2[2] = vector(0, 0, 0);
}

}  // namespace

// Nine u nodes go once round the cylinder, so the first and last rows coincide up to rounding. The
// test shows that coinciding rows alone do not close the surface, and that the later call does.
TEST_F(SkinTest, AClosedGridBecomesPeriodic) {
    form_sur S(cylinder_form, flat_patch(0, 1, 0, 1, 0));
    double u[9], v[2] = {0, 2};
    for (int i = 0; i < 9; ++i)
        u[i] = i / 8.0;
    bs3_surface B = make_grid_approx(S, 9, 2, u, v, 0);
    // Closure is the surface's form, which the builder sets: a new grid is open.
    EXPECT_FALSE(bs3_surface_closed_u(B));
    EXPECT_FALSE(bs3_surface_periodic_u(B));
    // The surface is changed in place, so the two checks for an open grid have to come before this
    // call.
    bs3_surface_set_periodic_u(B);
    EXPECT_TRUE(bs3_surface_periodic_u(B));
    EXPECT_TRUE(bs3_surface_closed_u(B));
    // In v the surface runs straight from 0 to 2 along the axis, so its v ends lie 2 apart and
    // must stay open when u is made periodic.
    EXPECT_FALSE(bs3_surface_closed_v(B));
    EXPECT_FALSE(bs3_surface_periodic_v(B));
    EXPECT_NEAR(bs3_surface_period_u(B), 1.0, 1e-15);
    // Each t + 1 lies beyond the range [0, 1], as 1.3 does for 0.3, so the evaluator has to bring
    // it back by whole periods.
    for (double t : {0.1, 0.3, 0.77})
        expect_near(bs3_surface_position(par_pos(t + 1, 0.5), B), bs3_surface_position(par_pos(t, 0.5), B), 1e-12,
                    "a period on");
    bs3_surface_delete(B);
}

TEST_F(SkinTest, HermiteSurfaceHoldsTheMixedDerivativeOfEveryNode) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    bs3_surface B = cubic_grid(S);
    // These six pairs are exactly the grid nodes. Second derivatives are ordered uu, uv, vv, so
    // entry 1 is the mixed one, which position and tangents at a node do not fix by themselves.
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0}) {
            position P, Q;
            vector d1[2], d2[3], e1[2], e2[3];
            cubic_form(u, v, P, d1, d2);
            bs3_surface_eval(par_pos(u, v), B, Q, e1, e2);
            expect_near(e2[1], d2[1], 1e-11, "mixed");
        }
    bs3_surface_delete(B);
    // Deleting takes the handle by reference and sets it to null, which is what makes the repeated
    // call below a call on null.
    EXPECT_EQ(B, nullptr);
    bs3_surface_delete(B);  // a null handle is accepted
}

TEST_F(SkinTest, PerpendicularAndInversionFindTheSurfacePoint) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    bs3_surface B = cubic_grid(S);
    // The offset is a signed distance along the unit normal: one point on either side of the
    // surface and one lying on it.
    struct case_ {
        double u, v, off;
    } const cases[] = {{0.3, 0.6, 0.01}, {0.8, 0.2, -0.02}, {0.5, 0.5, 0.0}};
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.u);
        position P;
        vector d1[2], d2[3];
        cubic_form(c.u, c.v, P, d1, d2);
        vector N = d1[0] * d1[1];
        // The cross product of the u and v derivatives is normal to the surface but not of unit
        // length. Without this division c.off would not be a distance.
        N = N / N.len();
        // X is built by leaving P along the normal, so for these small offsets P is known in
        // advance to be the foot of the perpendicular.
        position X = P + c.off * N, foot;
        par_pos uv;
        // Every case starts from the middle of the square, so for (0.8, 0.2) the search has to
        // travel 0.3 in both parameters.
        bs3_surface_perp(X, B, foot, NULL_REF, par_pos(0.5, 0.5), uv);
        expect_near(foot, P, 1e-9, "foot");
        EXPECT_NEAR(uv.u, c.u, 1e-9);
        EXPECT_NEAR(uv.v, c.v, 1e-9);
        // The guess is 0.05 wrong in each parameter, also in the third case, where the guess given
        // to the perpendicular was already the answer.
        par_pos w = bs3_surface_invert(X, B, par_pos(c.u + 0.05, c.v - 0.05));
        EXPECT_NEAR(w.u, c.u, 1e-9);
        EXPECT_NEAR(w.v, c.v, 1e-9);
    }
    bs3_surface_delete(B);
}

TEST_F(SkinTest, ReparameterisationAndShiftKeepTheShape) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    bs3_surface B = cubic_grid(S);
    // B stays the reference for all later comparisons, so the copies must share nothing with it
    // that the in-place changes below could alter.
    bs3_surface C = bs3_surface_copy(B);
    bs3_surface_reparam_u(2, 5, C);
    bs3_surface_reparam_v(-1, 1, C);
    // The range ends are compared exactly: each is a value passed in, or a sum such as 1 − 3 = −2
    // that carries no rounding.
    EXPECT_EQ(bs3_surface_range_u(C).start_pt(), 2.0);
    EXPECT_EQ(bs3_surface_range_u(C).end_pt(), 5.0);
    EXPECT_EQ(bs3_surface_range_v(C).start_pt(), -1.0);
    EXPECT_EQ(bs3_surface_range_v(C).end_pt(), 1.0);
    EXPECT_EQ(bs3_surface_nspans_u(C), bs3_surface_nspans_u(B));
    bs3_surface D = bs3_surface_copy(B);
    bs3_surface_shift_u(0.25, D);
    bs3_surface_shift_v(-3, D);
    EXPECT_EQ(bs3_surface_range_u(D).start_pt(), 0.25);
    EXPECT_EQ(bs3_surface_range_v(D).end_pt(), -2.0);
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            position P = bs3_surface_position(par_pos(u, v), B);
            // The linear maps from [0, 1] to [2, 5] and to [−1, 1] are 2 + 3u and −1 + 2v, so
            // (0.5, 0.4) on B is matched with (3.5, −0.2) on C.
            expect_near(bs3_surface_position(par_pos(2 + 3 * u, -1 + 2 * v), C), P, 1e-12, "reparam");
            expect_near(bs3_surface_position(par_pos(u + 0.25, v - 3), D), P, 1e-12, "shift");
        }
    EXPECT_FALSE(bs3_surface_periodic_u(B));
    EXPECT_FALSE(bs3_surface_closed_v(B));
    bs3_surface_delete(B);
    bs3_surface_delete(C);
    bs3_surface_delete(D);
}

TEST_F(SkinTest, HermiteCurveReproducesACubic) {
    // The spans are unequal, 0.2, 0.5 and 0.3 long. The derivatives are per unit of t, so a
    // builder that did not scale them by the span length would miss the cubic between nodes.
    double const t[4] = {0, 0.2, 0.7, 1};
    position P[4];
    vector D[4];
    for (int i = 0; i < 4; ++i)
        P[i] = cubic_pt(t[i]), D[i] = cubic_d(t[i]);
    bs3_curve c = bs3_curve_hermite_interp(4, P, D, t);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bs3_curve_range(c).start_pt(), 0.0);
    EXPECT_EQ(bs3_curve_range(c).end_pt(), 1.0);
    // Both ends, and at least one parameter inside each of the three spans.
    for (double s : {0.0, 0.1, 0.35, 0.5, 0.85, 1.0}) {
        expect_near(bs3_curve_position(s, c), cubic_pt(s), 1e-12, "position");
        // The guess is off by 0.03, and for s = 1 it is 1.03, beyond the end of the curve, so the
        // inversion must cope with a start outside the range.
        EXPECT_NEAR(bs3_curve_invert(cubic_pt(s), 0.0, c, s + 0.03), s, 1e-9);
    }
    // Its knots, with repeats, are those of the array form.
    int n = 0, m = 0, degree, rational, form, npts;
    double *knots = nullptr, *all = nullptr, *weights = nullptr;
    position *ctrl = nullptr;
    bs3_curve_knots(c, n, knots);
    bs3_curve_to_array(c, degree, rational, form, npts, ctrl, weights, m, all);
    // Comparing the two as vectors checks the counts n and m together with the values.
    EXPECT_EQ(std::vector<double>(knots, knots + n), std::vector<double>(all, all + m));
    for (int i = 1; i < n; ++i)
        EXPECT_LE(knots[i - 1], knots[i]);
    EXPECT_EQ(degree, 3);
    // A curve that is not rational hands back no weights, so only the other three arrays are freed
    // below.
    EXPECT_EQ(weights, nullptr);
    delete[] knots;
    delete[] all;
    delete[] ctrl;
    // Transformed in place.
    transf const T = translate_transf(vector(1, 2, 3));
    bs3_curve_trans(c, T);
    // The same parameter gives the moved point, so the transformation leaves the parameterisation
    // alone.
    expect_near(bs3_curve_position(0.35, c), cubic_pt(0.35) + vector(1, 2, 3), 1e-12, "moved");
    bs3_curve_delete(c);
    EXPECT_EQ(c, nullptr);
    bs3_curve_delete(c);
}

TEST_F(SkinTest, InterpolationThroughPointsWithoutEndDirections) {
    position P[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0.5, 0}, {3, 1, 0}, {4, 0, 0}};
    bs3_curve c = bs3_curve_interp(5, P, NULL_REF, NULL_REF, 0.0, NULL_REF);
    ASSERT_NE(c, nullptr);
    // Lower than any parameter, so the first point passes the order check.
    double last = -1e300;
    for (position const &Q : P) {
        // The interpolator chooses its own parameters, so the test recovers each one by inverting
        // the point, here without a guess.
        double t = bs3_curve_invert(Q, 0.0, c);
        expect_near(bs3_curve_position(t, c), Q, 1e-9, "through");
        EXPECT_GT(t, last);  // in order
        last = t;
    }
    unit_vector n;
    EXPECT_GT(bs3_curve_planar(c, n), 0);
    // All five points have z = 0, so the normal is the z axis. Its sense is not fixed, hence fabs.
    EXPECT_NEAR(fabs(n.z()), 1.0, 1e-12);
    bs3_curve_delete(c);
}

TEST_F(SkinTest, PlanarityKinds) {
    struct case_ {
        char const *what;
        position P[4];
        int want;  // 1 planar, -1 straight, 0 neither
    } const cases[] = {
        {"planar", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 1},
        {"straight", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, -1},
        {"twisted", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, 0},
    };
    // Four knots at each end and none between make a single Bezier span, and 4 control points plus
    // degree 3 plus 1 give the 8 knots.
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        bs3_curve b = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, c.P, nullptr, 1e-6, 8, k, 1e-10);
        ASSERT_NE(b, nullptr);
        // Starts along x, so the check on z below passes only if the call has written the normal.
        unit_vector n(1, 0, 0);
        int got = bs3_curve_planar(b, n);
        if (c.want == 0) {
            // Two different results count as neither planar nor straight, and the test accepts
            // both.
            EXPECT_TRUE(got == 0 || got == -2);
        } else {
            EXPECT_EQ(got, c.want);
        }
        if (c.want == 1) {
            EXPECT_NEAR(fabs(n.z()), 1.0, 1e-12);
        }
        bs3_curve_delete(b);
    }
}

TEST_F(SkinTest, FitOfAConicAndItsCubicRefit) {
    // A circle of radius 2: fitted over a half turn with tolerance 0 and no achieved value
    // asked for, then refitted as a cubic within 1e-5.
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    double const pi = 3.14159265358979323846;
    bs3_curve c = bs3_curve_make_cur(circle, 0.0, pi, 0.0, NULL_REF);
    ASSERT_NE(c, nullptr);
    // The refit makes a new curve and leaves c usable: both are measured below and both are
    // deleted.
    bs3_curve d = bs3_curve_cub_fit_to_conic(c, 1e-5);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(bs3_curve_degree(d), 3);
    EXPECT_FALSE(bs3_curve_rational(d));
    for (bs3_curve x : {c, d}) {
        interval r = bs3_curve_range(x);
        for (int i = 0; i <= 40; ++i) {
            position Q = bs3_curve_position(r.interpolate(i / 40.0), x);
            double rad = sqrt(Q.x() * Q.x() + Q.y() * Q.y());
            // A polynomial cubic cannot follow a circle exactly, so d is only held to its
            // requested 1e-5, while c is held to resabs.
            EXPECT_NEAR(rad, 2.0, x == c ? resabs : 1e-5);
            // The half turn goes from (2, 0) over positive y to (−2, 0). A curve along the other
            // half would pass the radius check and fail here.
            EXPECT_GE(Q.y(), -1e-5);
        }
    }
    bs3_curve_delete(c);
    bs3_curve_delete(d);
}
