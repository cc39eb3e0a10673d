/*
 * Checks that starts and stops of the construction library are counted in pairs, and that its
 * calls work with no start at all.
 */
#include <gtest/gtest.h>

#include "outside/buildkit/buildkit.h"
#include "tests/outside/buildkit/buildkit_test_support.h"

namespace {

// Built on the plain modeller fixture, since BuildkitTest starts the library in SetUp and the
// count could then not be 0 inside a test.
class ConstructorsLife : public TrappedModellerTest {};

TEST_F(ConstructorsLife, StartsAreCountedAndAStopWithoutStartAnswersZero) {
    int const before = constructors_use_count();
    EXPECT_EQ(initialize_constructors(), 1);
    EXPECT_EQ(initialize_constructors(), 1);
    EXPECT_EQ(terminate_constructors(), 1);
    EXPECT_EQ(constructors_use_count(), before + 1);
    EXPECT_EQ(terminate_constructors(), 1);
    EXPECT_EQ(constructors_use_count(), before);
    // A stop without a start can only be tried when no earlier start is still held; otherwise this
    // call would take away someone else's.
    if (before == 0) {
        EXPECT_EQ(terminate_constructors(), 0);
        EXPECT_EQ(constructors_use_count(), 0);
    }
}

TEST_F(ConstructorsLife, CallsWorkBeforeAnyStart) {
    ASSERT_EQ(constructors_use_count(), 0);
    ENTITY_LIST edges;
    // Argument checking is on by default: a null vertex is refused, not walked.
    outcome const r = api_q_edges_around_vertex(nullptr, &edges);
    EXPECT_EQ(r.error_number(), obri_test::error_number("kernel/kernapi/api", "NULL_VERTEX"));
    EXPECT_EQ(edges.count(), 0);
    buildkit_test::trial([] {
        EXPECT_NE(make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0, 0.0, 1.0, 2.0),
                  nullptr);
    });
}

}  // namespace
