/*
 * Asks for the edges around a vertex in a solid, in a wire and where the two meet, and checks the
 * answers against edges found by their end vertices or by count. The results are appended to a
 * list the caller owns, so the tests also look at what happens to its earlier contents and at what
 * a refused call leaves in it.
 */
#include <gtest/gtest.h>

#include <set>

#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/support/block_body.h"

namespace {

using namespace buildkit_test;

class VertexEdges : public BuildkitTest {};

// Empty slots of the list are skipped. The count of entries is returned beside the set, because
// the set alone would hide an edge listed twice.
std::set<ENTITY *> as_set(ENTITY_LIST const &l, int &count) {
    std::set<ENTITY *> s;
    count = 0;
    for (int i = 0; i < l.count(); ++i)
        if (l[i]) {
            s.insert(l[i]);
            ++count;
        }
    return s;
}

TEST_F(VertexEdges, ABlockCornerHasItsThreeEdges) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        for (int v : {0, 5, 7}) {
            ENTITY_LIST edges;
            ASSERT_TRUE(api_q_edges_around_vertex(b.vertices[v], &edges).ok());
            int n = 0;
            std::set<ENTITY *> const got = as_set(edges, n);
            EXPECT_EQ(n, 3);
            std::set<ENTITY *> want;
            // The expected edges are found without the query, by scanning the whole block for
            // edges that start or end at the vertex.
            for (EDGE *e : b.edges)
                if (e->start() == b.vertices[v] || e->end() == b.vertices[v])
                    want.insert(e);
            EXPECT_EQ(got, want);
        }
    });
}

TEST_F(VertexEdges, AWireEndHasOneEdge) {
    trial([] {
        position const pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        BODY *w = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, 3, pts, w).ok());
        // Three points make two edges, so the first coedge starts at a free end with one edge and
        // ends at the middle point, where both meet.
        COEDGE *first = w->wire()->coedge();
        ENTITY_LIST end_edges, middle_edges;
        ASSERT_TRUE(api_q_edges_around_vertex(first->start(), &end_edges).ok());
        EXPECT_EQ(end_edges.count(), 1);
        ASSERT_TRUE(api_q_edges_around_vertex(first->end(), &middle_edges).ok());
        EXPECT_EQ(middle_edges.count(), 2);
    });
}

TEST_F(VertexEdges, ANonManifoldVertexListsEveryEdgeOnce) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1), true);
        VERTEX *v = b.vertices[7];
        // A wire edge hanging off the corner, known only to the vertex.
        VERTEX *far = new VERTEX(new APOINT(position(2, 2, 2)));
        EDGE *spur = new EDGE(v, far, new STRAIGHT(position(1, 1, 1), normalise(vector(1, 1, 1))), 0);
        COEDGE *c = new COEDGE(spur, 0, nullptr, nullptr);
        // With a single coedge, next and previous both lead back to itself, so walking from it
        // reaches none of the block's edges.
        c->set_next(c);
        c->set_previous(c);
        WIRE *w = new WIRE(c, nullptr);
        c->set_wire(w);
        // Gives the vertex a second way in: the spur cannot be reached from the block's own edges,
        // so a query that began from one edge only would miss it.
        v->add_edge(spur);
        ENTITY_LIST edges;
        edges.add(b.faces[0]);  // what the caller's list held stays
        ASSERT_TRUE(api_q_edges_around_vertex(v, &edges).ok());
        int n = 0;
        std::set<ENTITY *> const got = as_set(edges, n);
        // One face already in the list, three block edges and the spur make five; an equal set
        // size shows that none is repeated.
        EXPECT_EQ(n, 5);
        EXPECT_EQ(got.size(), 5u);
        EXPECT_EQ(got.count(spur), 1u);
        EXPECT_EQ(got.count(b.faces[0]), 1u);
    });
}

TEST_F(VertexEdges, BadArgumentsFailWithTheirErrors) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        ENTITY_LIST edges;
        EXPECT_EQ(api_q_edges_around_vertex(nullptr, &edges).error_number(), api_error("NULL_VERTEX"));
        // A real edge passed as a vertex, which must be told apart by its own type.
        EXPECT_EQ(api_q_edges_around_vertex(reinterpret_cast<VERTEX *>(b.edges[0]), &edges).error_number(),
                  api_error("NOT_VERTEX"));
        EXPECT_EQ(api_q_edges_around_vertex(b.vertices[0], nullptr).error_number(), api_error("NULL_ARRAY"));
        // The refused calls have added nothing to the list.
        EXPECT_EQ(edges.count(), 0);
    });
}

}  // namespace
