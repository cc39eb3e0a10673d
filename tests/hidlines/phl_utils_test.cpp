/*
 * Checks the Phl_Utils walks in both directions: up from an entity to the body that holds it, and
 * down from a body, face or wire to its faces, wires and edges. Each test runs on a fresh block
 * body, a closed square wire in a body of its own, and a few loose entities that belong to no
 * body. SetUp builds them inside one operation and TearDown deletes them through the API, so the
 * tests only read the model.
 */
#include "hidlines/phl_func/phl_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace hidlines_test;

// A closed square wire of four edges in a body; the wire starts at coedge `first`.
struct square_wire {
    BODY *body = nullptr;
    WIRE *wire = nullptr;
    VERTEX *v[4] = {};
    EDGE *e[4] = {};
    COEDGE *c[4] = {};
};

// `first` indexes the coedges and must be 0 to 3. The entities are allocated here and handed over
// as raw pointers, so the caller has to delete the body.
square_wire make_square_wire(int first) {
    square_wire w;
    position const pts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        w.v[i] = new VERTEX(new APOINT(pts[i]));
    // Edge i runs from vertex i to the next one, wrapping at the end: e[3] goes from (0, 1, 0)
    // back to (0, 0, 0).
    for (int i = 0; i < 4; ++i)
        w.e[i] = new EDGE(w.v[i], w.v[(i + 1) % 4], new STRAIGHT(pts[i], normalise(pts[(i + 1) % 4] - pts[i])), 0);
    // A coedge can name only those already built, so each takes its predecessor, and the last also
    // takes c[0], which closes the ring.
    for (int i = 0; i < 4; ++i)
        w.c[i] = new COEDGE(w.e[i], 0, i ? w.c[i - 1] : nullptr, i == 3 ? w.c[0] : nullptr);
    w.wire = new WIRE(w.c[first], nullptr);
    // Every coedge gets the owner, not just the first, as a walk up may begin at any of them.
    for (COEDGE *c : w.c)
        c->set_owner(w.wire);
    w.body = new BODY(w.wire);
    return w;
}

std::vector<ENTITY *> entries(ENTITY_LIST const &list) { return live(list); }

class BodyWalks : public HidlinesTest {
protected:
    obri_test::block_body b;
    square_wire w;
    VERTEX *bare_vertex = nullptr;
    COEDGE *bare_coedge = nullptr;
    EDGE *bare_edge = nullptr;
    APOINT *point = nullptr;
    void SetUp() override {
        HidlinesTest::SetUp();
        operation([&] {
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            // Starting at coedge 2 rather than 0 lets a test tell the wire's own start from the
            // order in which the edges were built.
            w = make_square_wire(2);
            bare_vertex = new VERTEX(new APOINT(5, 5, 5));
            bare_edge = new EDGE(new VERTEX(new APOINT(0, 0, 0)), new VERTEX(new APOINT(1, 0, 0)), nullptr, 0);
            bare_coedge = new COEDGE(bare_edge, 0, nullptr, nullptr);
            point = new APOINT(1, 2, 3);
        });
    }
    void TearDown() override {
        EXPECT_TRUE(api_del_entity(b.body).ok());
        EXPECT_TRUE(api_del_entity(w.body).ok());
        EXPECT_TRUE(api_del_entity(bare_vertex).ok());
        EXPECT_TRUE(api_del_entity(bare_edge).ok());
        EXPECT_TRUE(api_del_entity(point).ok());
        HidlinesTest::TearDown();
    }
};

TEST_F(BodyWalks, TheBodyOfEachKindOfEntity) {
    struct body_case {
        char const *what;
        ENTITY const *entity;
        // Null where the walk up must end without finding a body.
        BODY *body;
    } const cases[] = {
        {"edge", b.edges[3], b.body},
        {"face", b.faces[4], b.body},
        {"vertex", b.vertices[5], b.body},
        {"coedge", b.faces[1]->loop()->start(), b.body},
        {"loop", b.faces[2]->loop(), b.body},
        {"shell", b.body->lump()->shell(), b.body},
        {"lump", b.body->lump(), b.body},
        {"body", b.body, b.body},
        {"wire", w.wire, w.body},
        {"vertex of a wire", w.v[1], w.body},
        {"edge of a wire", w.e[3], w.body},
        {"coedge of a wire", w.c[0], w.body},
        {"vertex without edges", bare_vertex, nullptr},
        {"coedge without owner", bare_coedge, nullptr},
        {"edge whose coedge has no owner", bare_edge, nullptr},
        {"vertex of an edge whose coedge has no owner", bare_edge->start(), nullptr},
        {"a point", point, nullptr},
        {"null", nullptr, nullptr},
    };
    for (body_case const &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Phl_Utils::BodyOfEntity(k.entity), k.body);
    }
    EXPECT_EQ(Phl_Utils::BodyOfEdge(b.edges[7]), b.body);
    EXPECT_EQ(Phl_Utils::BodyOfEdge(w.e[0]), w.body);
    EXPECT_EQ(Phl_Utils::BodyOfEdge(bare_edge), nullptr);
    EXPECT_EQ(Phl_Utils::BodyOfEdge(nullptr), nullptr);
}

TEST_F(BodyWalks, TheEdgesOfABlockComeOnceEachFaceByFace) {
    ENTITY_LIST faces, edges;
    Phl_Utils::FacesOfBody(b.body, faces);
    EXPECT_EQ(entries(faces), std::vector<ENTITY *>(b.faces, b.faces + 6));
    Phl_Utils::EdgesOfBody(b.body, edges);
    std::vector<ENTITY *> found = entries(edges);
    ASSERT_EQ(found.size(), 12u);
    // Six faces of four edges make 24 visits for 12 edges. Comparing sorted copies, with the size
    // already checked, shows that none is repeated or left out, whatever the order.
    std::vector<ENTITY *> sorted = found, expected(b.edges, b.edges + 12);
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // The first face's four edges first, in its loop's order.
    ENTITY_LIST first_face;
    Phl_Utils::EdgesOfFace(b.faces[0], first_face);
    ASSERT_EQ(first_face.count(), 4);
    COEDGE *c = b.faces[0]->loop()->start();
    for (int i = 0; i < 4; ++i, c = c->next()) {
        EXPECT_EQ(found[i], first_face[i]);
        EXPECT_EQ(first_face[i], c->edge());
    }
    // Nothing for what is not a body or a face.
    ENTITY_LIST none;
    // All four calls share one list, so the single count at the end covers them all.
    Phl_Utils::EdgesOfBody(nullptr, none);
    Phl_Utils::FacesOfBody(nullptr, none);
    Phl_Utils::EdgesOfFace(nullptr, none);
    Phl_Utils::WiresOfBody(b.body, none);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(BodyWalks, AClosedWireGivesItsFourEdgesFromItsFirstCoedge) {
    ENTITY_LIST edges, wires, body_edges;
    Phl_Utils::EdgesOfWire(w.wire, edges);
    std::vector<ENTITY *> found = entries(edges);
    ASSERT_EQ(found.size(), 4u);
    // The wire starts at c[2], which lies on e[2].
    EXPECT_EQ(found[0], w.e[2]);
    std::vector<ENTITY *> sorted = found, expected(w.e, w.e + 4);
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    Phl_Utils::WiresOfBody(w.body, wires);
    EXPECT_EQ(entries(wires), std::vector<ENTITY *>{w.wire});
    // A wire body's edges are its wire's.
    Phl_Utils::EdgesOfBody(w.body, body_edges);
    // Compared unsorted, so the order must agree too, not just the set of edges.
    EXPECT_EQ(entries(body_edges), found);
    ENTITY_LIST none;
    Phl_Utils::EdgesOfWire(nullptr, none);
    EXPECT_EQ(none.count(), 0);
}

}  // namespace
