/*
 * Exercises comment_attr_c, an attribute holding a text and a number, through saving and
 * restoring, type identity, copying, history rolls and split or merge. The fixture gives each test
 * two fresh points as owners, and the tests add the attribute through attach() or build it
 * directly inside operation(). An attribute put on a fixture point is ended with lose() before
 * TearDown() deletes the points. Checks on saved output work on the record text itself, so they
 * fix the exact spacing and number form, while checks on live models find the attribute again with
 * comment_of().
 */
#include "operator/comment_attr.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"

namespace opkit_test {
namespace {

class CommentAttr : public OpkitTest {
protected:
    APOINT *point = nullptr;
    APOINT *other = nullptr;
    // The points are made after the base SetUp(), and TearDown() runs the other way round,
    // deleting them before the base TearDown().
    void SetUp() override {
        OpkitTest::SetUp();
        operation([&] {
            point = new APOINT(position(1, 2, 3));
            other = new APOINT(position(4, 5, 6));
        });
    }
    void TearDown() override {
        EXPECT_TRUE(api_del_entity(point).ok());
        EXPECT_TRUE(api_del_entity(other).ok());
        OpkitTest::TearDown();
    }
    // The constructor takes the owner, so no separate linking call is needed. The returned pointer
    // is for inspection; the test ends the attribute with lose() or by deleting its owner.
    comment_attr_c *attach(ENTITY *owner, char const *text, int number) {
        comment_attr_c *a = nullptr;
        operation([&] { a = new comment_attr_c(owner, text, number); });
        return a;
    }
};

// Walks the owner's attribute chain and returns the first match, so a test that left an older
// comment on the same point could read the wrong one. A null entity gives null, just like an
// entity without a comment.
comment_attr_c *comment_of(ENTITY const *e) {
    for (ATTRIB *a = e ? e->attrib() : nullptr; a; a = a->next())
        if (is_comment_attr_c(a))
            return static_cast<comment_attr_c *>(a);
    return nullptr;
}

// Counts the slots that still hold an entity. Both null and the LIST_ENTRY_DELETED marker are
// skipped, because list.count() alone would not tell a live entry from a deleted one.
int live_count(ENTITY_LIST const &list) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        n += list[i] != nullptr && list[i] != LIST_ENTRY_DELETED;
    return n;
}

// The record's fields after the attribute's base data ("$-1 $-1 $-1 $0 " in a list of one).
TEST_F(CommentAttr, SavedFormByVersion) {
    // At 3.0 the text is written as characters after its length; at 1.7 each character becomes a
    // number. Octal 310 is 200, which as a signed char is -56, hence "97 -56 98". An empty text at
    // 3.0 leaves two spaces before the #, one on each side of nothing, while at 1.7 there are no
    // codes and one space remains.
    struct {
        char const *text;
        int number;
        int major, minor;
        char const *fields;
    } const cases[] = {
        {"xy", -2, 3, 0, " -2 2 xy #"},
        {"xy", -2, 1, 7, " -2 2 120 121 #"},
        {"a\310b", 5, 1, 7, " 5 3 97 -56 98 #"},
        {"", 9, 3, 0, " 9 0  #"},
        {"", 9, 1, 7, " 9 0 #"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor);
        SCOPED_TRACE(c.fields);
        comment_attr_c *a = attach(point, c.text, c.number);
        ENTITY_LIST list;
        list.add(point);
        std::string const text = saved(list, 1, c.major, c.minor);
        std::string const record = line_starting(text, "comment-");
        // Keeps the subtraction below from wrapping: sizes are unsigned, so a record shorter than
        // the expected tail would give a huge start position for substr().
        ASSERT_GT(record.size(), strlen(c.fields)) << text;
        EXPECT_EQ(record.substr(0, std::string("comment-zk-attrib ").size()), "comment-zk-attrib ") << text;
        EXPECT_EQ(record.substr(record.size() - strlen(c.fields)), c.fields) << text;
        // Both forms must bring back the same number and text. Only form 1 is compared as a
        // record, since line_starting() searches lines of text.
        for (int form : {1, 0}) {
            ENTITY_LIST back;
            ASSERT_EQ(restored(saved(list, form, c.major, c.minor), form, back), 0);
            ASSERT_EQ(back.count(), 1);
            comment_attr_c const *r = comment_of(back[0]);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->number(), c.number);
            EXPECT_STREQ(r->text(), c.text);
            if (form == 1) {
                // The restored model saves to the same record bytes.
                EXPECT_EQ(line_starting(saved(back, 1, c.major, c.minor), "comment-"), record);
            }
            EXPECT_TRUE(api_del_entity(back[0]).ok());
        }
        // Without this the next case would attach a second comment to the same point, and the
        // record and comment_of() lookups could find the old one.
        operation([&] { a->lose(); });
    }
}

// The text's form turns at save version 200 exactly: the record written alone at each version.
TEST_F(CommentAttr, TextFormTurnsAtVersion200) {
    comment_attr_c *a = attach(point, "xy", -2);
    struct {
        int version;
        char const *fields;
    } const cases[] = {
        {150, " -2 2 120 121 #"},
        {199, " -2 2 120 121 #"},
        {200, " -2 2 xy #"},
        {300, " -2 2 xy #"},
    };
    // These globals outlive the test, so they are put back by hand after the loop. The loop uses
    // only EXPECT checks, which do not return early, so a mismatch still reaches the restoring
    // lines.
    int const kept[] = {save_version_number, save_major_version, save_minor_version,
                        restore_version_number, restore_major_version, restore_minor_version};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.version);
        obri_test::set_save_versions(c.version);
        std::string bytes;
        {
            obri_test::scratch_save_file file;
            ENTITY_LIST list;
            // The point goes in first so that it takes index 0 and the attribute index 1; the
            // record refers to its owner by list index.
            list.add(point);
            list.add(a);
            a->save(list);
            // The bytes are fetched while the scratch file is still in scope.
            bytes = file.bytes();
        }
        EXPECT_NE(bytes.find(c.fields), std::string::npos) << bytes;
    }
    save_version_number = kept[0];
    save_major_version = kept[1];
    save_minor_version = kept[2];
    restore_version_number = kept[3];
    restore_major_version = kept[4];
    restore_minor_version = kept[5];
    operation([&] { a->lose(); });
}

TEST_F(CommentAttr, ChainNameFollowsTheBases) {
    comment_attr_c *a = attach(point, "t", 1);
    ATTRIB_ZK *base = nullptr;
    operation([&] { base = new ATTRIB_ZK(other); });
    ENTITY_LIST list;
    list.add(point);
    list.add(other);
    std::string const text = records(saved(list));
    std::string const zk = line_starting(text, "zk-");
    ASSERT_FALSE(zk.empty()) << text;
    // Takes the base's type chain from a real ATTRIB_ZK record, up to the first space. With
    // "zk-attrib" there, the comment's record has to start with "comment-zk-attrib ".
    std::string const chain = zk.substr(0, zk.find(' '));
    EXPECT_FALSE(line_starting(text, "comment-" + chain + " ").empty()) << text;
    operation([&] {
        a->lose();
        base->lose();
    });
}

// An old record whose text length is negative, or longer than the record, is a damaged file.
TEST_F(CommentAttr, DamagedOldLengthFailsTheRestore) {
    comment_attr_c *a = attach(point, "abc", 4);
    ENTITY_LIST list;
    list.add(point);
    std::string const text = saved(list, 1, 1, 7);
    std::string const field = " 4 3 97 98 99 #";
    size_t const at = text.find(field);
    ASSERT_NE(at, std::string::npos) << text;
    for (char const *length : {"-3", "2147483647"}) {
        SCOPED_TRACE(length);
        std::string damaged = text;
        // Offset 3 in " 4 3 97 98 99 #" is the length digit: space, 4, space, then 3. The first
        // case therefore reads " 4 -3 97 98 99 #", with the character codes untouched.
        damaged.replace(at + 3, 1, length);
        ENTITY_LIST back;
        EXPECT_EQ(restored(damaged, 1, back), RESTORE_NO_INT);
        EXPECT_EQ(live_count(back), 0);
    }
    operation([&] { a->lose(); });
}

TEST_F(CommentAttr, IdentityByLevel) {
    comment_attr_c *a = attach(point, "abc", 7);
    ATTRIB_ZK *zk = nullptr;
    operation([&] { zk = new ATTRIB_ZK(other); });
    // Level 0 asks for the object's own type, and so does 3, its own depth; 1 and 2 name the
    // bases. Level 4 lies below the class and gives -1, whereas -1 gives what a plain ATTRIB_ZK
    // answers for level 0.
    EXPECT_EQ(a->identity(0), comment_attr_c_TYPE);
    EXPECT_EQ(a->identity(3), comment_attr_c_TYPE);
    EXPECT_EQ(a->identity(1), zk->identity(1));
    EXPECT_EQ(a->identity(2), ATTRIB_ZK_TYPE);
    EXPECT_EQ(a->identity(2), zk->identity(2));
    EXPECT_EQ(a->identity(4), -1);
    EXPECT_EQ(a->identity(-1), zk->identity(0));
    EXPECT_STREQ(a->type_name(), "comment");
    EXPECT_EQ(a->size(), (int)sizeof(comment_attr_c));
    EXPECT_TRUE(is_comment_attr_c(a));
    EXPECT_FALSE(is_comment_attr_c(zk));
    EXPECT_FALSE(is_comment_attr_c(nullptr));
    captured_file out;
    a->debug_ent(out.fp());
    std::string const dump = out.text();
    // "7 abc" and its newline are six characters, so a shorter dump must stop here before the
    // subtraction wraps.
    ASSERT_GE(dump.size(), 6u);
    EXPECT_EQ(dump.substr(dump.size() - 6), "7 abc\n") << dump;
    operation([&] {
        a->lose();
        zk->lose();
    });
}

TEST_F(CommentAttr, BodyCopyHasItsOwnText) {
    obri_test::block_body b;
    comment_attr_c *a = nullptr;
    operation([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        a = new comment_attr_c(b.body, "original", 3);
    });
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(b.body, copy).ok());
    comment_attr_c *c = comment_of(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    // Comparing addresses matters because two attributes sharing one buffer would still pass the
    // string comparison.
    EXPECT_NE(c->text(), a->text());
    EXPECT_STREQ(c->text(), "original");
    EXPECT_EQ(c->number(), 3);
    // The original goes; the copy's text stays readable.
    EXPECT_TRUE(api_del_entity(b.body).ok());
    EXPECT_STREQ(c->text(), "original");
    EXPECT_TRUE(api_del_entity(copy).ok());
}

// The roll-back copy owns its own text: rolling the deletion back and forward and deleting
// history frees each buffer once (the sanitizer build sees a double free or a leak).
TEST_F(CommentAttr, RollBackAndForwardFreeEachTextOnce) {
    // Each note_state() closes a state, so attaching and losing are separate steps and a roll of
    // one undoes or redoes just one of them.
    note_state();
    comment_attr_c *a = attach(point, "rolled", 11);
    note_state();
    operation([&] { a->lose(); });
    note_state();
    EXPECT_EQ(comment_of(point), nullptr);
    int done = 0;
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
    ASSERT_EQ(done, -1);
    // The roll must revive the attribute at its old address, since the test goes on using the
    // pointer a.
    ASSERT_EQ(comment_of(point), a);
    EXPECT_STREQ(a->text(), "rolled");
    EXPECT_EQ(a->number(), 11);
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), 1, done).ok());
    EXPECT_EQ(comment_of(point), nullptr);
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
    ASSERT_EQ(comment_of(point), a);
    EXPECT_STREQ(a->text(), "rolled");
    // Back over the attribute's making, and forward again.
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
    EXPECT_EQ(comment_of(point), nullptr);
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), 1, done).ok());
    ASSERT_EQ(comment_of(point), a);
    EXPECT_STREQ(a->text(), "rolled");
    operation([&] { a->lose(); });
}

TEST_F(CommentAttr, SplitAndMergeLeaveTheAttribute) {
    comment_attr_c *a = attach(point, "stay", 1);
    // The attribute has to stay on its owner and must not spread to the other point. The merges
    // are tried with the owner as first and then as second argument.
    operation([&] { split_attrib(point, other); });
    EXPECT_EQ(comment_of(point), a);
    EXPECT_EQ(comment_of(other), nullptr);
    operation([&] { merge_attrib(point, other); });
    EXPECT_EQ(comment_of(point), a);
    EXPECT_EQ(comment_of(other), nullptr);
    operation([&] { merge_attrib(other, point); });
    EXPECT_EQ(comment_of(point), a);
    EXPECT_EQ(comment_of(other), nullptr);
    operation([&] { a->lose(); });
}

}  // namespace
}  // namespace opkit_test
