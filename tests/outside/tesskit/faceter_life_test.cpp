// The faceter's counted start and stop.

#include "outside/tesskit/faceter_life.h"

#include <gtest/gtest.h>

namespace {

TEST(FaceterLife, StartsAndStopsAreCounted) {
    ASSERT_EQ(faceter_use_count(), 0);
    EXPECT_EQ(initialize_faceter(), 1);
    EXPECT_EQ(initialize_faceter(), 1);
    EXPECT_EQ(terminate_faceter(), 1);
    EXPECT_EQ(faceter_use_count(), 1);
    EXPECT_EQ(terminate_faceter(), 1);
    EXPECT_EQ(faceter_use_count(), 0);
    // A stop with nothing started fails and changes nothing.
    EXPECT_EQ(terminate_faceter(), 0);
    EXPECT_EQ(faceter_use_count(), 0);
}

}  // namespace
