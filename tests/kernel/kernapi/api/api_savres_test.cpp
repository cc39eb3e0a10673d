/*
 * Saves a block to a temporary file, restores it and compares the two bodies, and checks that
 * saving and restoring both refuse a null file.
 */
#include "kernel/kernapi/api/api_savres.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiSavres : public ModellerTest {};

// An entity list refuses a null member, so a save never meets one; a null file is refused.
TEST_F(CoreApiSavres, NullArgumentsAreRefused) {
    obri_test::block_body b = noted_block();
    ENTITY_LIST nulls;
    nulls.add(nullptr);
    EXPECT_EQ(nulls.count(), 0);
    ENTITY_LIST good;
    good.add(b.body);
    EXPECT_EQ(api_save_entity_list(nullptr, 1, good).error_number(), NULL_FILE);
    ENTITY_LIST restored;
    EXPECT_EQ(api_restore_entity_list(nullptr, 1, restored).error_number(), NULL_FILE);
    // A refused restore must leave the caller's list empty.
    EXPECT_EQ(restored.count(), 0);
    retire(b.body);
}

TEST_F(CoreApiSavres, ASavedBlockRestoresTheSame) {
    obri_test::block_body b = noted_block();
    ENTITY_LIST list;
    list.add(b.body);
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
    // Saving leaves the file position behind the data, so without this the restore would start
    // reading at the end.
    rewind(fp);
    ENTITY_LIST restored;
    ASSERT_TRUE(api_restore_entity_list(fp, 1, restored).ok());
    fclose(fp);
    ASSERT_EQ(restored.count(), 1);
    ASSERT_TRUE(is_BODY(restored[0]));
    BODY *copy = static_cast<BODY *>(restored[0]);
    EXPECT_EQ(obri_test::compare_bodies(b.body, copy), "");
    // The restored body is a separate one with its own topology, so it is retired as well as the
    // block it was saved from.
    retire(copy);
    retire(b.body);
}

}  // namespace
