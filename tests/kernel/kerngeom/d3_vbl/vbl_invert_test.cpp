// The parameter polygon of a vertex blend and the inversion: ranges, membership, crossings of
// the sides, sectors, the first guess from the triangle net and from the approximation, the
// relaxation across sides, and the point enquiries on the surface.

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/polygon.h"
#include "kernel/bounded/svec.h"
#include "kernel/bounded/svec_list.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"

using namespace vbl_test;

namespace {

using VblInvertTest = VblTest;

position at(VBL_SURF const &s, par_pos const &p) {
    position P;
    s.eval(p, P);
    return P;
}

// An interior grid of 5 x 5 points well inside the polygon.
std::vector<par_pos> interior_grid() {
    std::vector<par_pos> g;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            g.push_back(par_pos(-0.6 + 0.3 * i, -0.6 + 0.3 * j));
    return g;
}

std::unique_ptr<open_vbl> fixture(int k) {
    if (k == 0)
        return std::unique_ptr<open_vbl>(flat_square());
    if (k == 1)
        return std::unique_ptr<open_vbl>(octant());
    return std::unique_ptr<open_vbl>(five_sided());
}

}  // namespace

TEST_F(VblInvertTest, PolygonRanges) {
    struct range_case {
        int n;
        double u0, u1, v;
    } const cases[] = {
        {3, -2.0, 1.0, tan(PI / 3)},
        {4, -1.0, 1.0, 1.0},
        {5, -1.236067977499791, 1.0, 1.1755705045849458},
    };
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(flat_polygon(c.n));
        par_box const b = s->vbl_param_range();
        EXPECT_NEAR(b.low().u, c.u0, 1e-13) << c.n;
        EXPECT_NEAR(b.high().u, c.u1, 1e-13) << c.n;
        EXPECT_NEAR(b.low().v, -c.v, 1e-13) << c.n;
        EXPECT_NEAR(b.high().v, c.v, 1e-13) << c.n;
        // On the inscribed circle, and just outside the circumscribed one.
        EXPECT_EQ(s->on_surface(par_pos(1.0, 0.0)), 1);
        double const R = 1.0 / cos(PI / c.n) + 1e-6;
        EXPECT_EQ(s->on_surface(par_pos(R * cos(PI / c.n), R * sin(PI / c.n))), 0);
        interval const I = s->v_range_for_u(1.0);
        EXPECT_NEAR(I.start_pt(), -tan(PI / c.n), 1e-13);
        EXPECT_NEAR(I.end_pt(), tan(PI / c.n), 1e-13);
        // Beyond the polygon in u there is no range.
        EXPECT_TRUE(s->v_range_for_u(1.5).empty());
    }
}

TEST_F(VblInvertTest, CrossingsOfTheSides) {
    std::unique_ptr<open_vbl> sq(flat_square());
    double v = 0.0, t = -1.0;
    ASSERT_EQ(sq->v_for_u_on_i(1, 0.5, v, t), 1);
    EXPECT_NEAR(t, 0.25, 1e-13);
    EXPECT_NEAR(v, 1.0, 1e-13);
    // The vertical side 0 along u = 1 has no single v, and t is left alone.
    t = -7.0;
    ASSERT_EQ(sq->v_for_u_on_i(0, 1.0, v, t), 1);
    EXPECT_EQ(v, null);
    EXPECT_EQ(t, -7.0);
    EXPECT_EQ(sq->v_for_u_on_i(0, 0.5, v, t), 0);
    EXPECT_EQ(sq->v_for_u_on_i(1, 1.5, v, t), 0);
    interval const I = sq->u_range_for_v(1.0);
    EXPECT_NEAR(I.start_pt(), -1.0, 1e-13);
    EXPECT_NEAR(I.end_pt(), 1.0, 1e-13);
    EXPECT_TRUE(sq->u_range_for_v(1.2).empty());
    // Eight sides: through corner 0 without turning, side 1 is skipped.
    std::unique_ptr<open_vbl> oct(flat_polygon(8));
    interval const J = oct->u_range_for_v(oct->vertex(0).v);
    EXPECT_NEAR(J.start_pt(), -1.0, 1e-13);
    EXPECT_NEAR(J.end_pt(), 1.0, 1e-13);
}

TEST_F(VblInvertTest, SectorAndSideFractionOutsideEachSide) {
    for (int n : {3, 4, 5, 6, 8}) {
        std::unique_ptr<open_vbl> s(flat_polygon(n));
        for (int k = 0; k < n; ++k) {
            par_pos const A = s->vertex(k - 1), B = s->vertex(k);
            // 1.3 times a point of the side: the coefficient of B scales with it, unclamped.
            for (double x : {0.2, 0.5, 0.9}) {
                par_pos const p(1.3 * (A.u + x * (B.u - A.u)), 1.3 * (A.v + x * (B.v - A.v)));
                EXPECT_EQ(s->vbl_sector(p), k) << n << " " << k << " " << x;
                EXPECT_NEAR(s->vbl_side_fraction(p, k), 1.3 * x, 1e-12) << n << " " << k;
            }
        }
        EXPECT_EQ(s->vbl_sector(par_pos(0.0, 0.0)), 0);
    }
}

TEST_F(VblInvertTest, TriangleNetIsExactAtItsVertices) {
    for (int f = 0; f < 3; ++f) {
        std::unique_ptr<open_vbl> s = fixture(f);
        int const n = s->n();
        // The net's vertices: the centre and the half points on the surface, the sides' middles.
        std::vector<std::pair<par_pos, position>> exact{{par_pos(0, 0), at(*s, par_pos(0, 0))}};
        for (int j = 0; j < n; ++j) {
            par_pos const c = s->vertex(j), p = s->vertex(j - 1);
            exact.push_back({par_pos(0.5 * c.u, 0.5 * c.v), at(*s, par_pos(0.5 * c.u, 0.5 * c.v))});
            if (!s->boundary_degenerate(j))
                exact.push_back({par_pos(0.5 * (c.u + p.u), 0.5 * (c.v + p.v)), s->boundary(j)->C_mid()});
        }
        for (auto const &[uv, P] : exact) {
            int at_corner = 0;
            par_pos const g = s->param_guess(P, at_corner);
            EXPECT_NEAR(g.u, uv.u, 1e-9) << f << " " << uv.u << " " << uv.v;
            EXPECT_NEAR(g.v, uv.v, 1e-9) << f << " " << uv.u << " " << uv.v;
            EXPECT_EQ(at_corner, 1);
        }
        // A null flag is not written.
        par_pos const g = s->param_guess(at(*s, par_pos(0.1, 0.2)), NULL_REF);
        EXPECT_TRUE(s->on_surface(g));
    }
}

TEST_F(VblInvertTest, FirstGuessAtACornerWithAnApproximation) {
    std::unique_ptr<open_vbl> s(flat_square());
    s->give_approximation(flat_approximation(0.0, 2.0), 0.01);
    for (int i = 0; i < 4; ++i) {
        position const C = s->boundary(i)->C1();
        int at_corner = 0;
        par_pos const g = s->param_guess(C + vector(5.0 * resnor, 0, 0), at_corner);
        EXPECT_EQ(at_corner, 1) << i;
        EXPECT_EQ(g.u, s->vertex(i).u);
        EXPECT_EQ(g.v, s->vertex(i).v);
    }
    // The flag is set only, never cleared.
    int flag = 1;
    s->param_guess(position(0.5, 0.5, 0), flag);
    EXPECT_EQ(flag, 1);
}

TEST_F(VblInvertTest, ParamGivesBackTheParameters) {
    for (int f = 0; f < 3; ++f)
        for (int with_approx = 0; with_approx < 2; ++with_approx) {
            std::unique_ptr<open_vbl> s = fixture(f);
            if (with_approx)
                s->make_sur(0.05);
            for (int with_guess = 0; with_guess < 2; ++with_guess)
                for (par_pos const &uv : interior_grid()) {
                    position const P = at(*s, uv);
                    par_pos const guess(uv.u + 0.05, uv.v - 0.05);
                    par_pos const r = with_guess ? s->param(P, guess) : s->param(P);
                    EXPECT_NEAR(r.u, uv.u, 1e-8) << f << with_approx << with_guess << " " << uv.u << " " << uv.v;
                    EXPECT_NEAR(r.v, uv.v, 1e-8) << f << with_approx << with_guess << " " << uv.u << " " << uv.v;
                }
        }
}

TEST_F(VblInvertTest, PointBeyondASideComesBackOnIt) {
    std::unique_ptr<open_vbl> s(flat_square());
    // Beyond side 1 (v = 1, y = 1 in space) at x = 0.3: its foot is on the side.
    par_pos const r = s->param(position(0.3, 1.4, 0.0));
    EXPECT_NEAR(r.v, 1.0, 1e-9);
    EXPECT_NEAR(at(*s, r).x(), 0.3, 1e-9);
}

TEST_F(VblInvertTest, RelaxAcrossTheSides) {
    // The octant's circular sides answer their own parameter beyond their ends, so the foot
    // moves on to the neighbour: side 1 is the equator from (1, 0, 0) to (0, 1, 0), side 2
    // runs from (0, 1, 0) up to the pole.
    std::unique_ptr<open_vbl> s(octant());
    double const a = PI / 6;
    struct relax_case {
        position P;
        int side0, side;
        double t;
    } const cases[] = {
        {position(1.4 * cos(a), 1.4 * sin(a), 0.0), 1, 1, 1.0 / 3.0},
        {position(-0.5, 0.8, 0.0), 1, 2, 0.0},
        {position(0.8, -0.5, 0.0), 1, 0, 1.0},
        {position(0.0, 0.8 * cos(a), 0.8 * sin(a)), 1, 2, 1.0 / 3.0},
    };
    for (auto const &c : cases) {
        double t = 0.5;
        int side = c.side0;
        EXPECT_EQ(s->bdy_relax(c.P, t, side), 1);
        EXPECT_EQ(side, c.side);
        EXPECT_NEAR(t, c.t, 1e-9);
    }
}

TEST_F(VblInvertTest, RelaxFromADegenerateSideKeepsIt) {
    std::unique_ptr<open_vbl> s(five_sided());
    ASSERT_TRUE(s->boundary_degenerate(4));
    // The pole is the collapsed side 4 and the start of side 0.
    position const pole(0, 0, 1);
    double t = 0.3;
    int side = 4;
    EXPECT_EQ(s->bdy_relax(pole + vector(0.0, -0.01, 0.0), t, side), 1);
    EXPECT_EQ(side, 4);
    EXPECT_EQ(t, 0.3);
}

TEST_F(VblInvertTest, PointPerpAndTestPointOnTheFlatSquare) {
    std::unique_ptr<open_vbl> s(flat_square());
    position foot;
    unit_vector nrm;
    surf_princurv curv;
    par_pos uv;
    s->point_perp(position(0.3, 0.6, 2.0), foot, nrm, curv, NULL_REF, uv);
    expect_near(foot, position(0.3, 0.6, 0.0), 1e-9);
    vector d[2];
    s->eval(uv, NULL_REF, d, nullptr);
    expect_near(nrm, normalise(d[0] * d[1]), 1e-12);
    EXPECT_NEAR(fabs(nrm.z()), 1.0, 1e-12);
    EXPECT_NEAR(curv.cur1, 0.0, 1e-6);
    EXPECT_NEAR(curv.cur2, 0.0, 1e-6);
    struct tol_case {
        double height, tol;
        int expected;
    } const cases[] = {{0.5 * resabs, 0.0, 1}, {2.0 * resabs, 0.0, 0}, {2.0 * resabs, 3.0 * resabs, 1}};
    for (auto const &c : cases)
        EXPECT_EQ(s->test_point_tol(position(0.4, 0.4, c.height), c.tol), c.expected) << c.height;
}

TEST_F(VblInvertTest, ParamUnitvecMapsBackToTheDirection) {
    for (int f = 0; f < 3; ++f) {
        std::unique_ptr<open_vbl> s = fixture(f);
        for (par_pos const &uv : {par_pos(0.1, 0.2), par_pos(-0.4, 0.3), par_pos(0.5, -0.5)}) {
            vector d[2];
            s->eval(uv, NULL_REF, d, nullptr);
            unit_vector const dir = normalise(0.3 * d[0] - 0.8 * d[1]);
            par_vec const r = s->param_unitvec(dir, uv);
            expect_near(r.u * d[0] + r.v * d[1], dir, 1e-10);
        }
    }
}

TEST_F(VblInvertTest, PointPerpCurvaturesAreThoseOfTheParameters) {
    std::unique_ptr<open_vbl> s(octant());
    par_pos const uv(0.2, -0.1);
    position const P = at(*s, uv);
    vector d[2];
    s->eval(uv, NULL_REF, d, nullptr);
    unit_vector const n = normalise(d[0] * d[1]);
    position foot;
    unit_vector nrm;
    surf_princurv curv;
    par_pos got;
    s->point_perp(P + 0.01 * n, foot, nrm, curv, NULL_REF, got);
    EXPECT_NEAR(got.u, uv.u, 1e-6);
    EXPECT_NEAR(got.v, uv.v, 1e-6);
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    s->eval_prin_curv(got, d1, k1, d2, k2);
    EXPECT_EQ(curv.cur1, k1);
    EXPECT_EQ(curv.cur2, k2);
    expect_near(nrm, n, 1e-6);
}

namespace {

// The flat square made singular along u = 1, as a blend whose side there collapses would be.
class singular_square : public open_vbl {
public:
    singular_square() : open_vbl(*std::unique_ptr<open_vbl>(flat_square())) {}
    int singular_u(double u) const override { return u == 1.0; }
};

// A blend whose normal vanishes outside the disc of radius r about (0, 0), counting the normals
// asked for.
class flat_centre : public open_vbl {
public:
    double r;
    mutable int asked = 0;
    explicit flat_centre(double radius) : open_vbl(*std::unique_ptr<open_vbl>(flat_square())), r(radius) {}
    unit_vector eval_normal(par_pos const &uv) const override {
        ++asked;
        if (r >= 0.0 && uv.u * uv.u + uv.v * uv.v <= r * r)
            return unit_vector(0, 0, 1);
        return unit_vector(0, 0, 0);
    }
};

}  // namespace

TEST_F(VblInvertTest, AtASingularCornerTheGuessThatIsThePointWins) {
    for (int singular = 0; singular < 2; ++singular) {
        std::unique_ptr<open_vbl> s(singular ? new singular_square : flat_square());
        s->give_approximation(flat_approximation(0.0, 2.0), 0.01);
        position const C = s->boundary(0)->C1();  // corner 0 at (1, 1)
        par_pos const guess(1.0, 1.0 - 1.5 * resabs);
        par_pos const r = s->param(C, guess);
        EXPECT_NEAR(r.u, 1.0, 1e-14);
        if (singular) {
            EXPECT_EQ(r.v, guess.v);
        } else {
            EXPECT_EQ(r.v, s->vertex(0).v);
        }
    }
}

TEST_F(VblInvertTest, OutwardDirectionShrinksTowardsTheCentre) {
    // The normal exists within 0.3 of the centre: from (0.8, 0) twenty shrinks by 0.95 reach it.
    flat_centre s(0.3);
    s.set_up();
    s.asked = 0;
    unit_vector const n = s.point_outdir(position(0.9, 0.5, 0.0), par_pos(0.8, 0.0));
    EXPECT_EQ(n.z(), 1.0);
    int k = 0;
    for (double x = 0.8; x > 0.3; x *= 0.95)
        ++k;
    EXPECT_EQ(s.asked, k + 1);
    // Nowhere a normal: the steps are bounded, and the approximation's normal answers.
    flat_centre none(-1.0);
    none.asked = 0;
    unit_vector const m = none.point_outdir(position(0.9, 0.5, 0.0), par_pos(0.8, 0.0));
    EXPECT_EQ(none.asked, 201);
    EXPECT_EQ(m.len_sq(), 0.0);
    none.give_approximation(flat_approximation(0.0, 2.0), 0.01);
    unit_vector const a = none.point_outdir(position(0.9, 0.5, 0.0), par_pos(0.8, 0.0));
    EXPECT_NEAR(fabs(a.z()), 1.0, 1e-12);
}

TEST_F(VblInvertTest, BoundedSurfaceOverARealBlend) {
    open_vbl *def = octant();
    spline sp(def);
    // The span tree's boxes come from the approximation, which every restored blend has.
    def->make_sur(0.05);
    std::unique_ptr<BOUNDED_SURFACE> b(BSF_make_bounded_surface(&sp, def->vbl_param_range()));
    ASSERT_NE(b, nullptr);
    auto *vb = dynamic_cast<BOUNDED_VBL_SURFACE *>(b.get());
    ASSERT_NE(vb, nullptr);
    int k = 0;
    for (svec_list *l = vb->polygon()->vertex_list(); l != nullptr; l = l->next(), ++k) {
        EXPECT_EQ(l->uv().u, def->vertex(k).u);
        EXPECT_EQ(l->uv().v, def->vertex(k).v);
    }
    EXPECT_EQ(k, 3);
    // A point known by its position is parametrised from the first guess of the blend.
    for (par_pos const &uv : {par_pos(0.2, 0.1), par_pos(-0.5, -0.3)}) {
        position P;
        def->eval(uv, P);
        SVEC sv(b.get(), P);
        par_pos const got = sv.uv();
        EXPECT_NEAR(got.u, uv.u, 1e-8);
        EXPECT_NEAR(got.v, uv.v, 1e-8);
    }
}

TEST_F(VblInvertTest, RelaxGivesUpAfterAPassPerSide) {
    // Behind the octant every circle answers beyond its ends, one way then the other.
    std::unique_ptr<open_vbl> s(octant());
    double t = 0.5;
    int side = 1;
    EXPECT_EQ(s->bdy_relax(position(-1, -1, -1), t, side), 0);
    EXPECT_GE(side, 0);
    EXPECT_LT(side, 3);
}

TEST_F(VblInvertTest, ParamUnitvecAtACollapsedCorner) {
    // At the corners of the collapsed side Pu and Pv are parallel: the radial derivative
    // W = u Pu + v Pv answers, (u, v) / (W . d), unless d is exactly along W or exactly across.
    std::unique_ptr<open_vbl> s(five_sided());
    for (int k : {3, 4}) {
        par_pos const c = s->vertex(k);
        vector d[2];
        s->eval(c, NULL_REF, d, nullptr);
        ASSERT_LE((d[0] * d[1]).len_sq(), resnor * resnor) << k;
        vector const W = c.u * d[0] + c.v * d[1];
        unit_vector const off = normalise(W + 0.2 * W.len() * normalise(W * vector(0.3, -0.2, 1.0)));
        par_vec const r = s->param_unitvec(off, c);
        double const Wd = W % off;
        EXPECT_NEAR(r.u, c.u / Wd, 1e-12) << k;
        EXPECT_NEAR(r.v, c.v / Wd, 1e-12) << k;
        // The image is W / (W . d): along W, with the length that makes its component along d one.
        expect_near(r.u * d[0] + r.v * d[1], W / Wd, 1e-12);
        unit_vector const along = normalise(W);
        if ((W * along).len() == 0.0) {
            par_vec const z = s->param_unitvec(along, c);
            EXPECT_EQ(z.u, 0.0);
            EXPECT_EQ(z.v, 0.0);
        }
    }
}

TEST_F(VblInvertTest, NextToTheCollapsedSideTheStripIsStretched) {
    // The strip of side 4 (collapsed to the pole) is the triangle of the half points either
    // side of it and the pole, with parameters MB, M, MA. A point a hB + b pole + c hA of it
    // is first found at a MB + b M + c MA, then stretched across the strip towards the side,
    // about D = (MA + MB) / 2: with w = MB - MA, e = M - D (|e| = 1/2 on the polygon) and
    // k = b e.e, the answer is D + b e + ((1 + k) / (1 - k)) ((a - c) / 2) w.
    std::unique_ptr<open_vbl> s(five_sided());
    ASSERT_TRUE(s->boundary_degenerate(4));
    s->param_guess(position(0, 0, 0), NULL_REF);  // the half points are worked out
    par_pos const A = s->vertex(3), B = s->vertex(4);
    par_pos const M(0.5 * (A.u + B.u), 0.5 * (A.v + B.v)), MA(0.5 * A.u, 0.5 * A.v), MB(0.5 * B.u, 0.5 * B.v);
    position const hA = s->boundary(3)->half_C1(), hB = s->boundary(4)->half_C1(), pole = s->boundary(4)->C_mid();
    par_pos const D(0.5 * (MA.u + MB.u), 0.5 * (MA.v + MB.v));
    par_vec const w = MB - MA, e = M - D;
    for (auto const &[a, b, c] : {std::tuple{0.3, 0.5, 0.2}, std::tuple{0.1, 0.3, 0.6}, std::tuple{0.45, 0.1, 0.45}}) {
        position const P = position(0, 0, 0) + a * vec(hB) + b * vec(pole) + c * vec(hA);
        par_pos const g = s->param_guess(P, NULL_REF);
        double const k = b * (e.u * e.u + e.v * e.v);
        par_pos const want = D + b * e + ((1 + k) / (1 - k)) * ((a - c) / 2) * w;
        EXPECT_NEAR(g.u, want.u, 1e-9) << a << " " << b << " " << c;
        EXPECT_NEAR(g.v, want.v, 1e-9) << a << " " << b << " " << c;
    }
}

namespace {
// The nearest point of the blend to P by a dense search: a grid over the polygon, refined by
// a shrinking compass search; answers the distance.
double nearest_by_search(VBL_SURF const &s, position const &P, par_pos &best_at) {
    par_box const b = s.vbl_param_range();
    int const m = 150;
    double best = HUGE_VAL;
    best_at = par_pos(0.0, 0.0);
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) {
            par_pos const p(b.u_range().interpolate(i / (double)m), b.v_range().interpolate(j / (double)m));
            if (!s.on_surface(p))
                continue;
            double const d = (at(s, p) - P).len();
            if (d < best) {
                best = d;
                best_at = p;
            }
        }
    double h = 0.02;
    for (int k = 0; k < 60; ++k, h *= 0.7)
        for (bool moved = true; moved;) {
            moved = false;
            for (par_vec const d : {par_vec(h, 0), par_vec(-h, 0), par_vec(0, h), par_vec(0, -h)}) {
                par_pos const q = best_at + d;
                if (!s.on_surface(q))
                    continue;
                double const e = (at(s, q) - P).len();
                if (e < best) {
                    best = e;
                    best_at = q;
                    moved = true;
                }
            }
        }
    return best;
}
}  // namespace

// Without a guess, a relaxation from the first guess can stop on a side: it leaves the
// polygon and is brought back to a side, or it finds the foot of a side point. A nearer foot
// inside is sought from other starts too. On the five-sided blend, points off its grid points
// (u, v) = (-1.236068 + 2.236068 i / 8, 1.175571 (j / 4 - 1)) by a distance along the normal:
// the first relaxation from 0.02 below (i, j) = (6, 2) ends on side 0 at 0.0947 from the point,
// while the point's own foot is 0.02 away.
TEST_F(VblInvertTest, WithoutAGuessAFootInsideBeatsTheSideTheFirstRelaxationStoppedOn) {
    struct foot_case {
        int i, j;
        double off;
    } const cases[] = {{6, 2, -0.05}, {6, 2, -0.02}, {7, 2, -0.02}, {8, 2, 0.02}, {8, 2, 0.05},
                       {8, 3, -0.05}, {8, 3, -0.02}, {8, 3, 0.02}, {8, 3, 0.05}};
    std::unique_ptr<open_vbl> s(five_sided());
    par_box const b = s->vbl_param_range();
    for (auto const &c : cases) {
        par_pos const p(b.u_range().interpolate(c.i / 8.0), b.v_range().interpolate(c.j / 8.0));
        SCOPED_TRACE(testing::Message() << p.u << ", " << p.v << " by " << c.off);
        position Q;
        vector d1[2];
        s->eval(p, Q, d1);
        position const P = Q + c.off * normalise(d1[0] * d1[1]);
        par_pos truth_at(0.0, 0.0);
        double const truth = nearest_by_search(*s, P, truth_at);
        EXPECT_LE(truth, fabs(c.off) + 1e-9);
        par_pos const got = s->param(P);
        EXPECT_TRUE(s->on_surface(got));
        EXPECT_LT((at(*s, got) - P).len(), truth + 1e-6) << got.u << " " << got.v;
    }
}

namespace {
// The nearest point of the blend to P by a dense search: an m x m grid over the polygon, the
// six nearest samples each refined by a shrinking compass search held in the polygon; answers
// the least distance found.
double nearest_by_dense_search(VBL_SURF const &s, position const &P, int m) {
    par_box const b = s.vbl_param_range();
    std::vector<std::pair<double, par_pos>> samples;
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) {
            par_pos const p(b.u_range().interpolate(i / (double)m), b.v_range().interpolate(j / (double)m));
            if (s.on_surface(p))
                samples.push_back({(at(s, p) - P).len(), p});
        }
    size_t const keep = samples.size() < 6 ? samples.size() : 6;
    std::partial_sort(samples.begin(), samples.begin() + (long)keep, samples.end(),
                      [](auto const &x, auto const &y) { return x.first < y.first; });
    double best = HUGE_VAL;
    for (size_t c = 0; c < keep; ++c) {
        double d = samples[c].first;
        par_pos p = samples[c].second;
        double h = 2.5 / m;
        for (int k = 0; k < 90; ++k, h *= 0.7)
            for (bool moved = true; moved;) {
                moved = false;
                for (par_vec const step : {par_vec(h, 0), par_vec(-h, 0), par_vec(0, h), par_vec(0, -h), par_vec(h, h),
                                           par_vec(-h, -h), par_vec(h, -h), par_vec(-h, h)}) {
                    par_pos const q = p + step;
                    if (!s.on_surface(q))
                        continue;
                    double const e = (at(s, q) - P).len();
                    if (e < d) {
                        d = e;
                        p = q;
                        moved = true;
                    }
                }
            }
        best = d < best ? d : best;
    }
    return best;
}
}  // namespace

// Without a guess the foot is the nearest point of the polygon's surface, not only a point
// where the distance is stationary: seeded points off the curved blends along their normals,
// against a dense search. Relaxations from the first guess and a few fixed starts can end at
// an interior minimum that is not the least, or on the wrong side, for about one point in ten
// on the five-sided blends.
TEST_F(VblInvertTest, WithoutAGuessTheFootIsTheNearestOfADenseSearch) {
    unsigned seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xffffff) / (double)0x1000000;
    };
    for (auto const &nb : curved_blends()) {
        SCOPED_TRACE(nb.name);
        std::unique_ptr<open_vbl> s(nb.make());
        par_box const b = s->vbl_param_range();
        for (int k = 0; k < 40; ++k) {
            par_pos p;
            do
                p = par_pos(b.u_range().interpolate(rnd()), b.v_range().interpolate(rnd()));
            while (!s->on_surface(p));
            double const off = 0.4 * (rnd() - 0.5);
            position Q;
            vector d1[2];
            s->eval(p, Q, d1);
            vector const N = d1[0] * d1[1];
            if (N.len() < 1e-8)
                continue;
            position const P = Q + off * normalise(N);
            double const truth = nearest_by_dense_search(*s, P, 100);
            par_pos const got = s->param(P);
            EXPECT_TRUE(s->on_surface(got));
            EXPECT_LE((at(*s, got) - P).len(), truth + 1e-9) << "from (" << p.u << ", " << p.v << ") by " << off;
        }
    }
}
