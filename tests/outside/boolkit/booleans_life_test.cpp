/*
 * Takes the library's use count from 0 to 2 and back, where a surplus stop answers 0 and leaves
 * the count at 0.
 */
#include <gtest/gtest.h>

#include "outside/boolkit/boolkit.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

// BoolkitTest would start the library in SetUp, and the count must begin at 0.
class BooleansLife : public TrappedModellerTest {};

TEST_F(BooleansLife, TwoStartsOneStopLeaveOneAndAStopWithoutStartAnswersZero) {
    ASSERT_EQ(booleans_use_count(), 0);
    EXPECT_EQ(initialize_booleans(), 1);
    EXPECT_EQ(initialize_booleans(), 1);
    EXPECT_EQ(terminate_booleans(), 1);
    EXPECT_EQ(booleans_use_count(), 1);
    EXPECT_EQ(terminate_booleans(), 1);
    EXPECT_EQ(booleans_use_count(), 0);
    EXPECT_EQ(terminate_booleans(), 0);
    EXPECT_EQ(booleans_use_count(), 0);
}

}  // namespace
