// The B-spline approximation of a variable-radius blend: the Hermite-to-B-spline conversions
// against polynomials they must reproduce exactly, the pole codes, and the approximations of
// the two-plane and the plane-cylinder blends against their closed forms and the step rule.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_approx.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/saved_blend_test_kind.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

class VarBlendApproxTest : public SplsurTest {
protected:
    std::unique_ptr<fixture_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new fixture_faces); });
    }
};

// The arrays of a surface.
struct net {
    int du = 0, ru = 0, fu = 0, pu = 0, nu = 0, dv = 0, rv = 0, fv = 0, pv = 0, nv = 0, nku = 0, nkv = 0;
    position *P = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    explicit net(bs3_surface s) {
        bs3_surface_to_array(s, du, ru, fu, pu, nu, dv, rv, fv, pv, nv, P, w, nku, ku, nkv, kv);
    }
    ~net() {
        delete[] P;
        delete[] w;
        delete[] ku;
        delete[] kv;
    }
    net(net const &) = delete;
    net &operator=(net const &) = delete;
    std::vector<double> knots_v() const { return std::vector<double>(kv, kv + nkv); }
    std::vector<double> knots_u() const { return std::vector<double>(ku, ku + nku); }
};

// Owns what cubic_bspline_srf hands out.
struct srf_arrays {
    int m = -1, nv = -1, nku = -1, nkv = -1, ok = -1;
    position *P = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    srf_arrays(int n, ratBez_section *const *s, double *params) {
        ok = cubic_bspline_srf(n, s, params, &m, &nv, &P, &w, &nku, &nkv, &ku, &kv);
    }
    ~srf_arrays() {
        delete[] P;
        delete[] w;
        delete[] ku;
        delete[] kv;
    }
    srf_arrays(srf_arrays const &) = delete;
    srf_arrays &operator=(srf_arrays const &) = delete;
};

// ---- the curve twin

TEST_F(VarBlendApproxTest, TheCurveTwinOfTwoPointsIsTheStraightCubic) {
    position pts[2] = {position(0, 0, 0), position(1, 0, 0)};
    vector tan[2] = {vector(1, 0, 0), vector(1, 0, 0)};
    double params[2] = {0, 1};
    int n = 0, nk = 0;
    position *P = nullptr;
    double *k = nullptr;
    cubic_bspline_crv(2, pts, tan, params, &n, &P, &nk, &k);
    std::unique_ptr<position[]> own_p(P);
    std::unique_ptr<double[]> own_k(k);
    ASSERT_EQ(n, 4);
    ASSERT_EQ(nk, 8);
    position const want[4] = {position(0, 0, 0), position(1.0 / 3, 0, 0), position(2.0 / 3, 0, 0), position(1, 0, 0)};
    for (int i = 0; i < 4; ++i)
        expect_same_point(P[i], want[i], 1e-15, "control point");
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(k[i], knots[i]);
}

TEST_F(VarBlendApproxTest, TheCurveTwinReproducesACubicThroughItsPointsAndTangents) {
    // (t, t², t³ − t) at uneven parameters: the Hermite interpolant of a cubic is the cubic.
    auto f = [](double t) { return position(t, t * t, t * t * t - t); };
    auto d = [](double t) { return vector(1, 2 * t, 3 * t * t - 1); };
    struct ccase {
        std::vector<double> t;
    };
    ccase const cases[] = {{{-1.0, 0.25, 2.0}}, {{0.0, 0.1, 0.5, 1.7, 3.0}}};
    for (ccase const &c : cases) {
        int const n = (int)c.t.size();
        SCOPED_TRACE(n);
        std::vector<position> pts;
        std::vector<vector> tan;
        std::vector<double> params(c.t);
        for (double t : c.t) {
            pts.push_back(f(t));
            tan.push_back(d(t));
        }
        int np = 0, nk = 0;
        position *P = nullptr;
        double *k = nullptr;
        cubic_bspline_crv(n, pts.data(), tan.data(), params.data(), &np, &P, &nk, &k);
        std::unique_ptr<position[]> own_p(P);
        std::unique_ptr<double[]> own_k(k);
        ASSERT_EQ(np, 2 * n);
        ASSERT_EQ(nk, 2 * n + 4);
        bs3_curve cu = bs3_curve_from_ctrlpts(3, 0, 0, 0, np, P, nullptr, resabs, nk, k, resnor);
        ASSERT_NE(cu, nullptr);
        double const t0 = c.t.front(), t1 = c.t.back();
        for (int i = 0; i <= 40; ++i) {
            double const t = t0 + (t1 - t0) * i / 40.0;
            position Q;
            vector D;
            bs3_curve_eval(t, cu, Q, D);
            expect_same_point(Q, f(t), 1e-12, "point");
            expect_same_point(position(0, 0, 0) + D, position(0, 0, 0) + d(t), 1e-10, "tangent");
        }
        bs3_curve_delete(cu);
    }
    // Fewer than two points give nothing.
    int np = 7, nk = 7;
    position *P = nullptr;
    double *k = nullptr;
    position one(0, 0, 0);
    vector t1(1, 0, 0);
    double p1 = 0;
    cubic_bspline_crv(1, &one, &t1, &p1, &np, &P, &nk, &k);
    EXPECT_EQ(np, 0);
    EXPECT_EQ(P, nullptr);
    EXPECT_EQ(k, nullptr);
}

// ---- sections to a surface

// Sections of a rational family whose homogeneous points are cubic in v and whose weights
// are quadratic: control point i at v is W_i(v) with weight w_i(v).
struct family {
    static vector W(int i, double v) { return vector(i + 0.5 * v + 0.1 * v * v * v, v * v - i + 0.2 * v, 0.25 * v * v * v + i * v); }
    static double weight(int i, double v) { return 1.0 + 0.2 * i + 0.1 * v * v; }
    static vector dW(int i, double v) { return vector(0.5 + 0.3 * v * v, 2 * v + 0.2, 0.75 * v * v + i); }
    static double dweight(int, double v) { return 0.2 * v; }
    static std::unique_ptr<ratBez_section> section(int m, double v) {
        std::unique_ptr<ratBez_section> s(new ratBez_section(m, 1));
        for (int i = 0; i < m; ++i) {
            s->pts[0][i] = W(i, v);
            s->wts[0][i] = weight(i, v);
            s->pts[1][i] = dW(i, v);
            s->wts[1][i] = dweight(i, v);
        }
        return s;
    }
    // The rational Bezier of degree m − 1 over u at v.
    static position point(int m, double u, double v) {
        vector H(0, 0, 0);
        double h = 0.0;
        for (int i = 0; i < m; ++i) {
            double b = 1.0;
            for (int k = 0; k < i; ++k)
                b *= (double)(m - 1 - k) / (k + 1);
            b *= pow(u, i) * pow(1 - u, m - 1 - i);
            H = H + b * W(i, v);
            h += b * weight(i, v);
        }
        return position(H.x() / h, H.y() / h, H.z() / h);
    }
};

TEST_F(VarBlendApproxTest, SectionsBecomeASurfaceThroughEverySectionAndExactForCubicFamilies) {
    // Homogeneous points cubic in v and weights quadratic: the homogeneous Hermite interpolant
    // reproduces the family exactly, between the sections too.
    struct scase {
        int m;
        std::vector<double> v;
    };
    scase const cases[] = {{3, {0.0, 1.0}}, {4, {-0.5, 0.3, 1.0, 2.2}}, {2, {0.0, 0.7, 1.4}}};
    for (scase const &c : cases) {
        int const n = (int)c.v.size();
        SCOPED_TRACE(n);
        std::vector<std::unique_ptr<ratBez_section>> owned;
        std::vector<ratBez_section *> secs;
        std::vector<double> params(c.v);
        for (double v : c.v) {
            owned.push_back(family::section(c.m, v));
            secs.push_back(owned.back().get());
        }
        srf_arrays a(n, secs.data(), params.data());
        EXPECT_EQ(a.ok, 1);
        ASSERT_EQ(a.m, c.m);
        ASSERT_EQ(a.nv, 2 * n);
        ASSERT_EQ(a.nku, 2 * c.m);
        ASSERT_EQ(a.nkv, 2 * n + 4);
        for (int i = 0; i < c.m; ++i) {
            EXPECT_EQ(a.ku[i], 0.0);
            EXPECT_EQ(a.ku[c.m + i], 1.0);
        }
        // Ends four times, interior parameters twice.
        std::vector<double> want_kv(4, c.v.front());
        for (int k = 1; k < n - 1; ++k)
            want_kv.insert(want_kv.end(), 2, c.v[(size_t)k]);
        want_kv.insert(want_kv.end(), 4, c.v.back());
        EXPECT_EQ(std::vector<double>(a.kv, a.kv + a.nkv), want_kv);
        // The end columns are the end sections' own points and weights.
        for (int i = 0; i < c.m; ++i) {
            EXPECT_NEAR(a.w[i * a.nv], family::weight(i, c.v.front()), 1e-15);
            EXPECT_NEAR(a.w[i * a.nv + a.nv - 1], family::weight(i, c.v.back()), 1e-15);
        }
        bs3_surface s = bs3_surface_from_ctrlpts(c.m - 1, 1, 0, 0, a.m, 3, 1, 0, 0, a.nv, a.P, a.w, resabs, a.nku, a.ku,
                                                 a.nkv, a.kv, resnor);
        ASSERT_NE(s, nullptr);
        double const v0 = c.v.front(), v1 = c.v.back();
        for (int j = 0; j <= 24; ++j) {
            double const v = v0 + (v1 - v0) * j / 24.0;
            for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
                expect_same_point(bs3_surface_position(par_pos(u, v), s), family::point(c.m, u, v), 1e-11, "point");
        }
        // C1 in v at each interior section: the derivatives from both sides agree.
        for (int k = 1; k < n - 1; ++k) {
            double const v = c.v[(size_t)k];
            position P;
            vector below[2], above[2];
            vector *b1[1] = {below}, *a1[1] = {above};
            bs3_surface_evaluate(par_pos(0.4, v), s, P, b1, 1, 0, -1);
            bs3_surface_evaluate(par_pos(0.4, v), s, P, a1, 1, 0, 1);
            expect_same_point(position(0, 0, 0) + below[1], position(0, 0, 0) + above[1], 1e-10, "v derivative");
        }
        bs3_surface_delete(s);
    }
}

TEST_F(VarBlendApproxTest, TwoSectionsGiveFourVControlPointsAndTheEndKnotsFourTimes) {
    std::unique_ptr<ratBez_section> s0 = family::section(3, 2.0), s1 = family::section(3, 5.0);
    ratBez_section *secs[2] = {s0.get(), s1.get()};
    double params[2] = {2.0, 5.0};
    srf_arrays a(2, secs, params);
    ASSERT_EQ(a.nv, 4);
    ASSERT_EQ(a.nkv, 8);
    double const want[8] = {2, 2, 2, 2, 5, 5, 5, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.kv[i], want[i]);
    // The inner columns are the sections' homogeneous points moved a third of the step along
    // their derivatives.
    for (int i = 0; i < 3; ++i) {
        double const w1 = family::weight(i, 2.0) + family::dweight(i, 2.0);
        vector const H1 = family::W(i, 2.0) + family::dW(i, 2.0);
        EXPECT_NEAR(a.w[i * 4 + 1], w1, 1e-14);
        expect_same_point(a.P[i * 4 + 1], position(0, 0, 0) + H1 / w1, 1e-13, "column 1");
        double const w2 = family::weight(i, 5.0) - family::dweight(i, 5.0);
        vector const H2 = family::W(i, 5.0) - family::dW(i, 5.0);
        EXPECT_NEAR(a.w[i * 4 + 2], w2, 1e-14);
        expect_same_point(a.P[i * 4 + 2], position(0, 0, 0) + H2 / w2, 1e-13, "column 2");
    }
}

TEST_F(VarBlendApproxTest, AWeightThatFallsToZeroOrBelowIsReportedAndNeverDividedBy) {
    // Weight 1 falling at rate 3 over a step of 1: the inner column's weight 1 − 3/3 = 0.
    struct wcase {
        double rate;
        int ok;
    };
    wcase const cases[] = {{-3.0, 0}, {-6.0, 0}, {-2.9, 1}};
    for (wcase const &c : cases) {
        SCOPED_TRACE(c.rate);
        std::unique_ptr<ratBez_section> s[2];
        for (int k = 0; k < 2; ++k) {
            s[k].reset(new ratBez_section(2, 1));
            for (int i = 0; i < 2; ++i) {
                s[k]->pts[0][i] = vector(i, k, 0);
                s[k]->wts[0][i] = 1.0;
                s[k]->pts[1][i] = vector(0, 1, 0);
                s[k]->wts[1][i] = k == 0 ? c.rate : 0.0;
            }
        }
        ratBez_section *secs[2] = {s[0].get(), s[1].get()};
        double params[2] = {0.0, 1.0};
        srf_arrays a(2, secs, params);
        EXPECT_EQ(a.ok, c.ok);
        ASSERT_NE(a.w, nullptr);
        for (int i = 0; i < 2 * 4; ++i)
            EXPECT_TRUE(isfinite(a.P[i].x()) && isfinite(a.P[i].y()));
    }
    // Sections without a first derivative give nothing.
    std::unique_ptr<ratBez_section> flat(new ratBez_section(2, 0));
    for (int i = 0; i < 2; ++i) {
        flat->pts[0][i] = vector(i, 0, 0);
        flat->wts[0][i] = 1.0;
    }
    ratBez_section *secs[2] = {flat.get(), flat.get()};
    double params[2] = {0.0, 1.0};
    srf_arrays a(2, secs, params);
    EXPECT_EQ(a.ok, 0);
    EXPECT_EQ(a.P, nullptr);
    EXPECT_EQ(a.nv, 0);
}

// ---- poles

TEST_F(VarBlendApproxTest, PoleCodesMarkTheCollapsedEdgesOfTheNet) {
    // Nets of 3 rows (u) by 4 columns (v), point (i, j) at i·4 + j.
    auto grid = [](int rows, int cols) {
        std::vector<position> P;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                P.push_back(position(i, j, i * j));
        return P;
    };
    struct pcase {
        char const *what;
        int rows, cols;
        int collapse;  // 1 first column, 2 last column, 4 first row, 8 last row
        double jitter;
        double tol;
        int want_u, want_v;
    };
    pcase const cases[] = {
        {"no collapse", 3, 4, 0, 0.0, resabs, 0, 0},
        {"first column one point", 3, 4, 1, 0.0, resabs, 0, 1},
        {"last column one point", 3, 4, 2, 0.0, resabs, 0, 2},
        {"both columns", 3, 4, 3, 0.0, resabs, 0, 3},
        {"first row one point", 3, 4, 4, 0.0, resabs, 1, 0},
        {"last row one point", 3, 4, 8, 0.0, resabs, 2, 0},
        {"first column within the tolerance", 3, 4, 1, 0.3 * resabs, resabs, 0, 1},
        {"first column just beyond it", 3, 4, 1, 3 * resabs, resabs, 0, 0},
        {"a single row counts as collapsed", 1, 4, 0, 0.0, resabs, 0, 3},
        {"a single column counts as collapsed", 3, 1, 0, 0.0, resabs, 3, 0},
    };
    for (pcase const &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<position> P = grid(c.rows, c.cols);
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j) {
                position &p = P[(size_t)(i * c.cols + j)];
                double const e = c.rows > 1 ? c.jitter * i / (c.rows - 1) : 0.0;
                if ((c.collapse & 1) && j == 0)
                    p = position(-1 + e, -1, -1);
                if ((c.collapse & 2) && j == c.cols - 1)
                    p = position(9 + e, 9, 9);
                if ((c.collapse & 4) && i == 0)
                    p = position(-5 + e, -5, -5);
                if ((c.collapse & 8) && i == c.rows - 1)
                    p = position(5 + e, 5, 5);
            }
        int u = -1, v = -1;
        set_poles(P.data(), c.rows, c.cols, c.tol, &u, &v);
        EXPECT_EQ(u, c.want_u);
        EXPECT_EQ(v, c.want_v);
    }
}

// ---- the approximation of a blend

// The distance of P from the two-plane blend's exact surface: the circle of radius r round
// (r, y, r) in the plane of P's y.
double two_plane_distance(position const &P) {
    double const r = 1 + P.y() / 8;
    return fabs(sqrt((P.x() - r) * (P.x() - r) + (P.z() - r) * (P.z() - r)) - r);
}

TEST_F(VarBlendApproxTest, TheTwoPlaneBlendTakesNineSlicesAtTheEighthsAndLiesOnTheExactBlend) {
    std::unique_ptr<curve> def(y_axis_line());
    plane_pair_blend b(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
    b.calibrate_radius(0, 8);
    ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    ASSERT_NE(b.sur(), nullptr);
    net const a(b.sur());
    EXPECT_EQ(a.knots_v(), (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 8}));
    EXPECT_EQ(a.knots_u(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(a.nv, 18);
    EXPECT_EQ(a.nu, 4);
    EXPECT_EQ(a.dv, 3);
    EXPECT_EQ(a.du, 3);
    EXPECT_EQ(a.fv, 0);
    // The contact lines are straight: the fit tolerance is its floor.
    EXPECT_EQ(b.fitol(), resnor);
    for (int j = 0; j <= 64; ++j) {
        double const v = 8.0 * j / 64.0;
        for (int i = 0; i <= 10; ++i) {
            position const P = bs3_surface_position(par_pos(i / 10.0, v), b.sur());
            EXPECT_NEAR(P.y(), v, 1e-9);
            EXPECT_LT(two_plane_distance(P), 1e-9) << i << " " << v;
        }
        // The edges are the contact lines.
        double const r = 1 + v / 8;
        expect_same_point(bs3_surface_position(par_pos(0, v), b.sur()), position(r, v, 0), 1e-9, "left");
        expect_same_point(bs3_surface_position(par_pos(1, v), b.sur()), position(0, v, r), 1e-9, "right");
    }
    // Planes are not parametric: no contact parameter curves.
    EXPECT_EQ(b.left_sup()->bs2_cur(), nullptr);
    EXPECT_EQ(b.right_sup()->bs2_cur(), nullptr);
    // A second call replaces the approximation by an equal one.
    bs3_surface before = bs3_surface_copy(b.sur());
    ASSERT_EQ(b.old_make_approximating_surface(0.5), 1);
    EXPECT_TRUE(bs3_surface_same(before, b.sur(), 0.0));
    bs3_surface_delete(before);
}

TEST_F(VarBlendApproxTest, TheFitToleranceIsTheWorstContactMidwayBetweenSlicesTheFirstPairIncluded) {
    // The left contact leaves its line by bump·sin²(πv) between the first two slices only:
    // the slices at 0 and 1 do not see it, the measure at v = 1/2 does.
    struct fcase {
        double bump;
        double want;
    };
    fcase const cases[] = {{1e-3, 1e-3}, {-2e-4, 2e-4}, {0.0, resnor}};
    for (fcase const &c : cases) {
        SCOPED_TRACE(c.bump);
        std::unique_ptr<curve> def(y_axis_line());
        plane_pair_blend b(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
        b.calibrate_radius(0, 8);
        b.bump = c.bump;
        ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
        EXPECT_NEAR(b.fitol(), c.want, 1e-12);
        net const a(b.sur());
        EXPECT_EQ(a.nv, 18);
    }
}

TEST_F(VarBlendApproxTest, AContactThatStandsStillTakesTheLargestStep) {
    // The right contact stays at (0, 0, 1) while the left one runs along the floor: the still
    // side has no path to sample, so no step is cut short and nothing is divided by its zero
    // speed. On a parametric support the curvature along a zero direction is unknown (the
    // "null" value), which taken as a curvature chose the still side and divided by zero.
    bs3_surface wall_bs = nullptr;
    {
        position P[4] = {{0, -10, -10}, {0, -10, 20}, {0, 20, -10}, {0, 20, 20}};
        double k[4] = {0, 0, 1, 1};
        wall_bs = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, resabs, 4, k, 4, k, resnor);
    }
    spline const spline_wall(new exact_spl_sur(wall_bs));
    sphere const ball(position(0, 0, 2), 1.0);
    struct scase {
        char const *what;
        surface const *right;
    };
    scase const cases[] = {{"the bottom of a sphere", &ball}, {"a parametric wall", &spline_wall}};
    plane const floor_pl(position(0, 0, 0), unit_vector(0, 0, 1));
    for (scase const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<curve> def(y_axis_line());
        plane_pair_blend b(new blend_support_surface(floor_pl, nullptr), new blend_support_surface(*c.right, nullptr),
                           *def, interval(0, 8), new var_rad_two_ends(1.0, 1.0));
        b.calibrate_radius(0, 8);
        b.still_right = true;
        b.still_point = position(0, 0, 1);
        ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
        ASSERT_NE(b.sur(), nullptr);
        net const a(b.sur());
        EXPECT_EQ(a.knots_v(), (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 8}));
        for (double v : {0.0, 2.5, 8.0})
            expect_same_point(bs3_surface_position(par_pos(1, v), b.sur()), position(0, 0, 1), 1e-9, "still contact");
    }
}

TEST_F(VarBlendApproxTest, SlicesThatCannotBeSolvedAreSkipped) {
    std::unique_ptr<curve> def(y_axis_line());
    plane_pair_blend b(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
    b.calibrate_radius(0, 8);
    b.fail_above = 4.5;
    ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    ASSERT_NE(b.sur(), nullptr);
    net const a(b.sur());
    EXPECT_EQ(a.knots_v(), (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4}));
}

TEST_F(VarBlendApproxTest, TooFewSlicesLeaveNoApproximation) {
    std::unique_ptr<curve> def(y_axis_line());
    plane_pair_blend b(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
    b.calibrate_radius(0, 8);
    ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    double const fit = b.fitol();
    struct tcase {
        char const *what;
        double lo, hi, fail_above;
    };
    tcase const cases[] = {
        {"a range too short for two slices", 0.0, 1e-11, 1e30},
        {"only the first slice solves", 0.0, 8.0, 0.5},
        {"no slice solves", 0.0, 8.0, -1.0},
    };
    for (tcase const &c : cases) {
        SCOPED_TRACE(c.what);
        b.set_v_range(c.lo, c.hi);
        b.fail_above = c.fail_above;
        EXPECT_EQ(b.old_make_approximating_surface(resfit), 0);
        EXPECT_EQ(b.sur(), nullptr);
        EXPECT_EQ(b.fitol(), fit);
        // The range is the blend's own again for the next case.
        b.set_v_range(0, 8);
        b.fail_above = 1e30;
        ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    }
}

TEST_F(VarBlendApproxTest, WithoutASaveSliceNothingIsDone) {
    plane_pair_blend empty;
    EXPECT_EQ(empty.saved_slice(), nullptr);
    EXPECT_EQ(empty.old_make_approximating_surface(resfit), 1);
    EXPECT_EQ(empty.sur(), nullptr);
}

// The two-plane blend with a rotated elliptical section whose thumbweights change fast.
TEST_F(VarBlendApproxTest, WeightsTheSurfaceMakerRefusesLeaveNoApproximationAndTheFitToleranceAsItWas) {
    std::unique_ptr<curve> def(y_axis_line());
    var_rad_rot_ellipse *ell = new var_rad_rot_ellipse(1.0, 1.0, 0.1, 0.1, 0.0, 50.0, 1);
    plane_pair_blend b(faces->left, faces->right, def.get(), interval(0, 8), ell, nullptr,
                       new var_cross_section(ROTATED_ELLIPSE));
    b.calibrate_radius(0, 8);
    // The precondition: some inner column's weight is not positive.
    std::vector<std::unique_ptr<ratBez_section>> owned;
    std::vector<ratBez_section *> secs;
    std::vector<double> params;
    for (int k = 0; k <= 8; ++k) {
        std::unique_ptr<v_bl_contacts> s(b.eval_springs((double)k, 1));
        ASSERT_NE(s, nullptr);
        owned.emplace_back(b.get_section(s.get(), 1));
        ASSERT_NE(owned.back(), nullptr);
        secs.push_back(owned.back().get());
        params.push_back(k);
    }
    srf_arrays a(9, secs.data(), params.data());
    ASSERT_EQ(a.ok, 0);
    b.set_fitol(0.125);
    EXPECT_EQ(b.old_make_approximating_surface(resfit), 0);
    EXPECT_EQ(b.sur(), nullptr);
    EXPECT_EQ(b.fitol(), 0.125);
}

TEST_F(VarBlendApproxTest, TheParameterCurvesOfASplineSupportFollowTheContact) {
    spline_floor_blend f;
    spline const &floor_sf = f.floor_sf;
    plane_pair_blend &b = f.b;
    ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    bs2_curve pc = b.left_sup()->bs2_cur();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(b.right_sup()->bs2_cur(), nullptr);
    // Reparametrised to the slices' v range; on the floor it runs along (1 + v/8, v, 0).
    interval const R = bs2_curve_range(pc);
    EXPECT_NEAR(R.start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(R.end_pt(), 8.0, 1e-12);
    for (double v : {0.0, 1.0, 3.0, 4.0, 8.0}) {
        position const P = floor_sf.eval_position(bs2_curve_position(v, pc));
        expect_same_point(P, position(1 + v / 8, v, 0), 1e-9, "contact");
    }
    for (double v : {0.5, 2.75, 6.3}) {
        position const P = floor_sf.eval_position(bs2_curve_position(v, pc));
        EXPECT_NEAR(P.x(), 1 + P.y() / 8, 1e-9) << v;
        EXPECT_NEAR(P.z(), 0.0, 1e-12);
    }
    // Made once: a second approximation keeps the curve it has.
    ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    EXPECT_EQ(b.left_sup()->bs2_cur(), pc);
}

// The plane-cylinder blend over half a turn: the cylinder's contact (normal curvature 1/2,
// speed 2) sets the step 12·sqrt(2f/k)/2 = 12·sqrt(f), at most π/8; near the end the
// remainder is split into two equal steps and the end is a slice.
std::vector<double> plane_cylinder_slices(double f) {
    double const H = M_PI / 8;
    double h = 12.0 * sqrt(f);
    if (h > H)
        h = H;
    std::vector<double> v{0.0};
    while (v.back() < M_PI - resnor) {
        double const b = v.back();
        double next = b + h;
        if (next >= M_PI - resnor)
            next = M_PI;
        else if (next + h >= M_PI - resnor)
            next = 0.5 * (M_PI + b);
        v.push_back(next);
    }
    return v;
}

TEST_F(VarBlendApproxTest, ThePlaneCylinderBlendStepsByTheCylindersCurvature) {
    FACE *cyl = nullptr;
    operation([&] {
        cyl = new FACE(nullptr, nullptr, new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1, 0, 1), 0);
    });
    std::unique_ptr<curve> circle(new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0));
    // At the default fit tolerance the steps are the largest; finer fits step by the curvature
    // (the fit tolerance is at least 10 resabs).
    struct ccase {
        double r;
        double fit;
        size_t least_slices;
    };
    ccase const cases[] = {{1.0, 1e-3, 9}, {1.0, 1e-5, 30}, {0.5, 1e-6, 80}};
    double const saved_resfit = resfit;
    for (ccase const &c : cases) {
        SCOPED_TRACE(c.fit);
        resfit = c.fit;
        plane_cylinder_blend b(faces->left, cyl, circle.get(), interval(0, M_PI), c.r);
        ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
        ASSERT_NE(b.sur(), nullptr);
        double const f = curve_set_fitol(*circle, 0, M_PI);
        std::vector<double> const want = plane_cylinder_slices(f);
        EXPECT_GE(want.size(), c.least_slices);
        net const a(b.sur());
        std::vector<double> knots;
        knots.insert(knots.end(), 4, 0.0);
        for (size_t k = 1; k + 1 < want.size(); ++k)
            knots.insert(knots.end(), 2, want[k]);
        knots.insert(knots.end(), 4, M_PI);
        std::vector<double> const got = a.knots_v();
        ASSERT_EQ(got.size(), knots.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], knots[k], 1e-12) << k;
        // The remainder before the end is two equal steps.
        EXPECT_NEAR(got[got.size() - 5] - got[got.size() - 7], M_PI - got[got.size() - 5], 1e-12);
        double const fit = b.fitol();
        EXPECT_GE(fit, resnor);
        EXPECT_LT(fit, 1e-3);
        for (size_t k = 0; k + 1 < want.size(); ++k) {
            double const vm = 0.5 * (want[k] + want[k + 1]);
            // The edges lie within the fit tolerance of the exact contact lines there ...
            EXPECT_LE((bs3_surface_position(par_pos(0, vm), b.sur()) - b.left_contact(vm)).len(), fit * (1 + 1e-9));
            EXPECT_LE((bs3_surface_position(par_pos(1, vm), b.sur()) - b.right_contact(vm)).len(), fit * (1 + 1e-9));
            // ... and the surface within four times it of the exact blend across the slice.
            for (int i = 0; i < 10; ++i) {
                position const P = bs3_surface_position(par_pos((i + 0.5) / 10.0, vm), b.sur());
                EXPECT_LE(b.distance_to_exact(P), 4 * fit) << vm << " " << i;
            }
        }
    }
    resfit = saved_resfit;
}

}  // namespace
