// Boundaries of bounded surfaces: the direction rule, the (r, s) coordinates and every
// derivative conversion against closed forms, the distance with its rates, evaluation sides,
// discontinuities along a side, and the classification of evaluated points.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace {

using surface_test::expect_near;
using BoundaryTest = surface_test::SurfaceTest;

// A boundary with no bounded surface: enough for the coordinate work.
PERIODIC_BOUNDARY side(par_pos a, par_pos b, int index = 0, int left = 1) {
    return PERIODIC_BOUNDARY(index, nullptr, a, b, left);
}

struct coord_case {
    par_pos start, end;
    double a, b;
    par_pos uv, rs;  // a point and its boundary coordinates
};

TEST(BoundaryCoords, DirectionAndCoordinatesOfKnownSides) {
    coord_case const cases[] = {
        {{1, 0}, {1, 5}, 0.0, 1.0, {0.5, 2}, {2, 0.5}},
        {{1, 5}, {1, 0}, 0.0, -1.0, {0.5, 2}, {3, -0.5}},
        {{0, 2}, {3, 2}, 1.0, 0.0, {1, 3}, {1, 1}},
        {{3, 2}, {0, 2}, -1.0, 0.0, {1, 3}, {2, -1}},
        {{0, 0}, {3, 4}, 0.6, 0.8, {3, 4}, {5, 0}},
        {{0, 0}, {3, 4}, 0.6, 0.8, {-4, 3}, {0, 5}},
    };
    for (auto const &c : cases) {
        PERIODIC_BOUNDARY const b = side(c.start, c.end);
        EXPECT_DOUBLE_EQ(b.a(), c.a);
        EXPECT_DOUBLE_EQ(b.b(), c.b);
        par_pos const rs = b.uv_to_rs(c.uv);
        EXPECT_NEAR(rs.u, c.rs.u, 1e-14);
        EXPECT_NEAR(rs.v, c.rs.v, 1e-14);
        par_pos const uv = b.rs_to_uv(c.rs);
        EXPECT_NEAR(uv.u, c.uv.u, 1e-14);
        EXPECT_NEAR(uv.v, c.uv.v, 1e-14);
        // distance is -s.
        EXPECT_NEAR(b.distance(c.uv), -c.rs.v, 1e-14);
    }
}

TEST(BoundaryCoords, AxisParallelWithinResnorAndZeroLength) {
    PERIODIC_BOUNDARY const near_v = side({1, 0}, {1 + 0.5 * resnor, 5});
    EXPECT_EQ(near_v.a(), 0.0);
    EXPECT_EQ(near_v.b(), 1.0);
    EXPECT_TRUE(near_v.v_boundary());
    PERIODIC_BOUNDARY const near_u = side({0, 2}, {-3, 2 - 0.5 * resnor});
    EXPECT_EQ(near_u.a(), -1.0);
    EXPECT_EQ(near_u.b(), 0.0);
    EXPECT_TRUE(near_u.u_boundary());
    // A side of no length takes the first case: a usable direction, never null.
    PERIODIC_BOUNDARY const point = side({1, 1}, {1, 1});
    EXPECT_EQ(point.a(), 0.0);
    EXPECT_EQ(point.b(), -1.0);
    EXPECT_EQ(point.length(), 0.0);
    par_pos const back = point.rs_to_uv(point.uv_to_rs(par_pos(2, 3)));
    EXPECT_DOUBLE_EQ(back.u, 2.0);
    EXPECT_DOUBLE_EQ(back.v, 3.0);
}

TEST(BoundaryCoords, EnquiriesOfAnObliqueSide) {
    PERIODIC_BOUNDARY const b = side({1, 1}, {4, 5});
    EXPECT_DOUBLE_EQ(b.length(), 5.0);
    EXPECT_DOUBLE_EQ(b.r_range().start_pt(), 0.0);
    EXPECT_DOUBLE_EQ(b.r_range().end_pt(), 5.0);
    EXPECT_NEAR(b.interp(0.25).u, 1.75, 1e-15);
    EXPECT_NEAR(b.interp(0.25).v, 2.0, 1e-15);
    EXPECT_DOUBLE_EQ(b.mid_point().u, 2.5);
    EXPECT_DOUBLE_EQ(b.mid_point().v, 3.0);
    EXPECT_NEAR(b.r_axis().u, 0.6, 1e-15);
    EXPECT_NEAR(b.r_axis().v, 0.8, 1e-15);
    EXPECT_NEAR(b.s_axis().u, -0.8, 1e-15);
    EXPECT_NEAR(b.s_axis().v, 0.6, 1e-15);
    EXPECT_FALSE(b.u_boundary());
    EXPECT_FALSE(b.v_boundary());
    EXPECT_TRUE(b.periodic());
    EXPECT_FALSE(b.geometric());
    EXPECT_NEAR(b.aab(), 0.6 * 0.6 * 0.8, 1e-15);
    EXPECT_NEAR(b.abbbb(), 0.6 * pow(0.8, 4), 1e-15);
    // Vectors: no origin.
    par_vec const d = b.uv_to_rs(par_vec(3, 4));
    EXPECT_NEAR(d.u, 5.0, 1e-14);
    EXPECT_NEAR(d.v, 0.0, 1e-14);
    par_vec const e = b.rs_to_uv(par_vec(0, 5));
    EXPECT_NEAR(e.u, -4.0, 1e-14);
    EXPECT_NEAR(e.v, 3.0, 1e-14);
}

// f(u, v) = exp(al u + be v) has the k-th partial al^(k-m) be^m f; along a boundary
// f = C exp(g r + d s) with g = al a + be b, d = -al b + be a, so the (r, s) partials are
// g^(k-j) d^j f: a closed form for every order, for each of three components.
struct exp_field {
    double al[3], be[3];
    vector partial(double u, double v, int ku, int kv) const {
        double c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = pow(al[i], ku) * pow(be[i], kv) * exp(al[i] * u + be[i] * v);
        return vector(c[0], c[1], c[2]);
    }
};

TEST(BoundaryCoords, DerivativeConversionsMatchClosedFormsAtEveryOrder) {
    exp_field const f = {{0.7, -0.4, 1.1}, {0.3, 0.9, -0.6}};
    par_pos const ends[][2] = {
        {{0, 0}, {3, 4}}, {{1, 2}, {-2, 0.5}}, {{1, 0}, {1, 5}}, {{1, 5}, {1, 0}}, {{0, 2}, {3, 2}}, {{3, 2}, {0, 2}},
    };
    double const u = 0.3, v = -0.2;
    for (auto const &e : ends) {
        PERIODIC_BOUNDARY const b = side(e[0], e[1]);
        for (int k = 1; k <= 5; ++k) {
            vector in[6], out[6], back[6];
            for (int m = 0; m <= k; ++m)
                in[m] = f.partial(u, v, k - m, m);
            b.duv_to_drs(k, in, out);
            for (int j = 0; j <= k; ++j) {
                double c[3];
                for (int i = 0; i < 3; ++i) {
                    double const g = f.al[i] * b.a() + f.be[i] * b.b();
                    double const d = -f.al[i] * b.b() + f.be[i] * b.a();
                    c[i] = pow(g, k - j) * pow(d, j) * exp(f.al[i] * u + f.be[i] * v);
                }
                expect_near(out[j], vector(c[0], c[1], c[2]), 1e-12, "to (r, s)");
            }
            b.drs_to_duv(k, out, back);
            for (int m = 0; m <= k; ++m)
                expect_near(back[m], in[m], 1e-12, "round trip");
        }
    }
}

TEST(BoundaryCoords, NamedConversionsAgreeWithTheGeneralFormsAndRoundTrip) {
    PERIODIC_BOUNDARY const b = side({0.5, -1}, {2.5, 0.2});
    double const a = b.a(), bb = b.b();
    vector const P[6] = {vector(1, 2, 3), vector(-1, 0.5, 2), vector(0.3, -2, 1),
                         vector(4, 1, -1), vector(0, 0, 1), vector(2, -3, 0.5)};
    // First and second orders by the written-out formulas.
    vector Pr, Ps;
    b.duv_to_drs(P[0], P[1], Pr, Ps);
    expect_near(Pr, a * P[0] + bb * P[1], 1e-14);
    expect_near(Ps, -bb * P[0] + a * P[1], 1e-14);
    vector Prr, Prs, Pss;
    b.dduv_to_ddrs(P[0], P[1], P[2], Prr, Prs, Pss);
    expect_near(Prr, a * a * P[0] + 2 * a * bb * P[1] + bb * bb * P[2], 1e-14);
    expect_near(Prs, -a * bb * P[0] + (a * a - bb * bb) * P[1] + a * bb * P[2], 1e-14);
    expect_near(Pss, bb * bb * P[0] - 2 * a * bb * P[1] + a * a * P[2], 1e-14);
    vector t[4];
    b.ddduv_to_dddrs(P[0], P[1], P[2], P[3], t[0], t[1], t[2], t[3]);
    expect_near(t[1], -a * a * bb * P[0] + (a * a * a - 2 * a * bb * bb) * P[1] +
                          (2 * a * a * bb - bb * bb * bb) * P[2] + a * bb * bb * P[3],
                1e-14, "Prrs");
    vector u3[4];
    b.dddrs_to_ddduv(t[0], t[1], t[2], t[3], u3[0], u3[1], u3[2], u3[3]);
    for (int i = 0; i < 4; ++i)
        expect_near(u3[i], P[i], 1e-13);
    vector back2[3];
    b.ddrs_to_dduv(Prr, Prs, Pss, back2[0], back2[1], back2[2]);
    for (int i = 0; i < 3; ++i)
        expect_near(back2[i], P[i], 1e-13);
    vector Pu, Pv;
    b.drs_to_duv(Pr, Ps, Pu, Pv);
    expect_near(Pu, P[0], 1e-14);
    expect_near(Pv, P[1], 1e-14);
    // Scalars take the same path as the vector components.
    double fr, fs, frr, frs, fss, f3[4];
    b.duv_to_drs(1.0, -1.0, fr, fs);
    EXPECT_NEAR(fr, a - bb, 1e-15);
    EXPECT_NEAR(fs, -bb - a, 1e-15);
    b.dduv_to_ddrs(P[0].x(), P[1].x(), P[2].x(), frr, frs, fss);
    EXPECT_NEAR(frr, Prr.x(), 1e-14);
    EXPECT_NEAR(frs, Prs.x(), 1e-14);
    EXPECT_NEAR(fss, Pss.x(), 1e-14);
    b.ddduv_to_dddrs(P[0].y(), P[1].y(), P[2].y(), P[3].y(), f3[0], f3[1], f3[2], f3[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(f3[i], t[i].y(), 1e-14);
    // Fourth and fifth orders against the general form.
    vector g4[5], n4[5], g5[6], n5[6];
    b.duv_to_drs(4, P, g4);
    b.dddduv_to_ddddrs(P[0], P[1], P[2], P[3], P[4], n4[0], n4[1], n4[2], n4[3], n4[4]);
    for (int i = 0; i < 5; ++i)
        expect_near(n4[i], g4[i], 1e-14);
    b.duv_to_drs(5, P, g5);
    b.ddddduv_to_dddddrs(P[0], P[1], P[2], P[3], P[4], P[5], n5[0], n5[1], n5[2], n5[3], n5[4], n5[5]);
    for (int i = 0; i < 6; ++i)
        expect_near(n5[i], g5[i], 1e-14);
    // Prrrrr = (a d/du + b d/dv)^5: binomials 1 5 10 10 5 1.
    expect_near(g5[0],
                b.aaaaa() * P[0] + 5 * b.aaaab() * P[1] + 10 * b.aaabb() * P[2] + 10 * b.aabbb() * P[3] +
                    5 * b.abbbb() * P[4] + b.bbbbb() * P[5],
                1e-13, "Prrrrr");
}

// On an axis-parallel side each result is one input, possibly negated: no rounding at all.
TEST(BoundaryCoords, AxisParallelConversionsOnlyCopySwapAndNegate) {
    vector const P[6] = {vector(0.1, 0.2, 0.3),  vector(1.0 / 3, 2.0 / 7, 5.0 / 11), vector(-0.7, 0.11, 1e-9),
                         vector(3.3, -1.7, 0.9), vector(1e5, 1e-5, -2),           vector(0.123, 4.56, -7.89)};
    struct axis_case {
        par_pos s, e;
    } const cases[] = {{{1, 0}, {1, 5}}, {{1, 5}, {1, 0}}, {{0, 2}, {3, 2}}, {{3, 2}, {0, 2}}};
    for (auto const &c : cases) {
        PERIODIC_BOUNDARY const b = side(c.s, c.e);
        for (int k = 1; k <= 5; ++k) {
            vector out[6], back[6];
            b.duv_to_drs(k, P, out);
            for (int j = 0; j <= k; ++j) {
                // d/dr^(k-j) d/ds^j, with d/dr = a d/du + b d/dv and d/ds = -b d/du + a d/dv.
                int const src = b.a() == 0.0 ? k - j : j;
                double const sign = b.a() == 0.0 ? pow(b.b(), k) * pow(-1.0, j) : pow(b.a(), k);
                vector const want = sign > 0 ? P[src] : -P[src];
                EXPECT_EQ(out[j].x(), want.x());
                EXPECT_EQ(out[j].y(), want.y());
                EXPECT_EQ(out[j].z(), want.z());
            }
            b.drs_to_duv(k, out, back);
            for (int m = 0; m <= k; ++m) {
                EXPECT_EQ(back[m].x(), P[m].x());
                EXPECT_EQ(back[m].z(), P[m].z());
            }
        }
        vector Pr, Ps;
        b.duv_to_drs(P[0], P[1], Pr, Ps);
        if (b.a() == 0.0 && b.b() == 1.0) {
            EXPECT_EQ(Pr.y(), P[1].y());
            EXPECT_EQ(Ps.y(), -P[0].y());
        }
        if (b.a() == 1.0) {
            EXPECT_EQ(Pr.x(), P[0].x());
            EXPECT_EQ(Ps.x(), P[1].x());
        }
    }
}

TEST(BoundaryCoords, DistanceAndItsRates) {
    PERIODIC_BOUNDARY const b = side({0, 0}, {3, 4}, 7);
    par_pos const uv(1, -2);
    par_vec const d1(0.3, 0.1), d2(-1, 2);
    double r1 = 0, r2 = 0;
    double const d = b.distance(uv, d1, d2, r1, r2);
    // The distance is linear in uv: its rate along a vector is an exact difference.
    double const h = 0.5;
    EXPECT_NEAR(b.distance(par_pos(uv.u + h * d1.u, uv.v + h * d1.v)) - d, h * r1, 1e-14);
    EXPECT_NEAR(b.distance(par_pos(uv.u + h * d2.u, uv.v + h * d2.v)) - d, h * r2, 1e-14);
    // Positive to the right of the direction of travel.
    EXPECT_GT(b.distance(par_pos(3, 0)), 0.0);
    EXPECT_LT(b.distance(par_pos(0, 3)), 0.0);
    // rate2 needs rate1 asked for.
    double only2 = 42.0;
    b.distance(uv, NULL_REF, d2, NULL_REF, only2);
    EXPECT_EQ(only2, 42.0);
}

TEST(BoundaryCoords, ShortSidesMeasureAlongTheDirectionOfTheirIndex) {
    struct short_case {
        int index;
        double eu, ev;
    } const cases[] = {{0, 0, 1}, {2, 0, 1}, {1, 1, 0}, {3, 1, 0}, {5, 1 / sqrt(2.0), 1 / sqrt(2.0)}};
    for (auto const &c : cases) {
        PERIODIC_BOUNDARY const b = side({1, 1}, {1, 1 + 0.5 * resnor}, c.index);
        par_pos const uv(1.5, 0.25);
        EXPECT_NEAR(b.distance(uv), 0.5 * c.ev - (-0.75) * c.eu, 1e-15) << c.index;
    }
}

// The four sides of the unit box, each looking along itself by sense and into the surface.
TEST(BoundaryCoords, EvaluationSidesOfTheRectangleSides) {
    struct side_case {
        int index;
        par_pos s, e;
        int left;
        int uside[3], vside[3];  // for sense -1, 0, +1
    } const cases[] = {
        {0, {1, 0}, {1, 1}, 1, {-1, -1, -1}, {-1, 0, 1}},
        {1, {0, 1}, {1, 1}, 0, {-1, 0, 1}, {-1, -1, -1}},
        {2, {0, 0}, {0, 1}, 0, {1, 1, 1}, {-1, 0, 1}},
        {3, {0, 0}, {1, 0}, 1, {-1, 0, 1}, {1, 1, 1}},
    };
    for (auto const &c : cases) {
        GEOMETRIC_BOUNDARY const g(c.index, nullptr, c.s, c.e, c.left, nullptr, interval(0, 1));
        for (int sense = -1; sense <= 1; ++sense) {
            EXPECT_EQ(g.uside(sense), c.uside[sense + 1]) << c.index << " " << sense;
            EXPECT_EQ(g.vside(sense), c.vside[sense + 1]) << c.index << " " << sense;
        }
        EXPECT_TRUE(g.geometric());
        EXPECT_EQ(g.cu(), nullptr);
        EXPECT_EQ(g.bcu(), nullptr);
    }
}

// A plane-like test surface with discontinuities in u at 0, 0.5 and 1 and in v at 0.25.
class kinked_surface : public surface_test::plain_test_surface {
public:
    surface *make_copy() const override { return new kinked_surface(*this); }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        if (!is_null_ref(pos))
            pos = position(uv.u, uv.v, 0.0);
        if (first) {
            first[0] = vector(1, 0, 0);
            first[1] = vector(0, 1, 0);
        }
        if (second)
            second[0] = second[1] = second[2] = vector(0, 0, 0);
    }
    interval param_range_u(box const &) const override { return interval(-1, 2); }
    interval param_range_v(box const &) const override { return interval(-1, 2); }
    double const *discontinuities_u(int &n, int order) const override {
        static double const u[] = {0.0, 0.5, 1.0};
        n = order == 1 ? 3 : 0;
        return n ? u : nullptr;
    }
    double const *discontinuities_v(int &n, int order) const override {
        static double const v[] = {0.25};
        n = order == 1 ? 1 : 0;
        return n ? v : nullptr;
    }
    int discontinuous_at_u(double u) const override { return u == 0.0 || u == 0.5 || u == 1.0; }
    int discontinuous_at_v(double v) const override { return v == 0.25; }
};

TEST_F(BoundaryTest, DiscontinuitiesAlongASide) {
    kinked_surface s;
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&s, par_box(interval(0, 1), interval(0, 1))));
    GEOMETRIC_BOUNDARY const along_u(3, bs.get(), {0, 0}, {1, 0}, 1, nullptr, interval(0, 1));
    int n = -1;
    double const *d = along_u.discontinuities(n, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(d[0], 0.5);
    EXPECT_EQ(along_u.discontinuous_at(0.5), 1);
    EXPECT_EQ(along_u.discontinuous_at(0.4), 0);
    along_u.discontinuities(n, 2);
    EXPECT_EQ(n, 0);
    GEOMETRIC_BOUNDARY const along_v(0, bs.get(), {1, 0}, {1, 1}, 1, nullptr, interval(0, 1));
    d = along_v.discontinuities(n, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(d[0], 0.25);
    GEOMETRIC_BOUNDARY const oblique(4, bs.get(), {0, 0}, {1, 1}, 1, nullptr, interval(0, 1));
    EXPECT_EQ(oblique.discontinuities(n, 1), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(oblique.discontinuous_at(0.5), 0);
}

TEST_F(BoundaryTest, GeometricSideFollowsItsCurveParameter) {
    plane p(position(0, 0, 0), z_axis);
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&p, par_box(interval(0, 2), interval(-1, 3))));
    GEOMETRIC_BOUNDARY *g = static_cast<GEOMETRIC_BOUNDARY *>(bs->boundary(0));
    ASSERT_TRUE(g->geometric());
    ASSERT_NE(g->bcu(), nullptr);
    double const t0 = g->bcu()->start(), t1 = g->bcu()->end();
    par_pos const q = g->uv(0.25 * t0 + 0.75 * t1);
    EXPECT_NEAR(q.u, 2.0, 1e-12);
    EXPECT_NEAR(q.v, 2.0, 1e-12);
    par_vec const r = g->duv(t0);
    EXPECT_NEAR(r.u, 0.0, 1e-15);
    EXPECT_NEAR(r.v * (t1 - t0), 4.0, 1e-12);
    // The curve runs along the side in space.
    position const a = p.eval_position(g->uv0()), b = p.eval_position(g->uv1());
    expect_near(g->cu()->eval_position(t0), a, 1e-9);
    expect_near(g->cu()->eval_position(t1), b, 1e-9);
}

TEST_F(BoundaryTest, PointsAgainstASide) {
    // The plane's u axis has unit length, so parameter and space distances agree.
    plane p(position(0, 0, 0), z_axis);
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&p, par_box(interval(0, 2), interval(0, 5))));
    GEOMETRIC_BOUNDARY b(0, bs.get(), {1, 0}, {1, 5}, 1, nullptr, interval(0, 5));
    struct point_case {
        par_pos uv;
        double tol;
        BDY_SVEC_code want;
    } const cases[] = {
        {{0.5, 2}, 1e-3, BDY_SVEC_INSIDE},
        {{1.5, 2}, 1e-3, BDY_SVEC_OUTSIDE},
        {{1 - 1e-5, 2}, 1e-3, BDY_SVEC_ON},
        {{1 + 1e-5, 2}, 1e-3, BDY_SVEC_ON},
        {{1 + 1e-5, 2}, 1e-6, BDY_SVEC_OUTSIDE},
        {{1, 0}, 1e-6, BDY_SVEC_ON},
    };
    for (auto const &c : cases) {
        SVEC sv(bs.get(), c.uv);
        EXPECT_EQ(b.svec_on_boundary(sv, c.tol), c.want) << c.uv.u << " " << c.uv.v;
    }
    // Outwards points out of the surface, which lies at u < 1: along +Pu.
    SVEC sv(bs.get(), par_pos(1, 2));
    vector const out = b.outwards(sv);
    vector first[2];
    position P;
    p.eval(par_pos(1, 2), P, first, nullptr);
    EXPECT_NEAR(out % first[0], first[0] % first[0], 1e-12);
    EXPECT_NEAR(out % first[1], 0.0, 1e-12);
}

TEST_F(BoundaryTest, NaturalDerivativesOnASphere) {
    double const R = 2.0;
    sphere s(position(0, 0, 0), R);
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&s, par_box(interval(-1, 1), interval(-1, 1))));
    BOUNDARY *b = bs->boundary(3);  // v = lo v, running along u: r = u - lo u, s = v - lo v
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->u_boundary());
    double const u = 0.3, v = -1.0;
    SVEC sv(bs.get(), par_pos(u, v));
    vector Pr, Ps;
    EXPECT_EQ(b->natural_derivs(sv, Pr, Ps), 1);
    vector first[2], second[3];
    position P;
    s.eval(par_pos(u, v), P, first, second);
    expect_near(Pr, first[0], 1e-12);
    expect_near(Ps, first[1], 1e-12);
    vector Prr, Prs, Pss;
    EXPECT_EQ(b->natural_derivs(sv, Pr, Ps, Prr, Prs, Pss), 2);
    expect_near(Prr, second[0], 1e-12);
    expect_near(Prs, second[1], 1e-12);
    expect_near(Pss, second[2], 1e-12);
    // Along the side the space direction is the unit u tangent.
    unit_vector const Rd = b->R(sv);
    expect_near(Rd, normalise(first[0]), 1e-12);
}

TEST_F(BoundaryTest, DegenerateSideAtASpherePole) {
    double const R = 1.5;
    sphere s(position(1, 2, 3), R);
    std::unique_ptr<BOUNDED_SURFACE> bs(
        BSF_make_bounded_surface(&s, par_box(interval(-HALF_PI, HALF_PI), interval(-1, 1))));
    BOUNDARY *top = bs->boundary(0);
    ASSERT_TRUE(top->degenerate());
    DEGENERATE_BOUNDARY *d = static_cast<DEGENERATE_BOUNDARY *>(top);
    expect_near(d->P(), s.eval_position(d->uv0()), 1e-12);
    expect_near(d->P(), s.eval_position(d->uv1()), 1e-9);
    SVEC_TYPE const kind = d->svec_type();
    EXPECT_EQ(kind, SVEC_SINGULAR_FIRST);
    EXPECT_EQ(d->svec_type(), kind);
    // At the pole the boundary runs round the parallel, tangent to the small circles near it.
    SVEC sv(bs.get(), par_pos(HALF_PI, 0.2), -1, 0);
    unit_vector const Rd = d->R(sv);
    double const h = 1e-4;
    vector first[2];
    position P;
    s.eval(par_pos(HALF_PI - h, 0.2), P, first, nullptr);
    EXPECT_NEAR(fabs(Rd % normalise(first[1])), 1.0, 1e-6);
}

// The paraboloid P = (u, u² cos v, u² sin v): u = 0 collapses to the apex, where
// M = Pr × Ps vanishes like s² (points of the second kind); Puuv runs round the apex.
class paraboloid_surface : public surface_test::plain_test_surface {
public:
    surface *make_copy() const override { return new paraboloid_surface(*this); }
    int evaluate(par_pos const &uv, position &pos, vector **d, int nd, evaluate_surface_quadrant) const override {
        double const u = uv.u, c = cos(uv.v), s = sin(uv.v);
        if (!is_null_ref(pos))
            pos = position(u, u * u * c, u * u * s);
        // Element j of order k: k - j times u, j times v.
        auto deriv = [&](int ku, int kv) {
            double f;  // the u factor of u, u², by its ku-th derivative
            double const x = ku == 0 ? u : ku == 1 ? 1.0 : 0.0;
            f = ku == 0 ? u * u : ku == 1 ? 2 * u : ku == 2 ? 2.0 : 0.0;
            // kv-th derivative of (cos v, sin v)
            double const cv[4] = {c, -s, -c, s}, sv[4] = {s, c, -s, -c};
            return vector(kv == 0 ? x : 0.0, f * cv[kv % 4], f * sv[kv % 4]);
        };
        int const n = nd < 4 ? nd : 4;
        for (int k = 1; k <= n; ++k)
            if (d && d[k - 1])
                for (int j = 0; j <= k; ++j)
                    d[k - 1][j] = deriv(k - j, j);
        return n;
    }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        vector *d[2] = {first, second};
        evaluate(uv, pos, d, 2, evaluate_surface_unknown);
    }
    int accurate_derivs(par_box const &) const override { return 4; }
    interval param_range_u(box const &) const override { return interval(0, 1); }
    interval param_range_v(box const &) const override { return interval(-1, 1); }
    int singular_u(double u) const override { return u == 0.0; }
};

// The natural derivatives are the surface's own turned into (r, s) by the general form, each
// stored only where it is asked for: an omitted one is skipped (its sentinel untouched), and the
// order reached is the highest asked for whose whole first member is given.
TEST_F(BoundaryTest, NaturalDerivativesOnlyWhereAsked) {
    paraboloid_surface s;
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&s, par_box(interval(0, 1), interval(-1, 1))));
    // An oblique side, so that every order mixes u and v.
    PERIODIC_BOUNDARY oblique(0, bs.get(), {0.2, -0.5}, {0.9, 0.4}, 1);
    BOUNDARY *b = &oblique;
    par_pos const uv(0.6, 0.3);
    // The truth: the surface's derivatives of orders 1 to 4 by the general conversion.
    vector d[4][5], want[14];
    vector *rows[4] = {d[0], d[1], d[2], d[3]};
    position P;
    s.evaluate(uv, P, rows, 4, evaluate_surface_unknown);
    for (int k = 1, at = 0; k <= 4; at += k + 1, ++k)
        b->duv_to_drs(k, d[k - 1], want + at);
    // Bits of the outputs given, in the argument order Pr, Ps, Prr, ..., Pssss.
    struct {
        unsigned given;
        int order;
    } const cases[] = {
        {0x0003, 1}, {0x001f, 2}, {0x0017, 2}, {0x000f, 2}, {0x007f, 3},
        {0x01ff, 3}, {0x015f, 2}, {0x3fff, 4}, {0x2bdf, 4}, {0x3c1f, 2},
    };
    vector const sentinel_before = null_ref_object<vector>();
    for (auto const &c : cases) {
        SVEC sv(bs.get(), uv);
        vector got[14] = {};
        auto arg = [&](int i) -> vector & { return c.given >> i & 1 ? got[i] : null_ref_object<vector>(); };
        EXPECT_EQ(b->natural_derivs(sv, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), arg(8),
                                    arg(9), arg(10), arg(11), arg(12), arg(13)),
                  c.order)
            << std::hex << c.given;
        // An order is worked out when its first member is asked for and it is not beyond the
        // order reached; what is not worked out stays as it was.
        int const first_of_order[5] = {0, 0, 2, 5, 9};
        for (int i = 0; i < 14; ++i) {
            int const order = i < 2 ? 1 : i < 5 ? 2 : i < 9 ? 3 : 4;
            bool const worked = order <= c.order && (c.given >> first_of_order[order] & 1);
            if (worked && (c.given >> i & 1))
                expect_near(got[i], want[i], 1e-12);
            else
                EXPECT_EQ(got[i].len(), 0.0) << std::hex << c.given << " " << i;
        }
    }
    vector const sentinel_after = null_ref_object<vector>();
    EXPECT_EQ(sentinel_after.x(), sentinel_before.x());
    EXPECT_EQ(sentinel_after.y(), sentinel_before.y());
    EXPECT_EQ(sentinel_after.z(), sentinel_before.z());
}

TEST_F(BoundaryTest, DirectionAtASingularityFlipsWithTheSideOnlyForTheFirstKind) {
    sphere s(position(0, 0, 0), 2.0);
    std::unique_ptr<BOUNDED_SURFACE> bs(
        BSF_make_bounded_surface(&s, par_box(interval(-HALF_PI, HALF_PI), interval(-1, 1))));
    DEGENERATE_BOUNDARY left(0, bs.get(), {HALF_PI, -1}, {HALF_PI, 1}, 1);
    DEGENERATE_BOUNDARY right(0, bs.get(), {HALF_PI, -1}, {HALF_PI, 1}, 0);
    ASSERT_EQ(left.svec_type(), SVEC_SINGULAR_FIRST);
    SVEC sv(bs.get(), par_pos(HALF_PI, 0.3), -1, 0);
    unit_vector const a = left.R(sv), b = right.R(sv);
    expect_near(a, -b, 1e-12);
    EXPECT_NEAR(a.len(), 1.0, 1e-12);

    paraboloid_surface p;
    std::unique_ptr<BOUNDED_SURFACE> pb(BSF_make_bounded_surface(&p, par_box(interval(0, 1), interval(-1, 1))));
    ASSERT_TRUE(pb->boundary(2)->degenerate());
    DEGENERATE_BOUNDARY on_left(2, pb.get(), {0, -1}, {0, 1}, 1);
    DEGENERATE_BOUNDARY on_right(2, pb.get(), {0, -1}, {0, 1}, 0);
    ASSERT_EQ(on_right.svec_type(), SVEC_SINGULAR_SECOND);
    SVEC apex(pb.get(), par_pos(0.0, 0.4), 1, 0);
    vector Rr, Rs;
    unit_vector const c = on_left.R(apex), d = on_right.R(apex, Rr, Rs);
    expect_near(c, d, 1e-12);
    // Round the apex: along d/dv of (cos v, sin v).
    EXPECT_NEAR(fabs(c % vector(0, -sin(0.4), cos(0.4))), 1.0, 1e-12);
    // Turning with r: Rr is the derivative of that direction along the side.
    EXPECT_NEAR(fabs(Rr % vector(0, -cos(0.4), -sin(0.4))), 1.0, 1e-9);
}

}  // namespace
