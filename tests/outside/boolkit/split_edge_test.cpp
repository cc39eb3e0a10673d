/*
 * Cuts edges with zk_split_edge_at_vertex and checks the topology and geometry that come back.
 * Each test builds a small body inside boolkit_test::trial (an open wire, a block or a curveless
 * point), makes a vertex and passes both to the split. The new coedges arrive in an ENTITY_LIST,
 * and from them the tests reach the new edge and walk the neighbours. The refusal tests run the
 * call through boolkit_test::raised, compare the error and then check that the wire is as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/outside/boolkit/boolkit_test_support.h"
#include "tests/support/block_body.h"

namespace {

using boolkit_test::BoolkitTest;
using boolkit_test::vertex_pos;

// A wire body of one straight edge from (0,0,0) to (4,0,0), its curve running along +x
// (curve_sense 0) or along -x (1), its coedge running with the edge (coedge_sense 0) or not.
struct one_edge_wire {
    BODY *body;
    EDGE *edge;
    COEDGE *coedge;
};

// With curve_sense 1 the line's direction and the edge's sense are both reversed, so the edge
// still runs from x = 0 to x = 4. The space position is therefore the same in all four
// combinations, and only the parametrisation and the coedge direction differ.
one_edge_wire make_wire(int curve_sense, int coedge_sense) {
    auto *a = new VERTEX(new APOINT(position(0, 0, 0)));
    auto *b = new VERTEX(new APOINT(position(4, 0, 0)));
    auto *line = new STRAIGHT(position(0, 0, 0), unit_vector(curve_sense ? -1 : 1, 0, 0));
    auto *e = new EDGE(a, b, line, curve_sense);
    // Both vertices must know the edge, as body_faults inspects the finished body later.
    a->add_edge(e);
    b->add_edge(e);
    auto *c = new COEDGE(e, coedge_sense, nullptr, nullptr);
    // The lone coedge is its own next and previous. In an open wire that marks a chain end, and
    // the table test expects the outer ends to keep this form after the split.
    c->set_next(c);
    c->set_previous(c);
    auto *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return {new BODY(w), e, c};
}

// The points the edge passes at the ends of its range.
position at(EDGE *e, double t) { return e->geometry()->equation().eval_position(e->sense() ? -t : t); }

struct wire_split_case {
    int curve_sense, coedge_sense;
};

TEST_F(BoolkitTest, SplitWireEdgeTable) {
    // The curve sense affects parameters and the coedge sense affects chain order, so the four
    // pairs test the two independently.
    wire_split_case const cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (auto const &k : cases) {
        SCOPED_TRACE(testing::Message() << "curve sense " << k.curve_sense << ", coedge sense " << k.coedge_sense);
        boolkit_test::trial([&] {
            one_edge_wire w = make_wire(k.curve_sense, k.coedge_sense);
            auto *v = new VERTEX(new APOINT(position(1, 0, 0)));
            ENTITY_LIST made;
            zk_split_edge_at_vertex(w.edge, v, made);
            // One coedge lies on the edge, so one new coedge is reported. The assertion also
            // guards the access to made[0].
            ASSERT_EQ(made.iteration_count(), 1);
            auto *nc = static_cast<COEDGE *>(made[0]);
            EDGE *ne = nc->edge();
            ASSERT_NE(ne, w.edge);
            // The edge keeps its start: [0, 1] in space, the new edge [1, 4].
            EXPECT_EQ(w.edge->end(), v);
            EXPECT_EQ(ne->start(), v);
            EXPECT_LE((vertex_pos(w.edge->start()) - position(0, 0, 0)).len(), resabs);
            EXPECT_LE((vertex_pos(ne->end()) - position(4, 0, 0)).len(), resabs);
            // The vertices could be right while the parameter ranges are stale, so the ends are
            // also evaluated on the curve. The cut at x = 1 must end one range and start the
            // other.
            EXPECT_LE((at(w.edge, w.edge->start_param()) - position(0, 0, 0)).len(), resabs);
            EXPECT_LE((at(w.edge, w.edge->end_param()) - position(1, 0, 0)).len(), resabs);
            EXPECT_LE((at(ne, ne->start_param()) - position(1, 0, 0)).len(), resabs);
            EXPECT_LE((at(ne, ne->end_param()) - position(4, 0, 0)).len(), resabs);
            // Both edges share one curve entity. Their ranges tell them apart, which is why the
            // senses must agree too.
            EXPECT_EQ(ne->geometry(), w.edge->geometry());
            EXPECT_EQ(ne->sense(), w.edge->sense());
            EXPECT_EQ(nc->sense(), w.coedge->sense());
            EXPECT_EQ(nc->wire(), w.coedge->wire());
            // The rule is the edge's: with it, the new coedge follows; against it, precedes.
            if (k.coedge_sense == 0) {
                EXPECT_EQ(w.coedge->next(), nc);
                EXPECT_EQ(nc->previous(), w.coedge);
                EXPECT_EQ(nc->next(), nc);
                EXPECT_EQ(w.coedge->previous(), w.coedge);
            } else {
                // Here the coedge ran from x = 4 to x = 0. The new one covers 4 to 1 and the old
                // one 1 to 0, so the new one comes first and the outer ends still point to
                // themselves.
                EXPECT_EQ(w.coedge->previous(), nc);
                EXPECT_EQ(nc->next(), w.coedge);
                EXPECT_EQ(nc->previous(), nc);
                EXPECT_EQ(w.coedge->next(), w.coedge);
            }
            // The chain is continuous: each coedge ends where the next starts.
            COEDGE *first = k.coedge_sense == 0 ? w.coedge : nc;
            EXPECT_EQ(first->end(), first->next()->start());
            EXPECT_EQ(boolkit_test::body_faults(w.body), "");
        });
    }
}

// On a solid the edge has two partner coedges in two loops, so one cut must insert a coedge in
// each loop and pair the two new ones with each other.
TEST_F(BoolkitTest, SplitBlockEdgePairsTheNewCoedgesInBothLoops) {
    boolkit_test::trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        EDGE *e = b.edges[8];  // along z from vertex 0
        // Both old coedges are fetched before the split, since the partner and loop checks below
        // compare against them.
        COEDGE *c1 = e->coedge(), *c2 = c1->partner();
        auto *v = new VERTEX(new APOINT(position(0, 0, 5)));
        ENTITY_LIST made;
        zk_split_edge_at_vertex(e, v, made);
        ASSERT_EQ(made.iteration_count(), 2);
        auto *n1 = static_cast<COEDGE *>(made[0]);
        EDGE *ne = n1->edge();
        EXPECT_EQ(n1->loop(), c1->loop());
        COEDGE *n2 = n1->partner();
        ASSERT_NE(n2, nullptr);
        EXPECT_EQ(n2->partner(), n1);
        EXPECT_EQ(n2->loop(), c2->loop());
        // Partners on one edge run in opposite directions, and so must the new pair.
        EXPECT_NE(n1->sense(), n2->sense());
        for (COEDGE *c : {c1, c2}) {
            std::vector<COEDGE *> ring;
            // The bound of 10 ends the walk if the links never return to the start. A block face
            // has four edges, so a correct loop counts five after the cut.
            for (COEDGE *x = c->loop()->start(); ring.size() < 10; x = x->next()) {
                ring.push_back(x);
                EXPECT_EQ(x->end(), x->next()->start());
                if (x->next() == c->loop()->start())
                    break;
            }
            EXPECT_EQ(ring.size(), 5u);
        }
        // The old edge keeps z from 0 to 5, leaving the new edge to end at the far corner.
        EXPECT_LE((vertex_pos(ne->end()) - position(0, 0, 10)).len(), resabs);
        EXPECT_EQ(boolkit_test::body_faults(b.body), "");
    });
}

TEST_F(BoolkitTest, SplitAtAVertexOffTheEdgeIsRefusedUnchanged) {
    // The first point is beside the edge by ten times the tolerance. The other two lie on the line
    // but past its ends, so a distance test against the unbounded line would miss them.
    position const off[] = {position(1, 10 * resabs, 0), position(5, 0, 0), position(-1, 0, 0)};
    for (position const &p : off) {
        SCOPED_TRACE(testing::Message() << p.x() << " " << p.y());
        boolkit_test::trial([&] {
            one_edge_wire w = make_wire(0, 0);
            auto *v = new VERTEX(new APOINT(p));
            ENTITY_LIST made;
            int const err = boolkit_test::raised([&] { zk_split_edge_at_vertex(w.edge, v, made); });
            EXPECT_EQ(err, boolkit_test::boolkit_error("BOOL_VERTEX_OFF_EDGE"));
            // An untouched list, a coedge still linked to itself and the old end vertex show that
            // the refusal came before any change.
            EXPECT_EQ(made.iteration_count(), 0);
            EXPECT_EQ(w.coedge->next(), w.coedge);
            EXPECT_LE((vertex_pos(w.edge->end()) - position(4, 0, 0)).len(), resabs);
        });
    }
}

TEST_F(BoolkitTest, SplitAcceptsTheNullList) {
    boolkit_test::trial([] {
        one_edge_wire w = make_wire(0, 0);
        auto *v = new VERTEX(new APOINT(position(2, 0, 0)));
        zk_split_edge_at_vertex(w.edge, v, NULL_REF);
        // With no list to read, the changed next link shows that a coedge was inserted.
        EXPECT_NE(w.coedge->next(), w.coedge);
        EXPECT_EQ(w.edge->end(), v);
    });
}

// A point: one coedge of a wire on an edge without curve from a vertex at (1, 2, 3) to itself
// (a section shrunk to a point), or, with `apart`, to a second vertex one unit away.
one_edge_wire make_point(bool apart = false) {
    auto *a = new VERTEX(new APOINT(position(1, 2, 3)));
    VERTEX *b = apart ? new VERTEX(new APOINT(position(2, 2, 3))) : a;
    auto *e = new EDGE(a, b, nullptr, 0);
    // When start and end are one vertex, the edge is registered there once.
    a->add_edge(e);
    if (b != a)
        b->add_edge(e);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    auto *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return {new BODY(w), e, c};
}

// Cut at a vertex lying at the point, a point makes two coincident points in a ring of two
// coedges, the new one after the old; cut again, three.
TEST_F(BoolkitTest, SplitAPointMakesCoincidentPoints) {
    boolkit_test::trial([] {
        one_edge_wire w = make_point();
        VERTEX *first = w.edge->start();
        auto *v = new VERTEX(new APOINT(position(1, 2, 3)));
        ENTITY_LIST made;
        zk_split_edge_at_vertex(w.edge, v, made);
        ASSERT_EQ(made.iteration_count(), 1);
        auto *nc = static_cast<COEDGE *>(made[0]);
        EDGE *ne = nc->edge();
        EXPECT_EQ(ne->geometry(), nullptr);
        EXPECT_EQ(w.edge->start(), first);
        EXPECT_EQ(w.edge->end(), v);
        EXPECT_EQ(ne->start(), v);
        EXPECT_EQ(ne->end(), first);
        EXPECT_EQ(w.coedge->next(), nc);
        // Unlike an open wire, the point starts and ends at the same vertex, so its coedges close
        // into a ring and both links lead back.
        EXPECT_EQ(nc->next(), w.coedge);
        EXPECT_EQ(w.coedge->previous(), nc);
        EXPECT_EQ(nc->previous(), w.coedge);
        EXPECT_EQ(nc->owner(), w.coedge->owner());
        // The first vertex starts the old edge and ends the new one, so it must be linked to both.
        // For v a link to either edge is enough.
        EXPECT_TRUE(first->edge_linked(w.edge) && first->edge_linked(ne));
        EXPECT_TRUE(v->edge_linked(w.edge) || v->edge_linked(ne));
        // Half the tolerance away still counts as lying at the point, while the refusal test below
        // uses ten times the tolerance.
        auto *v2 = new VERTEX(new APOINT(position(1, 2, 3 + 0.5 * resabs)));
        zk_split_edge_at_vertex(ne, v2, NULL_REF);
        std::vector<COEDGE *> ring;
        // The bound of 5 keeps a badly linked ring from looping forever, and the count of three is
        // then checked.
        for (COEDGE *c = w.coedge; ring.size() < 5; c = c->next()) {
            ring.push_back(c);
            EXPECT_EQ(c->end(), c->next()->start());
            EXPECT_EQ(c->edge()->geometry(), nullptr);
            if (c->next() == w.coedge)
                break;
        }
        EXPECT_EQ(ring.size(), 3u);
    });
}

// A vertex off the point, or an edge without curve whose ends lie apart, is refused unchanged.
TEST_F(BoolkitTest, SplitAPointElsewhereIsRefused) {
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "ends apart" : "vertex off the point");
        boolkit_test::trial([&] {
            one_edge_wire w = make_point(apart);
            VERTEX *end = w.edge->end();
            // With the ends apart, the vertex sits exactly on the start at (1, 2, 3). Its position
            // can't be the cause, so BOOL_BAD_EDGE must come from the edge itself.
            auto *v = new VERTEX(new APOINT(position(1, 2, apart ? 3 : 3 + 10 * resabs)));
            ENTITY_LIST made;
            int const err = boolkit_test::raised([&] { zk_split_edge_at_vertex(w.edge, v, made); });
            EXPECT_EQ(err, boolkit_test::boolkit_error(apart ? "BOOL_BAD_EDGE" : "BOOL_VERTEX_OFF_EDGE"));
            EXPECT_EQ(made.iteration_count(), 0);
            EXPECT_EQ(w.coedge->next(), w.coedge);
            EXPECT_EQ(w.edge->end(), end);
        });
    }
}

}  // namespace
