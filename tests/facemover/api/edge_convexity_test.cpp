/*
 * Checks how edges are classed as convex, concave, tangent or knife, from the bare arithmetic up
 * to edges in real bodies. The first tests feed normals, a direction and curvatures straight to
 * the rule, then pin the class predicates and the merging of two classes as tables. The later ones
 * build blocks, a hole, a fillet and single-edge faces and ask lop_calc_convexity through an edge,
 * through a coedge, or through a coedge with a TWEAK that supplies replacement surfaces. Expected
 * classes at the body level follow from the same sign rule the first tests fix.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

unit_vector const X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// The rule on normals, direction and curvatures: every branch, with the bounds of its tests.
TEST(ConvexityRule, EveryBranch) {
    // The sign of (na * nb) % d decides sharp edges: X * Y is Z, so walking along Z gives 1,
    // convex, and along -Z gives -1, concave. When that product vanishes, na % nb separates
    // tangent from knife, and k1 and k2 count only if curv is 1. Tangent rows go by the separate
    // signs, so 0.3 and -0.2 still inflect; knife rows go by the sum, with the sides swapped: 0.15
    // is concave, -0.05 convex.
    struct Case {
        char const *what;
        unit_vector na, nb, d;
        int curv;
        double k1, k2;
        LOP_EDGE_cvty expect;
    } const cases[] = {
        {"block edge: normals +x, +y along +z", X, Y, Z, 0, 0, 0, cvty_convex},
        {"the same walked the other way", X, Y, -Z, 0, 0, 0, cvty_concave},
        {"two planes at 180 degrees", Z, Z, X, 1, 0, 0, cvty_tangent},
        {"two planes folded back", Z, -Z, X, 1, 0, 0, cvty_knife},
        {"tangent, no curvatures given", Z, Z, X, 0, 0, 0, cvty_unknown},
        {"tangent k1 0.1 k2 0", Z, Z, X, 1, 0.1, 0, cvty_tangent_convex},
        {"tangent k1 -0.1 k2 0", Z, Z, X, 1, -0.1, 0, cvty_tangent_concave},
        {"tangent k1 0.1 k2 -0.2", Z, Z, X, 1, 0.1, -0.2, cvty_tangent_inflect},
        {"tangent k1 0.3 k2 -0.2: the sum does not matter", Z, Z, X, 1, 0.3, -0.2, cvty_tangent_inflect},
        {"knife k1 + k2 > 0", Z, -Z, X, 1, 0.1, 0.05, cvty_knife_concave},
        {"knife k1 + k2 < 0", Z, -Z, X, 1, -0.1, 0.05, cvty_knife_convex},
    };
    for (Case const &c : cases)
        EXPECT_EQ(lop_convexity_rule(c.na, c.nb, c.d, resnor, c.curv, c.k1, c.k2), c.expect) << c.what;
}

TEST(ConvexityRule, TheToleranceItselfIsSharp) {
    // Tilting the second normal towards x gives Z * nb a y component of 0.3 / sqrt(1.09), about
    // 0.287, which is t below.
    unit_vector const nb = normalise(vector(0.3, 0, 1));
    double const t = (Z * nb) % Y;
    ASSERT_GT(t, 0.0);
    // A product equal to the tolerance still counts as sharp, on both sides of zero.
    EXPECT_EQ(lop_convexity_rule(Z, nb, Y, t), cvty_convex);
    EXPECT_EQ(lop_convexity_rule(Z, nb, -Y, t), cvty_concave);
    // One floating-point step more and the same normals count as smooth; with no curvatures
    // passed, the answer is then unknown.
    EXPECT_EQ(lop_convexity_rule(Z, nb, Y, nextafter(t, 1.0)), cvty_unknown);
}

TEST(ConvexityPredicates, RangesOfValues) {
    //                         0  1  2  3  4  5  6  7  8  9
    int const concave[10] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0};
    // Each column is the numeric value of the enum, so reordering its members breaks these tables.
    // Convex and concave never overlap, every knife value is also tangent, and value 9 belongs to
    // no group.
    int const convex[10] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
    int const tangent[10] = {0, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    int const knife[10] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0};
    for (int v = 0; v < 10; ++v) {
        LOP_EDGE_cvty const c = static_cast<LOP_EDGE_cvty>(v);
        // The predicates must return exactly 0 or 1, since the result is compared as a number and
        // not as a truth value.
        EXPECT_EQ(lop_concave_convexity(c), concave[v]) << v;
        EXPECT_EQ(lop_convex_convexity(c), convex[v]) << v;
        EXPECT_EQ(lop_tangent_convexity(c), tangent[v]) << v;
        EXPECT_EQ(lop_knife_convexity(c), knife[v]) << v;
    }
}

// Classes on the same side merge to the sharp one if either is sharp, opposite sides give unknown,
// and unknown absorbs a tangent. A side merged with an inflection falls back to plain tangent.
TEST(ConvexityMerge, ClassesCombine) {
    struct Case {
        LOP_EDGE_cvty mine, other, expect;
    } const cases[] = {
        {cvty_convex, cvty_tangent_convex, cvty_convex},    {cvty_tangent_convex, cvty_convex, cvty_convex},
        {cvty_concave, cvty_convex, cvty_unknown},          {cvty_tangent_concave, cvty_tangent_inflect, cvty_tangent},
        {cvty_knife_concave, cvty_concave, cvty_concave},   {cvty_knife, cvty_convex, cvty_unknown},
        {cvty_knife_convex, cvty_tangent, cvty_convex},     {cvty_tangent_convex, cvty_tangent_convex, cvty_tangent_convex},
        {cvty_unknown, cvty_tangent, cvty_unknown},
    };
    for (Case const &c : cases)
        EXPECT_EQ(lop_merge_convexity(c.mine, c.other), c.expect) << c.mine << " with " << c.other;
}

using Convexity = FacemoverTest;

// Every block edge is sharp and convex, at its middle and at the start of each coedge.
TEST_F(Convexity, BlockEdgesAreConvex) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(3, 4, 5));
        for (EDGE *e : b.edges) {
            EXPECT_EQ(lop_calc_convexity(e, resnor), cvty_convex);
            EXPECT_EQ(lop_calc_convexity(e->coedge(), resnor), cvty_convex);
            // The partner runs the other way and also swaps the two normals, so both signs cancel:
            // (Y * X) % -Z is 1, just like (X * Y) % Z.
            EXPECT_EQ(lop_calc_convexity(e->coedge()->partner(), resnor), cvty_convex);
        }
    });
}

// The hole's circles: the material angle is 90 degrees, so convex, not concave; the fillet's
// springs are tangent and convex by the fillet's curvature; the block's other edges convex.
TEST_F(Convexity, HoleCirclesAndFilletSprings) {
    trial([] {
        obri_test::lop_body h = obri_test::make_holed_block_body(10, 8, 4, 5, 4, 2);
        // These indices rely on the order in which the helper lists its edges.
        for (int k : {12, 13}) {
            EXPECT_EQ(lop_calc_convexity(h.edges[k], resnor), cvty_convex) << k;
            EXPECT_EQ(lop_calc_convexity(h.edges[k]->coedge(), resnor), cvty_convex) << k;
        }
        obri_test::lop_body f = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *fillet = f.faces.back();
        int springs = 0;
        for (EDGE *e : f.edges) {
            // The edge's own coedge may lie on either side, so both faces have to be compared with
            // the fillet.
            bool const on_fillet = e->coedge()->loop()->face() == fillet || e->coedge()->partner()->loop()->face() == fillet;
            // The springs run along z, while the fillet's end arcs are level; those arcs match
            // neither branch below and go unchecked.
            bool const vertical = fabs(e->start()->geometry()->coords().z() - e->end()->geometry()->coords().z()) > 1;
            LOP_EDGE_cvty const c = lop_calc_convexity(e, resnor);
            if (on_fillet && vertical) {
                EXPECT_EQ(c, cvty_tangent_convex);
                EXPECT_EQ(lop_calc_convexity(e->coedge(), resnor), cvty_tangent_convex);
                ++springs;
            } else if (!on_fillet) {
                EXPECT_EQ(c, cvty_convex);
            }
        }
        // Without this count the test would pass even if no edge had reached the spring branch.
        EXPECT_EQ(springs, 2);
    });
}

// A face whose one loop is a single coedge on an edge without curve.
FACE *point_edge_face(SURFACE *s, int sense, EDGE *&e) {
    // One vertex serves as both ends, and the coedge is its own next and previous, which closes
    // the loop. No partner is set, so the surface is all there is to go by. The edge comes back
    // through e.
    VERTEX *v = new VERTEX(new APOINT(position(0, 0, 0)));
    e = new EDGE(v, v, nullptr, 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    return new FACE(new LOOP(c, nullptr), nullptr, s, sense);
}

TEST_F(Convexity, CurvelessEdgesByTheirSurface) {
    trial([] {
        // Reversing the face flips the normal, and so does a negative minor radius. Either one
        // alone turns the torus from convex to concave; both together cancel out, as in the last
        // row.
        struct Case {
            char const *what;
            SURFACE *s;
            int sense;
            LOP_EDGE_cvty expect;
        } const cases[] = {
            {"plane", new PLANE(position(0, 0, 0), Z), 0, cvty_tangent},
            {"cone", new CONE(position(0, 0, 0), Z, vector(1, 0, 0), 1.0, 0.6, 0.8), 0, cvty_tangent},
            {"forward ring torus", new TORUS(position(0, 0, 0), Z, 5, 1), 0, cvty_tangent_convex},
            {"reversed ring torus", new TORUS(position(0, 0, 0), Z, 5, 1), 1, cvty_tangent_concave},
            {"forward hollow torus", new TORUS(position(0, 0, 0), Z, 5, -1), 0, cvty_tangent_concave},
            {"reversed hollow torus", new TORUS(position(0, 0, 0), Z, 5, -1), 1, cvty_tangent_convex},
        };
        for (Case const &c : cases) {
            EDGE *e = nullptr;
            point_edge_face(c.s, c.sense, e);
            EXPECT_EQ(lop_calc_convexity(e, resnor), c.expect) << c.what;
        }
        // The apex of a real cone body.
        obri_test::round_body cone = obri_test::make_cone_body(2, 0, 3);
        EXPECT_EQ(lop_calc_convexity(cone.edges[1], resnor), cvty_tangent);
    });
}

// Without partner every overload is undecided, and the tweak form reads no partner's surface.
TEST_F(Convexity, NoPartnerIsUnknown) {
    trial([] {
        EDGE *e = nullptr;
        point_edge_face(new PLANE(position(0, 0, 0), Z), 0, e);
        // The cast picks the coedge overload, as a bare nullptr would fit the edge overload
        // equally well.
        EXPECT_EQ(lop_calc_convexity(static_cast<COEDGE *>(nullptr), resnor), cvty_unknown);
        // The edge overload calls this same kind of edge on a plane tangent, but the coedge
        // overload needs a partner.
        EXPECT_EQ(lop_calc_convexity(e->coedge(), resnor), cvty_unknown);
        // The tweak is null here, so the answer has to come without reading it.
        EXPECT_EQ(lop_calc_convexity(e->coedge(), static_cast<TWEAK *>(nullptr), resnor), cvty_unknown);
        VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *b = new VERTEX(new APOINT(position(1, 0, 0)));
        // This edge has a real curve, so the unknown results below come from the missing partner
        // and not from a missing curve.
        EDGE *line = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), X), 0);
        COEDGE *c = new COEDGE(line, 0, nullptr, nullptr);
        c->set_next(c);
        c->set_previous(c);
        new FACE(new LOOP(c, nullptr), nullptr, new PLANE(position(0, 0, 0), Z), 0);
        EXPECT_EQ(lop_calc_convexity(line, resnor), cvty_unknown);
        EXPECT_EQ(lop_calc_convexity(c, resnor), cvty_unknown);
        // With a real tweak the partner's surface is never asked for.
        obri_test::block_body blk = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        TWEAK t(1, &blk.faces[5], low, high, ok);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(lop_calc_convexity(c, &t, resnor), cvty_unknown);
        EXPECT_EQ(lop_calc_convexity(e->coedge(), &t, resnor), cvty_unknown);
    });
}

// The tweak form: an untouched block answers the block's convexity; a top face tweaked to a
// plane tilted past the side makes that edge concave.
TEST_F(Convexity, BetweenTheTweaksSurfaces) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *top = b.faces[5];
        // The corner numbers are bit masks: 1 is high x, 2 high y and 4 high z, so 5 and 7 are (2,
        // 0, 2) and (2, 2, 2).
        EDGE *e = obri_test::block_detail::edge_between(b, 4 | 1, 4 | 3);  // top edge along y at x = 2
        COEDGE *c = e->coedge();
        SURFACE *flat = new PLANE(position(0, 0, 2), Z);
        // The side keeps its normal X. The flat top gives (Z * X) % Y = 1, convex; this normal is
        // about (-0.98, 0, -0.196), and its product with X along Y is -0.196, concave.
        SURFACE *folded = new PLANE(position(0, 0, 2), normalise(vector(-1, 0, -0.2)));
        for (SURFACE *tool : {flat, folded}) {
            FACE *faces[1] = {top};
            SURFACE *tools[1] = {tool};
            int ok = 0;
            TWEAK t(1, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            LOP_EDGE_cvty const got = lop_calc_convexity(c, &t, resnor);
            EXPECT_EQ(got, tool == flat ? cvty_convex : cvty_concave);
        }
    });
}

}  // namespace
