#include "kernel/solidcore.h"

#include <gtest/gtest.h>

// The umbrella header compiles on its own and brings the library's start and stop.
TEST(Umbrella, OneIncludeStartsTheLibrary) {
    EXPECT_TRUE(initialize_kernel());
    EXPECT_TRUE(terminate_kernel());
}
