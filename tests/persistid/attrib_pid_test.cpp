/*
 * Checks the attribute that carries a persistent identifier (base name, time, index and copy
 * number) on an entity. The api calls set, get and remove it on two points made afresh for each
 * test, while other tests build the attribute directly to fix its field values. Saving, restoring,
 * copying, splitting and merging are then checked by what identifier the entities end up with. The
 * last fixture leaves the library unstarted, so that its start and stop calls can be counted.
 */
#include "persistid/attrib_pid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/persistid/persistid_fixture.h"

namespace {

using namespace persistid_test;

// The live entries of a list, in order.
std::vector<ENTITY *> live(ENTITY_LIST const &list) {
    std::vector<ENTITY *> v;
    // The count covers emptied slots as well, so each entry is tested before it is taken.
    for (int i = 0; i < list.count(); ++i)
        if (ENTITY *e = list[i]; e != nullptr && e != LIST_ENTRY_DELETED)
            v.push_back(e);
    return v;
}

// Walks the entity's whole attribute chain, as got_pid_attrib alone could not tell one identifier
// from two.
int pid_count(ENTITY const *e) {
    int n = 0;
    for (ATTRIB *a = e->attrib(); a; a = a->next())
        n += a->identity() == ATTRIB_PID_TYPE;
    return n;
}

class PidAttrib : public PersistidTest {
protected:
    APOINT *point = nullptr;
    APOINT *other = nullptr;
    void SetUp() override {
        PersistidTest::SetUp();
        operation([&] {
            point = new APOINT(position(1, 2, 3));
            other = new APOINT(position(4, 5, 6));
        });
    }
    // The points go first, while the library is still running; the base class then stops it.
    void TearDown() override {
        EXPECT_TRUE(api_del_entity(point).ok());
        EXPECT_TRUE(api_del_entity(other).ok());
        PersistidTest::TearDown();
    }
};

TEST_F(PidAttrib, NullEntityWithCheckingGivesNullEntity) {
    pid_base const *pid = reinterpret_cast<pid_base const *>(this);
    EXPECT_EQ(api_pidget(nullptr, pid).error_number(), NULL_ENTITY);
    EXPECT_EQ(api_pidset(nullptr).error_number(), NULL_ENTITY);
    EXPECT_EQ(api_pidrem(nullptr).error_number(), NULL_ENTITY);
}

// If point gets index n, other gets n + 1 with the same name and time. Setting point again changes
// nothing: it still has n and one attribute. Once the identifier is removed, the getters that take
// an entity answer null or 0.
TEST_F(PidAttrib, SetKeepsTheFirstIdentifierAndRemoveDropsIt) {
    pid_base const *pid = nullptr;
    ASSERT_TRUE(api_pidget(point, pid).ok());
    // Having no identifier is not an error: the call succeeds and gives null.
    EXPECT_EQ(pid, nullptr);
    ASSERT_TRUE(api_pidset(point).ok());
    ASSERT_TRUE(api_pidset(other).ok());
    pid_base const *a = nullptr, *b = nullptr;
    ASSERT_TRUE(api_pidget(point, a).ok());
    ASSERT_TRUE(api_pidget(other, b).ok());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->get_base_name(), b->get_base_name());
    EXPECT_EQ(a->get_time_val(), b->get_time_val());
    EXPECT_EQ(b->get_index(), a->get_index() + 1);
    // Kept as a number, so the later comparison does not go through the attribute's own storage.
    int const first = a->get_index();
    ASSERT_TRUE(api_pidset(point).ok());
    EXPECT_EQ(get_index(point), first);
    EXPECT_EQ(pid_count(point), 1);
    ASSERT_TRUE(api_pidrem(point).ok());
    ASSERT_TRUE(api_pidget(point, pid).ok());
    EXPECT_EQ(pid, nullptr);
    EXPECT_EQ(get_base_name(point), nullptr);
    EXPECT_EQ(get_time_val(point), 0);
    EXPECT_EQ(get_copy_num(point), 0);
}

// api_pidset would not add a second identifier, so both are attached through the constructor.
// Removal has to go on past the first one it finds.
TEST_F(PidAttrib, RemoveDropsEveryIdentifier) {
    operation([&] {
        new ATTRIB_PID(point);
        new ATTRIB_PID(point, pid_base("x", 1, 2, 3));
    });
    ASSERT_EQ(pid_count(point), 2);
    ASSERT_TRUE(api_pidrem(point).ok());
    EXPECT_EQ(pid_count(point), 0);
    EXPECT_FALSE(got_pid_attrib(point));
}

// The copy does not share the original's identifier: it draws a new one from the running index, so
// index n on the point gives n + 1 on the copy. The original keeps n.
TEST_F(PidAttrib, CopyTakesTheNextIndex) {
    ASSERT_TRUE(api_pidset(point).ok());
    int const index = get_index(point);
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(point, copy).ok());
    ASSERT_TRUE(got_pid_attrib(copy));
    EXPECT_EQ(get_index(copy), index + 1);
    EXPECT_STREQ(get_base_name(copy), get_base_name(point));
    EXPECT_EQ(get_index(point), index);
    EXPECT_TRUE(api_del_entity(copy).ok());
}

// A split gives the other entity no identifier, and a merge neither moves nor replaces the one on
// point: it is still the same attribute object, with index 4.
TEST_F(PidAttrib, SplitAndMergeLeaveTheIdentifier) {
    ATTRIB_PID *a = nullptr;
    operation([&] { a = new ATTRIB_PID(point, pid_base("u", 10, 4, 1)); });
    operation([&] { split_attrib(point, other); });
    EXPECT_FALSE(got_pid_attrib(other));
    operation([&] { merge_attrib(point, other); });
    EXPECT_EQ(get_pid_attrib(point), a);
    EXPECT_EQ(a->get_index(), 4);
    EXPECT_FALSE(got_pid_attrib(other));
}

// Each version's record: the name as a string from 200 on, as a length and character codes
// before; then the time, index and copy number. Both read back field by field.
TEST_F(PidAttrib, SaveAndRestoreAtBothVersions) {
    operation([&] { new ATTRIB_PID(point, pid_base("abcdefg", 1234567L, 5, 2)); });
    ENTITY_LIST list;
    list.add(point);
    struct {
        int major, minor;
        char const *record;
    } const cases[] = {
        {3, 0, "pid_name-zk-attrib $-1 $-1 $-1 $0 7 abcdefg 1234567 5 2 #"},
        {1, 7, "pid_name-zk-attrib $-1 $-1 $-1 $0 7 97 98 99 100 101 102 103 1234567 5 2 #"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor);
        std::string const text = saved(list, 1, c.major, c.minor);
        EXPECT_NE(text.find(c.record), std::string::npos) << text;
        // The record is looked for in the text form only, but both the text and the binary form
        // have to read back.
        for (int form : {1, 0}) {
            ENTITY_LIST back;
            ASSERT_EQ(restored(saved(list, form, c.major, c.minor), form, back), 0);
            ASSERT_EQ(live(back).size(), 1u);
            ENTITY *e = live(back)[0];
            EXPECT_STREQ(get_base_name(e), "abcdefg");
            EXPECT_EQ(get_time_val(e), 1234567L);
            EXPECT_EQ(get_index(e), 5);
            EXPECT_EQ(get_copy_num(e), 2);
            EXPECT_TRUE(api_del_entity(e).ok());
        }
    }
}

// An old record whose name length is negative or beyond any name is a damaged file.
TEST_F(PidAttrib, DamagedOldLengthFailsTheRestore) {
    operation([&] { new ATTRIB_PID(point, pid_base("abc", 99, 1, 1)); });
    ENTITY_LIST list;
    list.add(point);
    std::string const text = saved(list, 1, 1, 7);
    // Length 3, the codes of "abc", then the time 99. Searching for the whole run makes sure the 3
    // that is replaced is the name's length and not some other field.
    std::string const field = "3 97 98 99 99 ";
    size_t const at = text.find(field);
    ASSERT_NE(at, std::string::npos) << text;
    for (char const *length : {"-3", "2147483647"}) {
        SCOPED_TRACE(length);
        std::string damaged = text;
        // Replaces one character, the length: "3 97 98 99 99 " becomes "-3 97 98 99 99 ". It works
        // on a fresh copy of the text, so the offset holds for both lengths.
        damaged.replace(at, 1, length);
        ENTITY_LIST back;
        EXPECT_EQ(restored(damaged, 1, back), RESTORE_NO_INT);
        EXPECT_TRUE(live(back).empty());
    }
}

TEST_F(PidAttrib, DebugPrintsTheFields) {
    ATTRIB_PID *a = nullptr;
    operation([&] { a = new ATTRIB_PID(point, pid_base("abc", 42, 7, 3)); });
    captured_file out;
    a->debug_ent(out.fp());
    std::string const text = out.text();
    for (char const *line : {"\tBase Name       : abc\n", "\tTime Value      : 42\n", "\tIndex           : 7\n",
                             "\tCopy Number     : 3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    // Searching line by line does not show the order, so the first and last fields are compared by
    // position.
    EXPECT_LT(text.find("Base Name"), text.find("Copy Number"));
}

TEST_F(PidAttrib, SizeIsTheClasssOwn) {
    ATTRIB_PID *a = nullptr;
    operation([&] { a = new ATTRIB_PID(point); });
    EXPECT_EQ(a->size(), (int)sizeof(ATTRIB_PID));
    EXPECT_TRUE(is_ATTRIB_PID(a));
    // This is the class's own name only; a saved record has the longer "pid_name-zk-attrib".
    EXPECT_STREQ(a->type_name(), "pid_name");
}

// Built on the modeller's fixture and not on PersistidTest, whose SetUp would already have started
// the library and put the count off by one.
class PersistidStart : public ModellerTest {};

// Starts are counted: after two starts two stops succeed and the third fails, just as a stop
// before any start does. The direct call reports the same state by returning 0.
TEST_F(PersistidStart, UseCountedStartAndStop) {
    EXPECT_EQ(api_terminate_persistent_id().error_number(), API_FAILED);
    ASSERT_TRUE(api_initialize_persistent_id().ok());
    ASSERT_TRUE(api_initialize_persistent_id().ok());
    EXPECT_TRUE(api_terminate_persistent_id().ok());
    EXPECT_TRUE(api_terminate_persistent_id().ok());
    EXPECT_EQ(api_terminate_persistent_id().error_number(), API_FAILED);
    EXPECT_EQ(terminate_persistent_id(), 0);
}

}  // namespace
