#include "kernel/kernapi/api/api_delete.h"

#include <gtest/gtest.h>

#include <set>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiDelete : public ModellerTest {};

// What one deletion may meet: a block, a wire body round a triangle, a free edge between two
// vertices of its own, a free edge from block vertex 0 to a vertex of its own, and a lone
// vertex.
struct scene {
    obri_test::block_body block;
    BODY *wire_body = nullptr;
    EDGE *wire_edges[3] = {};
    VERTEX *wire_vertices[3] = {};
    EDGE *free_edge = nullptr;
    EDGE *touching_edge = nullptr;
    // The ends of the two free edges, kept apart from the edges, which may be freed.
    VERTEX *free_ends[2][2] = {};
    VERTEX *lone_vertex = nullptr;
};

BODY *triangle_wire(EDGE *(&edges)[3], VERTEX *(&vertices)[3]) {
    position const pts[3] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    for (int i = 0; i < 3; ++i)
        vertices[i] = new VERTEX(new APOINT(pts[i]));
    COEDGE *c[3] = {};
    for (int i = 0; i < 3; ++i) {
        int const j = (i + 1) % 3;
        edges[i] = new EDGE(vertices[i], vertices[j], new STRAIGHT(pts[i], normalise(pts[j] - pts[i])), 0);
        c[i] = new COEDGE(edges[i], 0, i ? c[i - 1] : nullptr, i == 2 ? c[0] : nullptr);
    }
    WIRE *w = new WIRE(c[0], nullptr);
    for (COEDGE *k : c)
        k->set_owner(w);
    return new BODY(w);
}

EDGE *straight_edge(VERTEX *from, position const &to) {
    position const a = from->geometry()->coords();
    return new EDGE(from, new VERTEX(new APOINT(to)), new STRAIGHT(a, normalise(to - a)), 0);
}

scene noted_scene() {
    scene s;
    operation([&] {
        s.block = obri_test::make_block_body(block_low, block_high);
        s.wire_body = triangle_wire(s.wire_edges, s.wire_vertices);
        s.free_edge = straight_edge(new VERTEX(new APOINT(position(10, 0, 0))), position(11, 0, 0));
        s.touching_edge = straight_edge(s.block.vertices[0], position(-5, 2, 3));
        s.lone_vertex = new VERTEX(new APOINT(position(20, 0, 0)));
        for (int i = 0; i < 2; ++i) {
            EDGE *e = i ? s.touching_edge : s.free_edge;
            s.free_ends[i][0] = e->start();
            s.free_ends[i][1] = e->end();
        }
    });
    note_state();
    return s;
}

// Loses what the deletion left.
void retire_scene(scene const &s, std::set<ENTITY *> const &lost) {
    operation([&] {
        obri_test::lose_body_tree(s.block.body);
        obri_test::lose_body_tree(s.wire_body);
        for (int i = 0; i < 2; ++i) {
            EDGE *e = i ? s.touching_edge : s.free_edge;
            if (!lost.count(e))
                e->lose();
            for (VERTEX *v : s.free_ends[i])
                if (!lost.count(v) && v != s.block.vertices[0])
                    v->lose();
        }
        if (!lost.count(s.lone_vertex))
            s.lone_vertex->lose();
    });
}

// What the board lost, geometry included.
std::set<ENTITY *> lost_in(BULLETIN_BOARD const *bb) {
    std::set<ENTITY *> lost;
    for (BULLETIN *b = bb ? bb->start_bulletin() : nullptr; b; b = b->next())
        if (b->type() == DELETE_BULLETIN)
            lost.insert(b->old_entity_ptr());
    return lost;
}

std::set<ENTITY *> topology_of(std::set<ENTITY *> const &lost) {
    std::set<ENTITY *> out;
    for (ENTITY *e : lost)
        if (is_EDGE(e) || is_VERTEX(e) || is_COEDGE(e) || is_LOOP(e) || is_FACE(e) || is_WIRE(e) || is_BODY(e))
            out.insert(e);
    return out;
}

TEST_F(CoreApiDelete, DeletingABlockRollsBackAndLeavesNothingAlive) {
    int const before = check_free_lists();
    obri_test::block_body b = noted_block();
    outcome r = api_delent(b.body);
    ASSERT_TRUE(r.ok());
    ASSERT_NE(r.bb(), nullptr);
    // One bulletin at least for the body and each of its 57 topology entities.
    EXPECT_GE(bulletin_count(r.bb()), 1 + 1 + 1 + 6 + 6 + 24 + 12 + 8);
    roll_back_and_forth(
        [&] {
            obri_test::topology_walk whole(b.body);
            EXPECT_TRUE(whole.faults.empty());
            EXPECT_EQ(whole.faces, 6);
            EXPECT_EQ(whole.edges, 12);
            EXPECT_EQ(whole.vertices, 8);
        },
        [] {});
    // With its history gone nothing of the block is held any more.
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), before);
}

// A part of the block goes and leaves its owner's list, so that what stays is whole.
TEST_F(CoreApiDelete, DeletingAPartLeavesTheRestOfTheBlockWhole) {
    struct row {
        char const *what;
        ENTITY *(*part)(obri_test::block_body const &);
        int faces, loops, coedges;
    } const rows[] = {
        {"face", [](obri_test::block_body const &b) -> ENTITY * { return b.faces[5]; }, 5, 5, 20},
        {"loop", [](obri_test::block_body const &b) -> ENTITY * { return b.faces[5]->loop(); }, 6, 5, 20},
        {"lump", [](obri_test::block_body const &b) -> ENTITY * { return b.body->lump(); }, 0, 0, 0},
    };
    for (row const &r : rows) {
        obri_test::block_body b = noted_block();
        ASSERT_TRUE(api_delent(r.part(b)).ok()) << r.what;
        obri_test::topology_walk rest(b.body);
        EXPECT_TRUE(rest.faults.empty()) << r.what;
        EXPECT_EQ(rest.faces, r.faces) << r.what;
        EXPECT_EQ(rest.loops, r.loops) << r.what;
        EXPECT_EQ(rest.coedges, r.coedges) << r.what;
        roll_back_and_forth(
            [&] {
                obri_test::topology_walk whole(b.body);
                EXPECT_TRUE(whole.faults.empty()) << r.what;
                EXPECT_EQ(whole.faces, 6) << r.what;
            },
            [&] { EXPECT_EQ(obri_test::topology_walk(b.body).faces, r.faces) << r.what; });
        retire(b.body);
    }
}

// The loop's first coedge goes: the ring opens there and the loop starts at the next one.
TEST_F(CoreApiDelete, DeletingALoopsFirstCoedgeMovesItsStart) {
    obri_test::block_body b = noted_block();
    LOOP *loop = b.faces[5]->loop();
    COEDGE *first = loop->start();
    COEDGE *second = first->next(), *last = first->previous();
    ASSERT_TRUE(api_delent(first).ok());
    EXPECT_EQ(loop->start(), second);
    EXPECT_EQ(last->next(), nullptr);
    EXPECT_EQ(second->previous(), nullptr);
    roll_back_and_forth([&] { EXPECT_EQ(loop->start(), first); }, [&] { EXPECT_EQ(loop->start(), second); });
    retire(b.body);
}

TEST_F(CoreApiDelete, BadArgumentsGiveTheirErrorAndDeleteNothing) {
    obri_test::block_body b = noted_block();
    ENTITY *point = b.vertices[0]->geometry();
    struct row {
        ENTITY *e;
        int expected;
    } const rows[] = {{nullptr, NULL_ENTITY}, {point, API_FAILED}};
    for (row const &r : rows)
        EXPECT_EQ(api_delent(r.e).error_number(), r.expected);
    EXPECT_EQ(b.vertices[0]->geometry(), point);
    EXPECT_EQ(point->rollback(), nullptr);  // never backed up, so never lost
    obri_test::topology_walk whole(b.body);
    EXPECT_EQ(whole.faces, 6);
    retire(b.body);
}

// An edge or vertex goes on its own only when no other topology still refers to it; one in
// use is refused and the model stays as it was, so that nothing is left pointing at a lost
// entity (freed memory once history is gone).
TEST_F(CoreApiDelete, AnEdgeOrVertexStillInUseIsRefusedAndAFreeOneGoes) {
    scene fresh;
    operation([&] {
        fresh.block = obri_test::make_block_body(block_low, block_high);
        fresh.wire_body = triangle_wire(fresh.wire_edges, fresh.wire_vertices);
    });
    struct row {
        char const *what;
        ENTITY *(*target)(scene const &);
        bool refused;
        // The topology lost besides the target: the ends of a free edge that it alone used.
        std::vector<ENTITY *> (*also_lost)(scene const &);
    } const rows[] = {
        {"edge of two block faces", [](scene const &s) -> ENTITY * { return s.block.edges[5]; }, true, nullptr},
        {"block vertex", [](scene const &s) -> ENTITY * { return s.block.vertices[7]; }, true, nullptr},
        {"block vertex a free edge ends at", [](scene const &s) -> ENTITY * { return s.block.vertices[0]; }, true,
         nullptr},
        {"wire edge", [](scene const &s) -> ENTITY * { return s.wire_edges[1]; }, true, nullptr},
        {"wire vertex", [](scene const &s) -> ENTITY * { return s.wire_vertices[2]; }, true, nullptr},
        {"vertex of a free edge", [](scene const &s) -> ENTITY * { return s.free_edge->end(); }, true, nullptr},
        {"free edge", [](scene const &s) -> ENTITY * { return s.free_edge; }, false,
         [](scene const &s) { return std::vector<ENTITY *>{s.free_edge->start(), s.free_edge->end()}; }},
        {"free edge at a block vertex", [](scene const &s) -> ENTITY * { return s.touching_edge; }, false,
         [](scene const &s) { return std::vector<ENTITY *>{s.touching_edge->end()}; }},
        {"lone vertex", [](scene const &s) -> ENTITY * { return s.lone_vertex; }, false,
         [](scene const &) { return std::vector<ENTITY *>{}; }},
    };
    for (row const &r : rows) {
        scene s = noted_scene();
        ENTITY *target = r.target(s);
        std::set<ENTITY *> expected_lost;
        if (!r.refused) {
            expected_lost.insert(target);
            for (ENTITY *e : r.also_lost(s))
                expected_lost.insert(e);
        }
        outcome const result = api_delent(target);
        EXPECT_EQ(result.error_number(), r.refused ? API_FAILED : 0) << r.what;
        std::set<ENTITY *> const lost = lost_in(result.bb());
        EXPECT_EQ(topology_of(lost), expected_lost) << r.what;
        EXPECT_EQ(obri_test::compare_bodies(s.block.body, fresh.block.body), "") << r.what;
        EXPECT_EQ(obri_test::compare_bodies(s.wire_body, fresh.wire_body), "") << r.what;
        for (BODY *body : {s.block.body, s.wire_body})
            for (ENTITY *e : obri_test::topology_walk(body).order)
                EXPECT_EQ(lost.count(e), 0u) << r.what << ", reached from what stays: " << e->type_name();
        // A free edge that stays keeps both its ends.
        for (int i = 0; i < 2; ++i)
            if (!lost.count(i ? s.touching_edge : s.free_edge)) {
                EXPECT_FALSE(lost.count(s.free_ends[i][0]) || lost.count(s.free_ends[i][1])) << r.what;
            }
        retire_scene(s, lost);
    }
    retire(fresh.block.body);
    retire(fresh.wire_body);
}

}  // namespace
