// Torus silhouettes: the closed forms against the silhouette condition and the radii they must
// have, the general method by marching and by subdivision.

#include <math.h>

#include <set>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/torus_sil.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/makesil/sil_support.h"

namespace {

using namespace sil_test;
using TorusSil = CrossingsTest;

position const K(1, -2, 0.5);
unit_vector const A = normalise(vector(0.2, 0.1, 1));

ellipse const *circle(surf_surf_int const *r) { return dynamic_cast<ellipse const *>(r->int_curve); }

TEST_F(TorusSil, ParallelAlongTheAxisGivesTheEquators) {
    struct Case {
        double R, r;
        unit_vector d;
        int circles;
    } const cases[] = {
        {3.0, 1.0, A, 2}, {3.0, 1.0, -A, 2}, {3.0, -1.0, A, 2}, {1.0, 1.5, A, 1}, {1.0, 1.0, A, 1},
    };
    for (Case const &c : cases) {
        torus const tor(K, A, c.R, c.r);
        view_spec const v(c.d);
        surface *pl = nullptr;
        surf_surf_list_owner got{make_sil(tor, v, NULL_REF, pl)};
        ASSERT_EQ(count(got.list), c.circles) << c.R << " " << c.r;
        std::set<double> radii;
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            ellipse const *e = circle(r);
            ASSERT_NE(e, nullptr);
            EXPECT_LT((e->centre - K).len(), 1e-12);
            EXPECT_NEAR(fabs(e->normal % A), 1.0, 1e-12);
            radii.insert(round(e->major_axis.len() * 1e9) / 1e9);
        }
        double const r = fabs(c.r);
        EXPECT_EQ(radii.count(c.R + r), 1u);
        if (c.circles == 2) {
            EXPECT_EQ(radii.count(c.R - r), 1u);
        }
        sil_error const e = silhouette_error(got.list, tor, v);
        EXPECT_LT(e.dist, 1e-12);
        EXPECT_LT(e.angle, 1e-12);
        // Coplanar circles: the plane through them.
        ASSERT_NE(pl, nullptr);
        EXPECT_LT(off(*pl, K), 1e-12);
        delete pl;
    }
}

TEST_F(TorusSil, EyeOnTheAxisGivesTwoCirclesAtTwoHeights) {
    torus const tor(K, A, 3.0, 1.0);
    view_spec const v(K + 10.0 * A);
    surface *pl = nullptr;
    surf_surf_list_owner got{make_sil(tor, v, NULL_REF, pl)};
    ASSERT_EQ(count(got.list), 2);
    EXPECT_EQ(pl, nullptr);
    double const h0 = (circle(got.list)->centre - K) % A, h1 = (circle(got.list->next)->centre - K) % A;
    EXPECT_GT(fabs(h0 - h1), 0.01);
    sil_error const e = silhouette_error(got.list, tor, v);
    EXPECT_LT(e.dist, 1e-12);
    EXPECT_LT(e.angle, 1e-12);
}

// From the centre the cone of lines of sight touching the tube meets it along two circles, at
// heights +-r sqrt(R^2 - r^2) / R of radius R - r^2 / R; from inside the tube, none.
TEST_F(TorusSil, EyeAtTheCentreGivesTwoCircles) {
    double const R = 3.0, r = 1.0;
    torus const tor(K, A, R, r);
    view_spec const v(K);
    surface *pl = nullptr;
    surf_surf_list_owner got{make_sil(tor, v, NULL_REF, pl)};
    ASSERT_EQ(count(got.list), 2);
    EXPECT_EQ(pl, nullptr);
    std::set<double> heights;
    for (surf_surf_int const *c = got.list; c; c = c->next) {
        ASSERT_NE(circle(c), nullptr);
        EXPECT_NEAR(circle(c)->major_axis.len(), R - r * r / R, 1e-12);
        heights.insert(round((circle(c)->centre - K) % A * 1e9) / 1e9);
    }
    double const h = round(r * sqrt(R * R - r * r) / R * 1e9) / 1e9;
    EXPECT_EQ(heights, (std::set<double>{-h, h}));
    sil_error const e = silhouette_error(got.list, tor, v);
    EXPECT_LT(e.dist, 1e-12);
    EXPECT_LT(e.angle, 1e-12);
    EXPECT_EQ(make_sil(torus(K, A, 1.0, 1.5), v), nullptr);
}

TEST_F(TorusSil, NearlyAlongTheAxisCountsAsAlong) {
    double const r = 1.0;
    torus const tor(K, A, 3.0, r);
    double const limit = resabs / r;
    unit_vector const across = normalise(A * x_axis);
    for (double f : {0.5, 2.0}) {
        view_spec const v(normalise(vector(A) + f * limit * vector(across)));
        surf_surf_list_owner got{make_sil(tor, v, NULL_REF, NULL_REF)};
        ASSERT_GT(count(got.list), 0);
        bool const coaxial = circle(got.list) && fabs(circle(got.list)->normal % A) > 1.0 - 1e-12 &&
                             (circle(got.list)->centre - K).len() < 1e-9;
        EXPECT_EQ(coaxial, f < 1.0) << f;
    }
}

TEST_F(TorusSil, OnAxisWithNoPositiveRadiusIsNull) {
    torus const tor(K, A, -3.0, 1.0);
    EXPECT_EQ(make_sil(tor, view_spec(A)), nullptr);
}

// Seen square to the axis, the top and bottom circles and the two tube circles in the plane
// across the view.
TEST_F(TorusSil, EdgeOnArcs) {
    unit_vector const d = normalise(A * vector(1, 1, 0));
    struct Case {
        double R, r;
        int records, terms;
    } const cases[] = {{3.0, 1.0, 8, 4}, {3.0, -1.0, 8, 4}, {0.5, 1.0, 10, 6}, {-0.5, 1.0, 2, 2}};
    for (Case const &c : cases) {
        torus const tor(K, A, c.R, c.r);
        view_spec const v(d);
        surface *pl = nullptr;
        surf_surf_list_owner got{make_sil(tor, v, NULL_REF, pl)};
        EXPECT_EQ(pl, nullptr);
        ASSERT_EQ(count(got.list), c.records) << c.R;
        std::set<surf_surf_term const *> terms;
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            ASSERT_NE(circle(r), nullptr);
            ASSERT_NE(r->start_term, nullptr);
            ASSERT_NE(r->end_term, nullptr);
            terms.insert(r->start_term);
            terms.insert(r->end_term);
            EXPECT_LT((r->int_curve->eval_position(r->start_param) - r->start_term->point).len(), 1e-12);
            EXPECT_LT((r->int_curve->eval_position(r->end_param) - r->end_term->point).len(), 1e-12);
            // The arc between its terms lies on the torus, its normal square to the view.
            for (int k = 0; k <= 8; ++k) {
                position const P = r->int_curve->eval_position(r->start_param + (r->end_param - r->start_param) * k / 8.0);
                EXPECT_LT(off(tor, P), 1e-9) << c.R;
                unit_vector const N = tor.point_normal(P);
                if (N.len() > 0.5 && ((P - K) % A) * ((P - K) % A) < 0.99 * c.r * c.r) {
                    EXPECT_LT(fabs(N % d), 1e-9) << c.R;
                }
            }
        }
        EXPECT_EQ((int)terms.size(), c.terms) << c.R;
    }
}

TEST_F(TorusSil, LemonBeyondItsTubeHasNoEdgeOnArcs) {
    // |R| = r + 0.1: the tube does not reach across the axis, so no apexes.
    torus const tor(K, A, -1.1, 1.0);
    int const err = raised_by([&] { EXPECT_EQ(make_sil(tor, view_spec(normalise(A * x_axis))), nullptr); });
    EXPECT_EQ(err, 0);
}

// General views: by marching, and with "new_sil" off by subdivision, apexes seeded for a
// degenerate torus.
TEST_F(TorusSil, GeneralViewsByBothMethods) {
    struct Case {
        double R, r;
        view_spec v;
        int reverse_v;
    } const cases[] = {
        {3.0, 1.0, view_spec(normalise(vector(1, 0.3, 0.8))), 0},
        {3.0, -1.0, view_spec(normalise(vector(1, 0.3, 0.8))), 0},
        {3.0, 1.0, view_spec(normalise(vector(1, 0.3, 0.8))), 1},
        {3.0, 1.0, view_spec(position(12, 3, 6)), 0},
        {0.6, 1.0, view_spec(normalise(vector(1, 0.3, 0.8))), 0},
        {0.6, -1.0, view_spec(position(12, 3, 6)), 1},
        {-0.4, 1.0, view_spec(normalise(vector(1, 0.3, 0.8))), 0},
        {3.0, 1.0, view_spec(position(1.5, -1.0, 0.7)), 0},  // the eye between the tangent planes
        {3.0, 1.0, view_spec(K + A + 8.0 * vector(normalise(A * x_axis))), 0},   // on the upper tangent plane
        {3.0, 1.0, view_spec(K - A + 8.0 * vector(normalise(A * x_axis))), 0},   // on the lower one
        {3.0, -1.0, view_spec(K + A + 8.0 * vector(normalise(A * x_axis))), 0},
    };
    for (int on : {1, 0}) {
        new_sil_set opt(on);
        for (Case const &c : cases) {
            torus tor(K, A, c.R, c.r);
            tor.reverse_v = c.reverse_v;
            surf_surf_list_owner got{make_sil(tor, c.v, NULL_REF, NULL_REF)};
            ASSERT_GT(count(got.list), 0) << on << " " << c.R;
            std::vector<position> apexes;
            if (tor.degenerate())
                apexes = {K - tor.apex_dist() * A, K + tor.apex_dist() * A};
            sil_error const e = silhouette_error(got.list, tor, c.v, 0.0, apexes);
            EXPECT_LT(e.dist, 1e-4) << on << " " << c.R;
            EXPECT_LT(e.angle, 2e-3) << on << " " << c.R;
            // And nothing left out: the sign changes of N . view along lines round the axis.
            int sampled = 0;
            int const missed = missed_points(got.list, tor, c.v, tor.param_range(), true, 12, 0.02, sampled);
            EXPECT_GT(sampled, 0);
            EXPECT_EQ(missed, 0) << on << " " << c.R << " of " << sampled;
        }
    }
}

}  // namespace

namespace {

// An apple torus seen steeply across its axis: besides the outer loop, a loop through each apex.
// The subdivision is seeded at the apexes (its terms lie on them exactly) and finds what the
// marching finds.
TEST_F(TorusSil, ApexSeedsOfADegenerateTorus) {
    torus const tor(K, A, 0.6, 1.0);
    double const a = tor.apex_dist();
    unit_vector const across = normalise(A * x_axis);
    view_spec const v(normalise(cos(1.2) * vector(A) + sin(1.2) * vector(across)));
    int counts[2] = {0, 0};
    for (int on : {1, 0}) {
        new_sil_set opt(on);
        surf_surf_list_owner got{make_sil(tor, v, NULL_REF, NULL_REF)};
        counts[on] = count(got.list);
        int at_apex[2] = {0, 0};
        for (surf_surf_int const *r = got.list; r; r = r->next)
            for (surf_surf_term const *t : {r->start_term, r->end_term}) {
                if (!t)
                    continue;
                double const d0 = (t->point - (K - a * A)).len(), d1 = (t->point - (K + a * A)).len();
                double const tol = on ? 1e-6 : 1e-12;
                at_apex[0] += d0 < tol;
                at_apex[1] += d1 < tol;
            }
        EXPECT_EQ(at_apex[0], 2) << on;
        EXPECT_EQ(at_apex[1], 2) << on;
        sil_error const e = silhouette_error(got.list, tor, v);
        EXPECT_LT(e.dist, 1e-4);
    }
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[0], counts[1]);
}

}  // namespace
