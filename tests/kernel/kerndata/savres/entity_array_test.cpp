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

}  // namespace
