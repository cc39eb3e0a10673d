/*
 * Exercises deletion of faces, coedges, edges, wires, shells and bodies on hand-built models, and
 * checks both what is lost and what stays. Most tests build a block or a few loose entities inside
 * one operation, collect the pointers they will need, delete inside a second operation and then
 * ask lost() about each pointer. The bulletin board returned by an operation can be rolled, which
 * takes the model back to compare it with a copy or with lists taken earlier. Because the deletion
 * calls leave the owner's pointer to the deleted entity alone, the tests reset or unlink it
 * themselves. Each test ends by losing what it still holds, since the fixture checks that nothing
 * is left in use.
 */
#include "kernel/kerndata/top/topology_delete.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/data_errmod.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/attrib_vertedge.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::bulletin_count;
using entity_test::captured_file;
using entity_test::debug_file_scope;
using entity_test::debug_level_scope;
using entity_test::operation;
using geometry_test::lost;
using obri_test::block_body;
using obri_test::compare_bodies;
using obri_test::lose_body_tree;
using obri_test::make_block_body;
using obri_test::topology_walk;

class TopDelete : public ModellerTest {};

// The sides measure 1, 2 and 3, so the three axes of the block can be told apart by length.
position const low(0, 0, 0), high(1, 2, 3);

// Two edges of vertex 0, along y and z (edge 4a runs along axis a from vertex 0).
int const edge_y0 = 4, edge_z0 = 8;

// Takes the face out of its shell's face list, as the callers of delete_face do.
void unlink_face(FACE *f) {
    // The shell and the next face are read from f itself, so this has to run before delete_face.
    // If f heads the list the shell takes its successor, which is null when f was the single face.
    // A face that is not in the shell's own list, such as one held by a subshell, leaves
    // everything unchanged.
    SHELL *s = f->shell();
    if (s->face_list() == f) {
        s->set_face(f->next_in_list());
        return;
    }
    for (FACE *g = s->face_list(); g; g = g->next_in_list())
        if (g->next_in_list() == f) {
            // Links the predecessor past f. For a list 0, 1, 2 and f = 1, face 0 now points at
            // face 2, while f keeps its own next pointer.
            g->set_next(f->next_in_list());
            return;
        }
}

// Unlinking comes first because delete_face does not mend the list; in the other order the shell
// would still reach a lost face.
void remove_face(FACE *f) {
    unlink_face(f);
    delete_face(f);
}

// Keeps the order in which the vertex records its edges. Tests compare these vectors directly, so
// a changed order counts as a difference just as a missing edge does.
std::vector<EDGE *> listed_edges(VERTEX const *v) {
    std::vector<EDGE *> got;
    for (int i = 0; i < v->count_edges(); ++i)
        got.push_back(v->edge(i));
    return got;
}

// Checked apart from the code under test: every vertex of the body records only edges that the
// body still reaches, and at least one edge of each group of its edges, two edges being in one
// group when a coedge of the one follows a coedge of the other at the vertex.
std::string vertex_records(BODY *body) {
    // The walk gives both the entities the body reaches and any faults met on the way. A faulty
    // structure is reported at once, because the grouping below relies on sound links. An empty
    // string means that all is well.
    topology_walk const walk(body);
    if (!walk.faults.empty())
        return walk.faults[0];
    for (ENTITY *e : walk.order) {
        if (!is_VERTEX(e))
            continue;
        auto *v = static_cast<VERTEX *>(e);
        std::map<EDGE *, EDGE *> group;  // union-find over the edges at v
        // Follows parents until an edge is its own parent. Every edge at v has to be entered as
        // its own root first, since looking up a missing key in the map would insert a null
        // parent.
        auto root = [&](EDGE *x) {
            while (group[x] != x)
                x = group[x];
            return x;
        };
        // An edge belongs to v if either end is v, so a closed edge with v at both ends is entered
        // once, under the same key.
        for (ENTITY *x : walk.order)
            if (is_EDGE(x) && (static_cast<EDGE *>(x)->start() == v || static_cast<EDGE *>(x)->end() == v))
                group[static_cast<EDGE *>(x)] = static_cast<EDGE *>(x);
        for (ENTITY *x : walk.order) {
            if (!is_COEDGE(x))
                continue;
            auto *k = static_cast<COEDGE *>(x);
            // A coedge starting at v follows its previous coedge there, and one ending at v is
            // followed by its next, so both sides of the vertex are joined. At vertex 0 of a whole
            // block the faces 0, 2 and 4 join the x, y and z edges into one group, and a single
            // recorded edge is enough.
            if (k->start() == v && k->previous())
                group[root(k->edge())] = root(k->previous()->edge());
            if (k->end() == v && k->next())
                group[root(k->edge())] = root(k->next()->edge());
        }
        // Roots are looked up after all the unions are done, because a root taken earlier could
        // have been merged under another one.
        std::map<EDGE *, bool> represented;
        for (EDGE *listed : listed_edges(v)) {
            if (walk.index(listed) < 0)
                return "a vertex records an edge that is gone";
            represented[root(listed)] = true;
        }
        // A root missing from the map reads as false, so a group without any recorded edge is
        // caught here. Several records for one group are accepted, which the vertex-edge attribute
        // needs as it lists every edge.
        for (auto const &[edge, parent] : group)
            if (!represented[root(edge)])
                return "a group of edges at a vertex is not recorded";
    }
    return "";
}

// Runs each of the six faces with and without vertex-edge attributes, building a new block each
// time. Every edge of a block has two coedges, so taking one face away must leave all 12 edges
// with one coedge each or two.
TEST_F(TopDelete, AFaceOfABlockGoesAndItsFourEdgesAndEveryVertexStay) {
    for (bool vertex_edges : {false, true}) {
        for (int f = 0; f < 6; ++f) {
            block_body b;
            BODY *copy = nullptr;
            operation([&] {
                b = make_block_body(low, high, vertex_edges);
                // The copy is made before the deletion and in an earlier operation, so rolling the
                // deletion's board leaves it untouched as the reference.
                copy = static_cast<BODY *>(copy_entity_from_entity(b.body));
            });
            FACE *const face = b.faces[f];
            std::vector<COEDGE *> coedges;
            std::vector<EDGE *> edges;
            COEDGE *const start = face->loop()->start();
            COEDGE *k = start;
            // The coedges of a loop form a ring, so the walk ends on coming back to the start.
            // They are gathered now because the links must not be relied on after the deletion.
            do {
                coedges.push_back(k);
                edges.push_back(k->edge());
                k = k->next();
            } while (k != start);
            ENTITY *const surface = face->geometry();
            LOOP *const loop = face->loop();
            BULLETIN_BOARD *bb = operation([&] { remove_face(face); });
            SCOPED_TRACE(testing::Message() << "face " << f << " vertex edges " << vertex_edges);
            EXPECT_TRUE(lost(face));
            EXPECT_TRUE(lost(loop));
            EXPECT_TRUE(lost(surface));
            for (COEDGE *c : coedges)
                EXPECT_TRUE(lost(c));
            // An edge may have named the deleted coedge as its own, in which case it has to pass
            // to the partner. With one of two coedges gone the remaining one has a null partner
            // and lies in a neighbouring face.
            for (EDGE *e : edges) {
                EXPECT_FALSE(lost(e));
                ASSERT_NE(e->coedge(), nullptr);
                EXPECT_FALSE(lost(e->coedge()));
                EXPECT_EQ(e->coedge()->partner(), nullptr);
                ASSERT_NE(e->coedge()->loop(), nullptr);
                EXPECT_NE(e->coedge()->loop()->face(), face);
            }
            for (VERTEX *v : b.vertices)
                EXPECT_FALSE(lost(v));
            topology_walk const walk(b.body);
            // The block's 24 coedges lose the four of this face, which leaves 20.
            EXPECT_EQ(walk.faces, 5);
            EXPECT_EQ(walk.coedges, 20);
            EXPECT_EQ(walk.edges, 12);
            EXPECT_EQ(walk.vertices, 8);
            EXPECT_EQ(vertex_records(b.body), "");
            // Rolling back brings the face, its partners and the vertices' records back.
            bb->roll();
            EXPECT_EQ(compare_bodies(b.body, copy), "");
            operation([&] {
                lose_body_tree(b.body);
                lose_body_tree(copy);
            });
        }
    }
}

// Removes the three faces round one corner in three different orders. An edge survives its first
// lost face and goes with the second, and the corner vertex goes with the last of its three edges.
TEST_F(TopDelete, TheLastFaceOfAnEdgeTakesTheEdgeAndAVertexLeftWithoutEdges) {
    // Faces 0, 2 and 4 meet at vertex 0; each pair shares one of its edges.
    int const orders[][3] = {{0, 2, 4}, {4, 0, 2}, {2, 4, 0}};
    for (bool vertex_edges : {false, true}) {
        for (auto const &order : orders) {
            SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << " vertex edges " << vertex_edges);
            block_body b;
            BODY *copy = nullptr;
            operation([&] {
                b = make_block_body(low, high, vertex_edges);
                copy = static_cast<BODY *>(copy_entity_from_entity(b.body));
            });
            // The edge shared by two of the faces runs along the third axis.
            auto shared = [&](int p, int q) { return b.edges[4 * (3 - p / 2 - q / 2)]; };
            EDGE *const first_gone = shared(order[0], order[1]);
            ENTITY *const first_curve = first_gone->geometry();
            EDGE *const then_gone[2] = {shared(order[0], order[2]), shared(order[1], order[2])};
            ENTITY *const then_curves[2] = {then_gone[0]->geometry(), then_gone[1]->geometry()};
            ENTITY *const point = b.vertices[0]->geometry();
            BULLETIN_BOARD *boards[3] = {};
            boards[0] = operation([&] { remove_face(b.faces[order[0]]); });
            // The first face leaves all 12 edges in use by another face. The second takes the edge
            // it shared with the first, so 11 are left.
            EXPECT_EQ(topology_walk(b.body).edges, 12);
            boards[1] = operation([&] { remove_face(b.faces[order[1]]); });
            EXPECT_EQ(topology_walk(b.body).edges, 11);
            EXPECT_TRUE(lost(first_gone));
            EXPECT_TRUE(lost(first_curve));
            EXPECT_EQ(vertex_records(b.body), "");
            boards[2] = operation([&] { remove_face(b.faces[order[2]]); });
            // The third face was the last user of the edges it shared with each of the other two,
            // so both go now and 11 becomes 9.
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(lost(then_gone[i])) << i;
                EXPECT_TRUE(lost(then_curves[i])) << i;
            }
            EXPECT_TRUE(lost(b.vertices[0]));
            EXPECT_TRUE(lost(point));
            // The other seven vertices still end an edge of a remaining face, so they must stay.
            for (int v = 1; v < 8; ++v)
                EXPECT_FALSE(lost(b.vertices[v])) << v;
            topology_walk const walk(b.body);
            EXPECT_EQ(walk.faces, 3);
            EXPECT_EQ(walk.edges, 9);
            EXPECT_EQ(walk.vertices, 7);
            EXPECT_EQ(vertex_records(b.body), "");
            // Rolled back last first, the three boards give the block again.
            for (int i = 2; i >= 0; --i)
                boards[i]->roll();
            EXPECT_EQ(compare_bodies(b.body, copy), "");
            operation([&] {
                lose_body_tree(b.body);
                lose_body_tree(copy);
            });
        }
    }
}

// A bare edge from (0, 0, 0) to (1, 0, 0) carrying n coedges without owner, coedges[0] the
// edge's own.
struct shared_edge {
    EDGE *edge = nullptr;
    VERTEX *ends[2] = {};
    std::vector<COEDGE *> coedges;
};

shared_edge make_shared_edge(int n) {
    shared_edge s;
    s.ends[0] = new VERTEX(new APOINT(0, 0, 0));
    s.ends[1] = new VERTEX(new APOINT(1, 0, 0));
    s.edge = new EDGE(s.ends[0], s.ends[1], new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
    // The senses alternate 0, 1, 0. No partner is set here, yet the test finds a closed cycle of n
    // coedges, so constructing a coedge on an edge that has one already joins it to the cycle.
    for (int i = 0; i < n; ++i)
        s.coedges.push_back(new COEDGE(s.edge, i % 2, nullptr, nullptr));
    return s;
}

// The partner cycle from the edge's coedge; closed when it comes back to it (a lone coedge's
// null partner counts as closed).
std::vector<COEDGE *> partner_cycle(EDGE const *e, bool &closed) {
    std::vector<COEDGE *> got;
    COEDGE *const first = e->coedge();
    COEDGE *k = first;
    // The limit of 8 ends the walk when the cycle runs into a ring that does not contain the first
    // coedge. The tests use at most three coedges, so a sound cycle never reaches it.
    while (k && got.size() < 8) {
        got.push_back(k);
        k = k->partner();
        if (k == first)
            break;
    }
    // A null partner after two or more coedges means a broken cycle and gives false. An edge
    // without any coedge counts as closed with an empty result, so callers check the size as well.
    closed = k == first || (k == nullptr && got.size() == 1);
    return got;
}

// Deletes each position of a cycle of three and of two, then a lone coedge. Position 0 is the
// coedge the edge itself names, so those cases also show that the edge is given another one.
TEST_F(TopDelete, ACoedgeLeavesItsPartnerCycleAndTheLastTakesItsEdge) {
    struct {
        int coedges, deleted;
    } const cases[] = {{3, 0}, {3, 1}, {3, 2}, {2, 0}, {2, 1}, {1, 0}};
    for (auto const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.coedges << " coedges, deleting " << c.deleted);
        shared_edge s;
        operation([&] { s = make_shared_edge(c.coedges); });
        COEDGE *const gone = s.coedges[c.deleted];
        ENTITY *const curve = s.edge->geometry();
        BULLETIN_BOARD *bb = operation([&] { delete_coedge(gone); });
        EXPECT_TRUE(lost(gone));
        bool closed = false;
        if (c.coedges == 1) {
            EXPECT_TRUE(lost(s.edge));
            EXPECT_TRUE(lost(curve));
            EXPECT_TRUE(lost(s.ends[0]));
            EXPECT_TRUE(lost(s.ends[1]));
        } else {
            EXPECT_FALSE(lost(s.edge));
            std::vector<COEDGE *> const cycle = partner_cycle(s.edge, closed);
            EXPECT_TRUE(closed);
            ASSERT_EQ(cycle.size(), (size_t)c.coedges - 1);
            for (COEDGE *k : cycle) {
                EXPECT_NE(k, gone);
                EXPECT_FALSE(lost(k));
            }
            // The survivor of a pair must have no partner; being its own partner would also look
            // closed, with the same size.
            if (c.coedges == 2) {
                EXPECT_EQ(cycle[0]->partner(), nullptr);
            }
            for (VERTEX *v : s.ends) {
                EXPECT_FALSE(lost(v));
                EXPECT_EQ(v->edge(), s.edge);
            }
        }
        // The rollback must restore the full cycle and also which coedge the edge names, not
        // merely some member of the cycle.
        bb->roll();
        std::vector<COEDGE *> const back = partner_cycle(s.edge, closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(back.size(), (size_t)c.coedges);
        EXPECT_EQ(s.edge->coedge(), s.coedges[0]);
        operation([&] {
            for (COEDGE *k : s.coedges)
                k->lose();
            s.edge->lose();
            s.ends[0]->lose();
            s.ends[1]->lose();
        });
    }
}

// Covers the split of one group of edges into two. Vertex 0 then needs a record for each part, as
// no walk round coedges leads from one part to the other.
TEST_F(TopDelete, AVertexWhoseEdgesFallIntoTwoGroupsRecordsAnEdgeOfEach) {
    for (bool vertex_edges : {false, true}) {
        SCOPED_TRACE(testing::Message() << "vertex edges " << vertex_edges);
        block_body b;
        operation([&] { b = make_block_body(low, high, vertex_edges); });
        // Without face 4 the faces 0 and 2 meet at vertex 0 only across edge z0; once face 0
        // lets go of that edge they meet at the vertex alone.
        BULLETIN_BOARD *without_face = operation([&] { remove_face(b.faces[4]); });
        VERTEX *const v0 = b.vertices[0];
        EDGE *const z0 = b.edges[edge_z0];
        std::vector<EDGE *> const before = listed_edges(v0);
        std::vector<EDGE *> const far_before = listed_edges(b.vertices[4]);
        // With the attribute the vertex lists its x, y and z edges; without it the single record
        // stands for their one group.
        EXPECT_EQ(before.size(), vertex_edges ? 3u : 1u);
        COEDGE *c = b.faces[0]->loop()->start();
        // Finds the coedge of face 0 on edge z0. The search ends because z0 is the edge that faces
        // 0 and 2 share.
        while (c->edge() != z0)
            c = c->next();
        COEDGE *const loop_start = b.faces[0]->loop()->start();
        BULLETIN_BOARD *bb = operation([&] { delete_coedge(c); });
        EXPECT_TRUE(lost(c));
        EXPECT_FALSE(lost(z0));
        ASSERT_NE(z0->coedge(), nullptr);
        EXPECT_EQ(z0->coedge()->partner(), nullptr);
        EXPECT_EQ(z0->coedge()->loop()->face(), b.faces[2]);
        // The loop's first coedge is the caller's to reset.
        EXPECT_EQ(b.faces[0]->loop()->start(), loop_start);
        // Edge z0 stays in a group with the x edge through face 2, which the old record covers,
        // and y0 is left alone. With the attribute all three edges are listed already, so nothing
        // is added.
        std::vector<EDGE *> expected = before;
        if (!vertex_edges)
            expected.push_back(b.edges[edge_y0]);  // the group of face 0 at the vertex
        EXPECT_EQ(listed_edges(v0), expected);
        // At its other end the edge's faces still meet through face 5.
        EXPECT_EQ(listed_edges(b.vertices[4]), far_before);
        // The boards are rolled last first, the coedge's before the face's, because the later one
        // describes changes made to the state the earlier one left.
        bb->roll();
        EXPECT_EQ(listed_edges(v0), before);
        without_face->roll();
        operation([&] { lose_body_tree(b.body); });
    }
}

// Coedges of a wire, all forward, on fresh edges along x; each edge's coedge.
std::vector<COEDGE *> wire_coedges(std::vector<std::pair<VERTEX *, VERTEX *>> const &ends) {
    std::vector<COEDGE *> got;
    for (auto const &[from, to] : ends) {
        // The direction comes from the difference of the end points, so from and to must lie
        // apart; a zero vector has no direction to normalise.
        position const &p = from->geometry()->coords(), &q = to->geometry()->coords();
        got.push_back(new COEDGE(new EDGE(from, to, new STRAIGHT(p, normalise(q - p)), 0), 0, nullptr, nullptr));
    }
    return got;
}

// Uses coedges that belong to no loop, linked in a ring round a branching vertex or as a plain
// chain. When the deleted coedge goes, the one whose next pointed at it is given its neighbour, or
// null where that neighbour would be itself.
TEST_F(TopDelete, OutsideALoopTheCoedgePointingAtTheDeletedOneGetsItsNeighbour) {
    for (bool branching : {false, true}) {
        SCOPED_TRACE(testing::Message() << "branching " << branching);
        std::vector<VERTEX *> v;
        std::vector<COEDGE *> k;  // k[0] and k[1] end at v[1], k[2] (the one deleted) starts there
        operation([&] {
            for (int i = 0; i < 4; ++i)
                v.push_back(new VERTEX(new APOINT(i, i * i, 0)));
            k = wire_coedges({{v[0], v[1]}, {v[3], v[1]}, {v[1], v[2]}});
            // Each coedge first points at itself in both directions, the form a free end of a wire
            // has here; the links at v[1] are then set over this.
            for (COEDGE *c : k) {
                c->set_next(c);
                c->set_previous(c);
            }
            if (branching) {  // round v[1]: k[1], then k[0], then k[2]
                k[1]->set_next(k[0]);
                k[0]->set_next(k[2]);
                k[2]->set_previous(k[1]);
            } else {  // a chain k[0], k[2]
                k[0]->set_next(k[2]);
                k[2]->set_previous(k[0]);
            }
        });
        EDGE *const gone_edge = k[2]->edge();
        operation([&] { delete_coedge(k[2]); });
        EXPECT_TRUE(lost(k[2]));
        EXPECT_TRUE(lost(gone_edge));
        EXPECT_TRUE(lost(v[2]));  // it recorded the edge alone
        EXPECT_FALSE(lost(v[1]));
        if (branching) {
            // The ring k[1], k[0], k[2] closes up to k[1], k[0]: the previous of k[2] was k[1],
            // and it becomes the next of k[0].
            EXPECT_EQ(k[0]->next(), k[1]);
            EXPECT_EQ(k[1]->next(), k[0]);
        } else {
            // In the chain the previous of k[2] is k[0] itself, so k[0] has nothing to follow it
            // and gets null.
            EXPECT_EQ(k[0]->next(), nullptr);
        }
        operation([&] {
            for (int i = 0; i < 2; ++i) {
                EDGE *e = k[i]->edge();
                k[i]->lose();
                e->lose();
            }
            // v[2] is left out because it went with the deleted edge; losing it here would be a
            // second loss.
            for (int i : {0, 1, 3})
                v[i]->lose();
        });
    }
}

// When an edge goes, its vertices look for a neighbouring edge to record instead. On a spur the
// neighbour found through the coedges is the same edge, so it must not be taken as the
// replacement, and both vertices go.
TEST_F(TopDelete, AnEdgeWhoseNeighbourAtAVertexIsItsOwnPartnerLeavesNoVertexRecordingIt) {
    // A spur: out along the edge and back, the two coedges following each other at both ends.
    shared_edge s;
    operation([&] {
        s = make_shared_edge(2);
        COEDGE *out = s.coedges[0], *back = s.coedges[1];
        out->set_next(back);
        back->set_previous(out);
        back->set_next(out);
        out->set_previous(back);
    });
    operation([&] { delete_edge(s.edge); });
    EXPECT_TRUE(lost(s.edge));
    for (VERTEX *v : s.ends)  // neither is left recording the lost edge
        EXPECT_TRUE(lost(v));
    EXPECT_FALSE(lost(s.coedges[0]));  // an edge's coedges are the caller's
    operation([&] {
        for (COEDGE *k : s.coedges)
            k->lose();
    });
}

// A closed wire of three straight coedges from vertex 7 of the block through two new vertices,
// held by the block's body; vertex 7 records both wire edges that meet it.
struct triangle_wire {
    WIRE *wire = nullptr;
    COEDGE *coedges[3] = {};
    EDGE *edges[3] = {};
    VERTEX *vertices[2] = {};
};

// Builds the wire and records its edges at their vertices. No coedge of a face follows a wire
// coedge at vertex 7, so the wire edges need records of their own there. Call it inside an
// operation, as it creates entities and changes the body.
triangle_wire add_triangle_wire(block_body const &b) {
    triangle_wire t;
    VERTEX *const v7 = b.vertices[7];
    t.vertices[0] = new VERTEX(new APOINT(2, 2, 3));
    t.vertices[1] = new VERTEX(new APOINT(2, 3, 3));
    // Vertex 7 stands at both ends of the array, so the segments i to i + 1 for i = 0, 1, 2 close
    // the triangle without a special case.
    VERTEX *const ring[4] = {v7, t.vertices[0], t.vertices[1], v7};
    for (int i = 0; i < 3; ++i) {
        position const &p = ring[i]->geometry()->coords(), &q = ring[i + 1]->geometry()->coords();
        t.edges[i] = new EDGE(ring[i], ring[i + 1], new STRAIGHT(p, normalise(q - p)), 0);
        ring[i + 1]->add_edge(t.edges[i]);
        ring[i]->add_edge(t.edges[i]);
        // Every coedge after the first names its predecessor, and the last also names the first as
        // its next, which closes the ring.
        t.coedges[i] = new COEDGE(t.edges[i], 0, i ? t.coedges[i - 1] : nullptr, i == 2 ? t.coedges[0] : nullptr);
    }
    t.wire = new WIRE(t.coedges[0], nullptr);
    for (COEDGE *k : t.coedges)
        k->set_wire(t.wire);
    b.body->set_wire(t.wire);
    t.wire->set_body(b.body);
    return t;
}

TEST_F(TopDelete, AClosedWireGoesWholeAndAVertexItSharesWithAFaceEdgeStays) {
    for (bool vertex_edges : {false, true}) {
        SCOPED_TRACE(testing::Message() << "vertex edges " << vertex_edges);
        block_body b;
        BODY *copy = nullptr;
        triangle_wire t;
        std::vector<EDGE *> v7_before;
        operation([&] {
            b = make_block_body(low, high, vertex_edges);
            copy = static_cast<BODY *>(copy_entity_from_entity(b.body));
            // Taken before the wire is added, so that the same list can be expected again once the
            // wire is gone.
            v7_before = listed_edges(b.vertices[7]);
            t = add_triangle_wire(b);
        });
        EXPECT_EQ(listed_edges(b.vertices[7]).size(), v7_before.size() + 2);
        std::vector<ENTITY *> geometry;
        for (EDGE *e : t.edges)
            geometry.push_back(e->geometry());
        for (VERTEX *v : t.vertices)
            geometry.push_back(v->geometry());
        EXPECT_EQ(entity_test::trapped([&] {
                      operation([&] {
                          delete_wire(t.wire);
                          // delete_wire does not clear the body's pointer, so the caller resets it
                          // in the same operation. trapped gives 0 when no error was raised.
                          b.body->set_wire(nullptr);
                      });
                  }),
                  0);
        EXPECT_TRUE(lost(t.wire));
        for (COEDGE *k : t.coedges)
            EXPECT_TRUE(lost(k));
        for (EDGE *e : t.edges)
            EXPECT_TRUE(lost(e));
        for (VERTEX *v : t.vertices)
            EXPECT_TRUE(lost(v));
        for (ENTITY *g : geometry)
            EXPECT_TRUE(lost(g));
        EXPECT_FALSE(lost(b.vertices[7]));
        EXPECT_EQ(listed_edges(b.vertices[7]), v7_before);
        EXPECT_EQ(vertex_records(b.body), "");
        if (!vertex_edges) {  // a grown vertex-edge attribute keeps its larger table
            EXPECT_EQ(compare_bodies(b.body, copy), "");
        }
        operation([&] {
            lose_body_tree(b.body);
            lose_body_tree(copy);
        });
    }
}

FACE *first_face(BODY *body) { return body->lump()->shell()->face(); }

// Deletes one of two bodies that share a surface. Geometry used by one body alone must go with it,
// while the shared surface stays with a lower use count.
TEST_F(TopDelete, ABodyGoesWithItsTransformAndTheGeometryOnlyItUsed) {
    block_body a, b;
    BODY *copy_a = nullptr, *copy_b = nullptr;
    operation([&] {
        a = make_block_body(low, high, true);
        b = make_block_body(position(5, 0, 0), position(6, 1, 1));
        copy_a = static_cast<BODY *>(copy_entity_from_entity(a.body));
        copy_b = static_cast<BODY *>(copy_entity_from_entity(b.body));
        // The first face of b, and of its copy, shares its surface with a's first face.
        first_face(b.body)->set_geometry(first_face(a.body)->geometry());
        // The copies are given the same sharing and the same transform, so that they remain a fair
        // reference for both bodies after the rollback.
        first_face(copy_b)->set_geometry(first_face(copy_a)->geometry());
        a.body->set_transform(new TRANSFORM(translate_transf(vector(1, 0, 0))));
        copy_a->set_transform(new TRANSFORM(translate_transf(vector(1, 0, 0))));
    });
    auto *const shared = static_cast<SURFACE *>(first_face(a.body)->geometry());
    EXPECT_EQ(shared->use_count(), 2);
    TRANSFORM *const placement = a.body->transform();
    std::vector<ENTITY *> const before = topology_walk(a.body).order;
    // Body, lump and shell; 6 faces, loops and surfaces; 24 coedges; 12 edges and curves; 8
    // vertices, points and vertex-edge attributes: 93 entities. The transform is not part of the
    // walk and is checked on its own.
    ASSERT_EQ(before.size(), 1u + 1 + 1 + 6 + 6 + 6 + 24 + 12 + 12 + 8 + 8 + 8);
    BULLETIN_BOARD *bb = operation([&] { delete_body(a.body); });
    EXPECT_TRUE(lost(placement));
    for (ENTITY *e : before)
        if (e != shared) {
            EXPECT_TRUE(lost(e)) << e->type_name();
        }
    EXPECT_FALSE(lost(shared));
    EXPECT_EQ(shared->use_count(), 1);
    EXPECT_EQ(topology_walk(b.body).faults.size(), 0u);
    // Rolled back, every entity, pointer and use count is as it was.
    bb->roll();
    EXPECT_EQ(topology_walk(a.body).order, before);
    EXPECT_EQ(a.body->transform(), placement);
    EXPECT_EQ(shared->use_count(), 2);
    EXPECT_EQ(compare_bodies(a.body, copy_a), "");
    EXPECT_EQ(compare_bodies(b.body, copy_b), "");
    // Forward again: the deletion holds, and the rest goes by hand (the fixture checks that
    // nothing is left in use).
    bb->roll();
    EXPECT_TRUE(lost(a.body));
    operation([&] {
        delete_body(b.body);
        delete_body(copy_a);
        delete_body(copy_b);
    });
}

// Builds a shell that uses every way of holding things: its own face list, nested subshells, wires
// in both, and a coedge without a wire. All of it must go in one call to delete_shell.
TEST_F(TopDelete, AShellGoesWithItsSubshellsItsWiresAndAnOlderWireItHoldsDirectly) {
    block_body b;
    COEDGE *old_coedge = nullptr;
    EDGE *old_edge = nullptr;
    VERTEX *old_end = nullptr;
    WIRE *own = nullptr, *held = nullptr;
    operation([&] {
        b = make_block_body(low, high, true);
        SHELL *s = b.body->lump()->shell();
        // Faces 0, 1 in the shell's list, 2, 3 in a subshell, 4, 5 in its child.
        b.faces[1]->set_next(nullptr);
        b.faces[3]->set_next(nullptr);
        auto *inner = new SUBSHELL(b.faces[4], nullptr, nullptr);
        auto *outer = new SUBSHELL(b.faces[2], inner, nullptr);
        s->set_subshell(outer);
        // A wire of the shell's own list from vertex 7 out, and one of the child subshell apart.
        auto single = [&](VERTEX *from, position const &to) {
            auto *v = new VERTEX(new APOINT(to));
            position const &p = from->geometry()->coords();
            auto *e = new EDGE(from, v, new STRAIGHT(p, normalise(to - p)), 0);
            from->add_edge(e);
            auto *k = new COEDGE(e, 0, nullptr, nullptr);
            // Pointing at itself both ways marks each end of the one-edge wire as free.
            k->set_next(k);
            k->set_previous(k);
            return k;
        };
        COEDGE *k = single(b.vertices[7], position(4, 4, 4));
        own = new WIRE(k, nullptr);
        k->set_wire(own);
        own->set_shell(s);
        s->set_wire(own);
        COEDGE *apart = single(new VERTEX(new APOINT(7, 7, 7)), position(8, 7, 7));
        held = new WIRE(apart, nullptr);
        apart->set_wire(held);
        held->set_shell(s);
        // The wire names the shell as well as the subshell that lists it, while the wire of the
        // shell's own list names the shell alone.
        held->set_subshell(inner);
        inner->set_wire(held);
        // The older form: a coedge the shell owns directly, at vertex 0.
        old_coedge = single(b.vertices[0], position(-3, 0, 0));
        old_coedge->set_shell(s);
        old_edge = old_coedge->edge();
        old_end = old_edge->end();
    });
    topology_walk const walk(b.body);
    ASSERT_TRUE(walk.faults.empty()) << walk.faults[0];
    EXPECT_EQ(walk.subshells, 2);
    EXPECT_EQ(walk.wires, 2);
    std::vector<ENTITY *> gone(walk.order.begin() + 2, walk.order.end());  // all but body and lump
    // The walk does not list the coedge held directly by the shell, so it is added by hand with
    // its edge, end vertex, curve and point.
    for (ENTITY *e : std::vector<ENTITY *>{old_coedge, old_edge, old_end, old_edge->geometry(), old_end->geometry()})
        gone.push_back(e);
    LUMP *const lump = b.body->lump();
    BULLETIN_BOARD *bb = nullptr;
    EXPECT_EQ(entity_test::trapped([&] {
                  bb = operation([&] {
                      delete_shell(lump->shell());
                      // The lump would otherwise keep pointing at the lost shell, and delete_body
                      // at the end would follow that pointer.
                      lump->set_shell(nullptr);
                  });
              }),
              0);
    for (ENTITY *e : gone)
        EXPECT_TRUE(lost(e)) << e->type_name();
    // The board is assigned inside the trapped call, so it stays null if an error cut the
    // operation short.
    ASSERT_NE(bb, nullptr);
    bb->roll();
    EXPECT_EQ(topology_walk(b.body).order, walk.order);
    // The second roll puts the deletion back, which leaves a body with an empty lump to delete.
    bb->roll();
    operation([&] { delete_body(b.body); });
}

TEST_F(TopDelete, CheckValidRefusesNullAndBacksUpAnEntity) {
    int const null_assign = obri_test::error_number("kernel/kerndata/data", "NULL_ASSIGN");
    ASSERT_NE(null_assign, 0);
    int got = 0;
    // The error is trapped inside the operation, so the operation itself ends normally and its
    // board can be inspected; no bulletin may have been written for the null entity.
    BULLETIN_BOARD *bb = operation([&] { got = entity_test::trapped([] { check_valid(nullptr); }); });
    EXPECT_EQ(got, null_assign);
    EXPECT_EQ(bulletin_count(bb), 0);
    VERTEX *v = nullptr;
    // The vertex is created in an operation of its own, so the next board holds just the bulletin
    // made by check_valid.
    operation([&] { v = new VERTEX; });
    bb = operation([&] { check_valid(v); });
    EXPECT_EQ(bulletin_count(bb), 1);
    ASSERT_NE(v->rollback(), nullptr);
    EXPECT_EQ(v->rollback()->type(), CHANGE_BULLETIN);
    operation([&] { v->lose(); });
}

// A subshell, a curve and an attribute are each answered with 0 and no bulletin, which shows that
// nothing was changed or even backed up. A body is answered with 1 and deleted.
TEST_F(TopDelete, DeleteEntityLeavesWhatIsNoTopologyAlone) {
    block_body b;
    SUBSHELL *sub = nullptr;
    operation([&] {
        b = make_block_body(low, high, true);
        sub = new SUBSHELL;
    });
    ENTITY *const others[] = {sub, b.edges[0]->geometry(),
                              find_attrib(b.vertices[0], ATTRIB_SYS_TYPE, ATTRIB_VERTEDGE_TYPE)};
    for (ENTITY *e : others) {
        ASSERT_NE(e, nullptr);
        int answer = -1;
        BULLETIN_BOARD *bb = operation([&] { answer = delete_entity(e); });
        EXPECT_EQ(answer, 0) << e->type_name();
        EXPECT_EQ(bulletin_count(bb), 0) << e->type_name();
    }
    int answer = 0;
    operation([&] {
        answer = delete_entity(b.body);
        // The subshell hangs on nothing and delete_entity refused it, so it has to be lost by
        // hand.
        sub->lose();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(lost(b.body));
}

// Formats the address through the same helper as the trace is expected to use, so the comparison
// does not depend on how pointers are printed.
std::string pointer_text(void const *p) {
    char buf[32];
    debug_pointer_str(p, buf);
    return buf;
}

// Checks the exact trace text and its order: face, loop, the coedges in ring order, then the lone
// vertex. The edges of a whole block survive the loss of one face, so no edge line appears, and
// delete_wire adds none either.
TEST_F(TopDelete, DetailsTraceEachFunctionButTheWires) {
    block_body b;
    WIRE *empty = nullptr;
    VERTEX *lone = nullptr;
    operation([&] {
        b = make_block_body(low, high);
        empty = new WIRE;
        lone = new VERTEX;
    });
    FACE *const f = b.faces[3];
    // The expected text is put together before the deletion, while the face still leads to its
    // loop and coedges.
    std::string expected = "delete_face: " + pointer_text(f) + "\ndelete_loop: " + pointer_text(f->loop()) + "\n";
    COEDGE *k = f->loop()->start();
    do {
        expected += "delete_coedge: " + pointer_text(k) + "\n";
        k = k->next();
    } while (k != f->loop()->start());
    expected += "delete_vertex: " + pointer_text(lone) + "\n";
    captured_file out;
    {
        debug_file_scope file(out.fp());
        debug_level_scope level("delete", DEBUG_DETAILS);
        operation([&] {
            remove_face(f);
            delete_vertex(lone);
            delete_wire(empty);
        });
    }
    EXPECT_EQ(out.text(), expected);
    {  // below details nothing is written
        debug_file_scope file(out.fp());
        debug_level_scope level("delete", DEBUG_FLOW);
        // Deleting the whole body passes through many of the functions that trace, so unchanged
        // text shows that the lower level silences them.
        operation([&] { delete_body(b.body); });
    }
    EXPECT_EQ(out.text(), expected);
}

// A body whose wire meets a face edge at a vertex goes whole. Without logging a lost entity is
// destroyed at once (the sanitizer build then catches any read after the loss), so each
// chain's next entity must be taken before.
TEST_F(TopDelete, ABodyWithAWireMeetingItsFacesGoesWholeWithAndWithoutLogging) {
    struct {
        int logging;
        bool vertex_edges;
    } const cases[] = {{1, false}, {1, true}, {0, false}, {0, true}};
    for (auto const &c : cases) {
        SCOPED_TRACE(testing::Message() << "logging " << c.logging << " vertex edges " << c.vertex_edges);
        // Set before the model is built, so that building and deleting run under the same logging
        // setting.
        entity_test::option_scope option("logging", c.logging);
        block_body b;
        triangle_wire t;
        operation([&] {
            b = make_block_body(low, high, c.vertex_edges);
            t = add_triangle_wire(b);
        });
        // Removing these three faces takes vertex 0 and its three edges. Vertex 7 still belongs to
        // the remaining faces, so the wire goes on meeting face edges there when the body is
        // deleted.
        for (int f : {0, 2, 4}) {
            operation([&] { remove_face(b.faces[f]); });
            EXPECT_EQ(vertex_records(b.body), "") << f;
        }
        topology_walk const walk(b.body);
        EXPECT_EQ(walk.faces, 3);
        // Of the block 12 - 3 edges and 8 - 1 vertices are left; the triangle adds three edges and
        // two vertices, as its third corner is vertex 7.
        EXPECT_EQ(walk.edges, 9 + 3);
        EXPECT_EQ(walk.vertices, 7 + 2);
        EXPECT_EQ(entity_test::trapped([&] { operation([&] { delete_body(b.body); }); }), 0);
        if (c.logging) {  // without logging the lost entities are gone
            EXPECT_TRUE(lost(b.body));
            EXPECT_TRUE(lost(t.wire));
            EXPECT_TRUE(lost(b.vertices[7]));
        }
    }
}

}  // namespace
