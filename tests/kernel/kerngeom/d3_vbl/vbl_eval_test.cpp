// Evaluation of a vertex blend: derivatives against differences, the levels by differences, the
// side coordinates, the weights and their derivatives, the twist term, the choice between the
// exact surface and its approximation outside the polygon, and the places where a quotient has
// no value.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"

using namespace vbl_test;

namespace {

using VblEvalTest = VblTest;

position at(VBL_SURF const &s, par_pos const &p) {
    position P;
    s.eval(p, P);
    return P;
}

void firsts(VBL_SURF const &s, par_pos const &p, vector d[2]) {
    position P;
    s.eval(p, P, d);
}

void seconds(VBL_SURF const &s, par_pos const &p, vector d[3]) {
    position P;
    s.eval(p, P, nullptr, d);
}

double const h = 1e-5;

}  // namespace

TEST_F(VblEvalTest, DerivativesAgreeWithDifferences) {
    struct blend_case {
        char const *what;
        open_vbl *(*make)();
    } const cases[] = {
        {"five sides, one collapsed", [] { return five_sided(); }},
        {"octant", [] { return octant(); }},
        {"octant, differing twists", [] { return octant(false, vector(0.1, 0.2, 0.3)); }},
        {"octant, cross pcurve", [] { return octant_cross_pcurve(); }},
        {"octant, full cross pcurve", [] { return octant_cross_pcurve(1.7); }},
        {"square, cross plane", [] { return square_cross_plane(); }},
        {"hexagon", [] { return flat_polygon(6); }},
    };
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(c.make());
        for (par_pos const &p : {par_pos(0.1, 0.2), par_pos(-0.3, 0.4), par_pos(0.5, -0.5), par_pos(-0.6, -0.2)}) {
            position P;
            vector d1[2], d2[3];
            s->eval(p, P, d1, d2);
            expect_near(P, at(*s, p), 0.0, c.what);
            vector const Su = (vec(at(*s, par_pos(p.u + h, p.v))) - vec(at(*s, par_pos(p.u - h, p.v)))) / (2 * h);
            vector const Sv = (vec(at(*s, par_pos(p.u, p.v + h))) - vec(at(*s, par_pos(p.u, p.v - h)))) / (2 * h);
            expect_near(d1[0], Su, 1e-6, c.what);
            expect_near(d1[1], Sv, 1e-6, c.what);
            vector a[2], b[2], e[2], f[2];
            firsts(*s, par_pos(p.u + h, p.v), a);
            firsts(*s, par_pos(p.u - h, p.v), b);
            firsts(*s, par_pos(p.u, p.v + h), e);
            firsts(*s, par_pos(p.u, p.v - h), f);
            expect_near(d2[0], (a[0] - b[0]) / (2 * h), 1e-4, c.what);
            expect_near(d2[1], (e[0] - f[0]) / (2 * h), 1e-4, c.what);
            expect_near(d2[1], (a[1] - b[1]) / (2 * h), 1e-4, c.what);
            expect_near(d2[2], (e[1] - f[1]) / (2 * h), 1e-4, c.what);
            // Second derivatives alone are the same.
            vector only[3];
            seconds(*s, p, only);
            for (int k = 0; k < 3; ++k)
                expect_near(only[k], d2[k], 1e-12, c.what);
        }
    }
}

TEST_F(VblEvalTest, LevelsByDifferences) {
    std::unique_ptr<open_vbl> s(five_sided());
    par_pos const inside(0.1, 0.2), outside(3.0, 0.0);
    par_pos const on_side = par_pos((s->vertex(0).u + s->vertex(1).u) / 2, (s->vertex(0).v + s->vertex(1).v) / 2);
    struct level_case {
        char const *what;
        par_pos p;
        int nd, expected;
    } const cases[] = {
        {"inside, 3", inside, 3, -3}, {"on a side, 3", on_side, 3, -3}, {"outside, 3", outside, 3, -2},
        {"inside, 5", inside, 5, -4}, {"inside, 2", inside, 2, 2},      {"inside, 1", inside, 1, 1},
    };
    for (auto const &c : cases) {
        vector l1[2], l2[3], l3[4], l4[5], l5[6];
        for (vector *arr : {l3, l4, l5})
            for (int k = 0; k < 6 && (arr != l3 || k < 4) && (arr != l4 || k < 5); ++k)
                arr[k] = vector(7, 7, 7);
        vector *d[5] = {l1, l2, l3, l4, l5};
        position P;
        EXPECT_EQ(s->evaluate(c.p, P, d, c.nd), c.expected) << c.what;
        expect_near(P, at(*s, c.p), 0.0, c.what);
        if (c.expected == -2)
            for (int k = 0; k < 4; ++k)
                expect_near(l3[k], vector(0, 0, 0), 0.0, c.what);
        if (c.nd == 5)
            for (int k = 0; k < 6; ++k)
                expect_near(l5[k], vector(0, 0, 0), 0.0, c.what);
    }
    // Without arrays only the position is asked for.
    position Q;
    EXPECT_EQ(s->evaluate(inside, Q, nullptr, 3), -3);
    expect_near(Q, at(*s, inside), 0.0);
    // The third derivatives are differences of the second.
    vector l1[2], l2[3], l3[4];
    vector *d[3] = {l1, l2, l3};
    position P;
    s->evaluate(inside, P, d, 3);
    double const k = 1e-4;
    vector a[3], b[3], c[3], e[3];
    seconds(*s, par_pos(inside.u + k, inside.v), a);
    seconds(*s, par_pos(inside.u - k, inside.v), b);
    seconds(*s, par_pos(inside.u, inside.v + k), c);
    seconds(*s, par_pos(inside.u, inside.v - k), e);
    expect_near(l3[0], (a[0] - b[0]) / (2 * k), 1e-3, "Suuu");
    expect_near(l3[1], (a[1] - b[1]) / (2 * k), 1e-3, "Suuv");
    expect_near(l3[2], (c[1] - e[1]) / (2 * k), 1e-3, "Suvv");
    expect_near(l3[3], (c[2] - e[2]) / (2 * k), 1e-3, "Svvv");
}

TEST_F(VblEvalTest, Coordinates) {
    // Three sides: barycentric, two of them 0 at a corner, all 1/3 at the centre.
    std::unique_ptr<open_vbl> tri(flat_polygon(3));
    tri->set_up();
    for (int k = 0; k < 3; ++k) {
        tri->coords(tri->corner(k), 1);
        int zeros = 0;
        for (int i = 0; i < 3; ++i)
            if (fabs(tri->s(i)) < 1e-12)
                ++zeros;
        EXPECT_EQ(zeros, 2) << k;
        // The side running from corner k - 1 to corner k has s = 1 at corner k.
        EXPECT_NEAR(tri->s(k), 1.0, 1e-12);
    }
    tri->coords(par_pos(0, 0), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(tri->s(i), 1.0 / 3, 1e-13);
        EXPECT_NEAR(tri->t(i), 1.0 / 3, 1e-13);
    }
    // More sides: s = 1/2 at the centre, 0 on the previous side's line, 1 on the next one's;
    // t_i = 1 - s_{i-1} through the shared cache.
    for (int n : {4, 5, 6, 7}) {
        std::unique_ptr<open_vbl> s(flat_polygon(n));
        s->set_up();
        s->coords(par_pos(0, 0), 2);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(s->s(i), 0.5, 1e-15) << n;
        par_pos const p(0.13, -0.21);
        s->coords(p, 2);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(s->t(i), 1.0 - s->s(i - 1), 1e-15) << n;
        s->coords(s->corner(1), 1);
        EXPECT_NEAR(s->s(1), 1.0, 1e-12) << n;
        EXPECT_NEAR(s->s(2), 0.0, 1e-12) << n;
    }
    // The corner points: the opposite corner for four sides, none for six.
    std::unique_ptr<open_vbl> sq(flat_square());
    sq->set_up();
    // For four sides cos θ_1 is that of the decimal π over 2: small, not 0.
    EXPECT_LT(fabs(sq->boundary(1)->cosine()), 1e-14);
    EXPECT_NE(sq->boundary(1)->cosine(), 0.0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(sq->uvp(k).u, sq->corner(k - 2).u, 1e-12);
        EXPECT_NEAR(sq->uvp(k).v, sq->corner(k - 2).v, 1e-12);
    }
    std::unique_ptr<open_vbl> hex(flat_polygon(6));
    hex->set_up();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(hex->uvp(k).u, 0.0);
        EXPECT_EQ(hex->uvp(k).v, 0.0);
    }
}

TEST_F(VblEvalTest, CoordinatesWhereTheNeighbouringLinesMeet) {
    std::unique_ptr<open_vbl> s(flat_polygon(5));
    s->set_up();
    s->coords(par_pos(0.2, 0.1), 2);
    ASSERT_NE(s->su(0), 0.0);
    // Side 0's denominator vanishes on u = 1 / cos(2π/5) (a point far outside).
    double const c1 = cos(2.0 * 3.1415926535898 / 5);
    s->coords(par_pos(1.0 / c1, 0.3), 2);
    EXPECT_EQ(s->s(0), 0.0);
    EXPECT_EQ(s->su(0), 0.0);
    EXPECT_EQ(s->sv(0), 0.0);
}

TEST_F(VblEvalTest, WeightsAtCornersAndOnSides) {
    // Three sides: weight 4 at its own corner, 0 at the others.
    std::unique_ptr<open_vbl> tri(flat_polygon(3));
    tri->set_up();
    for (int k = 0; k < 3; ++k) {
        tri->coords(tri->corner(k), 0);
        tri->weights(tri->corner(k), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(tri->b(i), i == (k + 1) % 3 ? 4.0 : 0.0, 1e-12) << k << " " << i;
    }
    // Four sides: on a side only that side's two corners weigh.
    std::unique_ptr<open_vbl> sq(flat_square());
    sq->set_up();
    for (int side = 0; side < 4; ++side) {
        par_pos const a = sq->corner(side - 1), b = sq->corner(side);
        par_pos const p(0.7 * a.u + 0.3 * b.u, 0.7 * a.v + 0.3 * b.v);
        sq->coords(p, 0);
        sq->weights(p, 0);
        for (int i = 0; i < 4; ++i) {
            bool const own = i == side || i == (side + 1) % 4;  // corners side - 1 and side
            if (own)
                EXPECT_GT(sq->b(i), 0.0) << side << " " << i;
            else
                EXPECT_EQ(sq->b(i), 0.0) << side << " " << i;
        }
    }
    // n ≠ 3: the weight of corner i - 1 vanishes on the lines of sides i - 2 and i + 1.
    for (int n : {5, 6, 7}) {
        std::unique_ptr<open_vbl> s(flat_polygon(n));
        s->set_up();
        for (int i = 0; i < n; ++i)
            for (int far : {i - 2, i + 1}) {
                par_pos const a = s->corner(far - 1), b = s->corner(far);
                for (double x : {0.3, 0.6}) {
                    par_pos const p(a.u + x * (b.u - a.u), a.v + x * (b.v - a.v));
                    s->weights(p, 0);
                    EXPECT_EQ(s->b(i), 0.0) << n << " " << i << " " << far;
                }
            }
    }
}

TEST_F(VblEvalTest, WeightDerivativesAgreeWithDifferences) {
    for (int n : {3, 4, 5, 6, 7}) {
        std::unique_ptr<open_vbl> s(flat_polygon(n));
        s->set_up();
        for (par_pos const &p : {par_pos(0.1, 0.2), par_pos(-0.3, 0.25), par_pos(0.45, -0.35)}) {
            s->coords(p, 2);
            s->weights(p, 2);
            std::vector<double> b(n), bu(n), bv(n), buu(n), buv(n), bvv(n);
            for (int i = 0; i < n; ++i)
                b[i] = s->b(i), bu[i] = s->bu(i), bv[i] = s->bv(i), buu[i] = s->buu(i), buv[i] = s->buv(i),
                bvv[i] = s->bvv(i);
            auto grad = [&](par_pos const &q, std::vector<double> &gu, std::vector<double> &gv) {
                s->coords(q, 2);
                s->weights(q, 2);
                for (int i = 0; i < n; ++i)
                    gu[i] = s->bu(i), gv[i] = s->bv(i);
            };
            auto value = [&](par_pos const &q, int i) {
                s->coords(q, 0);
                s->weights(q, 0);
                return s->b(i);
            };
            std::vector<double> au(n), av(n), cu(n), cv(n), eu(n), ev(n), fu(n), fv(n);
            grad(par_pos(p.u + h, p.v), au, av);
            grad(par_pos(p.u - h, p.v), cu, cv);
            grad(par_pos(p.u, p.v + h), eu, ev);
            grad(par_pos(p.u, p.v - h), fu, fv);
            for (int i = 0; i < n; ++i) {
                double const scale = 1.0 + fabs(b[i]);
                EXPECT_NEAR(bu[i], (value(par_pos(p.u + h, p.v), i) - value(par_pos(p.u - h, p.v), i)) / (2 * h),
                            1e-6 * scale)
                    << n << " " << i;
                EXPECT_NEAR(bv[i], (value(par_pos(p.u, p.v + h), i) - value(par_pos(p.u, p.v - h), i)) / (2 * h),
                            1e-6 * scale)
                    << n << " " << i;
                EXPECT_NEAR(buu[i], (au[i] - cu[i]) / (2 * h), 1e-5 * scale) << n << " " << i;
                EXPECT_NEAR(buv[i], (eu[i] - fu[i]) / (2 * h), 1e-5 * scale) << n << " " << i;
                EXPECT_NEAR(bvv[i], (ev[i] - fv[i]) / (2 * h), 1e-5 * scale) << n << " " << i;
            }
        }
    }
}

TEST_F(VblEvalTest, SixSidesRayRunsAlongTheCornerDirection) {
    // For six sides the weight of corner k reads the distance from p to the unit circle forwards
    // along l1(k), whatever p: found here by bisection.
    std::unique_ptr<open_vbl> s(flat_polygon(6));
    s->set_up();
    par_pos const p(0.2, -0.1);
    s->coords(p, 0);
    s->weights(p, 0);
    for (int i = 0; i < 6; ++i) {
        int const k = i - 1;
        par_dir const l1 = s->l1(k);
        double lo = 0.0, hi = 4.0;
        for (int it = 0; it < 200; ++it) {
            double const m = (lo + hi) / 2;
            par_pos const q(p.u + m * l1.u, p.v + m * l1.v);
            (q.u * q.u + q.v * q.v < 1.0 ? lo : hi) = m;
        }
        double const r = lo;
        par_dir const l2 = s->l2(k);
        par_pos const c2 = s->corner(i - 2), c0 = s->corner(i);
        double const d1 = (p.u - c2.u) * l1.v - (p.v - c2.v) * l1.u;
        double const d2 = -(p.u - c0.u) * l2.v + (p.v - c0.v) * l2.u;
        double const q = r * (3 - r);
        double const expected = q * q * q * pow(d1 * d2, 3) / pow(d1 + d2, 6);
        EXPECT_NEAR(s->b(i), expected, 1e-12) << i;
    }
}

TEST_F(VblEvalTest, TwistTerm) {
    vector const W0(1, 2, 3), W1(-2, 0.5, 1);
    vector T[6];
    // Agreeing twists: the bilinear s t W0.
    open_vbl::twist(0.3, 0.4, 0, W0, W0, 2, T);
    expect_near(T[0], 0.12 * W0, 1e-15);
    expect_near(T[1], 0.4 * W0, 1e-15);
    expect_near(T[2], 0.3 * W0, 1e-15);
    expect_near(T[3], vector(0, 0, 0), 0.0);
    expect_near(T[4], W0, 0.0);
    expect_near(T[5], vector(0, 0, 0), 0.0);
    // Differing twists: the rational twist, whose derivatives are its differences, which takes
    // W0 across side s and W1 across side t.
    double const s = 0.3, t = 0.4, k = 1e-6;
    open_vbl::twist(s, t, 1, W0, W1, 2, T);
    vector a[6], b[6];
    open_vbl::twist(s + k, t, 1, W0, W1, 2, a);
    open_vbl::twist(s - k, t, 1, W0, W1, 2, b);
    expect_near(T[1], (a[0] - b[0]) / (2 * k), 1e-8, "T_s");
    expect_near(T[3], (a[1] - b[1]) / (2 * k), 1e-7, "T_ss");
    expect_near(T[4], (a[2] - b[2]) / (2 * k), 1e-7, "T_ts");
    open_vbl::twist(s, t + k, 1, W0, W1, 2, a);
    open_vbl::twist(s, t - k, 1, W0, W1, 2, b);
    expect_near(T[2], (a[0] - b[0]) / (2 * k), 1e-8, "T_t");
    expect_near(T[5], (a[2] - b[2]) / (2 * k), 1e-7, "T_tt");
    open_vbl::twist(0.5, 0.0, 1, W0, W1, 1, T);
    expect_near(T[2], 0.5 * W1, 1e-15, "across t = 0");
    open_vbl::twist(0.0, 0.5, 1, W0, W1, 1, T);
    expect_near(T[1], 0.5 * W0, 1e-15, "across s = 0");
    // At the corner the limits.
    open_vbl::twist(0.0, 0.0, 1, W0, W1, 2, T);
    for (int i = 0; i < 3; ++i)
        expect_near(T[i], vector(0, 0, 0), 0.0);
    expect_near(T[3], W1 - W0, 0.0);
    expect_near(T[4], (W1 + W0) / 2.0, 0.0);
    expect_near(T[5], W0 - W1, 0.0);
    // Beyond a side of the corner no correction.
    for (auto st : {std::pair<double, double>(-2e-10, 0.3), std::pair<double, double>(0.3, -2e-10)}) {
        open_vbl::twist(st.first, st.second, 1, W0, W1, 2, T);
        for (int i = 0; i < 6; ++i)
            expect_near(T[i], vector(0, 0, 0), 0.0);
    }
}

TEST_F(VblEvalTest, ApproximationOutsideThePolygon) {
    double const h0 = 0.01;
    // Four sides: always exact, also outside.
    std::unique_ptr<open_vbl> sq(flat_square());
    sq->give_approximation(flat_approximation(h0), 1e-3);
    for (par_pos const &p : {par_pos(0, 0), par_pos(1.5, 0.2), par_pos(3, 3)}) {
        EXPECT_EQ(sq->coord_type(p), coords_exact);
        EXPECT_NEAR(at(*sq, p).z(), 0.0, 1e-12);
    }
    // Without an approximation always exact.
    std::unique_ptr<open_vbl> bare(flat_polygon(5));
    EXPECT_EQ(bare->coord_type(par_pos(1.5, 0.1)), coords_exact);

    std::unique_ptr<open_vbl> pent(flat_polygon(5));
    double const band = 1e-3;
    pent->give_approximation(flat_approximation(h0), band);
    EXPECT_EQ(pent->coord_type(par_pos(0.1, 0.2)), coords_exact);
    EXPECT_NEAR(at(*pent, par_pos(0.1, 0.2)).z(), 0.0, 1e-12);
    // Outward from the middle of side 0 (the line u = 1): blended within the band, the weight
    // falling from 1 at the side, then the approximation alone.
    double prev_w = 1.0;
    bool blended = false, beyond = false;
    for (double u = 1.0005; u < 2.0; u += 0.01) {
        par_pos const p(u, 0.0);
        blend_coord_type const type = pent->coord_type(p);
        position P;
        vector d[2];
        pent->eval(p, P, d);
        if (type == coords_blended) {
            EXPECT_FALSE(beyond) << u;
            blended = true;
            double const w = pent->the_cache().w;
            EXPECT_LE(w, prev_w + 1e-15) << u;
            EXPECT_GE(w, 0.0);
            prev_w = w;
            // P = approximation + w (exact - approximation): z = (1 - w) h0.
            EXPECT_NEAR(P.z(), (1.0 - w) * h0, 1e-12) << u;
        } else {
            EXPECT_EQ(type, coords_approx) << u;
            beyond = true;
            EXPECT_NEAR(P.z(), h0, 1e-15) << u;
            EXPECT_NEAR(P.x(), u, 1e-12);
        }
    }
    EXPECT_TRUE(blended);
    EXPECT_TRUE(beyond);
    // Beyond three sides at once (three coordinates s_{i+1} below 0): the approximation alone,
    // however wide the band.
    std::unique_ptr<open_vbl> oct(flat_polygon(8));
    oct->give_approximation(flat_approximation(h0), 1e6);
    oct->set_up();
    int found = 0;
    for (double r = 1.05; r < 3.0 && !found; r += 0.05)
        for (double a = 0.0; a < 0.8 && !found; a += 0.05) {
            par_pos const p(r * cos(a), r * sin(a));
            oct->coords(p, 0);
            int beyond_lines = 0;
            for (int i = 0; i < 8; ++i)
                if (oct->s(i + 1) < -resnor)
                    ++beyond_lines;
            if (beyond_lines < 3)
                continue;
            found = 1;
            EXPECT_EQ(oct->coord_type(p), coords_approx);
            EXPECT_NEAR(at(*oct, p).z(), h0, 1e-15);
        }
    EXPECT_TRUE(found);
}

TEST_F(VblEvalTest, NoBandMeansNoBlending) {
    std::unique_ptr<open_vbl> pent(flat_polygon(5));
    pent->give_approximation(flat_approximation(0.01), 0.0);
    EXPECT_EQ(pent->coord_type(par_pos(1.0005, 0.0)), coords_approx);
    EXPECT_NEAR(at(*pent, par_pos(1.0005, 0.0)).z(), 0.01, 1e-15);
    EXPECT_EQ(pent->coord_type(par_pos(0.5, 0.0)), coords_exact);
}

TEST_F(VblEvalTest, WhereEveryWeightVanishes) {
    // Far beyond side 0 of a pentagon no corner weighs.
    std::unique_ptr<open_vbl> pent(flat_polygon(5));
    par_pos const far(100.0, 0.0);
    pent->set_up();
    pent->coords(far, 2);
    pent->weights(far, 2);
    ASSERT_EQ(pent->S_b(), 0.0);
    // Without an approximation the nearest corner's interpolant answers: flat, finite.
    position P;
    vector d1[2], d2[3];
    pent->eval(far, P, d1, d2);
    EXPECT_TRUE(std::isfinite(P.x()) && std::isfinite(P.y()));
    EXPECT_NEAR(P.z(), 0.0, 1e-9);
    for (vector const &v : d1)
        EXPECT_TRUE(std::isfinite(v.len()));
    // With an approximation it answers.
    pent->give_approximation(flat_approximation(0.01), 1e9);
    expect_near(at(*pent, far), position(100, 0, 0.01), 1e-12);
    // Far outside a square the patch still has a value.
    std::unique_ptr<open_vbl> sq(flat_square());
    position const Q = at(*sq, par_pos(10, 10));
    EXPECT_TRUE(std::isfinite(Q.x()));
    EXPECT_NEAR(Q.z(), 0.0, 1e-9);
}
