// The reach check of a restore: the record indices the fix-ups resolved answer first, and only
// when they leave a record unreached do the scans decide. Each case restores a block and asks
// both checks of the records it made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/savres/entity_array.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace savres_test;
using entity_test::operation;

struct reach_case {
    char const *what;
    int attributes;    // on the body, chained
    bool seeded;       // the checks start from the listed records (else from none)
    bool by_index;     // what the indices answer
    bool scanned;      // what the scans answer
};

// A chain of two attributes: the second is named by the first only, whose class the indices do
// not follow, so the scans decide.
reach_case const cases[] = {
    {"a bare block", 0, true, true, true},
    {"a block with one attribute", 1, true, true, true},
    {"a block with two chained attributes", 2, true, false, true},
    {"a bare block, from no record", 0, false, false, false},
    {"a block with two chained attributes, from no record", 2, false, false, false},
};

class RestoreReachCheck : public SaveRestore, public ::testing::WithParamInterface<int> {};

TEST_P(RestoreReachCheck, TheIndicesAnswerOnlyWhatTheScansAnswer) {
    reach_case const &c = cases[GetParam()];
    SCOPED_TRACE(c.what);
    BODY *body = nullptr;
    operation([&] {
        body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
        for (int i = 0; i < c.attributes; ++i)
            new ATTRIB(body);
    });
    ENTITY_LIST list;
    list.add(body);
    std::string const bytes = saved(list);
    operation([&] { obri_test::lose_body_tree(body); });

    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    QtxFile file(in.fp());
    ENTITY_LIST back;
    restore_data data(back);
    int result = 0;
    operation([&] { result = restore_entity_list_from_file(&file, data); });
    ASSERT_EQ(result, 1);
    ASSERT_EQ(live(back).size(), 1u);
    std::vector<int> const none;
    std::vector<int> const &from = c.seeded ? data.listed : none;
    ENTITY_LIST empty;
    EXPECT_EQ(all_records_reached_by_index(data.array, from), c.by_index);
    EXPECT_EQ(all_records_reached(c.seeded ? back : empty, data.array.ents(), data.array.num_ents()), c.scanned);
    // The whole restore accepted the file: it reaches every record either way.
    EXPECT_TRUE(all_records_reached(back, data.array.ents(), data.array.num_ents()));
    BODY *restored = static_cast<BODY *>(live(back)[0]);
    operation([&] { obri_test::lose_body_tree(restored); });
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreReachCheck, ::testing::Range(0, (int)(sizeof cases / sizeof cases[0])));

// A record no listed record reaches is refused whichever check finds it unreached first.
TEST_F(SaveRestore, ARecordReachedFromNothingIsRefusedAfterTheIndicesLeaveItUnreached) {
    BODY *body = nullptr;
    operation([&] { body = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body; });
    ENTITY_LIST list;
    list.add(body);
    std::string bytes = saved(list);
    operation([&] { obri_test::lose_body_tree(body); });
    // A point that nothing names, before the end marker.
    size_t const end = bytes.find("End-of-OBRI-data");
    ASSERT_NE(end, std::string::npos);
    bytes.insert(end, "point $-1 0 0 0 #\n");
    ENTITY_LIST back;
    EXPECT_EQ(restored(bytes, 1, back), BAD_ENTITY_ID);
    EXPECT_TRUE(live(back).empty());
}

// The reach check by indices alone, on arrays made by hand: records in the order a save writes
// them (each after one that names it) are answered in one pass; any other order, or a record
// reached from nothing, by the walk. Each answer is checked against a plain closure.
struct index_case {
    char const *what;
    std::vector<bool> present;                   // which slots hold a record
    std::vector<std::vector<int>> names;         // the indices each slot's fix-up resolved
    std::vector<int> roots;                      // the listed slots
};

index_case const index_cases[] = {
    {"in save order", {true, true, true, true}, {{1, 2}, {3}, {}, {}}, {0}},
    {"named only by a later record", {true, true, true}, {{2}, {}, {1}}, {0}},
    {"one reached from nothing", {true, true, true}, {{1}, {}, {}}, {0}},
    {"a later order with one reached from nothing", {true, true, true, true}, {{2}, {}, {1}, {}}, {0}},
    {"an empty slot between", {true, false, true}, {{2}, {}, {}}, {0}},
    {"listed last", {true, true, true}, {{}, {}, {0, 1}}, {2}},
    {"back references only", {true, true, true}, {{}, {0}, {1}}, {0}},
    {"listed from nothing", {true, true}, {{1}, {}}, {}},
};

bool closure_reaches_all(index_case const &c) {
    std::vector<bool> reached(c.present.size(), false);
    std::vector<int> todo;
    for (int r : c.roots)
        if (c.present[(size_t)r] && !reached[(size_t)r]) {
            reached[(size_t)r] = true;
            todo.push_back(r);
        }
    while (!todo.empty()) {
        int const i = todo.back();
        todo.pop_back();
        for (int j : c.names[(size_t)i])
            if (!reached[(size_t)j]) {
                reached[(size_t)j] = true;
                todo.push_back(j);
            }
    }
    for (size_t i = 0; i < c.present.size(); ++i)
        if (c.present[i] && !reached[i])
            return false;
    return true;
}

class ReachByIndex : public ::testing::TestWithParam<int> {};

TEST_P(ReachByIndex, AnswersAsAClosureDoes) {
    index_case const &c = index_cases[GetParam()];
    SCOPED_TRACE(c.what);
    // Only whether a slot holds something is asked: any address stands for a record.
    static char stand_in[8];
    ENTITY_ARRAY array;
    array.extend((unsigned)c.present.size());
    array.resolved_from.push_back(0);
    for (size_t i = 0; i < c.present.size(); ++i) {
        array[(int)i] = c.present[i] ? reinterpret_cast<ENTITY *>(stand_in + i) : nullptr;
        for (int j : c.names[i])
            array.resolved.push_back(j);
        array.resolved_from.push_back((int)array.resolved.size());
    }
    EXPECT_EQ(all_records_reached_by_index(array, c.roots), closure_reaches_all(c));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachByIndex,
                         ::testing::Range(0, (int)(sizeof index_cases / sizeof index_cases[0])));

}  // namespace
