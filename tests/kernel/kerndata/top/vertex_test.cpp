/*
 * Checks how a vertex records its edges and its point. A single edge sits in the vertex's own
 * pointer, a second one moves both into an attached attribute, and falling back to one edge undoes
 * that. Most tests build a vertex with bare edges in one operation, edit it in another, and read
 * the result through the vertex, so they do not depend on where the edges are held. The board an
 * operation returns is rolled once to undo it and once more to redo it. Further tests save,
 * restore and copy the vertex together with its attribute.
 */
#include "kernel/kerndata/top/vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/attrib_vertedge.h"
#include "kernel/kerndata/top/edge.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/kernel/kerndata/top/saved_record.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class Vertex : public savres_test::SaveRestore {};
class Vertedge : public savres_test::SaveRestore {};

// Gives null when the vertex has no such attribute, as with no edge or a single one. The lookup is
// by exact type, which is what makes the downcast valid.
ATTRIB_VERTEDGE *vertedge(VERTEX const *v) {
    return static_cast<ATTRIB_VERTEDGE *>(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_VERTEDGE_TYPE));
}

// Goes through count_edges and edge, which answer for both ways of recording, so the lists compare
// alike whether or not an attribute exists. The order is that of the record.
std::vector<EDGE *> edges_of(VERTEX const *v) {
    std::vector<EDGE *> got;
    for (int i = 0; i < v->count_edges(); ++i)
        got.push_back(v->edge(i));
    return got;
}

// Edges made bare, so that the vertex alone says which edges it records.
std::vector<EDGE *> bare_edges(int n) {
    std::vector<EDGE *> e;
    for (int i = 0; i < n; ++i)
        e.push_back(new EDGE);
    return e;
}

// A vertex (on a point at p when given) and n bare edges, the first `added` of them added to it
// in order, made in one operation.
struct fan {
    VERTEX *v = nullptr;
    std::vector<EDGE *> e;
};

// The value of added must not exceed n, since the edges are indexed without a check. Without p the
// vertex has no point at all.
fan vertex_with_edges(int n, int added, position const *p = nullptr) {
    fan f;
    operation([&] {
        f.v = p ? new VERTEX(new APOINT(*p)) : new VERTEX;
        f.e = bare_edges(n);
        for (int i = 0; i < added; ++i)
            f.v->add_edge(f.e[(size_t)i]);
    });
    return f;
}

// Losing the attribute has a step of its own, taken before the vertex goes because it is found
// through the vertex. Edges that the vertex does not record must be in the list too, or they are
// left over.
void lose_all(VERTEX *v, std::vector<EDGE *> const &edges) {
    operation([&] {
        for (EDGE *e : edges)
            e->lose();
        if (ATTRIB_VERTEDGE *a = vertedge(v))
            a->lose();
        v->lose();
    });
}

TEST_F(Vertex, SecondEdgeMovesBothIntoTheAttributeAndDeletingOneBringsTheOtherBack) {
    // The bindings are const, but v is a pointer, so the vertex itself can still be changed.
    auto const [v, e] = vertex_with_edges(2, 1);
    EXPECT_EQ(v->edge(), e[0]);
    EXPECT_EQ(vertedge(v), nullptr);
    operation([&] { v->add_edge(e[1]); });
    // Once the attribute holds the edges the vertex's own pointer is null, so a null edge() can
    // mean no edge or several. Only count_edges tells them apart.
    EXPECT_EQ(v->edge(), nullptr);
    ASSERT_NE(vertedge(v), nullptr);
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[0], e[1]}));
    // The attribute starts with four slots although only two are in use.
    EXPECT_EQ(vertedge(v)->slot_count(), 4);
    // Adding a listed edge again changes nothing.
    BULLETIN_BOARD *bb = operation([&] { v->add_edge(e[0]); });
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_EQ(v->count_edges(), 2);
    // The pointer is kept because the lookup gives null once the attribute has gone, and lost
    // still has to be asked about it.
    ATTRIB *gone = vertedge(v);
    operation([&] { v->delete_edge(e[0]); });
    EXPECT_EQ(v->edge(), e[1]);
    EXPECT_EQ(vertedge(v), nullptr);
    EXPECT_TRUE(lost(gone));
    EXPECT_EQ(v->count_edges(), 1);
    lose_all(v, e);
}

// The three vertices stand for the three states: nothing recorded, one edge in the vertex, and
// several in the attribute. The same questions are put to each.
TEST_F(Vertex, EdgeByIndexAndCountFollowWhereTheEdgesAreRecorded) {
    VERTEX *none = nullptr, *single = nullptr, *three = nullptr;
    std::vector<EDGE *> e;
    operation([&] {
        e = bare_edges(3);
        none = new VERTEX;
        single = new VERTEX;
        single->add_edge(e[0]);
        three = new VERTEX;
        for (EDGE *x : e)
            three->add_edge(x);
    });
    struct row {
        VERTEX *v;
        int count;
        std::vector<EDGE *> by_index;  // edge(0), edge(1), ... then one null
    };
    row const rows[] = {{none, 0, {}}, {single, 1, {e[0]}}, {three, 3, {e[0], e[1], e[2]}}};
    for (row const &r : rows) {
        EXPECT_EQ(r.v->count_edges(), r.count);
        // An index below zero or equal to the count gives null, so callers may step through the
        // edges until null.
        EXPECT_EQ(r.v->edge(-1), nullptr);
        for (size_t i = 0; i < r.by_index.size(); ++i)
            EXPECT_EQ(r.v->edge((int)i), r.by_index[i]) << r.count << " " << i;
        EXPECT_EQ(r.v->edge((int)r.by_index.size()), nullptr) << r.count;
        for (EDGE *x : e) {
            bool listed = std::find(r.by_index.begin(), r.by_index.end(), x) != r.by_index.end();
            EXPECT_EQ(r.v->edge_linked(x), listed ? 1 : 0);
        }
        EXPECT_EQ(r.v->edge_linked(nullptr), 0);
        // The owner of a vertex is its first edge, or null when it has none.
        EXPECT_EQ(r.v->owner(), r.v->edge(0));
    }
    // Edge e[0] is recorded by both single and three, so the edges are lost just once, together
    // with three.
    operation([&] {
        none->lose();
        single->lose();
    });
    lose_all(three, e);
}

TEST_F(Vertex, DeletingAnEdgeItDoesNotRecordChangesNothing) {
    auto const [v, e] = vertex_with_edges(2, 1);
    // None of the four calls may record a change: e[1] was never added, null is ignored by both
    // add and delete, and e[0] is already the one edge held.
    BULLETIN_BOARD *bb = operation([&] {
        v->delete_edge(e[1]);
        v->delete_edge(nullptr);
        v->add_edge(nullptr);
        v->set_edge(e[0]);
    });
    EXPECT_EQ(bulletin_count(bb), 0);
    operation([&] { v->delete_edge(e[0]); });
    EXPECT_EQ(v->count_edges(), 0);
    lose_all(v, e);
}

// Setting an edge replaces the whole record: three edges become one and the attribute is lost. The
// other two edges still exist, so the full list is passed to lose_all.
TEST_F(Vertex, SetEdgeLosesTheAttribute) {
    auto const [v, e] = vertex_with_edges(3, 3);
    ATTRIB *a = vertedge(v);
    operation([&] { v->set_edge(e[2]); });
    EXPECT_TRUE(lost(a));
    EXPECT_EQ(vertedge(v), nullptr);
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[2]}));
    lose_all(v, e);
}

// The first edge finds both vertices empty and is recorded on each. The second, running from b to
// a, finds an edge on both and changes neither, so the count stays at 1 until add_edge is called.
TEST_F(Vertex, AnEdgeOnNewVerticesIsRecordedOnlyWhereNoneWasBefore) {
    VERTEX *a = nullptr, *b = nullptr;
    EDGE *first = nullptr, *second = nullptr;
    operation([&] {
        a = new VERTEX(new APOINT(0, 0, 0));
        b = new VERTEX(new APOINT(1, 0, 0));
        first = new EDGE(a, b, nullptr, 0);
        second = new EDGE(b, a, nullptr, 0);
    });
    EXPECT_EQ(a->edge(), first);
    EXPECT_EQ(b->edge(), first);
    EXPECT_EQ(a->count_edges(), 1);
    lose_all(a, {first, second});
    operation([&] { b->lose(); });
}

TEST_F(Vertex, PointUseFollowsTheVertexThroughSetterLoseAndRollBack) {
    APOINT *p = nullptr, *q = nullptr;
    VERTEX *v = nullptr;
    operation([&] {
        p = new APOINT(1, 2, 3);
        q = new APOINT(4, 5, 6);
        v = new VERTEX(p);
    });
    EXPECT_EQ(p->use_count(), 1);
    // Setting the point that the vertex already has records nothing, so its use count cannot drop
    // to zero on the way.
    EXPECT_EQ(bulletin_count(operation([&] { v->set_geometry(p); })), 0);
    // Moving to q takes away the last use of p, and a point without uses is lost.
    BULLETIN_BOARD *bb = operation([&] { v->set_geometry(q); });
    EXPECT_TRUE(lost(p));
    EXPECT_EQ(q->use_count(), 1);
    // Undoing brings p back with its one use and leaves q with none; the second roll reverses both
    // again.
    bb->roll();
    EXPECT_EQ(v->geometry(), p);
    EXPECT_EQ(p->use_count(), 1);
    EXPECT_EQ(q->use_count(), 0);
    bb->roll();
    EXPECT_EQ(v->geometry(), q);
    EXPECT_EQ(q->use_count(), 1);
    // Losing the vertex gives up its use of q. That was the last one, so the point goes without a
    // call of its own.
    operation([&] { v->lose(); });
    EXPECT_TRUE(lost(q));
}

TEST_F(Vertex, RollingBackASecondEdgeTakesTheAttributeAway) {
    auto const [v, e] = vertex_with_edges(2, 1);
    BULLETIN_BOARD *bb = operation([&] { v->add_edge(e[1]); });
    // The undo has to restore two things together: the edge in the vertex's pointer and the
    // absence of the attribute.
    bb->roll();
    EXPECT_EQ(v->edge(), e[0]);
    EXPECT_EQ(vertedge(v), nullptr);
    bb->roll();
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[0], e[1]}));
    lose_all(v, e);
}

TEST_F(Vertex, DebugListsEveryEdgeAfterThePointerLine) {
    // The point is there so that the text has a "Point geometry" line, which marks where the list
    // of edges ends.
    position const where(0, 0, 0);
    auto const [v, e] = vertex_with_edges(3, 3, &where);
    captured_file out;
    v->debug_ent(out.fp());
    std::string const t = out.text();
    size_t at = t.find("Edge pointer");
    size_t point = t.find("Point geometry");
    // Both positions must be found, and in this order, before they are used as the range to count
    // newlines in.
    ASSERT_NE(at, std::string::npos) << t;
    ASSERT_NE(point, std::string::npos) << t;
    ASSERT_LT(at, point) << t;
    // One line for each of the three edges.
    EXPECT_EQ(std::count(t.begin() + (long)at, t.begin() + (long)point, '\n'), 3) << t;
    lose_all(v, e);
}

// The slots go from 4 to 8 at the fifth edge and back to 4 when four are free. With three and then
// two edges only one and then two slots are free, so the array stays at 4, and at one edge the
// attribute is lost.
TEST_F(Vertedge, GrowsByFourAtAFifthEdgeShrinksToFitAndGoesAtOneEdge) {
    auto const [v, e] = vertex_with_edges(5, 4);
    ATTRIB_VERTEDGE *a = vertedge(v);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->slot_count(), 4);
    EXPECT_EQ(a->count_edges(), 4);
    operation([&] { v->add_edge(e[4]); });
    EXPECT_EQ(a->slot_count(), 8);
    EXPECT_EQ(edges_of(v), e);
    // Index 5 is a slot that exists but is empty, and 8 lies just past the array; both give null.
    EXPECT_EQ(a->edge(5), nullptr);
    EXPECT_EQ(a->edge(8), nullptr);
    // One of five gone leaves four free slots: the array fits the four edges exactly.
    operation([&] { v->delete_edge(e[1]); });
    EXPECT_EQ(a->slot_count(), 4);
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[0], e[2], e[3], e[4]}));
    // Deleting closes the gap and keeps the order, so e[3] moves from index 3 to 2, and an edge no
    // longer listed gives -1.
    EXPECT_EQ(a->edge_index(e[3]), 2);
    EXPECT_EQ(a->edge_index(e[1]), -1);
    operation([&] {
        v->delete_edge(e[0]);
        v->delete_edge(e[4]);
    });
    EXPECT_EQ(a->slot_count(), 4);
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[2], e[3]}));
    operation([&] { v->delete_edge(e[2]); });
    EXPECT_TRUE(lost(a));
    EXPECT_EQ(vertedge(v), nullptr);
    EXPECT_EQ(v->edge(), e[3]);
    lose_all(v, e);
}

TEST_F(Vertedge, RollingBackGrowthAndShrinkingGivesBackEachArray) {
    auto const [v, e] = vertex_with_edges(5, 4);
    ATTRIB_VERTEDGE *a = vertedge(v);
    // Growth and shrinking are separate operations, so each has its own board to roll.
    BULLETIN_BOARD *grow = operation([&] { v->add_edge(e[4]); });
    BULLETIN_BOARD *shrink = operation([&] { v->delete_edge(e[0]); });
    EXPECT_EQ(a->slot_count(), 4);
    // Boards are undone newest first and redone oldest first. Undoing the shrink gives 8 slots and
    // five edges, and undoing the growth gives the first 4 slots with e[0] to e[3].
    shrink->roll();
    EXPECT_EQ(a->slot_count(), 8);
    EXPECT_EQ(edges_of(v), e);
    grow->roll();
    EXPECT_EQ(a->slot_count(), 4);
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[0], e[1], e[2], e[3]}));
    grow->roll();
    shrink->roll();
    EXPECT_EQ(edges_of(v), (std::vector<EDGE *>{e[1], e[2], e[3], e[4]}));
    lose_all(v, e);
}

TEST_F(Vertedge, FourSlotsAndTwoEdgesSaveTheCountAndTwoNullSlots) {
    auto const [v, e] = vertex_with_edges(2, 2);
    ENTITY_LIST list;
    list.add(v);
    std::string const whole = saved(list);
    std::string const file = records(whole);
    // The ATTRIB part (attrib, next, previous, owner), the slot count, then the slots.
    std::vector<std::string> const f = top_test::record_fields(file, "vertedge-sys-attrib");
    // Ten fields are the record name, four for the ATTRIB part, the slot count and four slots: 1 +
    // 4 + 1 + 4.
    ASSERT_EQ(f.size(), 10u) << file;
    EXPECT_EQ(f[5], "4");
    EXPECT_NE(f[6], "$-1");
    EXPECT_NE(f[7], "$-1");
    EXPECT_NE(f[6], f[7]);
    // The two unused slots are written as null pointers, so the count saved is that of the slots
    // and not of the edges.
    EXPECT_EQ(f[8], "$-1");
    EXPECT_EQ(f[9], "$-1");
    ENTITY_LIST back;
    operation([&] { ASSERT_EQ(restored(whole, 1, back), 0); });
    ASSERT_TRUE(is_VERTEX(back[0]));
    VERTEX *got = static_cast<VERTEX *>(back[0]);
    EXPECT_EQ(got->edge(), nullptr);
    ASSERT_EQ(got->count_edges(), 2);
    EXPECT_TRUE(is_EDGE(got->edge(0)));
    EXPECT_TRUE(is_EDGE(got->edge(1)));
    EXPECT_NE(got->edge(0), got->edge(1));
    EXPECT_EQ(vertedge(got)->slot_count(), 4);
    // Saving the restored vertex must give the same records again, empty slots included.
    EXPECT_EQ(records(saved(back)), file);
    // The braced list is filled before lose_all runs. That matters because edge() reads from the
    // attribute, which is lost inside.
    lose_all(got, {got->edge(0), got->edge(1)});
    lose_all(v, e);
}

TEST_F(Vertedge, ACopiedVertexListsTheCopiedEdges) {
    position const where(1, 2, 3);
    auto const [v, e] = vertex_with_edges(3, 3, &where);
    VERTEX *copy = nullptr;
    operation([&] { copy = static_cast<VERTEX *>(copy_entity_from_entity(v)); });
    ASSERT_TRUE(is_VERTEX(copy));
    ASSERT_NE(copy, v);
    ASSERT_EQ(copy->count_edges(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(is_EDGE(copy->edge(i))) << i;
        // Each listed edge must be a new one; a copy that still pointed to the old edges would tie
        // the two vertices together.
        EXPECT_NE(copy->edge(i), e[(size_t)i]) << i;
    }
    EXPECT_EQ(vertedge(copy)->slot_count(), 4);
    EXPECT_EQ(vertedge(copy)->owner(), copy);
    EXPECT_TRUE(same(copy->geometry()->coords(), position(1, 2, 3)));
    // The copy has a point of its own with a single use, rather than a second use of the
    // original's point.
    EXPECT_EQ(copy->geometry()->use_count(), 1);
    lose_all(copy, {copy->edge(0), copy->edge(1), copy->edge(2)});
    lose_all(v, e);
}

TEST_F(Vertedge, ASlotCountTheRecordDoesNotHoldIsADamagedFile) {
    auto const [v, e] = vertex_with_edges(2, 2);
    ENTITY_LIST list;
    list.add(v);
    std::string const good = saved(list);
    // The record holds four slots. A negative count is no size at all, and a thousand million is
    // far more than the fields that follow.
    for (char const *count : {"-4", "1000000000"}) {
        std::string const file = top_test::with_field(good, "vertedge-sys-attrib", 5, count);
        // Confirms that the field was really replaced; with an unchanged file the restore below
        // would not be tested on a wrong count.
        ASSERT_NE(file, good);
        ENTITY_LIST back;
        int error = 0;
        operation([&] { error = restored(file, 1, back); });
        EXPECT_NE(error, 0) << count;
        // A failed restore must hand back no entities, not even the vertex.
        EXPECT_EQ(back.iteration_count(), 0) << count;
    }
    lose_all(v, e);
}

TEST_F(Vertedge, SavedNameAndLevel) {
    auto const [v, e] = vertex_with_edges(2, 2);
    ATTRIB_VERTEDGE *a = vertedge(v);
    EXPECT_STREQ(a->type_name(), "vertedge");
    // Level 3 gives the attribute's own type and level 2 the type it derives from, which are the
    // two that find_attrib is given in vertedge.
    EXPECT_EQ(a->identity(3), ATTRIB_VERTEDGE_TYPE);
    EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
    EXPECT_TRUE(is_ATTRIB_VERTEDGE(a));
    EXPECT_FALSE(is_ATTRIB_VERTEDGE(v));
    EXPECT_EQ(a->owner(), v);
    lose_all(v, e);
}

}  // namespace
