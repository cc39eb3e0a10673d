/*
 * Takes the sweeping library's use count up to 2 and back to 0, on the plain modeller fixture
 * because PathkitTest would already hold one start of its own.
 */
#include <gtest/gtest.h>

#include "tests/outside/pathkit/pathkit_test_support.h"

namespace {

class SweepingLife : public TrappedModellerTest {};

TEST_F(SweepingLife, StartsAreCountedAndAStopWithoutStartAnswersZero) {
    ASSERT_EQ(sweeping_use_count(), 0);
    EXPECT_EQ(initialize_sweeping(), 1);
    EXPECT_EQ(initialize_sweeping(), 1);
    EXPECT_EQ(terminate_sweeping(), 1);
    EXPECT_EQ(sweeping_use_count(), 1);
    EXPECT_EQ(terminate_sweeping(), 1);
    EXPECT_EQ(sweeping_use_count(), 0);
    EXPECT_EQ(terminate_sweeping(), 0);
    EXPECT_EQ(sweeping_use_count(), 0);
}

}  // namespace
