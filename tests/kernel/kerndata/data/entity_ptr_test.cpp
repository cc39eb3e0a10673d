/*
 * Checks an entity that refers to another one without owning it: saving and copying drop the
 * reference, while rolling back restores it. Models are built inside operations, and the save
 * tests' fixture supplies the saving, restoring and state changes.
 */
#include <gtest/gtest.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using namespace savres_test;
using namespace entity_test;

class EntityPointer : public SaveRestore {};

TEST_F(EntityPointer, OnlyTheEntityPartIsSaved) {
    ENTITY_LIST list;
    // Any non-null address will do; with the target and next entity also set, all three fields
    // checked after the restore start out non-null.
    int handle = 0;
    operation([&] {
        TEST_ENT *target = new TEST_ENT(4);
        ENTITY_PTR *p = new ENTITY_PTR(target);
        p->set_next(new ENTITY_PTR);
        p->set_handle(&handle);
        list.add(p);
    });
    std::string const text = saved(list);
    // The expected tail is exactly 35 characters long. The record holds only the null attribute
    // reference $-1 before its end mark, so neither target nor next is written.
    EXPECT_EQ(text.substr(text.size() - 35), "\nentity_ptr $-1 #\nEnd-of-OBRI-data ") << text;
    ENTITY_LIST back;
    ASSERT_EQ(restored(text, 1, back), 0);
    ASSERT_EQ(back.iteration_count(), 1);
    ENTITY_PTR *p = (ENTITY_PTR *)back[0];
    ASSERT_TRUE(is_ENTITY_PTR(p));
    EXPECT_EQ(p->ent(), nullptr);
    EXPECT_EQ(p->next(), nullptr);
    EXPECT_EQ(p->handle(), nullptr);
}

TEST_F(EntityPointer, ACopyHasNullFieldsAndLeavesTheTargetAlone) {
    operation([&] {
        TEST_ENT *target = new TEST_ENT(4);
        ENTITY_PTR *p = new ENTITY_PTR(target);
        new ATTRIB(p);
        // Counted after the target exists, so an equal count after the copy shows that the target
        // was not copied along.
        int const tents = in_use("tent");
        ENTITY *copy = copy_entity_from_entity(p);
        ASSERT_TRUE(is_ENTITY_PTR(copy));
        EXPECT_NE(copy, p);
        EXPECT_EQ(((ENTITY_PTR *)copy)->ent(), nullptr);
        EXPECT_EQ(in_use("tent"), tents);
        // The attribute chain is copied, and names the copy.
        ASSERT_NE(copy->attrib(), nullptr);
        EXPECT_NE(copy->attrib(), p->attrib());
        EXPECT_EQ(copy->attrib()->entity(), copy);
        EXPECT_EQ(p->ent(), target);
    });
}

TEST_F(EntityPointer, RollingBackRestoresThePreviousTarget) {
    TEST_ENT *a = nullptr, *b = nullptr;
    ENTITY_PTR *p = nullptr;
    operation([&] {
        a = new TEST_ENT(1);
        b = new TEST_ENT(2);
        p = new ENTITY_PTR(a);
    });
    // Closes the state that created the entities, so that the state noted later holds only the
    // change of target. Rolling over that one then takes p from b back to a and keeps all three
    // entities.
    note_state();
    operation([&] { p->set_ent(b); });
    EXPECT_EQ(p->ent(), b);
    change_state(note_state());
    EXPECT_EQ(p->ent(), a);
}

TEST_F(EntityPointer, TheTypeTestAndPattern) {
    EXPECT_FALSE(is_ENTITY_PTR(nullptr));
    logging_off_scope quiet;
    ENTITY_PTR *p = new ENTITY_PTR;
    EXPECT_STREQ(p->type_name(), "entity_ptr");
    // Level 1 is the class's own type, and there is no level 2, hence -1. Asked with -1, it gives
    // the type of the base class ENTITY.
    EXPECT_EQ(p->identity(1), ENTITY_PTR_TYPE);
    EXPECT_EQ(p->identity(2), -1);
    EXPECT_EQ(p->identity(-1), ENTITY_TYPE);
    EXPECT_EQ(p->size(), (int)sizeof(ENTITY_PTR));
    EXPECT_FALSE(is_ATTRIB(p));
    p->lose();
}

}  // namespace
