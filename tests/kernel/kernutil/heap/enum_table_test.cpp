/*
 * Checks the lookups of enum_table in both directions, from name to value and from value to name,
 * on the free list status table and on small local tables. A table ends at the entry with a null
 * name, whose value doubles as the answer for an unknown name.
 */
#include <gtest/gtest.h>

#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/heap/freelist.h"

TEST(EnumTable, StatusNames) {
    EXPECT_EQ(free_list_status_table.value("keep"), 0);
    EXPECT_EQ(free_list_status_table.value("clear"), 1);
    EXPECT_EQ(free_list_status_table.value("delete"), 2);
    EXPECT_STREQ(free_list_status_table.string(0), "keep");
    EXPECT_STREQ(free_list_status_table.string(1), "clear");
    EXPECT_STREQ(free_list_status_table.string(2), "delete");
}

TEST(EnumTable, UnknownNameGivesTheTerminatorsValue) {
    EXPECT_EQ(free_list_status_table.value("purge"), -9999);
    EXPECT_EQ(free_list_status_table.value("Keep"), -9999);  // case counts
    EXPECT_EQ(free_list_status_table.value("kee"), -9999);   // exact match only
    EXPECT_EQ(free_list_status_table.value(""), -9999);
    EXPECT_EQ(free_list_status_table.value(nullptr), -9999);
}

TEST(EnumTable, UnknownValueGivesNull) {
    EXPECT_EQ(free_list_status_table.string(3), nullptr);
    EXPECT_EQ(free_list_status_table.string(-9999), nullptr);  // the terminator is no entry
}

// Value 5 has two names: string(5) gives the earlier "five", while "cinq" still maps to 5. An
// unknown name gives 42, this table's own terminator value.
TEST(EnumTable, FirstEntryOfAValueAndOwnTerminator) {
    static enum_entry const entries[] = {{5, "five"}, {7, "seven"}, {5, "cinq"}, {42, nullptr}};
    enum_table t(entries);
    EXPECT_STREQ(t.string(5), "five");
    EXPECT_EQ(t.value("cinq"), 5);
    EXPECT_EQ(t.value("six"), 42);
    EXPECT_EQ(t.string(42), nullptr);
}

// With the terminator alone, each name lookup falls through to -1.
TEST(EnumTable, EmptyTable) {
    static enum_entry const entries[] = {{-1, nullptr}};
    enum_table t(entries);
    EXPECT_EQ(t.value("x"), -1);
    EXPECT_EQ(t.string(-1), nullptr);
}
