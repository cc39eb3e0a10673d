#include "kernel/kernapi/api/api_delete.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiDelete : public ModellerTest {};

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

}  // namespace
