// The vertex blend surface: its polygon, the flat patches over straight sides, the octant of
// the sphere met tangentially, copies, the cached answers, the check along the sides and
// inside, the normal next to a collapsed side, the module of its errors and the replacement of
// a side.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"

using namespace vbl_test;

namespace {

using VblSurfTest = VblTest;

position at(VBL_SURF const &s, par_pos const &p) {
    position P;
    s.eval(p, P);
    return P;
}

par_pos along(par_pos const &a, par_pos const &b, double x) {
    return par_pos(a.u + x * (b.u - a.u), a.v + x * (b.v - a.v));
}

}  // namespace

TEST_F(VblSurfTest, CornersOfThePolygon) {
    double const r3 = sqrt(3.0);
    struct corner_case {
        int n, k;
        par_pos expected;
    } const cases[] = {
        {3, 0, par_pos(1, r3)}, {3, 1, par_pos(-2, 0)}, {3, 2, par_pos(1, -r3)}, {3, -1, par_pos(1, -r3)},
        {4, 0, par_pos(1, 1)},  {4, 1, par_pos(-1, 1)}, {4, 2, par_pos(-1, -1)}, {4, 3, par_pos(1, -1)},
    };
    std::unique_ptr<open_vbl> tri(flat_polygon(3)), sq(flat_square());
    for (auto const &c : cases) {
        open_vbl const &s = c.n == 3 ? *tri : *sq;
        par_pos const p = s.vertex(c.k);
        EXPECT_NEAR(p.u, c.expected.u, 1e-13) << c.n << " " << c.k;
        EXPECT_NEAR(p.v, c.expected.v, 1e-13) << c.n << " " << c.k;
        // Corner k is the start of side k + 1.
        par_pos const start = s.boundary(((c.k + 1) % c.n + c.n) % c.n)->vertex();
        EXPECT_EQ(start.u, p.u);
        EXPECT_EQ(start.v, p.v);
    }
    // The zero of (-2, 0) is exact.
    EXPECT_EQ(tri->vertex(1).v, 0.0);
    // The angle is the decimal π over n.
    EXPECT_EQ(sq->polygon_angle(), 3.1415926535898 / 4);
    EXPECT_NE(sq->polygon_angle(), 0.7853981633974483);
    EXPECT_EQ(sq->n(), 4);
    EXPECT_EQ(sq->cos_angle(), cos(3.1415926535898 / 4));
}

TEST_F(VblSurfTest, BoundaryHandsOutSetUpSides) {
    std::unique_ptr<open_vbl> sq(flat_square());
    EXPECT_FALSE(sq->the_cache().bounds_done);
    BDY_GEOM *b = sq->boundary(2);
    EXPECT_TRUE(sq->the_cache().bounds_done);
    expect_near(b->C0(), position(0, 1, 0), 1e-15);
    EXPECT_EQ(b->continuity(), 2);
    par_box const r = sq->vbl_param_range();
    EXPECT_NEAR(r.u_range().start_pt(), -1.0, 1e-13);
    EXPECT_NEAR(r.v_range().end_pt(), 1.0, 1e-13);
}

TEST_F(VblSurfTest, FlatPatchesFollowTheirSides) {
    struct flat_case {
        char const *what;
        open_vbl *(*make)();
        position centre;
    } const cases[] = {
        {"square", [] { return flat_square(); }, position(0.5, 0.5, 0)},
        {"triangle", [] { return flat_polygon(3); }, position(0, 0, 0)},
        {"pentagon", [] { return flat_polygon(5); }, position(0, 0, 0)},
    };
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(c.make());
        int const n = s->n();
        for (int k = 0; k < n; ++k) {
            BDY_GEOM *side = s->boundary(k);
            for (double x : {0.0, 0.25, 0.5, 0.8, 1.0}) {
                position const P = at(*s, along(s->vertex(k - 1), s->vertex(k), x));
                side->set_l(x);
                expect_near(P, side->P(), 1e-9, c.what);
            }
            expect_near(at(*s, s->vertex(k)), side->C1(), 1e-9, c.what);
        }
        // Inside, every point lies in the plane.
        for (double u : {-0.5, 0.0, 0.3})
            for (double v : {-0.4, 0.1, 0.6})
                EXPECT_NEAR(at(*s, par_pos(u, v)).z(), 0.0, 1e-12) << c.what;
        expect_near(at(*s, par_pos(0, 0)), c.centre, 1e-10, c.what);
    }
    // On side 1 of the square at a quarter: (0.5, 1) gives (0.75, 1, 0).
    std::unique_ptr<open_vbl> sq(flat_square());
    expect_near(at(*sq, par_pos(0.5, 1)), position(0.75, 1, 0), 1e-9);
}

TEST_F(VblSurfTest, OctantMeetsTheSphereTangentially) {
    struct octant_case {
        char const *what;
        open_vbl *(*make)();
    } const cases[] = {
        {"circles", [] { return octant(); }},
        {"a pipe side", [] { return octant(true); }},
        {"a cross pcurve side", [] { return octant_cross_pcurve(); }},
    };
    for (auto const &c : cases) {
        std::unique_ptr<open_vbl> s(c.make());
        for (int k = 0; k < 3; ++k) {
            BDY_GEOM *side = s->boundary(k);
            for (double x : {0.1, 0.3, 0.5, 0.7, 0.9}) {
                position P;
                vector d[2];
                s->eval(along(s->vertex(k - 1), s->vertex(k), x), P, d);
                side->set_l(x);
                expect_near(P, side->P(), 1e-9, c.what);
                // The sphere's normal there is the side's N; the patch's normal lies along it.
                vector const n = normalise(d[0] * d[1]);
                vector const N = side->N();
                EXPECT_LT((n * N).len(), 1e-6) << c.what << " " << k << " " << x;
                EXPECT_NEAR(vec(P).len(), 1.0, 1e-9) << c.what;
            }
        }
        // The corner twists agree and vanish: full continuity.
        EXPECT_EQ(s->get_continuity(), 2) << c.what;
    }
    // By symmetry the centre of the plain octant lies on the diagonal.
    std::unique_ptr<open_vbl> s(octant());
    position const c = at(*s, par_pos(0, 0));
    EXPECT_NEAR(c.x(), c.y(), 1e-10);
    EXPECT_NEAR(c.y(), c.z(), 1e-10);
}

TEST_F(VblSurfTest, FiveSidedBlendKeepsToItsSides) {
    // Every smooth end's normal is perpendicular to the side it meets: the blend follows each
    // side, the collapsed one included.
    std::unique_ptr<open_vbl> s(five_sided());
    EXPECT_EQ(s->check(), 1);
    for (int k = 0; k < 5; ++k) {
        BDY_GEOM *side = s->boundary(k);
        for (int j = 0; j <= 40; ++j) {
            double const x = j / 40.0;
            position const P = at(*s, along(s->vertex(k - 1), s->vertex(k), x));
            side->set_l(x);
            EXPECT_LT((P - side->P()).len(), 1e-12) << "side " << k << " at " << x;
        }
    }
    // Where a smooth end's normal n is not perpendicular to the tangent T of the side it meets,
    // the cross derivative there is T less its part along n: the corner's interpolant leaves
    // the side by s |T.n| (or t |T.n|), and at mid-side, where the two corners of the side
    // weigh one half each, the blend misses it by |T.n| / 4.
    std::unique_ptr<open_vbl> m(five_sided_mismatched());
    position const N(0, 0, 1), B(0, 1, 0), C(-0.6, 0.7, 0.2);
    struct miss_case {
        int side;
        double expected;
    } const cases[] = {
        // Side 0 leaves the pole along x (Pl = pi/2 x) against the collapsed side's normal1.
        {0, fabs(vector(HALF_PI, 0, 0) % normalise(vector(0.3, 0, 1))) / 4},
        {1, 0.0},
        // Side 2 leaves B along C - B against side 1's normal (0, 1, 0).
        {2, fabs((C - B) % vector(0, 1, 0)) / 4},
        // Side 3 arrives at the pole along N - C against the collapsed side's normal0.
        {3, fabs((N - C) % normalise(vector(-1, 0.2, 1))) / 4},
        {4, 0.0},
    };
    for (auto const &c : cases) {
        BDY_GEOM *side = m->boundary(c.side);
        side->set_l(0.5);
        position const P = at(*m, along(m->vertex(c.side - 1), m->vertex(c.side), 0.5));
        EXPECT_NEAR((P - side->P()).len(), c.expected, 1e-12) << "side " << c.side;
    }
}

TEST_F(VblSurfTest, ThreeFoldSymmetryOfTheOctant) {
    // Turning the domain by a third of a turn turns the octant about (1, 1, 1): (x, y, z) goes
    // to (z, x, y) for the next side.
    std::unique_ptr<open_vbl> s(octant());
    double const a = 2.0 * PI / 3.0;
    for (par_pos const &p : {par_pos(0.2, 0.1), par_pos(-0.5, 0.3), par_pos(0.4, -0.6)}) {
        par_pos const q(cos(a) * p.u - sin(a) * p.v, sin(a) * p.u + cos(a) * p.v);
        position const P = at(*s, p), Q = at(*s, q);
        expect_near(Q, position(P.z(), P.x(), P.y()), 1e-9);
    }
}

TEST_F(VblSurfTest, PipeSideTakesItsTwistsAtTheFirstSetUp) {
    std::unique_ptr<open_vbl> pipe(octant(true)), plain(octant());
    auto *side = static_cast<BDY_GEOM_CIRCLE *>(pipe->boundary(1));
    EXPECT_EQ(side->form(), BDY_GEOM_CIRCLE::given_twist);
    vector const X(0.3, -0.2, 0.9);
    side->set_l(0.5);
    expect_near(side->_Xderiv(X), vector(0, 0, 0), 0.0);
    // The pipe's tangent plane along the equator is the sphere's: the same surface.
    for (par_pos const &p : {par_pos(0.1, 0.2), par_pos(0.9, -0.5)})
        expect_near(at(*pipe, p), at(*plain, p), 1e-9);
    // A copy keeps the given-twist form.
    std::unique_ptr<open_vbl> copy(new open_vbl(*pipe));
    EXPECT_EQ(static_cast<BDY_GEOM_CIRCLE *>(copy->boundary(1))->form(), BDY_GEOM_CIRCLE::given_twist);
}

TEST_F(VblSurfTest, CachedAnswersAndCopies) {
    std::unique_ptr<open_vbl> sq(flat_square());
    EXPECT_EQ(sq->accurate_derivs(), 2);
    EXPECT_EQ(sq->get_continuity(), 2);
    // A corner whose twists differ lowers the continuity.
    std::unique_ptr<open_vbl> twisted(octant(false, vector(0, 0, 0.3)));
    EXPECT_EQ(twisted->get_continuity(), 1);
    EXPECT_EQ(twisted->accurate_derivs(), 2);

    at(*twisted, par_pos(0.1, 0.1));
    ASSERT_TRUE(twisted->the_cache().bounds_done);
    open_vbl copy(*twisted);
    EXPECT_FALSE(copy.the_cache().bounds_done);
    EXPECT_EQ(copy.the_cache().accurate_level, 2);
    EXPECT_EQ(copy.the_cache().continuity, 1);
    expect_near(at(copy, par_pos(0.3, -0.2)), at(*twisted, par_pos(0.3, -0.2)), 1e-14);

    open_vbl assigned;
    assigned = *twisted;
    EXPECT_EQ(assigned.n(), 3);
    expect_near(at(assigned, par_pos(0.3, -0.2)), at(*twisted, par_pos(0.3, -0.2)), 1e-14);
    open_vbl &same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.n(), 3);
    expect_near(at(assigned, par_pos(0.3, -0.2)), at(*twisted, par_pos(0.3, -0.2)), 1e-14);

    // A copy of an empty surface has no polygon.
    open_vbl empty;
    open_vbl empty_copy(empty);
    EXPECT_EQ(empty_copy.n(), 0);

    std::unique_ptr<subtrans_object> made(twisted->copy());
    EXPECT_EQ(static_cast<VBL_SURF *>(made.get())->n(), 3);
    EXPECT_EQ(twisted->type_name(), std::string("vertexblendsur"));
}

TEST_F(VblSurfTest, NotAccurateWhenASideIsNot) {
    // Side 0 of the square on a procedural surface that is not an exact spline.
    std::unique_ptr<open_vbl> sq(flat_square());
    spline saddle(new saddle_def);
    double achieved = 0.0;
    pcurve pc(bs2_curve_make_line(par_pos(1, 0), par_pos(1, 1), 0.0, achieved), 0.0, saddle);
    EXPECT_EQ(sq->accurate_derivs(), 2);
    EXPECT_EQ(sq->get_continuity(), 2);
    // A new side makes the answer worked out again.
    sq->set_geometry(0, pc, 0, NULL_REF, 1.0, 0, 0);
    EXPECT_EQ(sq->accurate_derivs(), 1);
    open_vbl copy(*sq);
    EXPECT_EQ(copy.the_cache().accurate_level, 1);
}

TEST_F(VblSurfTest, CheckAlongTheSidesAndInside) {
    std::unique_ptr<open_vbl> sq(flat_square());
    EXPECT_EQ(sq->check(), 1);
    std::unique_ptr<open_vbl> oct(octant());
    EXPECT_EQ(oct->check(), 1);

    // The same sides under surfaces of known normals: one whose normal z (u + 0.1) flips along
    // side 1 (v = 1), one whose normal z ((u - 1)² + (v - 1)²) vanishes only at corner 0, and
    // one whose normal z (u² + v² - 0.01) turns over inside a disc about the centre alone.
    struct shaped : open_vbl {
        int mode;
        explicit shaped(open_vbl const &o, int m) : open_vbl(o), mode(m) {}
        void eval(par_pos const &p, position &P, vector *d1 = nullptr, vector *d2 = nullptr) const override {
            double const u = p.u, v = p.v;
            if (mode == 0) {
                if (!is_null_ref(P))
                    P = position(u, v * (u + 0.1), 0);
                if (d1)
                    d1[0] = vector(1, v, 0), d1[1] = vector(0, u + 0.1, 0);
            } else if (mode == 1) {
                if (!is_null_ref(P))
                    P = position((u - 1) * (u - 1) * (u - 1) / 3 + u * (v - 1) * (v - 1), v, 0);
                if (d1)
                    d1[0] = vector((u - 1) * (u - 1) + (v - 1) * (v - 1), 0, 0), d1[1] = vector(0, 1, 0);
            } else if (mode == 2) {
                if (!is_null_ref(P))
                    P = position(u * u * u / 3 + u * (v * v - 0.01), v, 0);
                if (d1)
                    d1[0] = vector(u * u + v * v - 0.01, 0, 0), d1[1] = vector(2 * u * v, 1, 0);
            } else {
                // x' = (u - a)(u - b): the normal z x' turns over in the strip a < u < b beside
                // side 0 (u = 1) alone.
                double const a = mode == 3 ? 0.985 : 0.994, b = mode == 3 ? 0.995 : 0.998;
                if (!is_null_ref(P))
                    P = position(u * u * u / 3 - (a + b) * u * u / 2 + a * b * u, v, 0);
                if (d1)
                    d1[0] = vector((u - a) * (u - b), 0, 0), d1[1] = vector(0, 1, 0);
            }
            if (d2)
                d2[0] = d2[1] = d2[2] = vector(0, 0, 0);
        }
    };
    shaped flips(*sq, 0), pinched(*sq, 1), folded(*sq, 2), strip(*sq, 3), narrow(*sq, 4);
    EXPECT_EQ(flips.check(), 0);
    EXPECT_EQ(pinched.check(), 1);
    EXPECT_EQ(folded.check(), 0);
    // Turned over in a strip 0.01 wide, and 0.004 wide, next to a side: neither the side's
    // points nor the grid, which keeps off the sides, see it.
    EXPECT_EQ(strip.check(), 0);
    EXPECT_EQ(narrow.check(), 0);
    // The curved blends keep their side everywhere (NoTurnOverNextToTheCollapsedSide).
    for (auto const &nb : curved_blends()) {
        std::unique_ptr<open_vbl> s(nb.make());
        EXPECT_EQ(s->check(), 1) << nb.name;
    }
}

// Next to the five-sided blends' collapsed side the surface does not turn over: along rays in
// from that side, at depths from 1e-6 to 0.1, the normal by central differences of points keeps
// to the side of its neighbours along the ray and across rays, and the evaluated normal agrees
// with it.
TEST_F(VblSurfTest, NoTurnOverNextToTheCollapsedSide) {
    auto by_differences = [](VBL_SURF const &s, par_pos const &p, double h) {
        vector const a = at(s, par_pos(p.u + h, p.v)) - at(s, par_pos(p.u - h, p.v));
        vector const b = at(s, par_pos(p.u, p.v + h)) - at(s, par_pos(p.u, p.v - h));
        vector const c = a * b;
        return c / c.len();
    };
    for (open_vbl *(*make)() : {&five_sided, &five_sided_mismatched}) {
        std::unique_ptr<open_vbl> s(make());
        ASSERT_TRUE(s->boundary_degenerate(4));
        par_pos const a = s->vertex(3), b = s->vertex(4);
        par_vec const out(0.5 * (a.u + b.u), 0.5 * (a.v + b.v));
        int const rays = 400, depths = 60;
        std::vector<vector> last(depths + 1), here(depths + 1);
        for (int j = 1; j < rays; ++j) {
            double const f = j / (double)rays;
            par_pos const on(a.u + f * (b.u - a.u), a.v + f * (b.v - a.v));
            for (int k = 0; k <= depths; ++k) {
                double const d = 1e-6 * pow(10.0, 5.0 * k / depths);
                par_pos const p = on - d * out;
                here[(size_t)k] = by_differences(*s, p, d < 1e-5 ? d / 100 : 1e-7);
                vector d1[2];
                s->eval(p, NULL_REF, d1, nullptr);
                EXPECT_GT((d1[0] * d1[1]) % here[(size_t)k], 0.0) << f << " " << d;
                if (k > 0) {
                    EXPECT_GT(here[(size_t)k - 1] % here[(size_t)k], 0.0) << f << " " << d;
                }
                if (j > 1) {
                    EXPECT_GT(last[(size_t)k] % here[(size_t)k], 0.0) << f << " " << d;
                }
            }
            last.swap(here);
        }
    }
}

TEST_F(VblSurfTest, SettingAFilledSideReplacesIt) {
    std::unique_ptr<open_vbl> sq(flat_square());
    at(*sq, par_pos(0, 0));
    // Side 0 again, now from (1, 0, 0) to (1, 1, 0.5): the old side is deleted (the sanitizer
    // build sees a leak otherwise) and the set-up is made again.
    position const a(1, 0, 0), b(1, 1, 0.5);
    sq->set_geometry(0, straight(a, normalise(b - a)), 0.0, (b - a).len(), 1.0, 0);
    EXPECT_FALSE(sq->the_cache().bounds_done);
    sq->boundary(0)->set_l(1.0);
    expect_near(sq->boundary(0)->P(), b, 1e-12);
    expect_near(at(*sq, par_pos(1, 0)), position(1, 0.5, 0.25), 1e-9);
}

TEST_F(VblSurfTest, ErrorModuleIsRegistered) {
    int const code = surface_test::error_number("kernel/kerngeom/d3_vbl", "UNRECOGNIZED_BDY_GEOM");
    EXPECT_GT(code, 0);
    EXPECT_STREQ(find_err_mess(code), "Unrecognized type for BDY_GEOM read");
}

TEST_F(VblSurfTest, TransformMovesTheSidesAndSetsThemUpAgain) {
    std::unique_ptr<open_vbl> s(octant());
    position const before = at(*s, par_pos(0.2, 0.3));
    transf const t = translate_transf(vector(1, 2, 3));
    *s *= t;
    EXPECT_FALSE(s->the_cache().bounds_done);
    expect_near(at(*s, par_pos(0.2, 0.3)), before + vector(1, 2, 3), 1e-12);
}
