#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/raytest/point_in_body.h"
#include "intersct/kerndata/raytest/ray_vertex_edge.h"
#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

class RayAtEdges : public CrossingsTest {};

// The ray from root towards P, with its hit on the entity at P.
struct aimed {
    ray r;
    hit h;
    aimed(position const &root, position const &P, ENTITY *e)
        : r(root, normalise(P - root), resabs, 1), h(e, hit_thru, (P - root).len(), cur_surf_unknown, nullptr) {}
};

// The coedge of the face's loop that ends at the vertex.
COEDGE *arriving(FACE *f, VERTEX *v) {
    COEDGE *c = f->loop()->start();
    for (int i = 0; i < 8; ++i, c = c->next())
        if (c->end() == v)
            return c;
    return nullptr;
}

TEST_F(RayAtEdges, BlockEdgesAndVertices) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    EDGE *x_edge = b.edges[0];  // (0, 0, 0) to (1, 0, 0)
    position const P(0.5, 0, 0);
    struct Case {
        char const *what;
        position root;
        point_body_containment want;
    } const edge_cases[] = {
        {"inside", position(0.5, 1, 1), point_body_inside},
        {"inside, steep", position(0.5, 0.1, 2), point_body_inside},
        {"outside, opposite", position(0.5, -1, -1), point_body_outside},
        {"outside, beside one face", position(0.5, -1, 1), point_body_outside},
        {"outside, beside the other", position(0.5, 1, -1), point_body_outside},
        {"in the plane of a face, on it", position(0.5, 1, 0), point_body_boundary},
        {"in the plane of a face, off it", position(0.5, -1, 0), point_body_outside},
        {"along the straight edge", position(-1, 0, 0), point_body_boundary},
    };
    for (Case const &c : edge_cases) {
        aimed const a(c.root, P, x_edge);
        EXPECT_EQ(ray_vs_edge(a.r, a.h, x_edge), c.want) << c.what;
    }
    VERTEX *origin = b.vertices[0];
    Case const vertex_cases[] = {
        {"inside", position(0.5, 0.5, 0.5), point_body_inside},
        {"inside, near a face", position(0.9, 0.05, 0.1), point_body_inside},
        {"outside, opposite", position(-1, -1, -1), point_body_outside},
        {"outside, beside an edge", position(-1, -1, 1), point_body_outside},
        {"outside, below a face", position(0.3, 0.4, -1), point_body_outside},
        {"in the tangent plane inside the corner", position(0.5, 0.5, 0), point_body_boundary},
        {"in the tangent plane outside the corner", position(-0.5, -0.5, 0), point_body_outside},
        {"on the line of an edge, beyond the vertex", position(-1, 0, 0), point_body_outside},
        {"arriving along a straight edge from inside", position(0, 0.7, 0), point_body_boundary},
    };
    for (Case const &c : vertex_cases) {
        aimed const a(c.root, position(0, 0, 0), origin);
        EXPECT_EQ(ray_vs_vertex(a.r, a.h, origin), c.want) << c.what;
    }
}

TEST_F(RayAtEdges, CircleEdgeOfACylinder) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1, 2); });
    EDGE *bottom = cyl.edges[0];
    struct Case {
        position root, P;
        point_body_containment want;
    } const cases[] = {
        {position(0, 0, 1), position(-1, 0, 0), point_body_inside},
        {position(0.2, 0.3, 0.1), position(0, -1, 0), point_body_inside},
        {position(-2, 0, -1), position(-1, 0, 0), point_body_outside},
        {position(-2, 0, 1), position(-1, 0, 0), point_body_outside},
        {position(0, 0, -1), position(0, 1, 0), point_body_outside},
    };
    for (Case const &c : cases) {
        aimed const a(c.root, c.P, bottom);
        EXPECT_EQ(ray_vs_edge(a.r, a.h, bottom), c.want);
    }
}

// A periodic edge curve whose parameter comes out a period away is brought into the range:
// a circle edge whose range starts at 2π has its points found at parameters in [0, 2π).
TEST_F(RayAtEdges, PeriodicParameterBroughtIntoRange) {
    obri_test::round_body cyl;
    in_board([&] {
        cyl = obri_test::make_cylinder_body(1, 2);
        EDGE *e = cyl.edges[0];
        e->set_param_range(interval(6.2831853071796, 2 * 6.2831853071796));
    });
    EDGE *bottom = cyl.edges[0];
    ASSERT_NEAR((double)bottom->start_param(), 6.2831853071796, 1e-12);
    aimed const in(position(0, 0, 1), position(-1, 0, 0), bottom);
    EXPECT_EQ(ray_vs_edge(in.r, in.h, bottom), point_body_inside);
    aimed const out(position(-2, 0, -1), position(-1, 0, 0), bottom);
    EXPECT_EQ(ray_vs_edge(out.r, out.h, bottom), point_body_outside);
}

TEST_F(RayAtEdges, AlongAFaceNormalAtAVertex) {
    obri_test::block_body b;
    obri_test::round_body cyl;
    in_board([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        cyl = obri_test::make_cylinder_body(1, 2);
    });
    // The block's bottom face at its corner: the angle is π/2, both edges straight.
    FACE *bottom = b.faces[4];
    COEDGE *c = arriving(bottom, b.vertices[0]);
    ASSERT_NE(c, nullptr);
    ray const up(position(0, 0, -1), unit_vector(0, 0, 1), resabs, 1);
    vertex_best best;
    EXPECT_EQ(ray_vs_vertex_face(up, position(0, 0, 0), c, best), 0);
    EXPECT_EQ(best.best_entity, bottom);
    EXPECT_EQ(best.best_ang, 1.5707963267949);
    EXPECT_EQ(best.best_cvtr, 0.0);
    EXPECT_NEAR(best.best_nr, -1.0, 1e-12);
    // The cylinder's side at its bottom vertex: the circle curves towards the axis, so along
    // the normal inwards the signed curvature is -1 and outwards +1.
    FACE *side = cyl.side;
    COEDGE *s = side->loop()->start();
    ASSERT_EQ(s->end(), cyl.vertices[0]);
    struct Case {
        position root;
        unit_vector d;
        double cvtr;
    } const cases[] = {
        {position(2, 0, 0), unit_vector(-1, 0, 0), 1.0},
        {position(0, 0, 0), unit_vector(1, 0, 0), -1.0},
    };
    for (Case const &k : cases) {
        ray const r(k.root, k.d, resabs, 1);
        vertex_best rb;
        EXPECT_EQ(ray_vs_vertex_face(r, position(1, 0, 0), s, rb), 0);
        EXPECT_EQ(rb.best_ang, 1.5707963267949);
        EXPECT_NEAR(rb.best_cvtr, k.cvtr, 1e-9);
    }
}

TEST_F(RayAtEdges, SignedCurvatures) {
    unit_vector const x(1, 0, 0);
    EXPECT_EQ(edge_s_cvtr(vector(-2, 0, 0), x), -2.0);
    EXPECT_EQ(edge_s_cvtr(vector(2, 0, 0), x), 2.0);
    EXPECT_EQ(edge_s_cvtr(vector(0, 3, 0), x), 3.0);
    EXPECT_EQ(edge_s_cvtr(vector(-1e-12, 1, 0), x), 1.0) << "within resnor of square";
}

// The note rule of the vertex test: nearer angle first, then the curvature by the ray's regime.
TEST_F(RayAtEdges, NoteRuleTable) {
    ENTITY *const A = reinterpret_cast<ENTITY *>(0x10);
    ENTITY *const B = reinterpret_cast<ENTITY *>(0x20);
    double const pi = 3.1415926535898;
    struct Case {
        char const *what;
        double ang0, cvtr0, ang1, cvtr1;
        ENTITY *want;
    } const cases[] = {
        {"nearer wins", 1.0, 0.0, 0.5, 0.0, B},
        {"farther loses", 0.5, 0.0, 1.0, 0.0, A},
        {"grazing tie: smaller |cvtr|", 0.0, -2.0, 0.0, 1.0, B},
        {"grazing tie: larger |cvtr| loses", 0.0, 1.0, 0.0, -2.0, A},
        {"opposed tie: larger |cvtr|", pi, 1.0, pi, -2.0, B},
        {"general tie: smaller signed cvtr", 1.0, 0.5, 1.0, -0.5, B},
        {"general tie: larger signed cvtr loses", 1.0, -0.5, 1.0, 0.5, A},
    };
    for (Case const &c : cases) {
        vertex_best b;
        b.note(A, c.ang0, 0.0, c.cvtr0);
        b.note(B, c.ang1, 0.0, c.cvtr1);
        EXPECT_EQ(b.best_entity, c.want) << c.what;
    }
}

// Two faces leaving an edge in the same direction: a plane and a cylinder tangent to it
// along the edge. Their angles agree, so the larger cross curvature decides; two planes agree
// in both, and the later face in the walk decides.
TEST_F(RayAtEdges, EqualAnglesAtAnEdge) {
    EDGE *edge = nullptr;
    COEDGE *ca = nullptr, *cb = nullptr;
    auto ring = [](EDGE *e, int sense, SURFACE *s, int face_sense) {
        COEDGE *c = new COEDGE(e, sense, nullptr, nullptr);
        c->set_next(c);
        c->set_previous(c);
        new FACE(new LOOP(c, nullptr), nullptr, s, face_sense);
        return c;
    };
    EDGE *twin = nullptr;
    COEDGE *ta = nullptr, *tb = nullptr;
    in_board([&] {
        VERTEX *v0 = new VERTEX(new APOINT(position(0, 0, -1)));
        VERTEX *v1 = new VERTEX(new APOINT(position(0, 0, 1)));
        edge = new EDGE(v0, v1, new STRAIGHT(position(0, 0, -1), unit_vector(0, 0, 1)), 0);
        // Both faces go from the edge along +x: the plane y = 0 with normal +y, forward; the
        // cylinder about (0, 1, z) of radius 1, reversed so that its inward direction is +x.
        ca = ring(edge, 0, new PLANE(position(0, 0, 0), unit_vector(0, 1, 0)), 0);
        cb = ring(edge, 1, new CONE(position(0, 1, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0), 0);
        VERTEX *w0 = new VERTEX(new APOINT(position(0, 0, -1)));
        VERTEX *w1 = new VERTEX(new APOINT(position(0, 0, 1)));
        twin = new EDGE(w0, w1, new STRAIGHT(position(0, 0, -1), unit_vector(0, 0, 1)), 0);
        ta = ring(twin, 0, new PLANE(position(0, 0, 0), unit_vector(0, 1, 0)), 0);
        tb = ring(twin, 0, new PLANE(position(0, 0, 0), unit_vector(0, 1, 0)), 0);
        tb->loop()->face()->set_sides(1);
        tb->loop()->face()->set_cont(0);
    });
    ASSERT_EQ(edge->coedge(), ca);
    // The cross curvatures (negated for the reversed coedge): the plane's 0 and the
    // cylinder's, whose sign decides which face wins.
    double const cross_b = -coedge_param_cross(cb, -0.0);
    point_body_containment const want = cross_b >= 0.0 ? point_body_outside : point_body_inside;
    EXPECT_GT(fabs(cross_b), 0.5);
    for (position const &root : {position(-1, 0.5, 0), position(-1, -0.5, 0.3), position(1, -1, 0)}) {
        aimed const a(root, position(0, 0, 0), edge);
        EXPECT_EQ(ray_vs_edge(a.r, a.h, edge), want);
        aimed const t(root, position(0, 0, 0), twin);
        EXPECT_EQ(ray_vs_edge(t.r, t.h, twin), point_body_outside) << "the later of two equal faces";
    }
    (void)ta;
}

// A degenerate edge at a vertex answers from its face: the apex of a cone.
TEST_F(RayAtEdges, DegenerateEdgeAtAVertex) {
    obri_test::round_body cone;
    in_board([&] { cone = obri_test::make_cone_body(1, 0, 2); });
    VERTEX *apex = cone.vertices[1];
    ASSERT_EQ(cone.edges[1]->geometry(), nullptr);
    struct Case {
        curve_surf_rel rel;
        point_body_containment want;
    } const cases[] = {
        {cur_surf_inside, point_body_inside},
        {cur_surf_outside, point_body_outside},
        {cur_surf_coincident, point_body_boundary},
    };
    for (Case const &c : cases) {
        ray const r(position(0, 0, 1), unit_vector(0, 0, 1), resabs, 1);
        hit const h(apex, hit_thru, 1.0, c.rel, nullptr);
        EXPECT_EQ(ray_vs_vertex(r, h, apex), c.want);
    }
    // Through the whole containment test.
    EXPECT_EQ(point_in_body(position(0, 0, 1.999), cone.body), point_body_inside);
    EXPECT_EQ(point_in_body(position(0, 0, 2), cone.body), point_body_boundary);
    EXPECT_EQ(point_in_body(position(0, 0, 2.001), cone.body), point_body_outside);
}

}  // namespace

namespace {

// A damaged partner ring shaped like a six (first -> second -> third -> second ...): the edge
// and vertex rules walk each coedge once and end.
TEST_F(RayAtEdges, DamagedPartnerRingsEnd) {
    obri_test::block_body b;
    COEDGE *first = nullptr, *second = nullptr, *third = nullptr;
    in_board([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        EDGE *e = b.edges[0];
        first = e->coedge();
        second = first->partner();
        third = new COEDGE(e, 0, nullptr, nullptr);
        first->set_partner(second);
        second->set_partner(third);
        third->set_partner(second);
    });
    EXPECT_EQ(reachable_partners(first), 3);
    int seen = 0;
    for (partner_walk w(first); !w.done(); w.advance())
        ++seen;
    EXPECT_EQ(seen, 3);
    aimed const a(position(0.5, 1, 1), position(0.5, 0, 0), b.edges[0]);
    EXPECT_EQ(ray_vs_edge(a.r, a.h, b.edges[0]), point_body_inside);
    aimed const v(position(0.5, 0.5, 0.5), position(0, 0, 0), b.vertices[0]);
    EXPECT_EQ(ray_vs_vertex(v.r, v.h, b.vertices[0]), point_body_inside);
    ENTITY_LIST edges;
    zk_q_edges_around_vertex(b.vertices[0], &edges);
    EXPECT_EQ(edges.count(), 3);
    // Mended before the modeller stops, so that the deletion walks a sound ring.
    in_board([&] {
        third->set_partner(first);
    });
}

}  // namespace
