/*
 * Sends split, merge and transform events to attributes of the generic family and checks what is
 * left on each owner, then covers lookup by name, the saved form, the action tables and the
 * counted start and stop. The event tests run tables of cases on a shared block: attach an
 * attribute with one action, send the event, inspect the owners, lose what is left. Custom actions
 * reach plain functions registered by name, and these report through one record that must be reset
 * before its counts mean anything.
 */
#include "genattr/attrib_generic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genattr/attrib_gen_typed.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/genattr/genattr_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace genattr_test;

// Derived kinds such as ATTRIB_GEN_INTEGER pass the test too. The result is a snapshot, newest
// first, so callers can lose its entries in a loop without walking a chain that changes under
// them.
std::vector<ATTRIB *> generic_on(ENTITY const *e) {
    return attributes(e, [](ATTRIB const *a) { return is_ATTRIB_GEN_NAME(a) != 0; });
}

// What the custom methods were called with.
struct custom_calls {
    int split = 0, merge = 0, trans = 0;
    ENTITY *other = nullptr;
    // Starts at -1, which neither side of a merge passes, so a method that was not called cannot
    // look like one called with 0 or 1.
    int flag = -1;
};
// Lives at file level because a registered method is a bare function pointer and has no place for
// context of its own.
custom_calls calls;

// Neither loses nor copies the attribute, so the split test sees it stay on the old edge: with a
// custom action, placement is left to the method.
void count_split(ATTRIB_GEN_NAME *, ENTITY *new_part) {
    ++calls.split;
    calls.other = new_part;
}
// The flag tells the method which side its attribute's owner is on: 0 for the survivor, 1 for the
// entity being deleted.
void count_merge(ATTRIB_GEN_NAME *, ENTITY *other, int flag) {
    ++calls.merge;
    calls.other = other;
    calls.flag = flag;
}
void count_trans(ATTRIB_GEN_NAME *, transf const &) { ++calls.trans; }
// Serves as a second address, so that replacing a registered method shows in the pointer the
// setter returns.
void other_split(ATTRIB_GEN_NAME *, ENTITY *) {}

class GenericActions : public GenattrTest {
protected:
    obri_test::block_body b;
    void SetUp() override {
        GenattrTest::SetUp();
        calls = custom_calls();
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    }
    void TearDown() override {
        // The body has to go while the library still runs, since the base class stops it and then
        // the modeller.
        EXPECT_TRUE(api_del_entity(b.body).ok());
        GenattrTest::TearDown();
    }
};

// ---- split

TEST_F(GenericActions, SplitByEachAction) {
    set_split_method("split custom", count_split);
    // SplitCopy, for example, leaves 1 on the old edge and 1 on the new one, while SplitCustom
    // leaves 1 and 0 with one method call. The last row passes 7, which is no action in the split
    // table, and expects the same result as SplitKeep.
    struct split_case {
        int action;
        int on_old, on_new;  // attributes left
        int custom_calls;
    } const cases[] = {{SplitLose, 0, 0, 0}, {SplitKeep, 1, 0, 0}, {SplitCopy, 1, 1, 0}, {SplitCustom, 1, 0, 1},
                       {7, 1, 0, 0}};
    EDGE *old_edge = b.edges[0], *new_part = b.edges[1];
    for (split_case const &k : cases) {
        SCOPED_TRACE(k.action);
        calls = custom_calls();
        ATTRIB_GEN_INTEGER *a = nullptr;
        operation([&] {
            a = new ATTRIB_GEN_INTEGER(old_edge, k.action == SplitCustom ? "split custom" : "tag", 5,
                                       (split_action)k.action);
        });
        operation([&] { split_attrib(old_edge, new_part); });
        std::vector<ATTRIB *> const olds = generic_on(old_edge), news = generic_on(new_part);
        EXPECT_EQ((int)olds.size(), k.on_old);
        EXPECT_EQ((int)news.size(), k.on_new);
        EXPECT_EQ(calls.split, k.custom_calls);
        if (k.custom_calls) {
            EXPECT_EQ(calls.other, new_part);
        }
        // The copy must be a separate object of the same derived class, with name and value
        // carried over; one made as the base class would fail here.
        if (k.on_new) {
            ASSERT_TRUE(is_ATTRIB_GEN_INTEGER(news[0]));
            auto *copy = static_cast<ATTRIB_GEN_INTEGER *>(news[0]);
            EXPECT_NE(copy, a);
            EXPECT_EQ(copy->value(), 5);
            EXPECT_STREQ(copy->name(), "tag");
        }
        // Empties both edges, as the counts of the next row assume that nothing is left over from
        // this one.
        operation([&] {
            for (ATTRIB *x : olds)
                x->lose();
            for (ATTRIB *x : news)
                x->lose();
        });
    }
    set_split_method("split custom", nullptr);
}

// The event goes down a level. Once the carrier is copied to the new edge, its own attributes are
// told of a split with that copy as the new part, so the carried one lands on the copied carrier
// and not beside it on the edge.
TEST_F(GenericActions, ACopiedSplitTellsTheAttributesOnTheAttributeWithTheCopy) {
    EDGE *old_edge = b.edges[0], *new_part = b.edges[1];
    ATTRIB_GEN_NAME *carrier = nullptr;
    operation([&] {
        carrier = new ATTRIB_GEN_NAME(old_edge, "carrier", SplitCopy);
        new ATTRIB_GEN_REAL(carrier, "carried", 2.5, SplitCopy);
    });
    operation([&] { split_attrib(old_edge, new_part); });
    std::vector<ATTRIB *> const news = generic_on(new_part);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_STREQ(static_cast<ATTRIB_GEN_NAME *>(news[0])->name(), "carrier");
    std::vector<ATTRIB *> const carried = generic_on(news[0]);
    ASSERT_EQ(carried.size(), 1u);
    ASSERT_TRUE(is_ATTRIB_GEN_REAL(carried[0]));
    EXPECT_EQ(static_cast<ATTRIB_GEN_REAL *>(carried[0])->value(), 2.5);
    // The source keeps its own.
    EXPECT_EQ(generic_on(carrier).size(), 1u);
}

// ---- merge

TEST_F(GenericActions, MergeByEachActionWithTheOwnerSurvivingOrDeleted) {
    set_merge_method("merge custom", count_merge);
    FACE *survivor = b.faces[0], *deleted = b.faces[1];
    enum where { gone, on_survivor, on_deleted };
    // The role of the owner decides the result, so each action runs from both sides. MergeKeepLost
    // is gone from the survivor but moves over from the deleted face. MergeKeepOne moves over too,
    // because the survivor holds none of that name here. The number 9 is in no table and acts like
    // MergeKeepKept.
    struct merge_case {
        int action;
        int deleting_owner;
        where ends;
    } const cases[] = {
        {MergeLose, 0, gone},           {MergeLose, 1, gone},          {MergeKeepKept, 0, on_survivor},
        {MergeKeepKept, 1, on_deleted}, {MergeKeepLost, 0, gone},      {MergeKeepLost, 1, on_survivor},
        {MergeKeepOne, 0, on_survivor}, {MergeKeepOne, 1, on_survivor}, {MergeKeepAll, 0, on_survivor},
        {MergeKeepAll, 1, on_survivor}, {MergeCustom, 0, on_survivor}, {MergeCustom, 1, on_deleted},
        {9, 0, on_survivor},            {9, 1, on_deleted},
    };
    for (merge_case const &k : cases) {
        SCOPED_TRACE(std::to_string(k.action) + (k.deleting_owner ? " on the deleted face" : " on the survivor"));
        calls = custom_calls();
        ATTRIB_GEN_NAME *a = nullptr;
        operation([&] {
            a = new ATTRIB_GEN_NAME(k.deleting_owner ? deleted : survivor,
                                    k.action == MergeCustom ? "merge custom" : "tag", SplitKeep,
                                    (merge_action)k.action);
        });
        operation([&] { merge_attrib(survivor, deleted); });
        std::vector<ATTRIB *> const kept = generic_on(survivor), left = generic_on(deleted);
        EXPECT_EQ(kept.size(), k.ends == on_survivor ? 1u : 0u);
        EXPECT_EQ(left.size(), k.ends == on_deleted ? 1u : 0u);
        if (k.ends != gone) {
            // The address is compared because a move relinks the same object instead of making a
            // copy.
            EXPECT_EQ(k.ends == on_survivor ? kept[0] : left[0], a);
        }
        if (k.action == MergeCustom) {
            EXPECT_EQ(calls.merge, 1);
            EXPECT_EQ(calls.flag, k.deleting_owner);
            EXPECT_EQ(calls.other, k.deleting_owner ? (ENTITY *)survivor : (ENTITY *)deleted);
        }
        operation([&] {
            for (ATTRIB *x : kept)
                x->lose();
            for (ATTRIB *x : left)
                x->lose();
        });
    }
    set_merge_method("merge custom", nullptr);
}

TEST_F(GenericActions, KeepOneKeepsTheSurvivorsOwnAndKeepAllMovesToTheHead) {
    FACE *survivor = b.faces[0], *deleted = b.faces[1];
    ATTRIB_GEN_NAME *mine = nullptr, *theirs = nullptr, *plain = nullptr;
    // keep_one on both: the survivor's own stays, the deleted face's is not moved. The test
    // looks for any generic named attribute of the name, whatever its class.
    operation([&] {
        mine = new ATTRIB_GEN_INTEGER(survivor, "one", 1, SplitKeep, MergeKeepOne);
        theirs = new ATTRIB_GEN_NAME(deleted, "one", SplitKeep, MergeKeepOne);
    });
    operation([&] { merge_attrib(survivor, deleted); });
    EXPECT_EQ(generic_on(survivor), std::vector<ATTRIB *>{mine});
    EXPECT_EQ(generic_on(deleted), std::vector<ATTRIB *>{theirs});
    // keep_lost on both: the survivor's goes, the deleted face's comes over.
    operation([&] {
        mine->lose();
        mine = new ATTRIB_GEN_NAME(survivor, "lost", SplitKeep, MergeKeepLost);
        theirs->lose();
        theirs = new ATTRIB_GEN_NAME(deleted, "lost", SplitKeep, MergeKeepLost);
    });
    operation([&] { merge_attrib(survivor, deleted); });
    EXPECT_EQ(generic_on(survivor), std::vector<ATTRIB *>{theirs});
    EXPECT_TRUE(generic_on(deleted).empty());
    // keep_all: both end on the survivor, the moved one first.
    operation([&] {
        // Only this one is lost by hand, because the merge above already took the survivor's;
        // calling through that pointer again would use a lost attribute.
        theirs->lose();
        plain = new ATTRIB_GEN_NAME(survivor, "all", SplitKeep, MergeKeepAll);
        theirs = new ATTRIB_GEN_NAME(deleted, "all", SplitKeep, MergeKeepAll);
    });
    operation([&] { merge_attrib(survivor, deleted); });
    EXPECT_EQ(generic_on(survivor), (std::vector<ATTRIB *>{theirs, plain}));
    EXPECT_EQ(survivor->attrib(), theirs);
}

// ---- transform

TEST_F(GenericActions, TransformByEachAction) {
    set_trans_method("trans custom", count_trans);
    transf const move = translate_transf(vector(1, 2, 3));
    // The position (1, 0, 0) moved by (1, 2, 3) gives (2, 2, 3) for TransApply; the other kept
    // rows stay at (1, 0, 0), the custom one because its method only counts. The position in the
    // TransLose row is a filler and is not compared. The number 11 acts like TransIgnore.
    struct trans_case {
        int action;
        bool kept;
        position expected;
        int custom_calls;
    } const cases[] = {{TransLose, false, position(0, 0, 0), 0},
                       {TransIgnore, true, position(1, 0, 0), 0},
                       {TransApply, true, position(2, 2, 3), 0},
                       {TransCustom, true, position(1, 0, 0), 1},
                       {11, true, position(1, 0, 0), 0}};
    for (trans_case const &k : cases) {
        SCOPED_TRACE(k.action);
        calls = custom_calls();
        ATTRIB_GEN_POSITION *a = nullptr;
        operation([&] {
            a = new ATTRIB_GEN_POSITION(b.body, k.action == TransCustom ? "trans custom" : "at", position(1, 0, 0),
                                        SplitKeep, MergeKeepKept, (trans_action)k.action);
        });
        ASSERT_TRUE(api_apply_transf(b.body, move).ok());
        std::vector<ATTRIB *> const on = generic_on(b.body);
        ASSERT_EQ(on.size(), k.kept ? 1u : 0u);
        if (k.kept) {
            position const p = a->value();
            EXPECT_DOUBLE_EQ(p.x(), k.expected.x());
            EXPECT_DOUBLE_EQ(p.y(), k.expected.y());
            EXPECT_DOUBLE_EQ(p.z(), k.expected.z());
        }
        EXPECT_EQ(calls.trans, k.custom_calls);
        operation([&] {
            for (ATTRIB *x : on)
                x->lose();
        });
    }
    set_trans_method("trans custom", nullptr);
}

// The body passes the transform to the carrier, whose TransApply hands it on to the vector hanging
// from it. A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
TEST_F(GenericActions, AnAppliedTransformReachesTheAttributesOnTheAttribute) {
    ATTRIB_GEN_NAME *carrier = nullptr;
    ATTRIB_GEN_VECTOR *carried = nullptr;
    operation([&] {
        carrier = new ATTRIB_GEN_NAME(b.body, "carrier", SplitKeep, MergeKeepKept, TransApply);
        carried = new ATTRIB_GEN_VECTOR(carrier, "carried", vector(1, 0, 0), SplitKeep, MergeKeepKept, TransApply);
    });
    ASSERT_TRUE(api_apply_transf(b.body, rotate_transf(1.5707963267948966, vector(0, 0, 1))).ok());
    vector const v = carried->value();
    // The angle is pi/2 rounded to a double, so its cosine is about 6e-17 instead of zero and x
    // needs a tolerance. A turn about z does not mix z in, so that one is compared exactly.
    EXPECT_NEAR(v.x(), 0.0, 1e-15);
    EXPECT_NEAR(v.y(), 1.0, 1e-15);
    EXPECT_EQ(v.z(), 0.0);
}

// ---- custom methods

TEST_F(GenericActions, CustomMethodsAreRegisteredByExactName) {
    // The setter returns the method it replaces, or null for a new name, so this relies on no
    // entry being left under Reg by an earlier test.
    EXPECT_EQ(set_split_method("Reg", count_split), nullptr);
    EXPECT_EQ(set_split_method("Reg", other_split), count_split);
    // Case counts: another entry.
    EXPECT_EQ(set_split_method("reg", count_split), nullptr);
    // A null name is refused, every time.
    EXPECT_EQ(set_split_method(nullptr, count_split), nullptr);
    // Null again shows that the call before stored nothing; otherwise count_split would come back
    // here.
    EXPECT_EQ(set_split_method(nullptr, other_split), nullptr);
    EXPECT_EQ(set_merge_method(nullptr, count_merge), nullptr);
    EXPECT_EQ(set_trans_method(nullptr, count_trans), nullptr);
    // Registered for merge only: split and transform events do nothing.
    EXPECT_EQ(set_merge_method("merge only", count_merge), nullptr);
    operation([&] {
        new ATTRIB_GEN_NAME(b.edges[0], "merge only", SplitCustom, MergeCustom, TransCustom);
        new ATTRIB_GEN_NAME(b.faces[0], "merge only", SplitCustom, MergeCustom, TransCustom);
        // Without a name nothing is found.
        new ATTRIB_GEN_NAME(b.faces[0], nullptr, SplitCustom, MergeCustom, TransCustom);
    });
    operation([&] { split_attrib(b.edges[0], b.edges[1]); });
    ASSERT_TRUE(api_apply_transf(b.body, translate_transf(vector(0, 0, 1))).ok());
    EXPECT_EQ(calls.split, 0);
    EXPECT_EQ(calls.trans, 0);
    operation([&] { merge_attrib(b.faces[0], b.faces[1]); });
    // Two custom attributes sit on the surviving face, but only the named one finds a method,
    // hence one call. Its owner survives, hence flag 0.
    EXPECT_EQ(calls.merge, 1);
    EXPECT_EQ(calls.flag, 0);
    for (char const *name : {"Reg", "reg"})
        set_split_method(name, nullptr);
    set_merge_method("merge only", nullptr);
}

// ---- finding by name

TEST_F(GenericActions, FindingByNameWalksNewestFirstAcrossEveryKind) {
    ATTRIB_GEN_NAME *older = nullptr, *middle = nullptr, *newer = nullptr, *unnamed = nullptr;
    operation([&] {
        older = new ATTRIB_GEN_STRING(b.body, "n", "s");
        new ATTRIB_GEN_NAME(b.body, "N");
        middle = new ATTRIB_GEN_NAME(b.body, "n");
        unnamed = new ATTRIB_GEN_NAME(b.body, nullptr);
        new ATTRIB(b.body);
        newer = new ATTRIB_GEN_POSITION(b.body, "n", position(1, 2, 3));
    });
    // From the head the chain is newer, a plain ATTRIB, unnamed, middle, N, older. The follow-up
    // search takes its name from the attribute passed in and skips whatever differs.
    EXPECT_EQ(find_named_attrib(b.body, "n"), newer);
    EXPECT_EQ(find_next_named_attrib(newer), middle);
    EXPECT_EQ(find_next_named_attrib(middle), older);
    EXPECT_EQ(find_next_named_attrib(older), nullptr);
    EXPECT_EQ(find_named_attrib(b.body, nullptr), unnamed);
    EXPECT_EQ(find_next_named_attrib(unnamed), nullptr);
    EXPECT_EQ(find_named_attrib(b.body, "x"), nullptr);
    EXPECT_EQ(find_named_attrib(nullptr, "n"), nullptr);
    EXPECT_EQ(find_next_named_attrib(nullptr), nullptr);
    // Saved and restored, the unnamed one is named "" and no longer found by null.
    ENTITY_LIST list, back;
    list.add(b.body);
    ASSERT_EQ(restored(saved(list), 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    ENTITY *body = live(back)[0];
    EXPECT_EQ(find_named_attrib(body, nullptr), nullptr);
    ATTRIB_GEN_NAME *empty = find_named_attrib(body, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->name(), "");
    EXPECT_TRUE(api_del_entity(body).ok());
}

// ---- saved form

class GenericSaves : public GenattrTest {};

// The words and the numbers must agree with the action tables: copy is 2, keep_all is 4 and apply
// is 2, so the words of version 3.0 become 2 4 2 at 1.7. The 3 before tag is the length of the
// name.
TEST_F(GenericSaves, ActionsAreSavedAsNamesFrom200AndAsIntegersBefore) {
    APOINT *p = nullptr;
    operation([&] {
        p = new APOINT(position(0, 0, 0));
        new ATTRIB_GEN_NAME(p, "tag", SplitCopy, MergeKeepAll, TransApply);
    });
    ENTITY_LIST list;
    list.add(p);
    struct version_case {
        int major, minor;
        char const *record;
    } const cases[] = {
        {3, 0, "name_attrib-gen-attrib $-1 $-1 $-1 $0 copy keep_all apply 3 tag #\n"},
        {1, 7, "name_attrib-gen-attrib $-1 $-1 $-1 $0 2 4 2 3 tag #\n"},
    };
    for (version_case const &k : cases) {
        SCOPED_TRACE(k.major * 100 + k.minor);
        std::string const text = saved(list, 1, k.major, k.minor);
        EXPECT_NE(text.find(k.record), std::string::npos) << text;
        ENTITY_LIST back;
        ASSERT_EQ(restored(text, 1, back), 0);
        ASSERT_EQ(live(back).size(), 1u);
        // The same actions come back: saved again at 300 the file is the same.
        EXPECT_EQ(records(saved(back, 1)), records(saved(list, 1)));
        EXPECT_TRUE(api_del_entity(live(back)[0]).ok());
    }
    // The binary form reads back to the same model.
    ENTITY_LIST back;
    ASSERT_EQ(restored(saved(list, 0), 0, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    EXPECT_EQ(records(saved(back, 1)), records(saved(list, 1)));
    EXPECT_TRUE(api_del_entity(live(back)[0]).ok());
    EXPECT_TRUE(api_del_entity(p).ok());
}

TEST_F(GenericSaves, AnActionOutsideItsTableIsKeptButCannotBeSavedAsText) {
    APOINT *p = nullptr;
    operation([&] {
        p = new APOINT(position(0, 0, 0));
        new ATTRIB_GEN_NAME(p, "odd", (split_action)12);
    });
    ENTITY_LIST list;
    list.add(p);
    int error = 0;
    // The text form needs a name for the action and 12 has none. The helper saved would report a
    // test failure on the error, so the variant that hands it back is used.
    saved_with_error(list, 1, error);
    EXPECT_NE(error, 0);
    // Binary keeps the number.
    ENTITY_LIST back;
    ASSERT_EQ(restored(saved(list, 0), 0, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    EXPECT_TRUE(api_del_entity(live(back)[0]).ok());
    EXPECT_TRUE(api_del_entity(p).ok());
}

TEST(GenericTables, EachTableEndsWithANullNameAndMinus9999) {
    enum_table const *split = nullptr, *merge = nullptr, *trans = nullptr;
    get_attrib_enum_tables(split, merge, trans);
    struct table_case {
        enum_table const *table;
        std::vector<char const *> names;
    } const cases[] = {{split, {"lose", "keep", "copy", "custom"}},
                       {merge, {"lose", "keep_kept", "keep_lost", "keep_one", "keep_all", "custom"}},
                       {trans, {"lose", "ignore", "apply", "custom"}}};
    for (table_case const &k : cases) {
        ASSERT_NE(k.table, nullptr);
        // Each value equals its place in the table, so keep_all, the fifth merge name, is 4.
        // Inserting a name midway would shift the numbers that integer saves hold.
        enum_entry const *e = k.table->entries();
        for (size_t i = 0; i < k.names.size(); ++i) {
            EXPECT_EQ(e[i].value, (int)i);
            EXPECT_STREQ(e[i].name, k.names[i]);
        }
        EXPECT_EQ(e[k.names.size()].name, nullptr);
        EXPECT_EQ(e[k.names.size()].value, -9999);
    }
}

// ---- start and stop

TEST(GenericStart, UseCountedOverTheKernel) {
    // Besides checking that a stop without a start answers 0, this makes sure that no earlier test
    // left a start open, which would upset the counts below.
    ASSERT_EQ(terminate_generic_attributes(), 0);
    EXPECT_EQ(initialize_generic_attributes(), 1);
    EXPECT_EQ(initialize_generic_attributes(), 1);
    EXPECT_EQ(terminate_generic_attributes(), 1);
    // The second stops the kernel: a kernel start of our own is the only one left, and the
    // kernel's own stop then answers for its last user.
    EXPECT_EQ(terminate_generic_attributes(), 1);
    EXPECT_EQ(terminate_generic_attributes(), 0);
    EXPECT_EQ(terminate_kernel(), 0);
}

// The frames' boards need the modeller running, also for the stop that fails.
using GenericApi = ModellerTest;

// Runs over the modeller alone. GenattrTest would hold a start of its own, and the second stop
// would then succeed instead of failing. Level and debug file are put back before the captured
// text is compared.
TEST_F(GenericApi, TheApiPairTracesAndTurnsAFailureIntoApiFailed) {
    captured_file out;
    FILE *saved_file = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    module_debug *api = find_module("api");
    ASSERT_NE(api, nullptr);
    api->level = 20;
    EXPECT_TRUE(api_initialize_generic_attributes().ok());
    EXPECT_TRUE(api_terminate_generic_attributes().ok());
    // Nothing started: the stop answers 0.
    EXPECT_EQ(api_terminate_generic_attributes().error_number(), API_FAILED);
    api->level = 0;
    set_debug_file_ptr(saved_file);
    EXPECT_EQ(out.text(),
              "calling api_initialize_generic_attributes\nleaving api_initialize_generic_attributes: SUCCESS\n"
              "calling api_terminate_generic_attributes\nleaving api_terminate_generic_attributes: SUCCESS\n"
              "calling api_terminate_generic_attributes\nleaving api_terminate_generic_attributes: API_FAILED\n");
}

}  // namespace
