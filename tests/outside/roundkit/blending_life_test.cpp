/*
 * Checks the use count of the blending library: two starts need two stops, and one stop too many
 * answers 0 and leaves the count at 0 rather than below it.
 */
#include <gtest/gtest.h>

#include "outside/roundkit/roundkit.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

class BlendingLife : public TrappedModellerTest {};

TEST_F(BlendingLife, StartsAreCountedAndAStopWithoutStartAnswersZero) {
    ASSERT_EQ(blending_use_count(), 0);
    EXPECT_EQ(initialize_blending(), 1);
    EXPECT_EQ(initialize_blending(), 1);
    EXPECT_EQ(terminate_blending(), 1);
    EXPECT_EQ(blending_use_count(), 1);
    EXPECT_EQ(terminate_blending(), 1);
    EXPECT_EQ(blending_use_count(), 0);
    EXPECT_EQ(terminate_blending(), 0);
    EXPECT_EQ(blending_use_count(), 0);
}

}  // namespace
