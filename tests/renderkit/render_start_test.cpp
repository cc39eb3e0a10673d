/*
 * Checks that rendering start and stop are counted and ride on the kernel's own start, and that a
 * failed dependency start sticks for the rest of the process. A stop without a start gives 0.
 */
#include "renderkit/intrface/render_start.h"

#include <gtest/gtest.h>

#include "kernel/kernutil/heap/kernel_init.h"

namespace {

int failing_start() { return 0; }
int counted_stops = 0;
int counted_stop() {
    ++counted_stops;
    return 1;
}

TEST(RenderingStart, UseCountedOverTheKernel) {
    EXPECT_EQ(terminate_rendering(), 0);
    EXPECT_EQ(initialize_rendering(), 1);
    EXPECT_EQ(initialize_rendering(), 1);
    EXPECT_EQ(terminate_rendering(), 1);
    // Still started: the kernel too.
    EXPECT_EQ(initialize_kernel(), 1);
    EXPECT_EQ(terminate_kernel(), 1);
    EXPECT_EQ(terminate_rendering(), 1);
    EXPECT_EQ(terminate_rendering(), 0);
    // The kernel is stopped: its own stop has nothing left.
    EXPECT_EQ(terminate_kernel(), 0);
}

// Runs in the child process of EXPECT_EXIT, so the stuck failure cannot reach other tests; status
// 0 needs both starts at 0 and one counted stop.
TEST(RenderingStart, AFailedKernelStartKeepsEveryLaterStartAtZero) {
    EXPECT_EXIT(
        {
            set_rendering_dependencies(failing_start, counted_stop);
            int const first = initialize_rendering();
            terminate_rendering();
            set_rendering_dependencies(nullptr, nullptr);
            int const later = initialize_rendering();
            terminate_rendering();
            exit(first == 0 && later == 0 && counted_stops == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
