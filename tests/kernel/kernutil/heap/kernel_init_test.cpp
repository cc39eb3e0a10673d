#include <gtest/gtest.h>

#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/nurbkit/nurbkit.h"

TEST(KernelInit, TerminateWithoutStartIsFalse) {
    int spline = spline_use_count();
    EXPECT_FALSE(terminate_kernel());
    EXPECT_EQ(spline_use_count(), spline);
}

TEST(KernelInit, CountedStartCallsNurbkitOnce) {
    int spline = spline_use_count();
    EXPECT_TRUE(initialize_kernel());
    EXPECT_EQ(spline_use_count(), spline + 1);
    EXPECT_TRUE(initialize_kernel());  // the first result again, nurbkit not called
    EXPECT_EQ(spline_use_count(), spline + 1);

    EXPECT_TRUE(terminate_kernel());  // not the last: nurbkit stays
    EXPECT_EQ(spline_use_count(), spline + 1);
    EXPECT_TRUE(terminate_kernel());  // the last: nurbkit stops
    EXPECT_EQ(spline_use_count(), spline);
    EXPECT_FALSE(terminate_kernel());
}

TEST(KernelInit, RestartStartsNurbkitAgain) {
    int spline = spline_use_count();
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(initialize_kernel());
        EXPECT_EQ(spline_use_count(), spline + 1);
        EXPECT_TRUE(terminate_kernel());
        EXPECT_EQ(spline_use_count(), spline);
    }
}

TEST(KernelInit, LastTerminateAnswersNurbkitsResult) {
    ASSERT_EQ(spline_use_count(), 0);
    EXPECT_TRUE(initialize_kernel());
    // Stop nurbkit behind the kernel's back: its terminate_spline then answers FALSE.
    EXPECT_TRUE(terminate_spline());
    EXPECT_FALSE(terminate_kernel());
    EXPECT_EQ(spline_use_count(), 0);
    EXPECT_FALSE(terminate_kernel());  // the kernel's count is back to 0 as well
}
