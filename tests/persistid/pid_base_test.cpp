#include "persistid/pid_base.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string.h>

#include "tests/persistid/persistid_fixture.h"
#include "tests/support/save_files.h"

namespace {

using namespace persistid_test;

TEST(PidBaseName, CutToSevenCharacters) {
    struct {
        char const *source;
        char const *kept;
    } const cases[] = {
        {"abcdefghij", "abcdefg"}, {"abcdefgh", "abcdefg"}, {"abcdefg", "abcdefg"},
        {"ab", "ab"},              {"", ""},                {nullptr, ""},
    };
    for (auto const &c : cases) {
        char target[8];
        memset(target, 'x', sizeof target);
        create_pid_base_name(c.source, target);
        EXPECT_STREQ(target, c.kept) << (c.source ? c.source : "(null)");
    }
}

TEST(PidBase, FieldsAndCopies) {
    pid_base const p("longusername", 1234567L, 5, 2);
    EXPECT_STREQ(p.get_base_name(), "longuse");
    EXPECT_EQ(p.get_time_val(), 1234567L);
    EXPECT_EQ(p.get_index(), 5);
    EXPECT_EQ(p.get_copy_num(), 2);
    pid_base const q(&p);
    EXPECT_STREQ(q.get_base_name(), "longuse");
    EXPECT_EQ(q.get_index(), 5);
    // Later default ones are empty: the current identifier was the first made.
    pid_base const empty;
    EXPECT_STREQ(empty.get_base_name(), "");
    EXPECT_EQ(empty.get_time_val(), 0);
    EXPECT_EQ(empty.get_index(), 0);
    EXPECT_EQ(empty.get_copy_num(), 1);
}

// The time of a 64-bit clock is kept as the 32 bits a file holds.
TEST(PidBase, TimeIsCutTo32Bits) {
    long const late = 0x100000005L;
    pid_base const p("u", late, 0, 1);
    EXPECT_EQ(p.get_time_val(), 5);
}

// Each new identifier is the current one after its index rose: same name and time, the
// index one higher.
TEST(CurrentPid, IndexRisesByOne) {
    pid_base const first(get_next_current_pid());
    pid_base const second(get_next_current_pid());
    EXPECT_STREQ(first.get_base_name(), second.get_base_name());
    EXPECT_EQ(first.get_time_val(), second.get_time_val());
    EXPECT_EQ(second.get_index(), first.get_index() + 1);
    EXPECT_EQ(second.get_copy_num(), 1);
    // Made at load: not later than now, not long before.
    long const now = (long)(int32_t)time(nullptr);
    EXPECT_LE(first.get_time_val(), now);
    EXPECT_GT(first.get_time_val(), now - 600);
}

// The current identifier is made at load from "USER": each case runs in a fresh copy of the
// program started with the environment set, and exits 0 when the name is the one expected.
void exit_with_name_check(char const *expected) {
    pid_base const *p = get_next_current_pid();
    _exit(strcmp(p->get_base_name(), expected) == 0 && p->get_index() == 1 && p->get_copy_num() == 1 ? 0 : 1);
}

TEST(CurrentPidDeathTest, NameFromUser) {
    struct {
        char const *user;  // null: unset
        char const *name;
    } const cases[] = {
        {"abcdefghij", "abcdefg"}, {"abcdefg", "abcdefg"}, {"bob", "bob"}, {nullptr, "unknown"}, {"", ""},
    };
    char const *was = getenv("USER");
    std::string const kept = was ? was : "";
    for (auto const &c : cases) {
        SCOPED_TRACE(c.user ? c.user : "(unset)");
        if (c.user)
            setenv("USER", c.user, 1);
        else
            unsetenv("USER");
        EXPECT_EXIT(exit_with_name_check(c.name), ::testing::ExitedWithCode(0), "");
    }
    if (was)
        setenv("USER", kept.c_str(), 1);
    else
        unsetenv("USER");
}

// The saved form at both sides of version 200, field by field, and back.
TEST(PidBaseSave, BothFormsReadBack) {
    struct {
        int version;
        char const *text;
    } const cases[] = {
        {300, "7 abcdefg 1234567 5 2 "},
        {107, "7 97 98 99 100 101 102 103 1234567 5 2 "},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.version);
        obri_test::set_save_versions(c.version);
        obri_test::scratch_save_file file;
        pid_base("abcdefg", 1234567L, 5, 2).save();
        EXPECT_EQ(file.bytes(), c.text);
        pid_base back("zz", 0, 0, 0);
        back.restore();
        EXPECT_STREQ(back.get_base_name(), "abcdefg");
        EXPECT_EQ(back.get_time_val(), 1234567L);
        EXPECT_EQ(back.get_index(), 5);
        EXPECT_EQ(back.get_copy_num(), 2);
        obri_test::set_save_versions(0);
    }
}

}  // namespace
