// The curve of two offset surfaces: exact points against the circles where offset planes,
// cylinders and spheres meet, derivatives against differences of exact points, the paths the
// evaluation takes, the ranges over the surfaces, and the degenerate cases that must end with
// a count instead of a division by zero.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/intcur/off_int_interp.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

class OffIntCur : public CurveTest {};

position const O(0, 0, 0);

// A horizontal circle about the z axis: height and radius.
struct circle_truth {
    double z, R;
    vector radial(position const &P) const { return normalise(vector(P.x(), P.y(), 0.0)); }
    double off_circle(position const &P) const {
        return fabs(sqrt(P.x() * P.x() + P.y() * P.y()) - R) + fabs(P.z() - z);
    }
    position at(double a) const { return position(R * cos(a), R * sin(a), z); }
    vector tangent(double a) const { return vector(-sin(a), cos(a), 0.0); }
};

// The arc from a0 to a1 through n points, fitted onto both offset surfaces, in the sense of
// N1 x N2.
std::unique_ptr<intcurve> fit_arc(surface const &s1, surface const &s2, double e1, double e2,
                                  circle_truth const &c, double a0, double a1, int n) {
    position P0 = c.at(a0);
    vector N1 = s1.point_normal(P0), N2 = s2.point_normal(P0);
    double sense = ((N1 * N2) % c.tangent(a0)) > 0.0 ? 1.0 : -1.0;
    std::vector<position> pts;
    std::vector<vector> dirs;
    for (int i = 0; i < n; ++i) {
        double f = (double)i / (n - 1);
        double a = sense > 0.0 ? a0 + (a1 - a0) * f : a1 - (a1 - a0) * f;
        pts.push_back(c.at(a));
        dirs.push_back(sense * c.tangent(a));
    }
    off_int_interp fitter(s1, s2, e1, e2, n, pts.data(), dirs.data(), nullptr, nullptr, 1e-4);
    return std::make_unique<intcurve>(fitter, NULL_REF);
}

// The middle of the span of the approximation that holds the fraction f of its range: the
// approximation's higher derivatives jump at its knots, and the exact curve's with them.
double span_mid(bs3_curve c, double f) {
    double t = bs3_curve_range(c).interpolate(f);
    for (int i = 0; i < bs3_curve_nspans(c); ++i) {
        interval s = bs3_curve_span_range(i, c);
        if (t >= s.start_pt() && t <= s.end_pt())
            return s.mid_pt();
    }
    return t;
}

vector evaluated(int_cur const &d, double t, int k, evaluate_curve_side side = evaluate_curve_unknown) {
    vector D[4];
    vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
    position P;
    d.evaluate(t, P, slots, k < 1 ? 1 : k, side);
    return k == 0 ? P - O : D[k - 1];
}

// Each derivative to order n at t against central differences of the order below.
void expect_derivatives(int_cur const &d, double t, int n, char const *what) {
    vector D[4];
    vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
    position P;
    ASSERT_EQ(d.evaluate(t, P, slots, n), n) << what;
    for (int k = 1; k <= n; ++k) {
        double h = k <= 2 ? 1e-3 : 1e-4;
        vector diff = (1.0 / (2.0 * h)) * (evaluated(d, t + h, k - 1) - evaluated(d, t - h, k - 1));
        EXPECT_LT((D[k - 1] - diff).len(), 3e-5 * (1.0 + diff.len())) << what << " order " << k << " at " << t;
    }
}

// The plane z = 0 offset by 0.5 and the cylinder of radius 2 about z offset by -0.5.
struct offset_circle {
    plane pl{position(0, 0, 0), unit_vector(0, 0, 1)};
    cone cyl{position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0};
    circle_truth c{0.5, 1.5};
    std::unique_ptr<intcurve> ic = fit_arc(pl, cyl, 0.5, -0.5, c, 0.2, 2.8, 9);
    off_int_cur const &d() const { return static_cast<off_int_cur const &>(ic->get_int_cur()); }
    // A new curve on the same approximation and parameter curves with the ranges given.
    off_int_cur *with_ranges(interval const &r1, interval const &r2, double fitol = -1.0) const {
        off_int_cur const &o = d();
        return new off_int_cur(bs3_curve_copy(ic->cur()), fitol < 0.0 ? ic->fitol() : fitol, pl, cyl, 0.5, -0.5,
                               bs2_curve_copy(o.pcur1(1)), bs2_curve_copy(o.pcur2(1)), NULL_REF, r1, r2);
    }
};

}  // namespace

TEST_F(OffIntCur, TwoSurfacePathOnTheOffsetCircle) {
    offset_circle oc;
    off_int_cur const &d = oc.d();
    ASSERT_STREQ(d.type_name(), "offintcur");
    ASSERT_STREQ(oc.ic->type_name(), "offintcur-intcurve");
    EXPECT_TRUE(d.safe_range_of().infinite());
    EXPECT_GT(oc.ic->fitol(), 0.0);
    interval r = d.param_range();
    // Both pcurves stay on their surfaces: the ranges hold the whole curve.
    EXPECT_TRUE(d.range_over_surf1() >> r);
    EXPECT_TRUE(d.range_over_surf2() >> r);
    for (double f : {0.11, 0.37, 0.5, 0.64, 0.9}) {
        double t = span_mid(oc.ic->cur(), f);
        vector D[4];
        vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
        position P;
        ASSERT_EQ(d.evaluate(t, P, slots, 4), 4);
        EXPECT_LT(oc.c.off_circle(P), 1e-10) << f;
        position A;
        vector Ad;
        bs3_curve_eval(t, oc.ic->cur(), A, Ad);
        EXPECT_NEAR((P - A) % Ad, 0.0, 1e-10);
        expect_derivatives(d, t, 4, "two surfaces");
        vector radial = oc.c.radial(P);
        EXPECT_NEAR(D[0] % radial, 0.0, 1e-9);
        EXPECT_NEAR(D[0].z(), 0.0, 1e-9);
        double L = D[0].len();
        vector kappa = (1.0 / (L * L)) * (D[1] - ((D[1] % D[0]) / (L * L)) * D[0]);
        EXPECT_LT((kappa + (1.0 / 1.5) * radial).len(), 1e-8);
        unit_vector T = d.point_direction(P, parameter(t));
        EXPECT_LT((vector(T) - normalise(D[0])).len(), 1e-9);
        EXPECT_LT((vector(d.point_direction(P)) - normalise(D[0])).len(), 1e-9);
        vector C = d.point_curvature(P, parameter(t));
        EXPECT_LT((C + (1.0 / 1.5) * radial).len(), 1e-8);
    }
    // A cache carried along gives the same answers and holds the feet.
    std::unique_ptr<curve_evaldata> cache(d.make_evaldata());
    ASSERT_NE(cache, nullptr);
    for (double f : {0.2, 0.21, 0.5, 0.9}) {
        double t = r.interpolate(f);
        position P, Q;
        vector D1, D2;
        vector *s1[1] = {&D1}, *s2[1] = {&D2};
        EXPECT_EQ(d.evaluate_iter(t, cache.get(), P, s1, 1), 1);
        d.evaluate(t, Q, s2, 1);
        EXPECT_LT((P - Q).len(), 1e-10);
        EXPECT_LT((D1 - D2).len(), 1e-8);
        off_int_cur_evaldata *c = static_cast<off_int_cur_evaldata *>(cache.get());
        EXPECT_TRUE(c->valid && c->uv1_valid && c->uv2_valid);
        EXPECT_LT((c->point - P).len(), 1e-12);
    }
}

TEST_F(OffIntCur, FitterTruePoints) {
    offset_circle oc;
    struct row {
        char const *name;
        position start;
        double tol;
    } const rows[] = {
        {"near the circle", position(1.4, 0.3, 0.6), 1e-12},
        {"off both surfaces' normals", position(1.5, 0.0, 0.5), 1e-12},
    };
    std::vector<position> pts = {oc.c.at(0.0), oc.c.at(1.0)};
    std::vector<vector> dirs = {oc.c.tangent(0.0), oc.c.tangent(1.0)};
    off_int_interp fitter(oc.pl, oc.cyl, 0.5, -0.5, 2, pts.data(), dirs.data(), nullptr, nullptr, 1e-4);
    for (row const &r : rows) {
        point_data pt(2);
        pt.point = r.start;
        pt.direction = unit_vector(0, 1, 0);
        pt.uv[0] = oc.pl.param(r.start);
        pt.uv[1] = oc.cyl.param(r.start);
        fitter.true_point(r.tol, pt);
        EXPECT_LT(oc.c.off_circle(pt.point), 1e-9) << r.name;
        EXPECT_LT(fabs(vector(pt.direction) % oc.c.radial(pt.point)), 1e-9) << r.name;
    }
    // Offset planes meeting at a tangency: the midpoint of the offset feet, and a stop.
    plane a(position(0, 0, 0), unit_vector(0, 0, 1)), b(position(0, 0, 2), unit_vector(0, 0, 1));
    off_int_interp flat(a, b, 0.5, -1.0, 2, pts.data(), dirs.data(), nullptr, nullptr, 1e-4);
    point_data pt(2);
    pt.point = position(0.3, 0.2, 7.0);
    pt.direction = unit_vector(1, 0, 0);
    flat.true_point(1e-9, pt);
    EXPECT_LT((pt.point - position(0.3, 0.2, 0.75)).len(), 1e-12);
    EXPECT_LT((vector(pt.direction) - vector(1, 0, 0)).len(), 1e-12);
}

TEST_F(OffIntCur, PathsAndCounts) {
    offset_circle oc;
    interval r = oc.d().param_range();
    double lo = r.interpolate(0.3), hi = r.interpolate(0.8);
    // Surface 1 over the lower part only: above it the one-surface path on the cylinder.
    held<off_int_cur> upper(oc.with_ranges(interval(r.start_pt(), r.interpolate(0.5)), r));
    double t2 = span_mid(oc.ic->cur(), 0.75);
    {
        position P;
        vector D[4];
        vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
        ASSERT_EQ(upper->evaluate(t2, P, slots, 4), 4);
        // On the offset cylinder of radius 1.5, in the plane across the approximation.
        EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), 1.5, 1e-10);
        position A;
        vector Ad;
        bs3_curve_eval(t2, oc.ic->cur(), A, Ad);
        EXPECT_NEAR((P - A) % Ad, 0.0, 1e-10);
        // The normal line of the foot meets the tangent line of the approximation.
        vector n = normalise(vector(P.x(), P.y(), 0.0));
        EXPECT_NEAR(((P - A) * Ad) % n, 0.0, 1e-10);
        expect_derivatives(*upper, t2, 4, "one surface");
    }
    // Beyond both ranges, a zero fit tolerance: the approximation itself.
    held<off_int_cur> none(oc.with_ranges(interval(r.start_pt(), lo), interval(r.start_pt(), lo)));
    held<off_int_cur> exact(oc.with_ranges(NULL_REF, NULL_REF, 0.0));
    struct row {
        char const *name;
        off_int_cur const *d;
        double t;
        int nd;
        evaluate_curve_side side;
        bool approximation;
        int want;
    } const rows[] = {
        {"fit tolerance 0", exact.d, hi, 2, evaluate_curve_above, true, 2},
        {"fit tolerance 0, no side in the lower half", exact.d, lo, 3, evaluate_curve_unknown, true, 3},
        {"beyond both ranges", none.d, hi, 3, evaluate_curve_below, true, 3},
        {"nd 6 is 4", &oc.d(), hi, 6, evaluate_curve_above, false, 4},
        {"nd 0", &oc.d(), lo, 0, evaluate_curve_unknown, false, 0},
    };
    for (row const &w : rows) {
        vector D[6], B[6];
        vector *slots[6] = {&D[0], &D[1], &D[2], &D[3], &D[4], &D[5]};
        vector *bslots[6] = {&B[0], &B[1], &B[2], &B[3], &B[4], &B[5]};
        position P, A;
        int sign = w.side == evaluate_curve_above ? 1 : w.side == evaluate_curve_below ? -1 : 0;
        EXPECT_EQ(w.d->evaluate(w.t, P, slots, w.nd, w.side), w.want) << w.name;
        int got = bs3_curve_evaluate(w.t, oc.ic->cur(), A, bslots, w.nd, sign);
        if (w.approximation) {
            EXPECT_EQ(got, w.want) << w.name;
            EXPECT_LT((P - A).len(), 1e-14) << w.name;
            for (int k = 0; k < w.want; ++k)
                EXPECT_LT((D[k] - B[k]).len(), 1e-12) << w.name << " " << k;
        } else {
            EXPECT_LT(oc.c.off_circle(P), 1e-10) << w.name;
        }
    }
    // Accurate derivatives: the approximation's own count beyond both ranges, one fewer where
    // the surfaces serve.
    int a = bs3_curve_accurate_derivs(oc.ic->cur());
    int whole = a - 1 < 4 ? a - 1 : 4;
    EXPECT_EQ(none->accurate_derivs(interval(hi, r.end_pt())), a < 1 ? 0 : a);
    EXPECT_EQ(oc.d().accurate_derivs(), whole < 1 ? 0 : whole);
}

TEST_F(OffIntCur, SphereAndLeftHandedSurfaces) {
    // The plane z = 0 offset by 0.5 and the sphere of radius 2 offset by -0.5: the circle of
    // radius sqrt(2) at height 0.5, the sphere second and first.
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere ball(position(0, 0, 0), 2.0);
    // A left-handed plane of the same normal: its own parametrisation turned.
    plane left(position(0, 0, 0), unit_vector(0, 0, -1));
    left.negate();
    ASSERT_TRUE(left.left_handed_uv());
    ASSERT_LT((vector(left.point_normal(O)) - vector(0, 0, 1)).len(), 1e-15);
    circle_truth c{0.5, sqrt(2.0)};
    struct row {
        char const *name;
        surface const *s1, *s2;
        double e1, e2;
    } const rows[] = {
        {"plane and sphere", &pl, &ball, 0.5, -0.5},
        {"sphere and plane", &ball, &pl, -0.5, 0.5},
        {"left-handed plane and sphere", &left, &ball, 0.5, -0.5},
    };
    std::vector<vector> firsts;
    for (row const &w : rows) {
        std::unique_ptr<intcurve> ic = fit_arc(*w.s1, *w.s2, w.e1, w.e2, c, 0.3, 2.5, 9);
        int_cur const &d = ic->get_int_cur();
        ASSERT_STREQ(d.type_name(), "offintcur") << w.name;
        for (double f : {0.25, 0.6}) {
            double t = span_mid(ic->cur(), f);
            position P;
            vector D[4];
            vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
            ASSERT_EQ(d.evaluate(t, P, slots, 4), 4) << w.name;
            EXPECT_LT(c.off_circle(P), 1e-10) << w.name;
            expect_derivatives(d, t, 4, w.name);
            // Along the cross product of the normals.
            vector n1 = w.s1->point_normal(P), n2 = w.s2->point_normal(P);
            EXPECT_LT((normalise(D[0]) - normalise(n1 * n2)).len(), 1e-9) << w.name;
        }
    }
}

TEST_F(OffIntCur, EvaluateSurfsGivesTheFeet) {
    offset_circle oc;
    off_int_cur const &d = oc.d();
    interval r = d.param_range();
    double t = r.interpolate(0.4);
    position Pi;
    vector Di[4];
    vector *slots[4] = {&Di[0], &Di[1], &Di[2], &Di[3]};
    ASSERT_EQ(d.evaluate_iter(t, nullptr, Pi, slots, 4), 4);
    struct row {
        int nd, want;
    } const rows[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}};
    vector const unset(7, 7, 7);
    for (row const &w : rows) {
        position P, F1, F2;
        vector D[4] = {unset, unset, unset, unset}, D1[3] = {unset, unset, unset}, D2[3] = {unset, unset, unset};
        ASSERT_EQ(d.evaluate_surfs(t, P, D, w.nd, evaluate_curve_unknown, F1, D1, F2, D2), w.want) << w.nd;
        EXPECT_LT((P - Pi).len(), 1e-10);
        // Feet on the base plane and cylinder, at the offsets' distances.
        EXPECT_NEAR(F1.z(), 0.0, 1e-12);
        EXPECT_NEAR(sqrt(F2.x() * F2.x() + F2.y() * F2.y()), 2.0, 1e-12);
        EXPECT_NEAR((P - F1).len(), 0.5, 1e-10);
        EXPECT_NEAR((P - F2).len(), 0.5, 1e-10);
        for (int k = 0; k < 4; ++k) {
            if (k < w.want)
                EXPECT_LT((D[k] - Di[k]).len(), 1e-8 * (1.0 + Di[k].len())) << w.nd << " " << k;
            else
                EXPECT_TRUE((D[k] - unset).len() == 0.0) << w.nd << " " << k;
        }
        for (int k = 0; k < 3; ++k) {
            if (k + 1 < w.want) {
                // The foot curves are the point's curve moved along the normals: the plane's
                // foot curve is P's curve dropped by 0.5; the cylinder's is P's scaled by 4/3.
                EXPECT_LT((D1[k] - Di[k]).len(), 1e-8 * (1.0 + Di[k].len())) << w.nd << " " << k;
                EXPECT_LT((D2[k] - (2.0 / 1.5) * Di[k]).len(), 1e-8 * (1.0 + Di[k].len())) << w.nd << " " << k;
            } else {
                EXPECT_TRUE((D1[k] - unset).len() == 0.0 && (D2[k] - unset).len() == 0.0) << w.nd << " " << k;
            }
        }
    }
}
