/*
 * Checks the helpers that answer questions about edges and vertices, walk over faces, vertices and
 * bodies, intersect lines and remove an edge, using blocks, a holed block and small bodies linked
 * by hand. A scan returns 1 when it ran to its end and 0 when it was stopped. A scan that stops at
 * a bad edge also leaves a pending error, which the tests read with lop_pending_error and clear
 * with lop_init so that the next check sees only its own. topology_walk counts the body before and
 * after an edge is removed.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

unit_vector const X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// The midpoint of the common perpendicular by the closed form of the two feet.
position perpendicular_mid(position const &p1, unit_vector const &d1, position const &p2, unit_vector const &d2) {
    // s and t are the distances along the unit directions to the two feet, where the joining
    // segment is at right angles to both lines. For the x axis and the line through (0, 0, 1)
    // along (1, 1, 0), d and e are 0, so s = t = 0 and the result is (0, 0, 0.5). Parallel lines
    // make den 0 and must not be passed in.
    vector const w = p1 - p2;
    double const b = d1 % d2, d = d1 % w, e = d2 % w, den = 1 - b * b;
    double const s = (b * e - d) / den, t = (e - b * d) / den;
    position const f1 = p1 + s * d1, f2 = p2 + t * d2;
    return f1 + 0.5 * (f2 - f1);
}

TEST(LopIntLines, MeetingPointsAndParallels) {
    position out;
    // A return of 0 says that the lines are parallel, but the output is still set, to the midpoint
    // of the two given points: (0, 0, 0) and (2, 4, 6) give (1, 2, 3). Opposite directions count
    // as parallel too.
    EXPECT_EQ(lop_int_lines(position(0, 0, 0), X, position(2, 4, 6), X, out), 0);
    EXPECT_LT((out - position(1, 2, 3)).len(), 1e-12) << "parallel: the midpoint";
    EXPECT_EQ(lop_int_lines(position(0, 0, 0), X, position(2, 4, 6), -X, out), 0);
    EXPECT_LT((out - position(1, 2, 3)).len(), 1e-12);
    // Crossing lines meet where both pass.
    EXPECT_EQ(lop_int_lines(position(0, 0, 0), X, position(3, -2, 0), normalise(vector(1, 2, 0)), out), 1);
    // From (3, -2, 0) one step of (1, 2, 0) reaches (4, 0, 0), which is on the x axis.
    EXPECT_LT((out - position(4, 0, 0)).len(), 1e-9);
    // Skew lines at angles other than 90 degrees: |n| < 1, so b is not their distance.
    struct Case {
        position p1;
        unit_vector d1;
        position p2;
        unit_vector d2;
    } const cases[] = {
        {position(0, 0, 0), X, position(0, 0, 1), normalise(vector(1, 1, 0))},
        {position(1, 2, 3), normalise(vector(1, 0.2, 0)), position(-1, 0, 5), normalise(vector(1, 0.5, 0.3))},
        {position(0, 0, 0), normalise(vector(2, 1, 1)), position(3, -1, 2), normalise(vector(1, 3, -1))},
    };
    for (Case const &c : cases) {
        // Skew lines also return 1, although neither line passes through the point; a caller that
        // needs a true meeting has to measure the distance itself.
        ASSERT_EQ(lop_int_lines(c.p1, c.d1, c.p2, c.d2, out), 1);
        EXPECT_LT((out - perpendicular_mid(c.p1, c.d1, c.p2, c.d2)).len(), 1e-9);
    }
}

using LopBox = FacemoverTest;

// The high corner may fall below the low one by rounding: half of resabs passes and twice resabs
// fails. Each axis has a failing row of its own, so a check that skips one axis is noticed.
TEST_F(LopBox, HighBelowLowByMoreThanResabs) {
    struct Case {
        position low, high;
        int fails;
    } const cases[] = {
        {position(0, 0, 0), position(0, 0, 0), 0},
        {position(0, 0, 0), position(1, 1, 1), 0},
        {position(1, 0, 0), position(1 - 0.5 * resabs, 1, 1), 0},
        {position(1, 0, 0), position(1 - 2 * resabs, 1, 1), 1},
        {position(0, 1, 0), position(1, 1 - 2 * resabs, 1), 1},
        {position(0, 0, 1), position(1, 1, 1 - 2 * resabs), 1},
        {position(0, 0, 0), position(-1, -1, -1), 1},
    };
    // lop_check_box reports by raising an error, not by a return value; trapped turns that into
    // the error code, or 0 when nothing was raised.
    for (Case const &c : cases)
        EXPECT_EQ(obri_test::trapped([&] { lop_check_box(c.low, c.high); }), c.fails ? lop_code("LOP_BAD_BOX") : 0);
}

using LopTopology = FacemoverTest;

// A point coedge (an isolated vertex) put into a face as a loop of its own.
COEDGE *add_isolated_vertex(FACE *f, position const &p) {
    // The edge has one vertex at both ends and no curve, and its coedge is linked to itself, so a
    // walk round the loop ends after one step.
    VERTEX *v = new VERTEX(new APOINT(p));
    EDGE *e = new EDGE(v, v, nullptr, 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    LOOP *l = new LOOP(c, nullptr);
    // The new loop goes to the end of the chain, so the first loop of the face stays the same. The
    // face must already have a loop.
    LOOP *last = f->loop();
    while (last->next())
        last = last->next();
    last->set_next(l);
    l->set_face(f);
    return c;
}

// Needs a coedge whose loop already belongs to a face.
FACE *face_of(COEDGE *c) { return c->loop()->face(); }

// The predicates as one table over the block, the holed block and a face with an isolated
// vertex.
TEST_F(LopTopology, PredicatesOverThreeBodies) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        COEDGE *block = b.edges[0]->coedge();
        obri_test::lop_body h = obri_test::make_holed_block_body(10, 8, 4, 5, 4, 2);
        COEDGE *circle = h.edges[13]->coedge();
        COEDGE *point = add_isolated_vertex(b.faces[5], position(1, 1, 2));
        // The lateral test needs a face on neither side of edge 0, so faces[4] is taken when
        // faces[5] borders that edge.
        FACE *elsewhere = b.faces[5] == face_of(block) || b.faces[5] == face_of(block->partner()) ? b.faces[4]
                                                                                                  : b.faces[5];
        // The predicates run while the table is being filled, so the bodies and the added vertex
        // have to be complete by now. The point coedge has one vertex at both ends and no partner,
        // yet it must count as neither closed nor free.
        struct Case {
            char const *what;
            int got, expect;
        } const cases[] = {
            {"block isolated_vertex", isolated_vertex(block), 0},
            {"block free_edge", free_edge(block), 0},
            {"block non_manifold_edge", non_manifold_edge(block), 0},
            {"block lateral to another face", lop_lateral_edge(block, elsewhere), 1},
            {"block lateral to its own face", lop_lateral_edge(block, face_of(block)), 0},
            {"block lateral to its partner's face", lop_lateral_edge(block, face_of(block->partner())), 0},
            {"block closed_edge", closed_edge(block), 0},
            {"block simple_closed_edge", simple_closed_edge(block), 0},
            {"block prop_edge", prop_edge(block), 0},
            {"block three_edge_vertex", three_edge_vertex(block), 1},
            {"block cross_edge (no blends)", cross_edge(block), 0},
            {"block simple_prop", simple_prop(b.vertices[0]), 0},
            {"circle isolated_vertex", isolated_vertex(circle), 0},
            {"circle free_edge", free_edge(circle), 0},
            {"circle closed_edge", closed_edge(circle), 1},
            {"circle simple_closed_edge", simple_closed_edge(circle), 1},
            {"circle prop_edge", prop_edge(circle), 0},
            {"circle three_edge_vertex", three_edge_vertex(circle), 0},
            {"circle lateral to a side face", lop_lateral_edge(circle, h.faces[2]), 1},
            {"circle indeterminate", lop_indeterminate_vertex(circle), 0},
            {"point isolated_vertex", isolated_vertex(point), 1},
            {"point free_edge", free_edge(point), 0},
            {"point non_manifold_edge", non_manifold_edge(point), 0},
            {"point closed_edge", closed_edge(point), 0},
            {"point simple_closed_edge", simple_closed_edge(point), 0},
            {"point lateral", lop_lateral_edge(point, b.faces[0]), 0},
            {"point indeterminate", lop_indeterminate_vertex(point), 0},
        };
        for (Case const &c : cases)
            EXPECT_EQ(c.got, c.expect) << c.what;
    });
}

// A coedge on a free edge, a third coedge on a manifold edge, an isolated vertex's point
// coedge on a vertex with more edges: every scan stops with its pending error.
TEST_F(LopTopology, ScansStopAtFreeAndNonManifoldEdges) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        int visits = 0;
        // Returning 1 tells the scan to go on; the counter travels through the untyped pointer.
        auto count = [](COEDGE *, int, void *d) {
            ++*static_cast<int *>(d);
            return 1;
        };
        EXPECT_EQ(scan_face_array_coedge(6, b.faces, count, &visits), 1);
        // Six faces with four coedges each; an edge is met once from either side.
        EXPECT_EQ(visits, 24);
        EXPECT_EQ(lop_error_set(), 0);
        for (VERTEX *v : b.vertices)
            EXPECT_EQ(number_of_edges_on_vertex(v), 3);
        // A third coedge on edge 0, in a loop of its own on a face of its own.
        EDGE *e = b.edges[0];
        // It gets a ring, a loop and a face of its own so that the later scans can also reach it
        // from its own side.
        COEDGE *third = new COEDGE(e, 0, nullptr, nullptr);
        third->set_next(third);
        third->set_previous(third);
        new FACE(new LOOP(third, nullptr), nullptr, new PLANE(position(0, 0, 0), Z), 0);
        EXPECT_EQ(non_manifold_edge(e->coedge()), 1);
        EXPECT_EQ(scan_face_array_coedge(6, b.faces, count, &visits), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NON_MANIFOLD"));
        // Without this the error of the first scan would still be pending and would satisfy the
        // next check.
        lop_init();
        auto arrive = [](COEDGE *, void *) { return 1; };
        EXPECT_EQ(scan_vertex_coedge(e->start(), arrive, nullptr), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NON_MANIFOLD"));
        lop_init();
        // The same edge entered from the third coedge's face: a scan of that single face has to
        // find the fault as well.
        FACE *lone[1] = {face_of(third)};
        EXPECT_EQ(scan_face_array_coedge(1, lone, count, &visits), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NON_MANIFOLD"));
        lop_init();
    });
    trial([] {
        // One square face alone: every edge free.
        VERTEX *v[4];
        position const p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
        for (int k = 0; k < 4; ++k)
            v[k] = new VERTEX(new APOINT(p[k]));
        COEDGE *first = nullptr, *last = nullptr;
        for (int k = 0; k < 4; ++k) {
            EDGE *e = new EDGE(v[k], v[(k + 1) % 4], new STRAIGHT(p[k], normalise(p[(k + 1) % 4] - p[k])), 0);
            // Each coedge is given the one before it, and the last is also given the first as its
            // next, which closes the ring: for k = 3 the previous is coedge 2 and the next is
            // coedge 0.
            last = new COEDGE(e, 0, last, k == 3 ? first : nullptr);
            if (k == 0)
                first = last;
        }
        FACE *f = new FACE(new LOOP(first, nullptr), nullptr, new PLANE(p[0], Z), 0);
        EXPECT_EQ(free_edge(first), 1);
        FACE *faces[1] = {f};
        int visits = 0;
        EXPECT_EQ(scan_face_array_coedge(
                      1, faces, [](COEDGE *, int, void *d) { return ++*static_cast<int *>(d), 1; }, &visits),
                  0);
        // The edge is tested before the visitor is called, so not even the first coedge is handed
        // over.
        EXPECT_EQ(visits, 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_FREE_EDGE"));
        lop_init();
    });
}

// A vertex whose first edge has no coedge ending there: nothing is visited.
TEST_F(LopTopology, AVertexWithoutArrivingCoedge) {
    trial([] {
        VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *b = new VERTEX(new APOINT(position(1, 0, 0)));
        EDGE *e = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), X), 0);
        // The only coedge runs from a to b and so arrives at b. A scan round a finds nothing to
        // visit, which counts as a finished scan: it returns 1 with no error.
        COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
        c->set_next(c);
        c->set_previous(c);
        new LOOP(c, nullptr);
        int visits = 0;
        EXPECT_EQ(scan_vertex_coedge(
                      a, [](COEDGE *, void *d) { return ++*static_cast<int *>(d), 1; }, &visits),
                  1);
        EXPECT_EQ(visits, 0);
        EXPECT_EQ(number_of_edges_on_vertex(a), 0);
        EXPECT_EQ(lop_error_set(), 0);
    });
}

TEST_F(LopTopology, ScanBodyFaceStopsWhenTold) {
    trial([] {
        obri_test::lop_body h = obri_test::make_holed_block_body(10, 8, 4, 5, 4, 2);
        std::vector<FACE *> seen;
        EXPECT_EQ(scan_body_face(
                      h.body, [](FACE *f, void *d) { return static_cast<std::vector<FACE *> *>(d)->push_back(f), 1; },
                      &seen),
                  1);
        // Compares the faces themselves in sequence, so a face that is skipped, repeated or out of
        // order fails.
        EXPECT_EQ(seen, h.faces);
        // The visitor counts 3, 2, 1, 0 and refuses on its third call. A final value of 0, not
        // below, shows that no further face was visited after the refusal.
        int left = 3;
        EXPECT_EQ(scan_body_face(h.body, [](FACE *, void *d) { return --*static_cast<int *>(d) > 0 ? 1 : 0; }, &left),
                  0);
        EXPECT_EQ(left, 0);
    });
}

// Two discs on one circle split in two edges that share one curve.
struct lens {
    FACE *top, *bottom;
    COEDGE *top_c[2];
};
lens make_lens() {
    VERTEX *v0 = new VERTEX(new APOINT(position(1, 0, 0)));
    VERTEX *v1 = new VERTEX(new APOINT(position(-1, 0, 0)));
    CURVE *circle = new ELLIPSE(position(0, 0, 0), Z, vector(1, 0, 0), 1.0);
    EDGE *e1 = new EDGE(v0, v1, circle, 0);
    EDGE *e2 = new EDGE(v1, v0, circle, 0);
    // a and b form the top ring and c and d the bottom one; naming one coedge as both previous and
    // next closes a ring of two. The partners are not set by hand: a second coedge on the same
    // edge is linked when it is made.
    COEDGE *a = new COEDGE(e1, 0, nullptr, nullptr);
    COEDGE *b = new COEDGE(e2, 0, a, a);
    COEDGE *c = new COEDGE(e2, 1, nullptr, nullptr);
    COEDGE *d = new COEDGE(e1, 1, c, c);
    lens l;
    l.top = new FACE(new LOOP(a, nullptr), nullptr, new PLANE(position(0, 0, 0), Z), 0);
    l.bottom = new FACE(new LOOP(c, nullptr), nullptr, new PLANE(position(0, 0, 0), -Z), 0);
    l.top_c[0] = a;
    l.top_c[1] = b;
    (void)d;
    return l;
}

TEST_F(LopTopology, IndeterminateVertices) {
    trial([] {
        lens l = make_lens();
        // Checked first because the links between partners come from the constructors and the
        // predicate is meant to be tried on a properly joined vertex.
        ASSERT_EQ(l.top_c[0]->partner()->partner(), l.top_c[0]);
        EXPECT_EQ(lop_indeterminate_vertex(l.top_c[0]), 1) << "two edges on one curve";
        EXPECT_EQ(lop_indeterminate_vertex(l.top_c[1]), 1);
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        for (EDGE *e : b.edges)
            EXPECT_EQ(lop_indeterminate_vertex(e->coedge()), 0) << "three edges";
    });
    trial([] {
        // Two edges on equal circles, one of them reversed: the same curve in either direction.
        VERTEX *v0 = new VERTEX(new APOINT(position(1, 0, 0)));
        VERTEX *v1 = new VERTEX(new APOINT(position(-1, 0, 0)));
        EDGE *e1 = new EDGE(v0, v1, new ELLIPSE(position(0, 0, 0), Z, vector(1, 0, 0), 1.0), 0);
        // A circle about -Z runs clockwise, and sense 1 turns the edge back, so it covers the
        // lower half from (-1, 0, 0) to (1, 0, 0). Here the curves are two objects, so comparing
        // pointers would not find them equal.
        EDGE *e2 = new EDGE(v1, v0, new ELLIPSE(position(0, 0, 0), -Z, vector(1, 0, 0), 1.0), 1);
        COEDGE *a = new COEDGE(e1, 0, nullptr, nullptr);
        COEDGE *b = new COEDGE(e2, 0, a, a);
        COEDGE *c = new COEDGE(e2, 1, nullptr, nullptr);
        new COEDGE(e1, 1, c, c);
        new FACE(new LOOP(a, nullptr), nullptr, new PLANE(position(0, 0, 0), Z), 0);
        new FACE(new LOOP(c, nullptr), nullptr, new PLANE(position(0, 0, 0), -Z), 0);
        EXPECT_EQ(lop_indeterminate_vertex(b), 1);
    });
}

// A simple closed edge (the hole's circle): nothing happens.
TEST_F(LopTopology, KevOnASimpleClosedEdgeDeletesNothing) {
    trial([] {
        obri_test::lop_body h = obri_test::make_holed_block_body(10, 8, 4, 5, 4, 2);
        // Besides the counts, the walk keeps the entities in the order met, which shows an
        // exchange that leaves the counts unchanged.
        obri_test::topology_walk before(h.body);
        EXPECT_EQ(lop_kev(h.edges[13]->coedge()), 0);
        obri_test::topology_walk after(h.body);
        EXPECT_EQ(after.edges, before.edges);
        EXPECT_EQ(after.vertices, before.vertices);
        EXPECT_EQ(after.coedges, before.coedges);
        EXPECT_EQ(after.order, before.order);
        EXPECT_EQ(lop_error_set(), 0);
    });
}

// A block edge killed: its end vertex merges into its start, its two faces lose a side each.
TEST_F(LopTopology, KevOfABlockEdgeMergesItsVertices) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = b.edges[0];
        COEDGE *c = e->coedge();
        // Read before the edge is removed. Afterwards e and ve serve only for comparing addresses
        // and must not be followed.
        VERTEX *vs = c->start(), *ve = c->end();
        FACE *f1 = face_of(c), *f2 = face_of(c->partner());
        EXPECT_EQ(lop_kev(c), 1);
        obri_test::topology_walk w(b.body);
        EXPECT_TRUE(w.faults.empty());
        // A block has 12 edges, 8 vertices and 24 coedges; the removal takes one edge, one vertex
        // and the edge's two coedges.
        EXPECT_EQ(w.edges, 11);
        EXPECT_EQ(w.vertices, 7);
        EXPECT_EQ(w.coedges, 22);
        for (FACE *f : {f1, f2}) {
            int n = 0;
            COEDGE *k = f->loop()->start();
            do {
                EXPECT_NE(k->edge(), e);
                EXPECT_EQ(k->end(), k->next()->start()) << "the ring joins up at the merged vertex";
                ++n;
                k = k->next();
            } while (k != f->loop()->start());
            EXPECT_EQ(n, 3) << "a triangle now";
        }
        // No remaining edge may still name the vertex that was merged away, including those on
        // faces the removed edge did not border.
        for (ENTITY *x : w.order)
            if (is_EDGE(x)) {
                EDGE *ed = static_cast<EDGE *>(x);
                EXPECT_NE(ed->start(), ve);
                EXPECT_NE(ed->end(), ve);
            }
        EXPECT_NE(vs->edge(), e) << "the start vertex names a live edge";
        // Each end had three edges. The removed one was common to both, which leaves 3 + 3 - 2 =
        // 4.
        EXPECT_EQ(number_of_edges_on_vertex(vs), 4);
        EXPECT_EQ(lop_error_set(), 0);
    });
}

// A spur edge in a loop of its own on the block's top face (a plane): killing it empties the
// loop, which goes all the same, with "not yet implemented" pending; the driver's lop_term
// then fails the operation and the frame puts the body back.
outcome kev_driver(COEDGE *c, int &got) {
    API_BEGIN
        lop_init();
        // Stored through the reference before lop_term can raise the pending error, so the caller
        // sees the return value even when the operation fails.
        got = lop_kev(c);
        lop_term();
    API_END
    return result;
}

TEST_F(LopTopology, KevEmptyingALoopFailsTheOperationAndIsRolledBack) {
    // A failed outermost board is rolled back as it closes.
    option_header *immediate = find_option("bb_immediate_close");
    // The pushed value is taken off again at the end of the test.
    immediate->push(1);
    obri_test::block_body b;
    COEDGE *spur = nullptr;
    // The body is built in a board of its own, which is closed before the driver runs; undoing the
    // failed operation then takes back only the removal and not the block.
    obri_test::in_board([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        VERTEX *s1 = new VERTEX(new APOINT(position(0.5, 1, 2)));
        VERTEX *s2 = new VERTEX(new APOINT(position(1.5, 1, 2)));
        EDGE *e = new EDGE(s1, s2, new STRAIGHT(position(0.5, 1, 2), X), 0);
        spur = new COEDGE(e, 0, nullptr, nullptr);
        // Both coedges of the spur follow each other in one loop, so the top face lies on both
        // sides of the edge and removing it leaves that loop with nothing.
        new COEDGE(e, 1, spur, spur);
        LOOP *l = new LOOP(spur, nullptr);
        b.faces[5]->loop()->set_next(l);
        l->set_face(b.faces[5]);
    });
    obri_test::topology_walk before(b.body);
    // Six loops of the block and the one holding the spur.
    ASSERT_EQ(before.loops, 7);
    // Starts at a value that is neither 0 nor 1, so the 0 checked below must have come from
    // lop_kev.
    int got = -1;
    outcome const o = kev_driver(spur, got);
    EXPECT_EQ(got, 0);
    // A 0 from lop_kev can also mean that there was nothing to do, as with the closed circle; here
    // it is the error number that shows the failure.
    EXPECT_EQ(o.error_number(), lop_code("LOP_NOT_IMPLEMENTED"));
    obri_test::topology_walk after(b.body);
    EXPECT_EQ(after.loops, 7);
    EXPECT_EQ(after.edges, before.edges);
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.coedges, before.coedges);
    EXPECT_TRUE(after.faults.empty());
    EXPECT_EQ(spur->next()->partner(), spur) << "the spur's coedges linked again";
    lop_init();
    // The body was made outside trial, so the test has to remove it itself, in a board like the
    // one it was built in.
    obri_test::in_board([&] { obri_test::lose_body_tree(b.body); });
    immediate->pop();
}

}  // namespace
