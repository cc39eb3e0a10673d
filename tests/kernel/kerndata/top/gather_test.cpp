/*
 * Tests the gathering of faces, edges and vertices from bodies, lumps, single faces and wires,
 * against models built by hand. Each test builds its block or wire in one operation, gathers into
 * entity lists, compares these with the pointers the builder kept, and loses the model in a later
 * operation. The comparison goes through sets of pointers, so it ignores the order of a list;
 * counts are checked separately where an entity must come only once. The branched wire serves two
 * tests, one with fresh lists and one with a list already walked to its end.
 */
#include "kernel/kerndata/top/topology_gather.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"

namespace {

using namespace entity_test;

class Gather : public ModellerTest {};

std::set<ENTITY *> members(ENTITY_LIST const &list) {
    // A set drops order and repeats, so equal sets alone do not show that an entity was added
    // once; that needs count() as well.
    std::set<ENTITY *> s;
    for (ENTITY *e : savres_test::live(list))
        s.insert(e);
    return s;
}

// Taking the array by reference lets N be deduced, so the whole array is covered, and the range
// constructor turns each T * into an ENTITY *.
template <class T, size_t N>
std::set<ENTITY *> members(T *const (&a)[N]) {
    return std::set<ENTITY *>(a, a + N);
}

// Loses every topology entity of the block; its geometry goes with the last owner.
void lose_block(obri_test::block_body const &b) {
    operation([&] {
        for (FACE *f : b.faces) {
            for (LOOP *l = f->loop(); l;) {
                // Links are read before lose() is called on the entity that holds them; first is
                // kept only as an address to end the ring.
                LOOP *next = l->next();
                COEDGE *first = l->start();
                COEDGE *c = first;
                do {
                    COEDGE *n = c->next();
                    c->lose();
                    c = n;
                } while (c && c != first);
                l->lose();
                l = next;
            }
            f->lose();
        }
        for (EDGE *e : b.edges)
            e->lose();
        for (VERTEX *v : b.vertices)
            v->lose();
        LUMP *lump = b.body->lump();
        lump->shell()->lose();
        lump->lose();
        b.body->lose();
    });
}

TEST_F(Gather, BodyFaceEdgeVertAddsEachFaceEdgeAndVertexOnce) {
    obri_test::block_body b;
    operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b.body, faces, edges, vertices);
    // Each edge of a block borders two faces and each vertex three, so a walk face by face meets
    // 24 edges and 24 vertices; 12 and 8 show that repeats were dropped.
    EXPECT_EQ(faces.count(), 6);
    EXPECT_EQ(edges.count(), 12);
    EXPECT_EQ(vertices.count(), 8);
    EXPECT_EQ(members(faces), members(b.faces));
    EXPECT_EQ(members(edges), members(b.edges));
    EXPECT_EQ(members(vertices), members(b.vertices));
    // The faces come in the shell's walk order.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(faces[i], b.faces[i]) << i;
    // Gathering again adds nothing; omitted lists are skipped.
    body_face_edge_vert(b.body, faces, NULL_REF, vertices);
    EXPECT_EQ(faces.count(), 6);
    EXPECT_EQ(vertices.count(), 8);
    ENTITY_LIST only_edges;
    lump_face_edge_vert(b.body->lump(), NULL_REF, only_edges, NULL_REF);
    EXPECT_EQ(members(only_edges), members(b.edges));
    lose_block(b);
}

TEST_F(Gather, FaceEdgeVertTakesOneFacesRing) {
    obri_test::block_body b;
    operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    ENTITY_LIST edges, vertices;
    face_edge_vert(b.faces[4], edges, vertices);  // the low end of z
    EXPECT_EQ(edges.count(), 4);
    ASSERT_EQ(vertices.count(), 4);
    // The block spans z from 0 to 1, so a vertex of the opposite face would show up here with z =
    // 1.
    for (ENTITY *v : savres_test::live(vertices))
        EXPECT_EQ(static_cast<VERTEX *>(v)->geometry()->coords().z(), 0.0);
    lose_block(b);
}

// A wire of three edges a-b-c along x, and a fourth edge d that meets it only through a
// second coedge on edge b (its partner): the walk crosses partners.
struct branched_wire {
    WIRE *wire = nullptr;
    std::vector<VERTEX *> vertices;
    std::vector<EDGE *> edges;
    std::vector<COEDGE *> coedges;
};

branched_wire make_branched_wire() {
    branched_wire w;
    position const at[5] = {position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 0, 0),
                            position(1, 1, 0)};
    for (position const &p : at)
        w.vertices.push_back(new VERTEX(new APOINT(p)));
    // Index pairs into at: the first three make the chain 0-1-2-3, the last is edge d, from vertex
    // 1 to vertex 4 at (1, 1, 0).
    int const ends[4][2] = {{0, 1}, {1, 2}, {2, 3}, {1, 4}};
    for (auto const &e : ends) {
        vector const d = at[e[1]] - at[e[0]];
        w.edges.push_back(new EDGE(w.vertices[e[0]], w.vertices[e[1]], new STRAIGHT(at[e[0]], normalise(d)), 0));
    }
    COEDGE *last = nullptr;
    for (int i = 0; i < 3; ++i) {
        last = new COEDGE(w.edges[i], 0, last, nullptr);
        w.coedges.push_back(last);
    }
    // The open ends of the chain point to themselves rather than to null; the branch below ends
    // the same way.
    w.coedges.front()->set_previous(w.coedges.front());
    w.coedges.back()->set_next(w.coedges.back());
    // b's partner runs back from vertex 2 to 1 and goes on along d.
    COEDGE *back_b = new COEDGE(w.edges[1], 1, nullptr, nullptr);
    COEDGE *along_d = new COEDGE(w.edges[3], 0, back_b, nullptr);
    along_d->set_next(along_d);
    back_b->set_previous(back_b);
    w.coedges.push_back(back_b);
    w.coedges.push_back(along_d);
    w.wire = new WIRE(w.coedges.front(), nullptr);
    // The wire is made from one coedge only, so the owner is set on all five here, the two of the
    // branch included.
    for (COEDGE *c : w.coedges)
        c->set_wire(w.wire);
    return w;
}

void lose_wire(branched_wire const &w) {
    operation([&] {
        for (COEDGE *c : w.coedges)
            c->lose();
        for (EDGE *e : w.edges)
            e->lose();
        for (VERTEX *v : w.vertices)
            v->lose();
        w.wire->lose();
    });
}

TEST_F(Gather, WireEdgeVertCrossesPartnersAndFillsVerticesWithoutAnEdgeList) {
    branched_wire w;
    operation([&] { w = make_branched_wire(); });
    ENTITY_LIST vertices;
    wire_edge_vert(w.wire, NULL_REF, vertices);
    // Vertex 4 belongs to edge d alone, so it is in the set only if the walk went through the
    // partner of b, even with no edge list given.
    EXPECT_EQ(members(vertices), std::set<ENTITY *>(w.vertices.begin(), w.vertices.end()));
    ENTITY_LIST edges, again;
    wire_edge_vert(w.wire, edges, again);
    EXPECT_EQ(members(edges), std::set<ENTITY *>(w.edges.begin(), w.edges.end()));
    EXPECT_EQ(members(again), members(vertices));
    // The list is left ready for a new iteration.
    ENTITY *first = edges.next();
    EXPECT_EQ(first, savres_test::live(edges).front());
    lose_wire(w);
}

TEST_F(Gather, WireEdgeVertWalksTheCallersListFromItsCurrentPosition) {
    branched_wire w;
    operation([&] { w = make_branched_wire(); });
    // An edge already walked past is not followed: only the wire's own edge adds its ends.
    ENTITY_LIST edges, vertices;
    edges.add(w.edges[0]);
    edges.init();
    // Moves the list's position past edges[0], the edge of the wire's first coedge. The gather
    // then finds that edge already listed and nothing after the position, so the count stays 1 and
    // no vertex is added.
    while (edges.next()) {
    }
    wire_edge_vert(w.wire, edges, vertices);
    EXPECT_EQ(edges.count(), 1);
    EXPECT_EQ(vertices.count(), 0);
    lose_wire(w);
}

TEST_F(Gather, AWireWithoutCoedgeGivesNothing) {
    WIRE *w = nullptr;
    operation([&] { w = new WIRE; });
    ENTITY_LIST edges, vertices;
    wire_edge_vert(w, edges, vertices);
    EXPECT_EQ(edges.count(), 0);
    EXPECT_EQ(vertices.count(), 0);
    operation([&] { w->lose(); });
}

}  // namespace
