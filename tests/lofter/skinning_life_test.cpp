/*
 * Checks that starts and stops of the skinning library balance, and what a start does to the
 * libraries under it. Nested starts are compared through boolkit's use count, while a hook that
 * logs names shows the order of dependencies and can make one fail. The start count outlives a
 * test, so each test pairs its starts with stops.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "outside/boolkit/booleans_life.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using lofter_test::LofterTest;

// The fixture holds one start; a second start and stop nest inside it, and the library's own
// start brings boolkit's with it.
TEST_F(LofterTest, StartsAndStopsAreCounted) {
    // A baseline rather than a fixed number; the fixture's start is already in it, so the nested
    // pair must leave it unchanged.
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

namespace {

std::string started_names;
bool fail_buildkit = false;
int note_start(char const *name) {
    started_names += std::string(name) + " ";
    // The name is logged before the answer, so a failing buildkit still appears in the list; 0
    // reports failure.
    return !(fail_buildkit && std::string(name) == "buildkit");
}

// The hook and the result are given back whatever the test saw.
class SkinningStartHook : public ::testing::Test {
protected:
    skinning_start_hook old = nullptr;
    void SetUp() override {
        started_names.clear();
        fail_buildkit = false;
        old = set_skinning_start_hook(note_start);
    }
    void TearDown() override {
        set_skinning_start_hook(old);
        // Without this, the failure kept by one test would make later starts answer 0.
        skinning_start_result(1);
    }
};

TEST_F(SkinningStartHook, DependenciesStartOnceInOrder) {
    ASSERT_EQ(1, initialize_skinning());
    ASSERT_EQ(1, initialize_skinning());
    // Two starts but one set of names: the second only raises the count.
    EXPECT_EQ("boolkit buildkit crossings solidcore nurbkit ", started_names);
    EXPECT_EQ(1, terminate_skinning());
    EXPECT_EQ(1, terminate_skinning());
    EXPECT_EQ(0, terminate_skinning());
}

// A failed start is kept: later starts answer 0, also after a full stop.
TEST_F(SkinningStartHook, AFailedDependencyStaysFailed) {
    fail_buildkit = true;
    EXPECT_EQ(0, initialize_skinning());
    // With the hook succeeding again, the next 0 can only come from the kept result.
    fail_buildkit = false;
    EXPECT_EQ(0, initialize_skinning());
    // Both failed starts were counted, so two stops answer 1.
    EXPECT_EQ(1, terminate_skinning());
    EXPECT_EQ(1, terminate_skinning());
    EXPECT_EQ(0, initialize_skinning());
    EXPECT_EQ(1, terminate_skinning());
}

}  // namespace
