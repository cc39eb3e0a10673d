/*
 * Runs api_copy_body and api_copy_entity on a block and checks both what is copied and what is
 * left alone. A body copy must match its source and share no entity with it, while a copied
 * pointer entity must not bring its target along. Free list counts read before and after a call
 * show whether anything extra was made. Each case retires the block it built.
 */
#include "kernel/kernapi/api/api_copy.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiCopy : public ModellerTest {};

TEST_F(CoreApiCopy, ACopiedBlockIsStructurallyTheSameAndSharesNothing) {
    obri_test::block_body b = noted_block();
    BODY *copy = nullptr;
    outcome r = api_copy_body(b.body, copy);
    ASSERT_TRUE(r.ok());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(obri_test::compare_bodies(b.body, copy), "");
    // Each walk records the entities it reaches from its body, and a negative index below means
    // that the original's walk never met that entity.
    obri_test::topology_walk original(b.body), copied(copy);
    EXPECT_TRUE(copied.faults.empty());
    for (ENTITY *e : copied.order)
        EXPECT_LT(original.index(e), 0) << "shared " << e->type_name();
    // Every new entity is recorded in the call's board.
    ASSERT_NE(r.bb(), nullptr);
    EXPECT_GE(bulletin_count(r.bb()), static_cast<int>(copied.order.size()));
    retire(copy);
    retire(b.body);
}

TEST_F(CoreApiCopy, CopyingAnEntityPointerLeavesItsTargetAlone) {
    obri_test::block_body b = noted_block();
    ENTITY_PTR *ptr = nullptr;
    operation([&] { ptr = new ENTITY_PTR(b.body); });
    auto bodies = [] { return BODY::free_list().data->in_use; };
    auto vertices = [] { return VERTEX::free_list().data->in_use; };
    int const bodies_before = bodies(), vertices_before = vertices();
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(ptr, copy).ok());
    ASSERT_TRUE(is_ENTITY_PTR(copy));
    EXPECT_NE(copy, ptr);
    // The copy is a pointer to nothing: it takes over neither the target nor a place in a chain,
    // while ptr keeps its own target.
    EXPECT_EQ(static_cast<ENTITY_PTR *>(copy)->ent(), nullptr);
    EXPECT_EQ(static_cast<ENTITY_PTR *>(copy)->next(), nullptr);
    EXPECT_EQ(ptr->ent(), b.body);
    // Nothing of the block was copied.
    EXPECT_EQ(bodies(), bodies_before);
    EXPECT_EQ(vertices(), vertices_before);
    operation([&] {
        copy->lose();
        ptr->lose();
    });
    retire(b.body);
}

TEST_F(CoreApiCopy, BadArgumentsGiveTheirErrorAndMakeNothing) {
    obri_test::block_body b = noted_block();
    auto bodies = [] { return BODY::free_list().data->in_use; };
    int const before = bodies();
    // Starts at a real body, so that a refused call which cleared its output would be noticed.
    BODY *copy = b.body;
    EXPECT_EQ(api_copy_body(nullptr, copy).error_number(), NULL_BODY);
    // The cast hides a face behind a BODY pointer, so the call must look at the entity itself to
    // refuse it.
    EXPECT_EQ(api_copy_body(reinterpret_cast<BODY *>(b.faces[0]), copy).error_number(), NOT_BODY);
    EXPECT_EQ(copy, b.body);  // untouched
    ENTITY *any = nullptr;
    EXPECT_EQ(api_copy_entity(nullptr, any).error_number(), NULL_ENTITY);
    EXPECT_EQ(any, nullptr);
    EXPECT_EQ(bodies(), before);
    retire(b.body);
}

}  // namespace
