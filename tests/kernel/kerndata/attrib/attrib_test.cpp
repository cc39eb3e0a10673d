/*
 * Checks how attributes hang on an entity as a doubly linked list and how they are found, rolled
 * back, notified and lost with it. TEST_ATTRIB counts its split, merge and transform notifications
 * in static members shared by its instances, so the notification test zeroes them first. Entities
 * are created inside operation(), and in_use shows after the operation whether their records were
 * given back.
 */
#include <gtest/gtest.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/attrib/attrib_kw.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

// An attribute that counts its notifications and may move itself away when split.
ENTITY_DECLARATIONS(TEST_ATTRIB, 3)

class TEST_ATTRIB : public ATTRIB_SYS {
    ENTITY_FUNCTIONS(TEST_ATTRIB)

public:
    explicit TEST_ATTRIB(ENTITY *owner = nullptr) : ATTRIB_SYS(owner) {}
    static int splits, merges_away, merges_kept, transforms;
    // When set, split_owner moves the attribute to this entity, which changes the owner's list
    // while split_attrib is still going through it. Null leaves attributes where they are.
    static ENTITY *move_to;
    void split_owner(ENTITY *) override {
        ++splits;
        if (move_to)
            move(move_to);
    }
    void merge_owner(ENTITY *, int deleting) override { ++(deleting ? merges_away : merges_kept); }
    void trans_owner(transf const &) override { ++transforms; }

protected:
    // Protected, so outside code cannot delete an attribute or put one on the stack and has to go
    // through lose().
    ~TEST_ATTRIB() override = default;
};

int TEST_ATTRIB::splits = 0, TEST_ATTRIB::merges_away = 0, TEST_ATTRIB::merges_kept = 0,
    TEST_ATTRIB::transforms = 0;
ENTITY *TEST_ATTRIB::move_to = nullptr;

ENTITY_DEF(TEST_ATTRIB, ATTRIB_SYS, "tattr")
ENTITY_NO_FIELDS_DEF(TEST_ATTRIB, ATTRIB_SYS, "tattr")

namespace {

using namespace entity_test;

class Attributes : public ModellerTest {};

TEST_F(Attributes, ANewAttributeGoesFirstAndUnhookingRelinks) {
    operation([] {
        TEST_ENT *owner = new TEST_ENT(1);
        ATTRIB *a = new ATTRIB(owner);
        ATTRIB *b = new ATTRIB_KW(owner);
        EXPECT_EQ(owner->attrib(), b);
        EXPECT_EQ(b->next(), a);
        EXPECT_EQ(a->previous(), b);
        EXPECT_EQ(a->entity(), owner);
        EXPECT_EQ(b->owner(), owner);
        EXPECT_FALSE(b->deletable());
        b->unhook();
        EXPECT_EQ(owner->attrib(), a);
        EXPECT_EQ(a->previous(), nullptr);
        EXPECT_EQ(b->entity(), nullptr);
        EXPECT_EQ(b->next(), nullptr);
        b->move(owner);
        EXPECT_EQ(owner->attrib(), b);
        EXPECT_EQ(b->next(), a);
        // Unhooking from the middle or the end keeps the rest linked.
        ATTRIB *c = new ATTRIB_HBL(owner);
        b->unhook();
        EXPECT_EQ(c->next(), a);
        EXPECT_EQ(a->previous(), c);
        // b is no longer on the owner's list, so owner->lose() would not reach it.
        b->lose();
        owner->lose();
    });
    EXPECT_EQ(in_use("attrib"), 0);
    EXPECT_EQ(in_use("kw"), 0);
}

TEST_F(Attributes, FindAttribMatchesThePatternFromLevelTwo) {
    operation([] {
        TEST_ENT *owner = new TEST_ENT(1);
        ATTRIB *plain = new ATTRIB(owner);
        ATTRIB *kw = new ATTRIB_KW(owner);
        ATTRIB *sys = new TEST_ATTRIB(owner);
        // Order in the list: sys, kw, plain.
        struct Case {
            // Wanted types at levels 2 to 5. Neither 0 nor -1 narrows the search in these rows.
            // With ATTRIB_SYS_TYPE and then ATTRIB_KW_TYPE, sys agrees at level 2 but has
            // TEST_ATTRIB_TYPE at level 3, so nothing is found.
            int t2, t3, t4, t5;
            ATTRIB *expect;
        } const cases[] = {
            {0, -1, -1, -1, sys},
            {0, 0, 0, 0, sys},
            {ATTRIB_KW_TYPE, -1, -1, -1, kw},
            {ATTRIB_SYS_TYPE, TEST_ATTRIB_TYPE, -1, -1, sys},
            {ATTRIB_SYS_TYPE, ATTRIB_KW_TYPE, -1, -1, nullptr},
            {ATTRIB_HBL_TYPE, -1, -1, -1, nullptr},
        };
        for (Case const &c : cases)
            EXPECT_EQ(find_attrib(owner, c.t2, c.t3, c.t4, c.t5), c.expect) << c.t2 << " " << c.t3;
        // A plain ATTRIB answers -1 at level 2: a system search passes over it.
        EXPECT_EQ(find_next_attrib(sys, ATTRIB_SYS_TYPE), nullptr);
        EXPECT_EQ(find_next_attrib(sys, 0), kw);
        EXPECT_EQ(find_next_attrib(kw, 0), plain);
        EXPECT_EQ(find_attrib(nullptr, 0), nullptr);
        EXPECT_EQ(find_next_attrib(nullptr, 0), nullptr);
        // The leaf search compares the exact class: kw and sys derive from ATTRIB and come earlier
        // in the list, but only plain is an ATTRIB itself.
        EXPECT_EQ(find_leaf_attrib(owner, ATTRIB_TYPE), plain);
        EXPECT_EQ(find_leaf_attrib(owner, TEST_ATTRIB_TYPE), sys);
        EXPECT_EQ(find_next_leaf_attrib(sys), nullptr);
        EXPECT_EQ(find_leaf_attrib(nullptr, ATTRIB_TYPE), nullptr);
        owner->lose();
    });
    EXPECT_EQ(in_use("tattr"), 0);
}

TEST_F(Attributes, RollingBackTheConstructionRestoresTheFormerFirst) {
    TEST_ENT *owner = nullptr;
    ATTRIB *first = nullptr;
    operation([&] {
        owner = new TEST_ENT(1);
        first = new ATTRIB_SYS(owner);
    });
    // Closes the state that holds the owner and its first attribute. Without this the state rolled
    // back below would include their creation as well.
    note_state();
    operation([&] { new ATTRIB_KW(owner); });
    EXPECT_NE(owner->attrib(), first);
    EXPECT_EQ(first->previous(), owner->attrib());
    DELTA_STATE *made = note_state();
    change_state(made);
    EXPECT_EQ(owner->attrib(), first);
    EXPECT_EQ(first->previous(), nullptr);
}

TEST_F(Attributes, NotificationsReachEveryAttributeEvenWhenOneMoves) {
    operation([] {
        TEST_ENT *a = new TEST_ENT(1);
        TEST_ENT *b = new TEST_ENT(2);
        new TEST_ATTRIB(a);
        new TEST_ATTRIB(a);
        new TEST_ATTRIB(b);
        TEST_ATTRIB::splits = TEST_ATTRIB::merges_away = TEST_ATTRIB::merges_kept = TEST_ATTRIB::transforms = 0;
        TEST_ATTRIB::move_to = b;
        // Both attributes of a move to b during this call. A count of 2 shows that the walk goes
        // on to the second one though the first has already left the list.
        split_attrib(a, b);
        TEST_ATTRIB::move_to = nullptr;
        EXPECT_EQ(TEST_ATTRIB::splits, 2);
        EXPECT_EQ(a->attrib(), nullptr);
        // b now carries three attributes and a carries none, so the kept counter reaches 3 and the
        // other stays 0.
        merge_attrib(b, a);
        EXPECT_EQ(TEST_ATTRIB::merges_kept, 3);
        EXPECT_EQ(TEST_ATTRIB::merges_away, 0);
        trans_attrib(b, transf());
        EXPECT_EQ(TEST_ATTRIB::transforms, 3);
        split_attrib(a, nullptr);
        EXPECT_EQ(TEST_ATTRIB::splits, 2);
        a->lose();
        b->lose();
    });
}

TEST_F(Attributes, TracesAtLevelThirty) {
    captured_file out;
    debug_file_scope file(out.fp());
    debug_level_scope level("attrib", DEBUG_DETAILS);
    split_attrib(nullptr, nullptr);
    merge_attrib(nullptr, nullptr);
    // rfind with position 0 can match only at the start, so this asks that the text begins with
    // the split line.
    EXPECT_EQ(out.text().rfind("Split attributes from ", 0), 0u) << out.text();
    EXPECT_NE(out.text().find("merge attributes from "), std::string::npos);
    EXPECT_NE(out.text().find(" into "), std::string::npos);
}

TEST_F(Attributes, LosingTheOwnerLosesItsAttributes) {
    // Taken first and compared afterwards, so the test does not depend on the count being 0 when
    // it starts.
    int const before = in_use("sys");
    operation([] {
        TEST_ENT *owner = new TEST_ENT(1);
        new ATTRIB_SYS(owner);
        new ATTRIB_SYS(owner);
        owner->lose();
    });
    EXPECT_EQ(in_use("sys"), before);
}

}  // namespace
