// The vertex blend's B-spline approximation: the first grid size, the band of the coordinate
// choice, the square's own fit, the failure to fit, one pass with a known grid, and the
// quality of the fit along the polygon and inside it.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"

using namespace vbl_test;

namespace {

using VblApproxTest = VblTest;

// The distance from the surface point at uv to the approximation.
double off_approx(VBL_SURF const &s, par_pos const &uv) {
    position P, foot;
    s.eval(uv, P);
    unit_vector n;
    par_pos w;
    bs3_surface_perp(P, s.sur(), foot, n, uv, w);
    return (P - foot).len();
}

}  // namespace

TEST_F(VblApproxTest, FirstGridSizeGrowsWithTheSides) {
    struct grid_case {
        int n, m;
    } const cases[] = {{3, 9},  {5, 9},   {7, 9},   {8, 13},  {9, 13},  {10, 17},
                       {11, 17}, {12, 21}, {13, 21}, {14, 25}, {15, 25}, {16, 29}, {18, 29}};
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(flat_polygon(c.n));
        int grid = 0;
        // Any fit is good enough at this tolerance: one pass.
        ASSERT_NE(s->make_sur(1000.0, grid), nullptr) << c.n;
        EXPECT_EQ(grid, c.m) << c.n;
        EXPECT_EQ(s->approx_grid_size(), c.m) << c.n;
    }
}

TEST_F(VblApproxTest, CoordinateBandFollowsTheFitTolerance) {
    struct band_case {
        int n;
        double ratio;
    } const cases[] = {{3, 0.009999999999999681}, {5, 0.06854101966249923}, {6, 0.01000000000000016},
                       {8, 0.002500000000000018}};
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(flat_polygon(c.n));
        int grid = 9;
        // Accept whatever comes, keeping the given fit error.
        ASSERT_NE(s->make_sur(null, grid, 0, 0.02), nullptr);
        EXPECT_EQ(s->fitol(), 0.02);
        EXPECT_EQ(grid, 9);
        EXPECT_NEAR(s->approx_coord_tol() / s->fitol(), c.ratio, 1e-9 * c.ratio) << c.n;
    }
    // The square keeps no band.
    std::unique_ptr<open_vbl> sq(flat_square());
    sq->make_sur(0.05);
    EXPECT_EQ(sq->approx_coord_tol(), 0.0);
}

TEST_F(VblApproxTest, SquareIsFittedOnItsOwnPolygon) {
    std::unique_ptr<open_vbl> s(octant());
    std::unique_ptr<open_vbl> sq(flat_square());
    ASSERT_NE(sq->make_sur(0.05), nullptr);
    par_box const r = bs3_surface_range(sq->sur());
    EXPECT_NEAR(r.low().u, -1.0, 1e-12);
    EXPECT_NEAR(r.high().u, 1.0, 1e-12);
    EXPECT_NEAR(r.low().v, -1.0, 1e-12);
    EXPECT_NEAR(r.high().v, 1.0, 1e-12);
    EXPECT_EQ(sq->approx_grid_size(), 9);
    EXPECT_LE(sq->fitol(), 0.05);
    // Through the surface at every knot of the 9 x 9 grid, within the fit at the cells' centres.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            par_pos const k(-1.0 + i * 0.25, -1.0 + j * 0.25);
            position P;
            sq->eval(k, P);
            expect_near(bs3_surface_position(k, sq->sur()), P, 1e-9);
            if (i < 8 && j < 8) {
                EXPECT_LE(off_approx(*sq, par_pos(k.u + 0.125, k.v + 0.125)), sq->fitol() / 1.2 + 1e-12);
            }
        }
}

TEST_F(VblApproxTest, ToleranceTooSmallLeavesNoApproximation) {
    std::unique_ptr<open_vbl> s(octant());
    int grid = 0;
    EXPECT_EQ(s->make_sur(1e-12, grid), nullptr);
    EXPECT_EQ(s->sur(), nullptr);
    EXPECT_EQ(s->fitol(), -1.0);
    // Ten passes, each failing by far more than 8 tolerances: 9 + 10 * 8.
    EXPECT_EQ(grid, 89);
    // It evaluates exactly all the same.
    position P;
    s->eval(par_pos(0.1, 0.1), P);
    EXPECT_NEAR((P - position(0, 0, 0)).len(), 1.0, 0.05);
}

TEST_F(VblApproxTest, PassesGrowByTheRule) {
    // Ten straight sides round the unit circle, every other corner raised: a curved patch.
    std::vector<position> zig;
    for (int k = 0; k < 10; ++k) {
        double const a = (2 * k + 1) * PI / 10;
        zig.push_back(position(cos(a), sin(a), (k % 2) * 0.3));
    }
    struct growth_case {
        char const *what;
        bool ten;
        double tol;
        int first, grid;
    } const cases[] = {
        // The octant fits to 0.0032 at 9, to 0.0015 at 13: within 8 tolerances, 4 more.
        {"octant", false, 0.003, 9, 13},
        {"octant at once", false, 0.01, 9, 9},
        // Ten sides fit to 0.0064 at 17: 4 more, and 4 more again for ten sides.
        {"ten sides", true, 0.003, 17, 25},
        {"ten sides at once", true, 0.01, 17, 17},
    };
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(c.ten ? flat_blend(zig) : octant());
        std::unique_ptr<open_vbl> first(c.ten ? flat_blend(zig) : octant());
        int m = c.first;
        first->make_sur(null, m, 0, -1.0);
        // The first pass fails exactly when its fit is above the tolerance.
        EXPECT_EQ(first->fitol() > c.tol, c.grid != c.first) << c.what;
        int grid = 0;
        ASSERT_NE(s->make_sur(c.tol, grid), nullptr) << c.what;
        EXPECT_EQ(grid, c.grid) << c.what;
        EXPECT_LE(s->fitol(), c.tol) << c.what;
    }
}

TEST_F(VblApproxTest, FitIsWithinItsToleranceAlongTheBoundaryAndInside) {
    std::unique_ptr<open_vbl> s(five_sided());
    int grid = 0;
    ASSERT_NE(s->make_sur(0.05, grid), nullptr);
    // One pass.
    EXPECT_EQ(grid, 9);
    double const f = s->fitol();
    EXPECT_GE(f, 0.0);
    EXPECT_LE(f, 0.05 + resabs);
    int const n = s->n();
    for (int k = 0; k < n; ++k)
        for (int j = 0; j <= 20; ++j) {
            par_pos const A = s->vertex(k - 1), B = s->vertex(k);
            par_pos const p = A + (j / 20.0) * (B - A);
            EXPECT_LE(off_approx(*s, p), f + 1e-9) << k << " " << j;
        }
    int inside = 0;
    for (int i = 0; i < 14 && inside < 100; ++i)
        for (int j = 0; j < 14 && inside < 100; ++j) {
            par_pos const p(-1.2 + 2.2 * i / 13.0, -1.1 + 2.2 * j / 13.0);
            if (!s->on_surface(p))
                continue;
            ++inside;
            EXPECT_LE(off_approx(*s, p), f + 1e-9) << p.u << " " << p.v;
        }
    EXPECT_EQ(inside, 100);
}

TEST_F(VblApproxTest, OutsideThePolygonTheApproximationAnswers) {
    std::unique_ptr<open_vbl> s(octant());
    ASSERT_NE(s->make_sur(0.05), nullptr);
    for (par_pos const &p : {par_pos(-1.5, 1.2), par_pos(-1.8, -1.0), par_pos(-1.0, -1.5)}) {
        ASSERT_FALSE(s->on_surface(p));
        EXPECT_EQ(s->coord_type(p), coords_approx);
        position P;
        s->eval(p, P);
        expect_near(P, bs3_surface_position(p, s->sur()), 1e-12);
    }
}

TEST_F(VblApproxTest, BoundaryCurvesAndDegenerateSides) {
    std::unique_ptr<open_vbl> s(five_sided());
    for (int i = 0; i < 5; ++i) {
        double t0 = -1, t1 = -1;
        par_pos a, b;
        std::unique_ptr<curve> c(s->boundary_curve(i, t0, t1, a, b));
        EXPECT_EQ(s->boundary_degenerate(i), s->boundary(i)->degenerate() != 0);
        EXPECT_EQ(a.u, s->vertex(i - 1).u);
        EXPECT_EQ(b.v, s->vertex(i).v);
        if (s->boundary_degenerate(i)) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        position P0, P1;
        c->eval(t0, P0);
        c->eval(t1, P1);
        expect_near(P0, s->boundary(i)->C0(), 1e-9);
        expect_near(P1, s->boundary(i)->C1(), 1e-9);
    }
}
