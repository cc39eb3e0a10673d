#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "outside/boolkit/booleans_life.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using lofter_test::LofterTest;

// The fixture holds one start; a second start and stop nest inside it, and the library's own
// start brings boolkit's with it.
TEST_F(LofterTest, StartsAndStopsAreCounted) {
    int const booleans = booleans_use_count();
    EXPECT_EQ(initialize_skinning(), 1);
    EXPECT_EQ(booleans_use_count(), booleans);
    EXPECT_EQ(terminate_skinning(), 1);
    EXPECT_EQ(booleans_use_count(), booleans);
}

TEST(SkinningLife, StopWithoutStartAnswersZero) { EXPECT_EQ(terminate_skinning(), 0); }

TEST(SkinningLife, FirstStartStartsBooleansAndLastStopStopsThem) {
    int const booleans = booleans_use_count();
    ASSERT_EQ(initialize_skinning(), 1);
    EXPECT_EQ(booleans_use_count(), booleans + 1);
    EXPECT_EQ(terminate_skinning(), 1);
    EXPECT_EQ(booleans_use_count(), booleans);
}

TEST(SkinningLife, DebugModulesAreRegisteredAtLoad) {
    EXPECT_EQ(find_module("skin"), &skin_module_header);
    EXPECT_EQ(find_module("net"), &net_module_header);
    EXPECT_EQ(skin_module_header.level, 0u);
}

TEST_F(LofterTest, ApiFormsAnswerOk) {
    EXPECT_TRUE(api_initialize_skinning().ok());
    EXPECT_TRUE(api_terminate_skinning().ok());
}

}  // namespace
