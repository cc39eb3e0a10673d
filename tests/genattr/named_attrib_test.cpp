/*
 * Covers attributes that pair a name with a typed value: adding, finding and removing them, and
 * how they fare under transforms, splits, merges, rollback, saving and copying. Changes go through
 * functions that return an outcome, and the effect is read back from the owner's chain, where the
 * newest comes first. One table of callables runs the same sequence for six value kinds; the later
 * tests mix kinds on one owner.
 */
#include "genattr/named_attrib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/genattr/genattr_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace genattr_test;

// Takes every value kind as well as attributes with a name and no value, so its size shows whether
// a typed remove touched a neighbour of another kind.
std::vector<ATTRIB *> named_on(ENTITY const *e) {
    return attributes(e, [](ATTRIB const *a) { return is_NAMED_ATTRIB(a) != 0; });
}

class NamedAttributes : public GenattrTest {
protected:
    obri_test::block_body b;
    void SetUp() override {
        GenattrTest::SetUp();
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    }
    void TearDown() override {
        EXPECT_TRUE(api_del_entity(b.body).ok());
        GenattrTest::TearDown();
    }
};

// One kind: its add, its find and its remove with a value that matches and one that does not.
struct named_case {
    char const *kind;
    int (*is_kind)(ENTITY const *);
    std::function<outcome(ENTITY *)> add;
    // With matching false the name stays the same and only the value differs, so a miss is due to
    // the value alone.
    std::function<NAMED_ATTRIB *(ENTITY *, bool matching)> find;
    std::function<outcome(ENTITY *, bool matching)> remove;
};

// The values sit close to the limits of equality. Any nonzero logical equals a stored 1, so 5 and
// -1 match. A real is found when 1e-12 off but not when 1e-10 off, a position at 1e-7 but not at
// 1e-5, a vector at 9e-7 but not at 2e-6. Strings must agree exactly, including case and trailing
// space.
named_case const named_cases[] = {
    {"integer", is_NAMED_INT_ATTRIB, [](ENTITY *e) { return add_named_attribute(e, "k", 3); },
     [](ENTITY *e, bool m) { return find_named_attribute(e, "k", m ? 3 : 4); },
     [](ENTITY *e, bool m) { return remove_named_attribute(e, "k", m ? 3 : 4); }},
    {"logical", is_NAMED_LOGICAL_ATTRIB, [](ENTITY *e) { return add_named_logical_attribute(e, "k", 1); },
     [](ENTITY *e, bool m) { return find_named_logical_attribute(e, "k", m ? 5 : 0); },
     [](ENTITY *e, bool m) { return remove_named_logical_attribute(e, "k", m ? -1 : 0); }},
    {"real", is_NAMED_REAL_ATTRIB, [](ENTITY *e) { return add_named_attribute(e, "k", 0.1); },
     [](ENTITY *e, bool m) { return find_named_attribute(e, "k", m ? 0.1 + 1e-12 : 0.1 + 1e-10); },
     [](ENTITY *e, bool m) { return remove_named_attribute(e, "k", m ? 0.1 : 0.2); }},
    {"string", is_NAMED_STRING_ATTRIB, [](ENTITY *e) { return add_named_attribute(e, "k", "Text"); },
     [](ENTITY *e, bool m) { return find_named_attribute(e, "k", m ? "Text" : "text"); },
     [](ENTITY *e, bool m) { return remove_named_attribute(e, "k", m ? "Text" : "Text "); }},
    {"position", is_NAMED_POS_ATTRIB, [](ENTITY *e) { return add_named_attribute(e, "k", position(1, 2, 3)); },
     [](ENTITY *e, bool m) { return find_named_attribute(e, "k", position(1 + (m ? 1e-7 : 1e-5), 2, 3)); },
     [](ENTITY *e, bool m) { return remove_named_attribute(e, "k", position(m ? 1 : 2, 2, 3)); }},
    {"vector", is_NAMED_VEC_ATTRIB, [](ENTITY *e) { return add_named_attribute(e, "k", vector(0, 0, 1)); },
     [](ENTITY *e, bool m) { return find_named_attribute(e, "k", vector(0, m ? 9e-7 : 2e-6, 1)); },
     [](ENTITY *e, bool m) { return remove_named_attribute(e, "k", vector(0, 0, m ? 1 : -1)); }},
};

TEST_F(NamedAttributes, AddFindAndRemoveOfEveryKind) {
    FACE *f = b.faces[0];
    for (named_case const &k : named_cases) {
        SCOPED_TRACE(k.kind);
        ASSERT_TRUE(k.add(f).ok());
        std::vector<ATTRIB *> on = named_on(f);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_TRUE(k.is_kind(on[0]));
        EXPECT_STREQ(static_cast<NAMED_ATTRIB *>(on[0])->get_name(), "k");
        EXPECT_EQ(k.find(f, true), on[0]);
        EXPECT_EQ(k.find(f, false), nullptr);
        // Another kind with the same name is never found by this kind's search.
        ASSERT_TRUE(add_named_attribute(f, "k").ok());
        EXPECT_EQ(k.find(f, true), on[0]);
        // A remove that matches nothing still succeeds, so the outcome does not tell whether
        // anything went; the count has to.
        ASSERT_TRUE(k.remove(f, false).ok());
        EXPECT_EQ(named_on(f).size(), 2u);
        ASSERT_TRUE(k.remove(f, true).ok());
        EXPECT_EQ(named_on(f).size(), 1u);
        EXPECT_FALSE(k.is_kind(named_on(f)[0]));
        // Clears the name-only attribute, so the next kind starts on a bare face.
        ASSERT_TRUE(remove_named_attribute(f, "k").ok());
        EXPECT_TRUE(named_on(f).empty());
    }
}

TEST_F(NamedAttributes, TheNewestOfANameComesFirstAndTheSearchGoesOnFromAResult) {
    FACE *f = b.faces[0];
    ASSERT_TRUE(add_named_attribute(f, "n", 1).ok());
    ASSERT_TRUE(add_named_attribute(f, "n", 2).ok());
    ASSERT_TRUE(add_named_attribute(f, "N", 9).ok());
    auto value = [](NAMED_ATTRIB *a) { return is_NAMED_INT_ATTRIB(a) ? static_cast<NAMED_INT_ATTRIB *>(a)->get_value() : -1; };
    NAMED_ATTRIB *newest = find_named_attribute(f, "n");
    EXPECT_EQ(value(newest), 2);
    // Passing an attribute in place of the owner continues the search behind it, so the newest n,
    // value 2, leads to the older one, value 1.
    EXPECT_EQ(value(find_named_attribute(newest, "n")), 1);
    EXPECT_EQ(value(find_named_attribute(f, "n", 1)), 1);
    // A null name finds the newest of any name; case counts.
    EXPECT_EQ(value(find_named_attribute(f, nullptr)), 9);
    EXPECT_EQ(value(find_named_attribute(f, "N")), 9);
    // The integer remove takes only the matching value; the remove by name takes every kind.
    ASSERT_TRUE(add_named_attribute(f, "n", "s").ok());
    ASSERT_TRUE(add_named_attribute(f, "n", position(0, 0, 0)).ok());
    ASSERT_TRUE(remove_named_attribute(f, "n", 1).ok());
    // Five were added and only the integer 1 went. The remove by name then takes the position, the
    // string and the integer 2, which leaves the one named N.
    EXPECT_EQ(named_on(f).size(), 4u);
    ASSERT_TRUE(remove_named_attribute(f, "n").ok());
    std::vector<ATTRIB *> const left = named_on(f);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_STREQ(static_cast<NAMED_ATTRIB *>(left[0])->get_name(), "N");
    // Null entity: nothing found, nothing removed, success.
    EXPECT_EQ(find_named_attribute(nullptr, "n"), nullptr);
    EXPECT_TRUE(remove_named_attribute(nullptr, "n").ok());
}

// Newest first the chain is logical 7, then integers 7, 7, 2, 7, 7, 1. Both pairs of sevens must
// go, so the walk may neither lose its place after a removal nor stop at the 2. The logical stays
// despite its equal value, because it is another kind, and reads as -1.
TEST_F(NamedAttributes, ATypedRemoveTakesEveryMatchInARowAndGoesOnAfterTheOthers) {
    FACE *f = b.faces[0];
    for (int v : {1, 7, 7, 2, 7, 7})
        ASSERT_TRUE(add_named_attribute(f, "n", v).ok());
    ASSERT_TRUE(add_named_logical_attribute(f, "n", 7).ok());
    ASSERT_TRUE(remove_named_attribute(f, "n", 7).ok());
    std::vector<int> values;
    for (ATTRIB *a : named_on(f))
        values.push_back(is_NAMED_INT_ATTRIB(a) ? static_cast<NAMED_INT_ATTRIB *>(a)->get_value() : -1);
    EXPECT_EQ(values, (std::vector<int>{-1, 2, 1}));
}

TEST_F(NamedAttributes, OnlyPositionsAndVectorsFollowATransformAndSplitsAndMergesLeaveThemAlone) {
    ASSERT_TRUE(add_named_attribute(b.body, "p", position(1, 0, 0)).ok());
    ASSERT_TRUE(add_named_attribute(b.body, "v", vector(1, 0, 0)).ok());
    ASSERT_TRUE(add_named_attribute(b.body, "r", 1.0).ok());
    // The point (1, 0, 0) turns to (0, 1, 0) and is lifted to (0, 1, 5). A vector has no place, so
    // it takes the turn but not the shift and ends at (0, 1, 0).
    ASSERT_TRUE(api_apply_transf(b.body, rotate_transf(1.5707963267948966, vector(0, 0, 1)) *
                                             translate_transf(vector(0, 0, 5)))
                    .ok());
    position const p = static_cast<NAMED_POS_ATTRIB *>(find_named_attribute(b.body, "p"))->get_value();
    vector const v = static_cast<NAMED_VEC_ATTRIB *>(find_named_attribute(b.body, "v"))->get_value();
    EXPECT_NEAR(p.x(), 0, 1e-15);
    EXPECT_NEAR(p.y(), 1, 1e-15);
    EXPECT_EQ(p.z(), 5);
    EXPECT_NEAR(v.x(), 0, 1e-15);
    EXPECT_NEAR(v.y(), 1, 1e-15);
    EXPECT_EQ(v.z(), 0);
    EXPECT_EQ(static_cast<NAMED_REAL_ATTRIB *>(find_named_attribute(b.body, "r"))->get_value(), 1.0);
    ASSERT_TRUE(add_named_attribute(b.faces[1], "f", 1).ok());
    operation([&] {
        split_attrib(b.faces[1], b.faces[2]);
        // The face carrying the attribute is the one being deleted in this merge, yet the
        // attribute stays on it and does not move to the survivor.
        merge_attrib(b.faces[3], b.faces[1]);
    });
    EXPECT_EQ(named_on(b.faces[1]).size(), 1u);
    EXPECT_TRUE(named_on(b.faces[2]).empty());
    EXPECT_TRUE(named_on(b.faces[3]).empty());
}

TEST_F(NamedAttributes, AddsAndRemovesRollBack) {
    FACE *f = b.faces[0];
    // Closes the state that holds the making of the block, so that rolling back the adds does not
    // take the block with them.
    note_state();
    ASSERT_TRUE(add_named_attribute(f, "n", 1).ok());
    ASSERT_TRUE(add_named_attribute(f, "n", "s").ok());
    note_state();
    ASSERT_TRUE(remove_named_attribute(f, "n").ok());
    note_state();
    EXPECT_TRUE(named_on(f).empty());
    HISTORY_STREAM *s = get_default_stream();
    // The result is the signed number of states rolled. One step back undoes the remove and both
    // attributes return, the next undoes the two adds together, and two steps forward replay adds
    // and remove, which ends empty again.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(s, -1), -1);
    EXPECT_EQ(named_on(f).size(), 2u);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(s, -1), -1);
    EXPECT_TRUE(named_on(f).empty());
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(s, 2), 2);
    EXPECT_TRUE(named_on(f).empty());
}

// ---- saved form and copies

class NamedSaves : public GenattrTest {};

TEST_F(NamedSaves, EveryKindSavesRestoresAndCopies) {
    APOINT *p = nullptr;
    operation([&] { p = new APOINT(position(0, 0, 0)); });
    ASSERT_TRUE(add_named_attribute(p, nullptr).ok());
    ASSERT_TRUE(add_named_attribute(p, "i", 7).ok());
    ASSERT_TRUE(add_named_logical_attribute(p, "l", 1).ok());
    ASSERT_TRUE(add_named_attribute(p, "r", 0.5).ok());
    ASSERT_TRUE(add_named_attribute(p, "s", (char const *)nullptr).ok());
    ASSERT_TRUE(add_named_attribute(p, "p", position(1, 2, 3)).ok());
    ASSERT_TRUE(add_named_attribute(p, "v", vector(4, 5, 6)).ok());
    ENTITY_LIST list;
    list.add(p);
    std::string const text = saved(list);
    std::string const r = records(text);
    // A name is written as its length and its text, then the value: i with 7 gives 1 i 7. The null
    // name and the null string are both written with length 0. Real, position and vector are
    // checked here by record type only.
    for (char const *record : {"named_attribute-kw-attrib $-1 ", "$0 0  #", "named_int_attribute-named_attribute-kw-attrib $-1 ",
                               "$0 1 i 7 #", "named_logical_attribute-named_attribute-kw-attrib $-1 ", "$0 1 l 1 #",
                               "named_real_attribute-named_attribute-kw-attrib $-1 ",
                               "named_string_attribute-named_attribute-kw-attrib $-1 ", "$0 1 s 0  #",
                               "named_pos_attribute-named_attribute-kw-attrib $-1 ",
                               "named_vec_attribute-named_attribute-kw-attrib $-1 "})
        EXPECT_NE(r.find(record), std::string::npos) << record << "\n" << r;
    for (int form : {1, 0}) {
        SCOPED_TRACE(form);
        ENTITY_LIST back;
        ASSERT_EQ(restored(saved(list, form), form, back), 0);
        ASSERT_EQ(live(back).size(), 1u);
        ENTITY *q = live(back)[0];
        EXPECT_EQ(records(saved(back)), r);
        // The unnamed one comes back named "": it passes the empty query, not a non-empty one.
        NAMED_ATTRIB *unnamed = find_named_attribute(q, "");
        ASSERT_NE(unnamed, nullptr);
        EXPECT_STREQ(unnamed->get_name(), "");
        EXPECT_NE(find_named_attribute(q, "i", 7), nullptr);
        EXPECT_NE(find_named_logical_attribute(q, "l", 1), nullptr);
        // Added as a null string, it comes back as an empty one and so matches the empty query.
        EXPECT_NE(find_named_attribute(q, "s", ""), nullptr);
        EXPECT_NE(find_named_attribute(q, "v", vector(4, 5, 6)), nullptr);
        EXPECT_TRUE(api_del_entity(q).ok());
    }
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(p, copy).ok());
    NAMED_ATTRIB *i = find_named_attribute(copy, "i", 7);
    ASSERT_NE(i, nullptr);
    // The copy must own an attribute of its own; sharing the original's would tie the two points
    // together when either is deleted.
    EXPECT_NE(i, find_named_attribute(p, "i", 7));
    ENTITY_LIST copies;
    copies.add(copy);
    EXPECT_EQ(records(saved(copies)), r);
    EXPECT_TRUE(api_del_entity(copy).ok());
    EXPECT_TRUE(api_del_entity(p).ok());
}

}  // namespace
