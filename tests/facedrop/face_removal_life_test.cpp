/*
 * Checks the counted start and stop of the face-removal library. Most of the work is done with
 * four fake dependencies, which log each call and return a preset answer, so a test can compare
 * the exact order of calls and make one dependency fail. The fixture swaps the fakes in before
 * each test and restores the previous table afterwards. A second fixture leaves the real libraries
 * in place and checks their use counts and the message module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facedrop/facedrop.h"
#include "intersct/interface/intersectors.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/topokit/euler_ops_life.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

// Stand-ins for the four libraries that record their calls and answer as told.
std::vector<std::string> calls;
// One answer per fake, used for both its start and its stop; 0 means failure.
int answers[4] = {1, 1, 1, 1};

// The table takes plain function pointers, so the fake's number is a template argument rather than
// captured state.
template <int K>
int fake_start() {
    calls.push_back("start " + std::to_string(K));
    return answers[K];
}
template <int K>
int fake_stop() {
    calls.push_back("stop " + std::to_string(K));
    return answers[K];
}

face_removal_dependency const fakes[4] = {
    {fake_start<0>, fake_stop<0>},
    {fake_start<1>, fake_stop<1>},
    {fake_start<2>, fake_stop<2>},
    {fake_start<3>, fake_stop<3>},
};

class FaceRemovalLife : public TrappedModellerTest {
protected:
    face_removal_dependency const *saved_ = nullptr;
    void SetUp() override {
        TrappedModellerTest::SetUp();
        // The log and the answers are shared by all the tests, so each test must begin with both
        // reset.
        calls.clear();
        for (int &a : answers)
            a = 1;
        saved_ = set_face_removal_dependencies(fakes);
    }
    void TearDown() override {
        // Without this, later tests in the same process would go on calling the fakes.
        set_face_removal_dependencies(saved_);
        TrappedModellerTest::TearDown();
    }
};

std::vector<std::string> const all_starts = {"start 0", "start 1", "start 2", "start 3"};
// Stops are expected in the same order as the starts, not in reverse.
std::vector<std::string> const all_stops = {"stop 0", "stop 1", "stop 2", "stop 3"};

TEST_F(FaceRemovalLife, FirstStartStartsTheFourInOrderAndLastStopStopsThem) {
    ASSERT_EQ(face_removal_use_count(), 0);
    // A stop with nothing started answers 0, calls no dependency and must not take the count below
    // 0.
    EXPECT_EQ(terminate_face_removal(), 0) << "a stop at count 0";
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(initialize_face_removal(), 1);
    EXPECT_EQ(calls, all_starts);
    calls.clear();
    EXPECT_EQ(initialize_face_removal(), 1);
    EXPECT_TRUE(calls.empty()) << "a second start calls nothing";
    EXPECT_EQ(terminate_face_removal(), 1);
    EXPECT_TRUE(calls.empty()) << "a stop of one of two calls nothing";
    EXPECT_EQ(terminate_face_removal(), 1);
    EXPECT_EQ(calls, all_stops);
    EXPECT_EQ(face_removal_use_count(), 0);
}

TEST_F(FaceRemovalLife, AFailingDependencyFailsTheStartAndEveryOneIsStillCalled) {
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        calls.clear();
        for (int &a : answers)
            a = 1;
        answers[k] = 0;
        EXPECT_EQ(initialize_face_removal(), 0);
        EXPECT_EQ(calls, all_starts);
        EXPECT_EQ(initialize_face_removal(), 0) << "a later start answers as the first";
        // A failed start still counts. After two of them the first stop only lowers the count from
        // 2 to 1 and answers 1; the second reaches the dependencies and answers 0 because fake k
        // fails.
        EXPECT_EQ(terminate_face_removal(), 1);
        calls.clear();
        EXPECT_EQ(terminate_face_removal(), 0);
        EXPECT_EQ(calls, all_stops) << "every stop runs after one fails";
        EXPECT_EQ(face_removal_use_count(), 0);
    }
}

class FaceRemovalLifeReal : public TrappedModellerTest {};

// With the real libraries: their counts go up on the first start and back on the last stop.
TEST_F(FaceRemovalLifeReal, StartsAndStopsTheRealLibraries) {
    // Compared with the counts found here, because the fixture may already have these libraries in
    // use.
    int const booleans = booleans_use_count(), euler = euler_ops_use_count();
    ASSERT_EQ(initialize_face_removal(), 1);
    EXPECT_EQ(booleans_use_count(), booleans + 1);
    EXPECT_EQ(euler_ops_use_count(), euler + 1);
    EXPECT_EQ(terminate_face_removal(), 1);
    EXPECT_EQ(booleans_use_count(), booleans);
    EXPECT_EQ(euler_ops_use_count(), euler);
}

TEST_F(FaceRemovalLifeReal, MessageModuleHasItsThreeFailures) {
    for (char const *ident : {"FD_NO_FACES", "FD_NOT_ONE_BODY", "FD_GAP_NOT_CLOSED"})
        EXPECT_NE(obri_test::error_number("facedrop/api", ident), 0) << ident;
}

}  // namespace
