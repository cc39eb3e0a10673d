// The output patches of a vertex blend and the two measures that judge them: the measures
// against distances sampled densely, the patches against the surface and the plane they must
// reproduce, the counts and their growth, and the patch maker behind the application's call.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <utility>
#include <vector>

#include "kernel/kernapi/api/api_vbl_surfaces.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/d3_vbl_errmod.h"
#include "kernel/kerngeom/d3_vbl/vbl_fit_function.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"
#include "tests/support/test_helpers.h"

using namespace vbl_test;

namespace {

using VblOutputTest = VblTest;

// The patches of one call, freed with it.
struct patches {
    bs3_surf_def **p = nullptr;
    int count = 0;
    ~patches() {
        for (int a = 0; a < count; ++a)
            if (p[a] != nullptr)
                bs3_surface_delete(p[a]);
        delete[] p;
    }
};

struct patch_owner {
    bs3_surface s;
    explicit patch_owner(bs3_surface p) : s(p) {}
    ~patch_owner() {
        if (s != nullptr)
            bs3_surface_delete(s);
    }
};

int points_u(bs3_surface p) { return bs3_surface_nspans_u(p) + 1; }
int points_v(bs3_surface p) { return bs3_surface_nspans_v(p) + 1; }

position surface_at(VBL_SURF const &s, int a, par_pos const &st) {
    par_pos uv;
    position P;
    s.st_evaluate(a, st, uv, P);
    return P;
}

// The distance from P to the patch by nurbkit's own foot.
double to_patch(bs3_surface p, position const &P, par_pos const &guess) {
    position foot;
    unit_vector nrm;
    par_pos uv;
    bs3_surface_perp(P, p, foot, nrm, guess, uv);
    return (P - foot).len();
}

// What an edge of patch a should follow at x: the side, or the polygon line from the centre.
position edge_target(VBL_SURF const &s, int a, int edge, double x) {
    int const n = s.n();
    if (edge == 1 || edge == 3) {
        BDY_GEOM *b = s.boundary(edge == 1 ? (a + 1) % n : a);
        b->set_s(edge == 1 ? 0.5 - x / 2 : 0.5 + x / 2);
        b->prepare(0);
        return b->P_s();
    }
    return surface_at(s, a, edge == 0 ? par_pos(x, 0) : par_pos(0, x));
}

// The largest distance from the edge's target to the patch's edge curve, sampled.
double sampled_side_error(VBL_SURF const &s, bs3_surface p, int a, int edge, int samples) {
    bs3_curve c = edge == 0   ? bs3_curve_u_param_line(p, 0.0)
                  : edge == 1 ? bs3_curve_u_param_line(p, 1.0)
                  : edge == 2 ? bs3_curve_v_param_line(p, 0.0)
                              : bs3_curve_v_param_line(p, 1.0);
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        double const x = i / (double)samples;
        position const T = edge_target(s, a, edge, x);
        position foot;
        unit_vector tan;
        double t = 0.0;
        bs3_curve_perp(T, c, foot, tan, x, t);
        worst = fmax(worst, (T - foot).len());
    }
    bs3_curve_delete(c);
    return worst;
}

// The distance from P to the edge curve c between its ends: sampled at 201 parameters, then
// narrowed by golden sections about the nearest sample.
double to_bounded_edge(bs3_curve c, position const &P) {
    auto d = [&](double t) { return (P - bs3_curve_position(t, c)).len(); };
    int const m = 200;
    int nearest = 0;
    double best = d(0.0);
    for (int j = 1; j <= m; ++j)
        if (d(j / (double)m) < best) {
            best = d(j / (double)m);
            nearest = j;
        }
    double lo = fmax(0.0, (nearest - 1) / (double)m), hi = fmin(1.0, (nearest + 1) / (double)m);
    for (int k = 0; k < 60; ++k) {
        double const a = lo + 0.381966 * (hi - lo), b = lo + 0.618034 * (hi - lo);
        (d(a) < d(b) ? hi : lo) = d(a) < d(b) ? b : a;
    }
    return fmin(best, d(0.5 * (lo + hi)));
}

// The largest distance from an edge's target to the patch's edge, and where along the edge it
// lies: sampled at 401 points, then narrowed by golden sections about the largest sample.
struct largest_distance {
    double value, at;
};
largest_distance sampled_bounded_side_error(VBL_SURF const &s, bs3_surface p, int a, int edge) {
    bs3_curve c = edge == 0   ? bs3_curve_u_param_line(p, 0.0)
                  : edge == 1 ? bs3_curve_u_param_line(p, 1.0)
                  : edge == 2 ? bs3_curve_v_param_line(p, 0.0)
                              : bs3_curve_v_param_line(p, 1.0);
    auto e = [&](double x) { return to_bounded_edge(c, edge_target(s, a, edge, x)); };
    int const m = 400;
    largest_distance r{e(0.0), 0.0};
    for (int i = 1; i <= m; ++i) {
        double const v = e(i / (double)m);
        if (v > r.value)
            r = {v, i / (double)m};
    }
    double lo = fmax(0.0, r.at - 1.0 / m), hi = fmin(1.0, r.at + 1.0 / m);
    for (int k = 0; k < 40; ++k) {
        double const x = lo + 0.381966 * (hi - lo), y = lo + 0.618034 * (hi - lo);
        (e(x) > e(y) ? hi : lo) = e(x) > e(y) ? y : x;
    }
    double const x = 0.5 * (lo + hi), v = e(x);
    if (v > r.value)
        r = {v, x};
    bs3_curve_delete(c);
    return r;
}

double sampled_interior_error(VBL_SURF const &s, bs3_surface p, int a, int samples) {
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i)
        for (int j = 0; j <= samples; ++j) {
            par_pos const st(i / (double)samples, j / (double)samples);
            worst = fmax(worst, to_patch(p, surface_at(s, a, st), st));
        }
    return worst;
}

// The largest distance from the surface to the patch at a grid of its square.
double grid_error(VBL_SURF const &s, bs3_surface p, int a, int k) {
    double worst = 0.0;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            par_pos const st((i + 0.5) / k, (j + 0.5) / k);
            worst = fmax(worst, to_patch(p, surface_at(s, a, st), st));
        }
    return worst;
}

// The patches of make_output_surs, with the tolerances it reports.
struct output {
    patches got;
    double pos = 0.0, norm = 0.0;
    output(VBL_SURF const &s, double pos_tol, double norm_tol) : pos(pos_tol), norm(norm_tol) {
        got.p = s.make_output_surs(got.count, pos, norm);
    }
};

int raised_after = 0;
int checks = 0;
void raising_checker(char const *) {
    if (++checks == raised_after)
        sys_error(UNRECOGNIZED_BDY_GEOM);
}

}  // namespace

TEST_F(VblOutputTest, MeasuresAgreeWithSampledDistances) {
    // On the five-sided blend the patches' boundary edges follow its straight and collapsed
    // sides exactly (SideMeasuresStayOnTheEdgeBetweenItsEnds takes those), and the largest
    // distance over a patch lies on a shared edge, which the side measures see: its shared
    // edges are compared, and the patch's position error against the whole square.
    struct measure_case {
        char const *name;
        open_vbl *(*make)();
        std::vector<int> edges;
        bool interior;
    } const cases[] = {{"octant", [] { return octant(); }, {0, 1, 2, 3}, true},
                       {"five sides", [] { return five_sided(); }, {0, 2}, false}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        for (int a = 0; a < s->n(); ++a) {
            patch_owner p(s->make_approximating_patch(a, 4, 4));
            ASSERT_NE(p.s, nullptr);
            for (int edge : c.edges) {
                error_type mode = error_full;
                double const measured = s->st_measure_side_fit(p.s, a, edge, mode, 1e-3);
                double const sampled = sampled_side_error(*s, p.s, a, edge, 2000);
                EXPECT_NEAR(measured, sampled, 1e-6) << "patch " << a << " edge " << edge;
                EXPECT_GT(measured, 1e-5) << "a coarse patch is not within a hundredth of the tolerance";
                EXPECT_EQ(mode, error_full);
            }
            if (c.interior) {
                error_type mode = error_full;
                double const measured = s->st_measure_interior_fit(p.s, a, mode, 1e-3);
                EXPECT_NEAR(measured, sampled_interior_error(*s, p.s, a, 100), 1e-6) << "patch " << a;
            } else {
                double pos = 1e-3;
                patch_owner again(s->make_approximating_patch(a, 4, 4, pos));
                EXPECT_GE(pos, sampled_interior_error(*s, p.s, a, 100) - 1e-6) << "patch " << a;
            }
        }
    }
    // The octant's three patches are alike.
    std::unique_ptr<open_vbl> s(octant());
    std::vector<double> e;
    for (int a = 0; a < 3; ++a) {
        patch_owner p(s->make_approximating_patch(a, 5, 4));
        error_type mode = error_full;
        e.push_back(s->st_measure_interior_fit(p.s, a, mode, 1e-3));
    }
    EXPECT_NEAR(e[1], e[0], 1e-12);
    EXPECT_NEAR(e[2], e[0], 1e-12);
}

TEST_F(VblOutputTest, SideMeasuresStayOnTheEdgeBetweenItsEnds) {
    // Every edge of every coarse patch of the three blends, against the largest distance to the
    // edge between its ends, sampled: the edge curve runs on past its ends, where it can pass
    // nearer a target than the patch does. On the mismatched five sides the blend leaves its
    // sides 0, 2 and 3, so their mid-sides, the ends x = 0 of the boundary edges, lie off the
    // patches; next to those ends the nearest point leaves the edge's end for its inside.
    std::vector<named_blend> const cases = curved_blends();
    std::vector<std::pair<int, int>> at_ends;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        for (int a = 0; a < s->n(); ++a) {
            patch_owner p(s->make_approximating_patch(a, 4, 4));
            ASSERT_NE(p.s, nullptr);
            for (int edge = 0; edge < 4; ++edge) {
                // A tolerance far below the distances, so that nothing counts as small.
                error_type mode = error_full;
                double const measured = s->st_measure_side_fit(p.s, a, edge, mode, 1e-7);
                largest_distance const truth = sampled_bounded_side_error(*s, p.s, a, edge);
                EXPECT_NEAR(measured, truth.value, resabs) << "patch " << a << " edge " << edge;
                if (truth.at == 0.0 && truth.value > 1e-3)
                    at_ends.push_back({a, edge});
            }
        }
    }
    // The largest distances at the mid-sides: side 0 along edge 3 of patch 0, side 2 along
    // edge 1 of patch 1 and edge 3 of patch 2, side 3 along edge 1 of patch 2.
    std::vector<std::pair<int, int>> const expected = {{0, 3}, {1, 1}, {2, 1}, {2, 3}};
    EXPECT_EQ(at_ends, expected);
    // Next to the end of edge 3 of patch 3 (side 3 of the mismatched blend) the distance first
    // falls, then rises to its largest inside the first span.
    std::unique_ptr<open_vbl> m(five_sided_mismatched());
    patch_owner p(m->make_approximating_patch(3, 4, 4));
    largest_distance const truth = sampled_bounded_side_error(*m, p.s, 3, 3);
    EXPECT_GT(truth.at, 0.05);
    EXPECT_LT(truth.at, 1.0 / 6);
    error_type mode = error_full;
    EXPECT_NEAR(m->st_measure_side_fit(p.s, 3, 3, mode, 1e-7), truth.value, resabs);
}

// The distance from P to the patch over its square by a dense search: the nearest of 61 x 61
// samples, refined from there by nurbkit's foot (which stays on the patch), the nearer kept.
double to_bounded_patch(bs3_surface p, position const &P) {
    int const m = 60;
    double best = HUGE_VAL;
    par_pos at(0, 0);
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) {
            par_pos const st(i / (double)m, j / (double)m);
            double const d = (bs3_surface_position(st, p) - P).len();
            if (d < best) {
                best = d;
                at = st;
            }
        }
    return fmin(best, to_patch(p, P, at));
}

TEST_F(VblOutputTest, InteriorMeasureTakesTheNearestPointOfThePatchItself) {
    // Along the edges of the square the perpendicular's foot can lie beyond it, on the patch's
    // continuation, which passes nearer than the patch does: the measure's value is the
    // distance to the patch over its square, everywhere in the square.
    std::vector<named_blend> const cases = curved_blends();
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        for (int a = 0; a < s->n(); ++a) {
            patch_owner p(s->make_approximating_patch(a, 4, 4));
            ASSERT_NE(p.s, nullptr);
            VBL_INTERIOR_FIT_FUNCTION fn(*s, a, p.s);
            for (int i = 0; i <= 10; ++i)
                for (int j = 0; j <= 10; ++j) {
                    par_pos const st(i / 10.0, j / 10.0);
                    // Without second derivatives (where the patch has no normal) the value
                    // stands all the same.
                    fn.fval(st, par_vec(0.0, 0.0));
                    EXPECT_NEAR(fabs(fn.current_fval()->value()), to_bounded_patch(p.s, surface_at(*s, a, st)), 1e-9)
                        << "patch " << a << " at " << st.u << ", " << st.v;
                }
        }
    }
}

TEST_F(VblOutputTest, ModeTwoTurnsToMidPointsOnceOverTheTolerance) {
    std::unique_ptr<open_vbl> s(octant());
    patch_owner p(s->make_approximating_patch(0, 4, 4));
    struct mode_case {
        double tol;
        error_type expected;
    } const cases[] = {{1e-6, error_mid_points}, {1.0, error_full_until_over}};
    for (auto const &c : cases) {
        for (int edge = 0; edge < 4; ++edge) {
            error_type mode = error_full_until_over;
            s->st_measure_side_fit(p.s, 0, edge, mode, c.tol);
            EXPECT_EQ(mode, c.expected) << "edge " << edge << " at " << c.tol;
        }
        error_type mode = error_full_until_over;
        s->st_measure_interior_fit(p.s, 0, mode, c.tol);
        EXPECT_EQ(mode, c.expected) << "inside at " << c.tol;
    }
    // Mid-points alone see no more than the full measure.
    for (int edge = 0; edge < 4; ++edge) {
        error_type full = error_full, mid = error_mid_points;
        double const f = s->st_measure_side_fit(p.s, 0, edge, full, 1e-3);
        double const m = s->st_measure_side_fit(p.s, 0, edge, mid, 1e-3);
        EXPECT_LE(m, f + 1e-15);
        EXPECT_GT(m, 0.5 * f);
        EXPECT_EQ(mid, error_mid_points);
    }
}

TEST_F(VblOutputTest, EdgesOnACollapsedSideContributeNothing) {
    std::unique_ptr<open_vbl> s(five_sided());
    ASSERT_TRUE(s->boundary_degenerate(4));
    // Side 4 is edge 1 of patch 3 and edge 3 of patch 4.
    struct edge_case {
        int patch, edge;
    } const cases[] = {{3, 1}, {4, 3}};
    for (auto const &c : cases)
        for (error_type m : {error_full, error_mid_points, error_full_until_over}) {
            patch_owner p(s->make_approximating_patch(c.patch, 4, 4));
            error_type mode = m;
            EXPECT_EQ(s->st_measure_side_fit(p.s, c.patch, c.edge, mode, 1e-9), 0.0);
            EXPECT_EQ(mode, m);
        }
}

TEST_F(VblOutputTest, FurtherSearchStartsFollowTheGradient) {
    par_box const box(interval(0, 1), interval(2, 4));
    struct start_case {
        double fu, fv;
        int made;
        par_pos A, B;
    } const cases[] = {
        {2.0, 1.0, 1, par_pos(0.75, 3.25), par_pos(0.25, 2.75)},
        {-1e-20, 1e-20, 1, par_pos(0.25, 3.5), par_pos(0.75, 2.5)},
        {0.0, -3.0, 1, par_pos(0.5, 2.5), par_pos(0.5, 3.5)},
        // A vanishing gradient has no direction: nothing to search from.
        {0.0, 0.0, 0, par_pos(7, 7), par_pos(7, 7)},
    };
    for (auto const &c : cases) {
        par_pos A(7, 7), B(7, 7);
        EXPECT_EQ(vbl_fit_search_starts(box, c.fu, c.fv, A, B), c.made);
        EXPECT_NEAR(A.u, c.A.u, 1e-15);
        EXPECT_NEAR(A.v, c.A.v, 1e-15);
        EXPECT_NEAR(B.u, c.B.u, 1e-15);
        EXPECT_NEAR(B.v, c.B.v, 1e-15);
    }
}

TEST_F(VblOutputTest, StartCountsGrowWithTheRadiusOfCircularSides) {
    // q = 1 / (384 tol); the count is int((q R)^(1/4) (pi/2) / 2 + 2), at least 4, at most 50.
    struct count_case {
        double R;
        int expected;
    } const cases[] = {{1.0, 4}, {10.0, 4}, {1000.0, 7}, {1e5, 19}, {1e9, 50}};
    double const tol = 1e-3 - resnor;
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(octant());
        *s *= scale_transf(c.R);
        EXPECT_EQ(s->start_count(tol, tol), c.expected) << c.R;
        double const q = 1.0 / (384.0 * tol);
        int const closed = (int)(sqrt(sqrt(q * c.R)) * HALF_PI / 2 + 2);
        EXPECT_EQ(c.expected, closed < 4 ? 4 : closed > 50 ? 50 : closed) << c.R;
    }
    // Straight and collapsed sides leave the count at 4.
    std::unique_ptr<open_vbl> sq(flat_square());
    EXPECT_EQ(sq->start_count(1e-9, 1e-9), 4);
    // The patches of the large octant start there.
    std::unique_ptr<open_vbl> big(octant());
    *big *= scale_transf(1000.0);
    output o(*big, 1e-3, 1e-3);
    ASSERT_EQ(o.got.count, 3);
    for (int a = 0; a < 3; ++a) {
        EXPECT_GE(points_u(o.got.p[a]), 7);
        EXPECT_GE(points_v(o.got.p[a]), 7);
    }
}

TEST_F(VblOutputTest, FlatSquarePatchesReproduceThePlane) {
    std::unique_ptr<open_vbl> s(flat_square());
    output o(*s, 1e-3, 1e-3);
    ASSERT_EQ(o.got.count, 4);
    for (int a = 0; a < 4; ++a) {
        bs3_surface p = o.got.p[a];
        ASSERT_NE(p, nullptr);
        // Met at once: four points a direction.
        EXPECT_EQ(points_u(p), 4);
        EXPECT_EQ(points_v(p), 4);
        for (int i = 0; i <= 9; ++i)
            for (int j = 0; j <= 9; ++j) {
                par_pos const st(i / 9.0, j / 9.0);
                position const P = bs3_surface_position(st, p);
                EXPECT_NEAR(P.z(), 0.0, 1e-14);
                EXPECT_GE(P.x(), -1e-14);
                EXPECT_LE(P.x(), 1.0 + 1e-14);
                EXPECT_GE(P.y(), -1e-14);
                EXPECT_LE(P.y(), 1.0 + 1e-14);
            }
        EXPECT_LE(grid_error(*s, p, a, 10), 1e-12);
    }
    EXPECT_LE(o.pos, 1e-3);
    EXPECT_LE(o.norm, 1e-3);
}

TEST_F(VblOutputTest, PatchesLieWithinTheReportedTolerance) {
    struct patch_case {
        char const *name;
        open_vbl *(*make)();
    } const cases[] = {{"square", [] { return flat_square(); }},
                       {"octant", [] { return octant(); }},
                       {"five sides", [] { return five_sided(); }}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        int const n = s->n();
        output o(*s, 1e-3, 1e-3);
        ASSERT_EQ(o.got.count, n);
        EXPECT_GT(o.pos, resnor);
        EXPECT_GT(o.norm, resnor);
        // Each blend keeps to its sides, so both tolerances are met below the largest counts.
        EXPECT_LE(o.pos, 1e-3);
        EXPECT_LE(o.norm, 1e-3);
        std::vector<int> nu, nv;
        for (int a = 0; a < n; ++a) {
            bs3_surface p = o.got.p[a];
            ASSERT_NE(p, nullptr);
            nu.push_back(points_u(p));
            nv.push_back(points_v(p));
            EXPECT_LT(nu.back(), 50);
            EXPECT_LT(nv.back(), 50);
            EXPECT_LE(grid_error(*s, p, a, 10), o.pos + 1e-9) << "patch " << a;
            // The boundary edges follow the sides within the second tolerance.
            for (int edge : {1, 3}) {
                error_type mode = error_full;
                EXPECT_LE(s->st_measure_side_fit(p, a, edge, mode, o.norm), o.norm + 1e-12);
            }
        }
        // Edge 2 of patch a - 1 is edge 0 of patch a: the same number of points, but where the
        // last patch ended with fewer than the first began.
        for (int a = 1; a < n; ++a)
            EXPECT_EQ(nv[a - 1], nu[a]) << "edge between " << a - 1 << " and " << a;
        EXPECT_GE(nu[0], nv[n - 1]);
    }
}

TEST_F(VblOutputTest, ToleranceRequestsAreAdjusted) {
    std::unique_ptr<open_vbl> s(octant());
    // Taken positive.
    output plus(*s, 1e-3, 1e-3), minus(*s, -1e-3, -1e-3);
    EXPECT_EQ(minus.pos, plus.pos);
    EXPECT_EQ(minus.norm, plus.norm);
    // Zero asks for resabs and resabs / 100, both less resnor, and the errors reached come
    // back with resnor added: below 50 points they are met.
    output zero(*s, 0.0, 0.0);
    ASSERT_EQ(zero.got.count, 3);
    for (int a = 0; a < 3; ++a) {
        EXPECT_LT(points_u(zero.got.p[a]), 50);
        EXPECT_LT(points_v(zero.got.p[a]), 50);
    }
    EXPECT_LE(zero.pos, resabs);
    EXPECT_LE(zero.norm, resabs / 100);
    // The square is met at once, where each measure reports a hundredth of its tolerance.
    std::unique_ptr<open_vbl> sq(flat_square());
    output flat(*sq, 0.0, 0.0);
    EXPECT_NEAR(flat.pos, (resabs - resnor) / 100 + resnor, 1e-18);
    EXPECT_NEAR(flat.norm, (resabs / 100 - resnor) / 100 + resnor, 1e-18);
}

TEST_F(VblOutputTest, TheApplicationCallReachesThePatchMaker) {
    // Installed at load.
    vbl_output_surfaces_function const installed = set_vbl_output_surfaces_function(nullptr);
    EXPECT_NE(installed, nullptr);
    set_vbl_output_surfaces_function(installed);

    spline const blend(flat_square());
    ASSERT_STREQ(blend.type_name(), "vertexblendsur-spline");
    double t1 = 1e-3, t2 = 1e-3;
    bs3_surf_def **got = nullptr;
    int count = 0;
    ASSERT_TRUE(api_make_VBL_output_surfaces(&blend, t1, t2, got, count).ok());
    patches held;
    held.p = got;
    held.count = count;
    ASSERT_EQ(count, 4);
    for (int a = 0; a < 4; ++a)
        EXPECT_NE(got[a], nullptr);
    EXPECT_LE(t1, 1e-3);
    EXPECT_LE(t2, 1e-3);

    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    bs3_surf_def **none = reinterpret_cast<bs3_surf_def **>(&t1);
    int zero = 7;
    ASSERT_TRUE(api_make_VBL_output_surfaces(&flat, t1, t2, none, zero).ok());
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(zero, 0);
}

TEST_F(VblOutputTest, AnErrorInsideReachesTheOutcomeAndFreesThePatches) {
    // The checker raises at its first call (the frame's), or later, once patches were made: a
    // whole run polls it 46 times.
    spline const blend(octant());
    for (int after : {1, 20, 44}) {
        checks = 0;
        raised_after = after;
        set_obri_interrupt_checker(raising_checker);
        double t1 = 1e-6, t2 = 1e-8;
        bs3_surf_def **got = reinterpret_cast<bs3_surf_def **>(&t1);
        int count = 5;
        outcome const r = api_make_VBL_output_surfaces(&blend, t1, t2, got, count);
        set_obri_interrupt_checker(nullptr);
        EXPECT_EQ(r.error_number(), UNRECOGNIZED_BDY_GEOM) << after;
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(checks, after);
    }
    // Called directly, the maker passes the error on and leaves the count as it was.
    std::unique_ptr<open_vbl> s(octant());
    checks = 0;
    raised_after = 30;
    set_obri_interrupt_checker(raising_checker);
    int count = 9;
    double t1 = 0.0, t2 = 0.0;
    bs3_surf_def **volatile got = nullptr;
    EXPECT_EQ(obri_test::trapped([&] { got = s->make_output_surs(count, t1, t2); }), UNRECOGNIZED_BDY_GEOM);
    set_obri_interrupt_checker(nullptr);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(count, 9);
}
