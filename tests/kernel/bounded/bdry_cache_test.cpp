/*
 * Checks the data an SVEC keeps about a point on the boundary of its bounded surface, mostly at
 * places where Pu × Pv vanishes. The tests pick a parameter box with a side on the place of
 * interest, put an SVEC there and compare its type, normal, derivatives and curvatures with closed
 * forms or with differences taken nearby. The cache is reached through the SVEC and follows it:
 * moving the SVEC empties the cache, and the next enquiry works the values out again.
 */
#include "kernel/bounded/bdry_cache.h"

#include <math.h>

#include <functional>
#include <string>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "tests/kernel/bounded/svec_test_support.h"

using namespace svec_test;

namespace {

class BoundaryCacheTest : public SvecTest {};

interval const whole(-3.1415926535898, 3.1415926535898);
// The u of the north pole, a quarter turn; the south pole is at -pole. All of v maps to one point
// there, so Pv vanishes.
double const pole = 1.5707963267948966;

}  // namespace

TEST_F(BoundaryCacheTest, LimitingNormalAtPoleAndApex) {
    sphere sp = unit_sphere(2.0);
    cone co = test_cone();  // apex at u = -2; beyond it the other nappe, whose normal is reversed
    auto sphere_n = [&](double u, double v, int i, int j) {
        // The outward normal is (P - centre) / radius, so its derivatives are those of the
        // position divided by the radius. The centre drops out only on differentiating, hence the
        // separate case for order 0.
        return i + j == 0 ? sphere_normal(sp, u, v) : sphere_deriv(sp, u, v, i, j) / sp.radius;
    };
    auto upper_n = [&](double u, double v, int i, int j) { return cone_normal(co, u, v, i, j); };
    auto lower_n = [&](double u, double v, int i, int j) { return -cone_normal(co, u, v, i, j); };
    struct Case {
        char const *name;
        // A reference to sp or co, which therefore have to outlive the table.
        surface const &s;
        interval u;
        double at;      // u of the singular side
        double inward;  // +1 when the box lies above it
        std::function<vector(double, double, int, int)> n;
    } const cases[] = {
        {"north pole", sp, interval(-pole, pole), pole, -1.0, sphere_n},
        {"south pole", sp, interval(-pole, pole), -pole, 1.0, sphere_n},
        {"apex below the box", co, interval(-2.0, 1.0), -2.0, 1.0, upper_n},
        {"apex above the box", co, interval(-4.0, -2.0), -2.0, -1.0, lower_n},
    };
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, whole);
        for (double v : {0.7, -2.5}) {
            SVEC p(bs.get(), c.at, v, 99, 99);
            EXPECT_EQ(p.type(), SVEC_SINGULAR_FIRST) << c.name;
            EXPECT_EQ(p.bdry_cache().get_svec_type(), SVEC_SINGULAR_FIRST) << c.name;
            ASSERT_NE(p.degenerate_boundary(), nullptr) << c.name;
            expect_near(p.N(), c.n(c.at, v, 0, 0), 1e-12, c.name);
            unit_vector N;
            // Two first derivatives, Nu and Nv, followed by three second ones, Nuu, Nuv and Nvv.
            vector Nd[5];
            // A negative start value, so that a call which leaves acc unset is caught below.
            int acc = -9;
            ASSERT_EQ(p.normals(N, Nd, 2, acc, 0), 2) << c.name;
            // Pu × Pv is zero here, so the normal comes from its first derivative, which already
            // takes second derivatives of the position. The k-th derivative of the normal thus
            // needs order k + 2, and two orders are lost.
            EXPECT_EQ(acc, p.n_accurate_derivs() - 2) << c.name;
            expect_near(N, c.n(c.at, v, 0, 0), 1e-12, c.name);
            // k runs on across both orders: 0 and 1 for the first, 2 to 4 for the second, with j
            // counting the v derivatives.
            int k = 0;
            for (int order = 1; order <= 2; ++order)
                for (int j = 0; j <= order; ++j, ++k)
                    expect_near(Nd[k], c.n(c.at, v, order - j, j), 1e-9,
                                (std::string(c.name) + " derivative " + std::to_string(k)).c_str());
            // Differences of the ordinary normal just inside the boundary.
            double const d = 1e-3, h = 1e-5;
            // Three steps inside, so that both samples at u1 ± d stay in the box: for the north
            // pole they lie 0.002 and 0.004 below it. The offset from the boundary is why the
            // comparison allows 1e-2.
            double const u1 = c.at + 3.0 * d * c.inward;
            auto N_at = [&](double u, double w) {
                SVEC q(bs.get(), u, w, 0, 0);
                EXPECT_TRUE(q.regular());
                return vector(q.N());
            };
            vector Nu = (N_at(u1 + d, v) - N_at(u1 - d, v)) / (2 * d);
            vector Nv = (N_at(u1, v + h) - N_at(u1, v - h)) / (2 * h);
            expect_near(Nd[0], Nu, 1e-2, (std::string(c.name) + " Nu inside").c_str());
            expect_near(Nd[1], Nv, 1e-2, (std::string(c.name) + " Nv inside").c_str());
            // Even 1e-7 from the boundary the point counts as regular, and the ordinary normal
            // there must run into the limiting one without a flip of sign.
            expect_near(N, N_at(c.at + 1e-7 * c.inward, v), 1e-6, (std::string(c.name) + " N inside").c_str());
        }
    }
}

TEST_F(BoundaryCacheTest, SecondOrderKindDoesNotDependOnTheSide) {
    // (u³, v, 0): Pu × Pv = 3u² z vanishes with its first derivative across u = 0.
    for (interval u : {interval(0.0, 1.0), interval(-1.0, 0.0)}) {
        poly_sheet s;
        // The indices of c are the component, the power of u and the power of v: this term is x =
        // u³, the next y = v.
        s.c[0][3][0] = 1.0;
        s.c[1][0][1] = 1.0;
        s.ur = u;
        auto bs = bounded(s, u, interval(0.0, 1.0));
        SVEC p(bs.get(), 0.0, 0.5, 99, 99);
        EXPECT_EQ(p.type(), SVEC_SINGULAR_SECOND);
        EXPECT_EQ(p.bdry_cache().get_svec_type(), SVEC_SINGULAR_SECOND);
        // The second derivative of Pu × Pv across the side is 6z whether u rises or falls from 0,
        // so the normal is +z for both boxes. At a point of the first kind the sign would depend
        // on the side.
        expect_near(p.N(), z_axis, 1e-14, "kind 4 normal");
        unit_vector N;
        vector Nd[5];
        // The accuracy output may be left out with NULL_REF.
        EXPECT_EQ(p.normals(N, Nd, 2, NULL_REF, 0), 2);
        for (int k = 0; k < 5; ++k)
            expect_near(Nd[k], vector(0, 0, 0), 1e-12, "a flat sheet's normal does not turn");
    }
}

TEST_F(BoundaryCacheTest, SmallButClearNormalIsRegular) {
    // (u, v (u² + c), 0): |Pu × Pv| = u² + c, far below the typical size at u = 0.
    poly_sheet s;
    s.c[0][1][0] = 1.0;
    s.c[1][2][1] = 1.0;
    // The tiny term keeps Pu × Pv off zero: at u = 0 its length is 1e-10.
    s.c[1][0][1] = 1e-10;
    auto bs = bounded(s, interval(0.0, 1.0), interval(0.0, 1.0));
    SVEC p(bs.get(), 0.0, 0.5, 99, 99);
    // Makes sure the case bites: the length fails the ordinary test, so the regular type expected
    // below cannot come from that test alone.
    ASSERT_FALSE(acceptable_normal_length((p.Pu() * p.Pv()).len(), *bs));
    EXPECT_EQ(p.bdry_cache().get_svec_type(), SVEC_REGULAR);
    EXPECT_EQ(p.type(), SVEC_REGULAR);
    expect_near(p.N(), z_axis, 1e-14, "small normal");
}

TEST_F(BoundaryCacheTest, DirectionAndCurvatureAtTheSingularPoint) {
    cone co = test_cone();
    sphere sp = unit_sphere(2.0);
    struct Case {
        char const *name;
        surface const &s;
        interval u;
        double at;
        // Zero along the straight generators of the cone; -1 / 2 = -0.5 along a meridian of the
        // sphere of radius 2, which bends away from its outward normal.
        double kn_along;    // the curvature of the parameter line across the boundary
        double across_sign; // of singular_direction · Pu: it points out of the box
    } const cases[] = {
        {"apex below", co, interval(-2.0, 1.0), -2.0, 0.0, -1.0},
        {"apex above", co, interval(-4.0, -2.0), -2.0, 0.0, 1.0},
        {"north pole", sp, interval(-pole, pole), pole, -0.5, 1.0},
    };
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, whole);
        SVEC p(bs.get(), c.at, 0.7, 99, 99);
        BDRY_CACHE &bc = p.bdry_cache();
        vector Ps = bc.Ps();
        // The parameter direction must scale with the space direction, in length and in sign.
        for (double scale : {1.0, -2.5}) {
            par_vec d = bc.degenerate_direction(scale * Ps);
            // Its image is the direction itself: only u moves at the singular point.
            expect_near(d.u * p.Pu() + d.v * p.Pv(), scale * Ps, 1e-12, c.name);
            EXPECT_NEAR(d.v, 0.0, 1e-15) << c.name;
        }
        // A tangent at right angles to Ps. Since Pv is zero, no first-order move in u and v goes
        // that way, so both components come back as null.
        vector other = p.N() * Ps;
        par_vec none = bc.degenerate_direction(other);
        EXPECT_EQ(none.u, null) << c.name;
        EXPECT_EQ(none.v, null) << c.name;
        EXPECT_NEAR(bc.degenerate_kn(Ps), c.kn_along, 1e-12) << c.name;
        // The normal curvature formula, N · Pss over Ps · Ps, worked from the cache's own
        // derivatives.
        EXPECT_NEAR(bc.degenerate_kn(Ps), (p.N() % bc.Pss()) / (Ps % Ps), 1e-15) << c.name;
        EXPECT_GT(c.across_sign * (p.singular_direction() % p.Pu()), 0.0) << c.name;
    }
    // Across the generators at the apex the normal turns along the side: the curvature has no
    // bound, negative on this convex cone.
    auto bs = bounded(co, interval(-2.0, 1.0), whole);
    SVEC p(bs.get(), -2.0, 0.7, 99, 99);
    vector across = p.N() * p.bdry_cache().Ps();
    EXPECT_EQ(p.bdry_cache().degenerate_kn(across), -d3_large_value);
}

TEST_F(BoundaryCacheTest, DerivativesInBoundaryCoordinates) {
    torus to = test_torus();
    sphere sp = unit_sphere(2.0);
    // Side 2 runs along v (r = v, s = -u); side 3 along u (r = u, s = v). Off the singular
    // sides a point takes the side along which the surface moves more slowly.
    struct Case {
        surface const &s;
        std::function<vector(double, double, int, int)> d;
        par_pos at;
        bool along_v;
    } const cases[] = {
        {sp, [&](double u, double v, int i, int j) { return sphere_deriv(sp, u, v, i, j); }, par_pos(-1.0, 0.4),
         true},
        {to, [&](double u, double v, int i, int j) { return torus_deriv(to, u, v, i, j); }, par_pos(0.3, -0.5),
         false}};
    for (Case const &c : cases) {
        auto bs = bounded(c.s, interval(-1.0, 1.0), interval(-0.5, 2.0));
        SVEC p(bs.get(), c.at, 99, 99);
        BDRY_CACHE &bc = p.bdry_cache();
        ASSERT_EQ(p.boundary()->index(), c.along_v ? 2 : 3);
        // Pointers to members let the loop pick a getter by row order - 1 and column j, the number
        // of s derivatives. Shorter rows are filled up with null pointers, which the bound j <=
        // order keeps out of reach.
        typedef vector const &(BDRY_CACHE::*getter)();
        getter const g[5][6] = {
            {&BDRY_CACHE::Pr, &BDRY_CACHE::Ps},
            {&BDRY_CACHE::Prr, &BDRY_CACHE::Prs, &BDRY_CACHE::Pss},
            {&BDRY_CACHE::Prrr, &BDRY_CACHE::Prrs, &BDRY_CACHE::Prss, &BDRY_CACHE::Psss},
            {&BDRY_CACHE::Prrrr, &BDRY_CACHE::Prrrs, &BDRY_CACHE::Prrss, &BDRY_CACHE::Prsss, &BDRY_CACHE::Pssss},
            {&BDRY_CACHE::Prrrrr, &BDRY_CACHE::Prrrrs, &BDRY_CACHE::Prrrss, &BDRY_CACHE::Prrsss,
             &BDRY_CACHE::Prssss, &BDRY_CACHE::Psssss}};
        for (int order = 1; order <= 5; ++order)
            for (int j = 0; j <= order; ++j) {
                int i = order - j;  // i in r, j in s
                // With r = v and s = -u, each s derivative is a u derivative with its sign
                // changed. For order 3 and j = 1, Prrs = -Puvv.
                vector want = c.along_v ? ((j % 2) ? -1.0 : 1.0) * c.d(c.at.u, c.at.v, j, i) : c.d(c.at.u, c.at.v, i, j);
                expect_near((bc.*g[order - 1][j])(), want, 1e-12, "boundary derivative");
            }
        par_pos rs = bc.rs();
        EXPECT_NEAR(rs.v, 0.0, 1e-15);
        // r is measured from the start of the side: 0.4 + 0.5 = 0.9 along v for the sphere, 0.3 +
        // 1.0 = 1.3 along u for the torus. On the side itself s is 0.
        EXPECT_NEAR(rs.u, c.along_v ? c.at.v + 0.5 : c.at.u + 1.0, 1e-15);
        // A move makes the cache stale.
        p.overwrite(c.along_v ? par_pos(-1.0, 1.0) : par_pos(0.9, -0.5), 99, 99);
        // The count of -1 marks an empty cache. bc was taken before the move and still refers to
        // the same cache.
        EXPECT_EQ(bc.n_derivs(), -1);
        // Asking for rs after the move must give the new point: 1.0 + 0.5 = 1.5 on the sphere and
        // 0.9 + 1.0 = 1.9 on the torus.
        EXPECT_NEAR(bc.rs().u, c.along_v ? 1.5 : 1.9, 1e-15);
    }
}
