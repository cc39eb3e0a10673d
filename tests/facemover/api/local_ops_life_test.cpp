/*
 * Tests the counted start and stop of the local operations, the api frames around them, the table
 * of messages and the pending error. The first group swaps the dependency table for fakes that
 * append to one shared string, so that a test can compare the exact sequence of calls. The use
 * count and the start result outlive a single test, so each test stops what it starts, and the one
 * that makes a start fail runs in a child process. The later groups compare debug text, error
 * numbers and message strings.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/modeller_fixture.h"

namespace {

using facemover_test::lop_code;

// Stand-ins for the six dependencies, recording the order of their calls.
std::string calls;
int answers[6] = {1, 1, 1, 1, 1, 1};
// The index is a template argument because the functions in the table take no parameter that could
// say which dependency is meant: fake_start<2> appends "s2".
template <int I>
int fake_start() {
    calls += "s" + std::to_string(I);
    return answers[I];
}
template <int I>
int fake_stop() {
    calls += "t" + std::to_string(I);
    return answers[I];
}

local_ops_dependency const fakes[6] = {{fake_start<0>, fake_stop<0>}, {fake_start<1>, fake_stop<1>},
                                       {fake_start<2>, fake_stop<2>}, {fake_start<3>, fake_stop<3>},
                                       {fake_start<4>, fake_stop<4>}, {fake_start<5>, fake_stop<5>}};

// Installs the fakes for one scope. The destructor puts the earlier table back even when a failed
// ASSERT returns from the test early, so the real dependencies are in force again for the next
// test.
struct fake_dependencies {
    local_ops_dependency const *saved;
    fake_dependencies() {
        calls.clear();
        // An earlier test may have left a 0 here, which would make a start or stop fail in a test
        // that expects success.
        for (int &a : answers)
            a = 1;
        // The setter returns the table it replaces, and this is the only place the test can get it
        // from.
        saved = set_local_ops_dependencies(fakes);
    }
    ~fake_dependencies() { set_local_ops_dependencies(saved); }
};

}  // namespace

// facedrop, roundkit, boolkit, crossings, solidcore, nurbkit: started and stopped in that order.
TEST(LocalOpsLife, NestedStartsReachTheDependenciesOnce) {
    // A count left over from elsewhere would turn the first start below into a nested one, and the
    // log would stay empty.
    ASSERT_EQ(local_ops_use_count(), 0);
    fake_dependencies fake;
    EXPECT_EQ(initialize_local_ops(), 1);
    EXPECT_EQ(calls, "s0s1s2s3s4s5");
    EXPECT_EQ(initialize_local_ops(), 1);
    EXPECT_EQ(calls, "s0s1s2s3s4s5") << "a nested start calls nothing";
    EXPECT_EQ(terminate_local_ops(), 1);
    EXPECT_EQ(calls, "s0s1s2s3s4s5") << "one stop of two leaves them running";
    EXPECT_EQ(terminate_local_ops(), 1);
    EXPECT_EQ(calls, "s0s1s2s3s4s5t0t1t2t3t4t5");
    // Two starts have met two stops by now, so the count is zero and a third stop reports 0.
    EXPECT_EQ(terminate_local_ops(), 0);
    EXPECT_EQ(calls, "s0s1s2s3s4s5t0t1t2t3t4t5") << "a stop without a start calls nothing";
    EXPECT_EQ(local_ops_use_count(), 0);
}

// Slot 0 comes first in the stopping order, so the marks t1 to t5 show that stopping goes on past
// a failure, while the result as a whole is still 0.
TEST(LocalOpsLife, TheLastStopStopsAllSixAfterAFailure) {
    fake_dependencies fake;
    ASSERT_EQ(initialize_local_ops(), 1);
    // Drops the start marks, so that the comparison below sees the stops alone.
    calls.clear();
    answers[0] = 0;
    EXPECT_EQ(terminate_local_ops(), 0);
    EXPECT_EQ(calls, "t0t1t2t3t4t5");
}

TEST(LocalOpsLife, TheRealDependenciesRunAndStop) {
    ASSERT_EQ(local_ops_use_count(), 0);
    EXPECT_EQ(initialize_local_ops(), 1);
    EXPECT_EQ(terminate_local_ops(), 1);
}

// The start result is never reset, so the failed start runs in a process of its own.
TEST(LocalOpsLifeDeathTest, AFailedStartFailsEveryLaterStart) {
    // Checks inside the child must end in an exit code, since a gtest failure recorded there does
    // not reach the parent. Codes 1 to 6 tell which check failed. The count goes to 1 with the
    // failed start, to 2 with the next one, and back to 0 through two stops before the last start
    // is tried.
    EXPECT_EXIT(
        {
            fake_dependencies fake;
            answers[2] = 0;
            if (initialize_local_ops() != 0)
                exit(1);
            if (calls != "s0s1s2s3s4s5")
                exit(2);  // every dependency is started even after one fails
            if (local_ops_use_count() != 1)
                exit(3);  // the failed start still counts
            answers[2] = 1;
            if (initialize_local_ops() != 0)
                exit(4);
            terminate_local_ops();
            if (terminate_local_ops() != 1)
                exit(5);
            if (initialize_local_ops() != 0)
                exit(6);  // after a full stop the old failure still counts
            terminate_local_ops();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

using LocalOpsApi = ModellerTest;

// At level 20 each call writes a line on entry and one with its outcome on leaving. The second
// stop finds no start, and the frame turns that into API_FAILED.
TEST_F(LocalOpsApi, TheFramesAnswerAndTrace) {
    using facemover_test::debug_level;
    std::string text = facemover_test::debug_text([] {
        debug_level api("api", 20);
        EXPECT_TRUE(api_initialize_local_ops().ok());
        EXPECT_TRUE(api_terminate_local_ops().ok());
        EXPECT_EQ(api_terminate_local_ops().error_number(), API_FAILED) << "no start to stop";
    });
    EXPECT_EQ(text,
              "calling api_initialize_local_ops\nleaving api_initialize_local_ops: SUCCESS\n"
              "calling api_terminate_local_ops\nleaving api_terminate_local_ops: SUCCESS\n"
              "calling api_terminate_local_ops\nleaving api_terminate_local_ops: API_FAILED\n");
}

TEST_F(LocalOpsApi, AtLevelTenOnlyTheCallingLines) {
    using facemover_test::debug_level;
    std::string text = facemover_test::debug_text([] {
        debug_level api("api", 10);
        EXPECT_TRUE(api_initialize_local_ops().ok());
        EXPECT_TRUE(api_terminate_local_ops().ok());
    });
    EXPECT_EQ(text, "calling api_initialize_local_ops\ncalling api_terminate_local_ops\n");
}

TEST(LocalOpsMessages, TheModuleHoldsTheTwentyFourInOrder) {
    static char const *const expected[24][2] = {
        {"LOP_TWK_NO_FACE", "no faces supplied"},
        {"LOP_TWK_BAD_FACE", "face(s) supplied invalid, duplicate or from different bodies"},
        {"LOP_TWK_BAD_SURFACE", "invalid tool surface supplied"},
        {"LOP_TWK_NON_MANIFOLD", "non-manifold edge detected"},
        {"LOP_TWK_FREE_EDGE", "free edge detected"},
        {"LOP_TWK_MULTIPLE_EDGE", "multiple solutions for an edge"},
        {"LOP_TWK_MULTIPLE_VERT", "multiple solutions for a vertex"},
        {"LOP_TWK_NO_EDGE", "no solution for an edge"},
        {"LOP_TWK_NO_VERT", "no solution for a vertex"},
        {"LOP_TWK_ZERO_LEN_EDGE", "open edge with coincident vertices generated"},
        {"LOP_TWK_INTERNAL", "internal error"},
        {"LOP_TWK_BAD_OP_ON_ATT", "invalid operation on lop attribute"},
        {"LOP_TWK_TOPOL_CHANGE", "change in topology detected"},
        {"LOP_OFF_BAD_OFFSET", "offset null or will make body too thin or inside out"},
        {"LOP_OFF_NO_SURF", "could not offset surface as requested"},
        {"LOP_HOL_MULTI_SHELL", "body to be hollowed has more than one shell"},
        {"LOP_HOL_ALL_OPEN", "all faces specified open"},
        {"LOP_TAP_BAD_NORMAL", "invalid taper plane normal"},
        {"LOP_TAP_BAD_ANGLE", "invalid taper angle"},
        {"LOP_TAP_NO_SURF", "could not taper surface as requested"},
        {"LOP_MOVE_BAD_TRANSFORM", "invalid transform ( identity or non rigid body )"},
        {"LOP_NOT_IMPLEMENTED", "not yet implemented"},
        {"LOP_BAD_BOX", "invalid box supplied"},
        {"LOP_TWK_NO_LOOP", "no loop through new edges and vertices"},
    };
    message_registry const &r = error_registry();
    message_module const *found = nullptr;
    // Slots may be null, so each is tested before its name is read.
    for (int k = 0; k < r.registered; ++k)
        if (r.modules[k] && strcmp(r.modules[k]->module(), "facemover/api") == 0)
            found = r.modules[k];
    ASSERT_NE(found, nullptr);
    // Must be an ASSERT: the loop below indexes the module up to 23.
    ASSERT_EQ(found->count(), 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_STREQ(found->message(i)->ident, expected[i][0]) << i;
        EXPECT_STREQ(found->message(i)->message, expected[i][1]) << i;
        // Goes the other way round, from the name to its code and from the code back to the name.
        EXPECT_STREQ(find_err_ident(lop_code(expected[i][0])), expected[i][0]);
    }
    EXPECT_EQ(LOP_BAD_BOX, lop_code("LOP_BAD_BOX"));
    EXPECT_EQ(LOP_TWK_NO_LOOP, lop_code("LOP_TWK_NO_LOOP"));
}

using PendingError = facemover_test::FacemoverTest;

// The steps share one pending slot and build on each other, so their order matters.
TEST_F(PendingError, RecordedReplacedClearedAndRaised) {
    int const a = lop_code("LOP_TWK_FREE_EDGE"), b = lop_code("LOP_TWK_NO_EDGE");
    EXPECT_EQ(lop_pending_error(), -1) << "none is -1";
    EXPECT_EQ(lop_error_set(), 0);
    EXPECT_EQ(obri_test::trapped([] { lop_term(); }), 0) << "nothing pending raises nothing";
    EXPECT_EQ(obri_test::trapped([&] { lop_error(a, 0); }), 0) << "flag 0 only records";
    EXPECT_EQ(lop_error_set(), 1);
    lop_error(b, 0);
    EXPECT_EQ(lop_pending_error(), b) << "a second replaces the first";
    EXPECT_EQ(obri_test::trapped([] { lop_term(); }), b);
    // Clears b, so that the last two checks start with nothing pending.
    lop_init();
    EXPECT_EQ(lop_error_set(), 0);
    EXPECT_EQ(obri_test::trapped([] { lop_term(); }), 0);
    EXPECT_EQ(obri_test::trapped([&] { lop_error(a, 1); }), a) << "flag 1 raises at once";
    EXPECT_EQ(lop_error_set(), 0) << "a raised error is not recorded";
}
