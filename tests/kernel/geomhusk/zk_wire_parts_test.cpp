#include "kernel/geomhusk/zk_wire_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using entity_test::operation;

class ZkWire : public ModellerTest {};

// An open chain of three coedges along x (ends pointing at themselves) held by a wire, and a
// second chain of two that meets the first only as the partner of its middle coedge: the
// partner link alone reaches the second chain.
struct branching {
    WIRE *wire = nullptr;
    std::vector<COEDGE *> coedges;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
};

EDGE *line(branching &b, VERTEX *from, VERTEX *to) {
    position const &p = from->geometry()->coords(), &q = to->geometry()->coords();
    b.edges.push_back(new EDGE(from, to, new STRAIGHT(p, normalise(q - p)), 0));
    return b.edges.back();
}

branching make_branching() {
    branching b;
    for (int i = 0; i < 4; ++i)
        b.vertices.push_back(new VERTEX(new APOINT(i, 0, 0)));
    b.vertices.push_back(new VERTEX(new APOINT(2, 1, 0)));
    COEDGE *last = nullptr;
    for (int i = 0; i < 3; ++i) {
        last = new COEDGE(line(b, b.vertices[i], b.vertices[i + 1]), 0, last, nullptr);
        b.coedges.push_back(last);
    }
    b.coedges.front()->set_previous(b.coedges.front());
    b.coedges.back()->set_next(b.coedges.back());
    // Along the middle edge the other way, then on to the extra vertex.
    auto *back = new COEDGE(b.edges[1], 1, nullptr, nullptr);
    auto *out = new COEDGE(line(b, b.vertices[1], b.vertices[4]), 0, back, nullptr);
    back->set_previous(back);
    out->set_next(out);
    b.coedges.push_back(back);
    b.coedges.push_back(out);
    b.wire = new WIRE(b.coedges[2], nullptr);  // starts at the far end of the first chain
    for (COEDGE *k : b.coedges)
        k->set_wire(b.wire);
    return b;
}

void lose(branching const &b) {
    operation([&] {
        for (COEDGE *k : b.coedges)
            k->lose();
        for (EDGE *e : b.edges)
            e->lose();
        for (VERTEX *v : b.vertices)
            v->lose();
        b.wire->lose();
    });
}

std::vector<ENTITY *> entries(ENTITY_LIST const &list) {
    std::vector<ENTITY *> got;
    for (int i = 0; i < list.count(); ++i)
        got.push_back(list[i]);
    return got;
}

template <class T>
bool same_set(std::vector<ENTITY *> got, std::vector<T *> const &want) {
    std::vector<ENTITY *> w(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    std::sort(w.begin(), w.end());
    return got == w;
}

TEST_F(ZkWire, CoedgesAreReachedThroughNextPreviousAndPartnerEachOnce) {
    branching b;
    operation([&] { b = make_branching(); });
    ENTITY_LIST list;
    zk_get_coedges_of_wire(b.wire, list);
    std::vector<ENTITY *> const got = entries(list);
    EXPECT_EQ(got.size(), 5u);
    EXPECT_TRUE(same_set(got, b.coedges));
    EXPECT_EQ(got.front(), b.coedges[2]);
    // Entities already listed stay where they are and are not added again.
    ENTITY_LIST held;
    held.add(b.vertices[0]);
    held.add(b.coedges[3]);
    zk_get_coedges_of_wire(b.wire, held);
    EXPECT_EQ(held.count(), 6);
    EXPECT_EQ(held[0], b.vertices[0]);
    EXPECT_EQ(held[1], b.coedges[3]);
    lose(b);
}

TEST_F(ZkWire, EdgesAreListedOnceThroughTheirFirstCoedge) {
    branching b;
    operation([&] { b = make_branching(); });
    ENTITY_LIST list;
    zk_get_edges_of_wire(b.wire, list);
    std::vector<ENTITY *> const got = entries(list);
    // The middle edge carries two of the wire's coedges and is listed once.
    EXPECT_EQ(got.size(), 4u);
    EXPECT_TRUE(same_set(got, b.edges));
    lose(b);
}

TEST_F(ZkWire, AWireWithoutCoedgesOrNoWireGivesNothing) {
    WIRE *w = nullptr;
    operation([&] { w = new WIRE; });
    for (WIRE *wire : {w, (WIRE *)nullptr}) {
        ENTITY_LIST coedges, edges;
        zk_get_coedges_of_wire(wire, coedges);
        zk_get_edges_of_wire(wire, edges);
        EXPECT_EQ(coedges.count(), 0);
        EXPECT_EQ(edges.count(), 0);
    }
    operation([&] { w->lose(); });
}

}  // namespace
