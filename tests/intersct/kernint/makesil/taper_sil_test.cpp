// Taper silhouettes against the taper condition (N . D = sine on the curve) and the closed
// forms' sizes; parameter lines against where they must lie.

#include <math.h>

#include <string>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/taper_sil.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/makesil/sil_support.h"

namespace {

using namespace sil_test;
using TaperSil = CrossingsTest;

// Every curve on the surface with N . D = s at samples (a parallel view along D).
// Closed forms carry no terms.
void expect_taper(surf_surf_int const *list, surface const &s, unit_vector const &D, double sine, double tol,
                  char const *what, bool closed = true) {
    sil_error const e = silhouette_error(list, s, view_spec(D), sine);
    EXPECT_LT(e.dist, tol) << what;
    EXPECT_LT(e.angle, tol) << what;
    for (surf_surf_int const *r = list; closed && r; r = r->next) {
        EXPECT_EQ(r->start_term, nullptr) << what;
        EXPECT_EQ(r->end_term, nullptr) << what;
        EXPECT_EQ(r->int_kind, int_normal);
    }
}

TEST_F(TaperSil, PlaneHasNone) {
    plane const pl(position(1, 2, 3), normalise(vector(1, 1, 0)));
    for (double s : {0.0, 0.5, M_SQRT1_2})
        EXPECT_EQ(make_taper_sil(pl, normalise(vector(1, 0, 1)), NULL_REF, s), nullptr);
}

TEST_F(TaperSil, CylinderAndCone) {
    cone const cyl(position(1, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0);
    cone const co(position(0, 1, 0), normalise(vector(0, 0.2, 1)), vector(1.5, 0, 0), 1.0, 0.5, sqrt(0.75));
    struct Case {
        cone const *c;
        unit_vector D;
        double s;
        int lines;
    } const cases[] = {
        {&cyl, x_axis, 0.0, 2},                        // across: the two generators square to D
        {&cyl, normalise(vector(1, 0, 1)), 0.3, 2},
        {&cyl, normalise(vector(1, 0, 1)), -0.7, 2},
        {&cyl, normalise(vector(1, 0, 1)), 0.75, 0},   // beyond |D x A| = 0.707
        {&cyl, z_axis, 0.0, 0},                        // axis along D
        {&cyl, -z_axis, 0.3, 0},
        {&co, y_axis, 0.1, 2},
        {&co, normalise(vector(1, 1, 0.3)), -0.4, 2},
        {&co, normalise(vector(0, 0.2, 1)), 0.2, 0},   // axis along D
    };
    for (Case const &c : cases) {
        surf_surf_list_owner got{nullptr};
        int const err = raised_by([&] { got.list = make_taper_sil(*c.c, c.D, NULL_REF, c.s); });
        EXPECT_EQ(err, 0);
        ASSERT_EQ(count(got.list), c.lines) << c.s;
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            auto const *l = dynamic_cast<straight const *>(r->int_curve);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(r->start_term, nullptr);
            EXPECT_EQ(r->end_term, nullptr);
            // On the nappe that holds the base circle (the whole line for a cylinder).
            double const toward = l->direction % (c.c->base.centre - l->root_point) >= 0.0 ? 1.0 : -1.0;
            for (double t : {0.0, 0.4, 1.3, 2.5}) {
                position const P = l->root_point + toward * t * vector(l->direction);
                position foot;
                unit_vector N;
                c.c->point_perp(P, foot, N);
                EXPECT_LT((P - foot).len(), 1e-9) << c.s << " " << t;
                if (t > 0.0) {
                    EXPECT_NEAR(N % c.D, c.s, 1e-9) << c.s << " " << t;
                }
            }
        }
    }
    // Across with sine 0: the lines through K +- R y, along the axis.
    surf_surf_list_owner got{make_taper_sil(cyl, x_axis, NULL_REF, 0.0)};
    ASSERT_EQ(count(got.list), 2);
    auto const *l0 = static_cast<straight const *>(got.list->int_curve);
    auto const *l1 = static_cast<straight const *>(got.list->next->int_curve);
    EXPECT_NEAR(fabs(l0->root_point.y()), 2.0, 1e-12);
    EXPECT_NEAR(l0->root_point.y(), -l1->root_point.y(), 1e-12);
    EXPECT_LT((l0->direction - z_axis).len(), 1e-12);
}

TEST_F(TaperSil, SphereCircles) {
    position const K(1, 2, -1);
    struct Case {
        double r;
        unit_vector D;
        double s;
    } const cases[] = {
        {2.0, z_axis, 0.0}, {2.0, normalise(vector(0.3, 1, 0.2)), 0.4}, {-2.0, normalise(vector(0.3, 1, 0.2)), 0.4},
        {1.5, normalise(vector(1, 0, 1)), -0.6}, {1.5, x_axis, 0.5},
    };
    for (Case const &c : cases) {
        sphere const sp(K, c.r);
        surf_surf_list_owner got{make_taper_sil(sp, c.D, NULL_REF, c.s)};
        ASSERT_EQ(count(got.list), 1);
        auto const *e = dynamic_cast<ellipse const *>(got.list->int_curve);
        ASSERT_NE(e, nullptr);
        // At r s along D (the other side for a hollow sphere), radius |r| sqrt(1 - s^2).
        EXPECT_LT((e->centre - (K + c.r * c.s * c.D)).len(), 1e-12);
        EXPECT_NEAR(e->major_axis.len(), fabs(c.r) * sqrt(1 - c.s * c.s), 1e-12);
        EXPECT_LT((e->normal - c.D).len(), 1e-12);
        // The major axis along (0, -Dz / Dy, 1), or y without a y component.
        unit_vector const want = c.D.y() == 0.0 ? y_axis : normalise(vector(0, -c.D.z() / c.D.y(), 1));
        EXPECT_NEAR(fabs(normalise(e->major_axis) % want), 1.0, 1e-12);
        expect_taper(got.list, sp, c.D, c.s, 1e-9, "sphere");
    }
    EXPECT_EQ(make_taper_sil(sphere(K, 1.0), z_axis, NULL_REF, 1.5), nullptr);
}

TEST_F(TaperSil, TorusAlongTheDraftAndOtherwise) {
    position const K(0, 1, 0);
    unit_vector const A = normalise(vector(0.1, 0, 1));
    torus const tor(K, A, 3.0, 1.0);
    for (unit_vector const &D : {A, -A}) {
        surf_surf_list_owner got{make_taper_sil(tor, D, NULL_REF, 0.3)};
        ASSERT_EQ(count(got.list), 2);
        auto const *inner = static_cast<ellipse const *>(got.list->int_curve);
        auto const *outer = static_cast<ellipse const *>(got.list->next->int_curve);
        double const h = sqrt(1 - 0.09);
        EXPECT_NEAR(inner->major_axis.len(), 3.0 - h, 1e-12);
        EXPECT_NEAR(outer->major_axis.len(), 3.0 + h, 1e-12);
        EXPECT_LT((inner->centre - outer->centre).len(), 1e-15);
        expect_taper(got.list, tor, D, 0.3, 1e-9, "torus along");
    }
    // Across: marched.
    unit_vector const D = normalise(vector(1, 0.2, 0.4));
    surf_surf_list_owner got{make_taper_sil(tor, D, NULL_REF, 0.2)};
    ASSERT_GT(count(got.list), 0);
    expect_taper(got.list, tor, D, 0.2, 1e-4, "torus marched", false);
    int sampled = 0;
    // The sign changes of N . D - s: missed_points looks for N . D = 0, so check sine 0 too.
    surf_surf_list_owner zero{make_taper_sil(tor, D, NULL_REF, 0.0)};
    EXPECT_EQ(missed_points(zero.list, tor, view_spec(D), tor.param_range(), true, 10, 0.02, sampled), 0);
    EXPECT_GT(sampled, 0);
}

TEST_F(TaperSil, SplineIsMarched) {
    spline const spl(wavy(3, 2));
    unit_vector const D = normalise(vector(1, 0.2, 0.3));
    surf_surf_list_owner got{make_taper_sil(spl, D, NULL_REF, 0.1)};
    ASSERT_GT(count(got.list), 0);
    expect_taper(got.list, spl, D, 0.1, 1e-4, "spline", false);
}

// ---- parameter lines

struct debug_to {
    FILE *was;
    explicit debug_to(FILE *fp) : was(get_debug_file_ptr()) {
        set_debug_file_ptr(fp);
        makesil_module().level = DEBUG_DETAILS;
    }
    ~debug_to() {
        makesil_module().level = 0;
        set_debug_file_ptr(was);
    }
};

TEST_F(TaperSil, ParamLinesOfAnOpenSurface) {
    spline const spl(wavy(3, 2));  // [0, 3] x [0, 2], periodic in neither
    surf_surf_list_owner one{make_surf_par(spl, 1, 0, NULL_REF)};
    ASSERT_EQ(count(one.list), 1);
    surf_surf_int const *r = one.list;
    for (double u : {0.0, 1.1, 3.0}) {
        par_pos const uv = spl.param(r->int_curve->eval_position(u));
        EXPECT_NEAR(uv.v, 1.0, 1e-9);
    }
    ASSERT_NE(r->start_term, nullptr);
    ASSERT_NE(r->end_term, nullptr);
    EXPECT_LT((r->start_term->point - spl.eval_position(par_pos(0, 1))).len(), 1e-12);
    EXPECT_LT((r->end_term->point - spl.eval_position(par_pos(3, 1))).len(), 1e-12);
    // Two of each, inside the ranges: v lines in decreasing u, then u lines in decreasing v.
    surf_surf_list_owner four{make_surf_par(spl, 2, 2, NULL_REF)};
    ASSERT_EQ(count(four.list), 4);
    double const want[4][2] = {{2.0, -1}, {1.0, -1}, {-1, 4.0 / 3.0}, {-1, 2.0 / 3.0}};
    int k = 0;
    for (surf_surf_int const *q = four.list; q; q = q->next, ++k) {
        par_pos const uv = spl.param(q->int_curve->eval_position(0.5));
        if (want[k][0] >= 0) {
            EXPECT_NEAR(uv.u, want[k][0], 1e-9) << k;
        } else {
            EXPECT_NEAR(uv.v, want[k][1], 1e-9) << k;
        }
        EXPECT_NE(q->start_term, nullptr);
        EXPECT_EQ(q->int_kind, int_normal);
    }
}

TEST_F(TaperSil, ParamLinesOfPeriodicSurfaces) {
    sphere const sp(position(0, 0, 0), 2.0);  // periodic in v
    surf_surf_list_owner got{make_surf_par(sp, 4, 0, NULL_REF)};
    ASSERT_EQ(count(got.list), 4);
    interval const V = sp.param_range_v();
    // At a quarter, a half, three quarters and the end of the v range, the last first.
    int k = 4;
    for (surf_surf_int const *r = got.list; r; r = r->next, --k) {
        ASSERT_NE(r->int_curve, nullptr);
        position const P = r->int_curve->eval_position(0.3);
        par_pos const uv = sp.param(P);
        double const want = V.start_pt() + k * V.length() / 4.0;
        double d = remainder(uv.v - want, V.length());
        EXPECT_NEAR(d, 0.0, 1e-9) << k;
        // Not periodic along u: terms at the poles.
        ASSERT_NE(r->start_term, nullptr);
        ASSERT_NE(r->end_term, nullptr);
    }
    // A doughnut is periodic both ways: no terms.
    torus const tor(position(0, 0, 0), z_axis, 3.0, 1.0);
    surf_surf_list_owner tl{make_surf_par(tor, 3, 2, NULL_REF)};
    ASSERT_EQ(count(tl.list), 5);
    for (surf_surf_int const *r = tl.list; r; r = r->next) {
        EXPECT_EQ(r->start_term, nullptr);
        EXPECT_EQ(r->end_term, nullptr);
    }
}

TEST_F(TaperSil, NoParamLinesIsNullAndSaysSo) {
    sphere const sp(position(0, 0, 0), 2.0);
    captured_text out;
    {
        debug_to trace(out.fp());
        EXPECT_EQ(make_surf_par(sp, 0, 0, NULL_REF), nullptr);
    }
    std::string const t = out.text();
    EXPECT_NE(t.find("Make param lines for "), std::string::npos);
    EXPECT_NE(t.find("0 in u direction, 0 in v direction\n"), std::string::npos);
    EXPECT_NE(t.find("None made\n"), std::string::npos);
}

}  // namespace
