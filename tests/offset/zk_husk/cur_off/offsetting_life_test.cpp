/*
 * Checks how offsetting starts and stops as a use-counted component, and what it registers at
 * load. The tests of order and failure swap the real dependencies for a table of recording
 * functions, then compare the log and the returned results. Log, answers and installed table are
 * globals shared between tests, so a guard object resets them on entry and withdraws the table on
 * exit. The other tests use the real dependencies, the API trace and the registries.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"
#include "tests/offset/spacer_test_support.h"
#include "tests/support/modeller_fixture.h"

namespace {

// Stand-ins for the four dependencies, recording the order of their calls.
std::string calls;
// One answer per dependency, shared by its start and its stop: answers[1] = 0 makes both
// fake_start<1> and fake_stop<1> answer 0.
int answers[4] = {1, 1, 1, 1};
// The index is a template parameter so that each instance is a separate function without arguments
// that still knows its entry: fake_start<2> logs "s2" and returns answers[2].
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

offsetting_dependencies const fakes = {{fake_start<0>, fake_start<1>, fake_start<2>, fake_start<3>},
                                       {fake_stop<0>, fake_stop<1>, fake_stop<2>, fake_stop<3>}};

// The destructor also runs when an ASSERT leaves a test early, so the fakes do not stay installed
// for the next test.
struct fake_dependencies {
    fake_dependencies() {
        calls.clear();
        for (int &a : answers)
            a = 1;
        set_offsetting_dependencies(&fakes);
    }
    ~fake_dependencies() { set_offsetting_dependencies(nullptr); }
};

}  // namespace

// boolkit, crossings, solidcore, nurbkit: started in that order, stopped in that order.
TEST(OffsettingLife, NestedStartsReachTheDependenciesOnce) {
    // A use left over from before would turn the first start into a nested one, and the log would
    // stay empty.
    ASSERT_EQ(offsetting_use_count(), 0);
    fake_dependencies fake;
    EXPECT_EQ(initialize_offsetting(), 1);
    EXPECT_EQ(calls, "s0s1s2s3");
    EXPECT_EQ(initialize_offsetting(), 1);
    EXPECT_EQ(calls, "s0s1s2s3") << "a nested start calls nothing";
    EXPECT_EQ(terminate_offsetting(), 1);
    EXPECT_EQ(calls, "s0s1s2s3") << "one stop of two leaves them running";
    EXPECT_EQ(terminate_offsetting(), 1);
    EXPECT_EQ(calls, "s0s1s2s3t0t1t2t3");
    EXPECT_EQ(terminate_offsetting(), 0);
    EXPECT_EQ(calls, "s0s1s2s3t0t1t2t3") << "a stop without a start calls nothing";
    EXPECT_EQ(offsetting_use_count(), 0);
}

TEST(OffsettingLife, TheLastStopStopsAllFourAfterAFailure) {
    fake_dependencies fake;
    ASSERT_EQ(initialize_offsetting(), 1);
    calls.clear();
    // The answer changes after the start, so only the stop fails. With the failure at index 1, t2
    // and t3 in the log show that it does not cut the sequence short.
    answers[1] = 0;
    EXPECT_EQ(terminate_offsetting(), 0);
    EXPECT_EQ(calls, "t0t1t2t3");
}

TEST(OffsettingLife, TheRealDependenciesRunAndStop) {
    ASSERT_EQ(offsetting_use_count(), 0);
    // Compared as a difference, so the test also holds when the intersectors are already in use.
    int const crossings = intersectors_use_count();
    EXPECT_EQ(initialize_offsetting(), 1);
    EXPECT_EQ(intersectors_use_count(), crossings + 1);
    EXPECT_EQ(terminate_offsetting(), 1);
    EXPECT_EQ(intersectors_use_count(), crossings);
}

// The start result is never reset, so the failed start runs in a process of its own.
TEST(OffsettingLifeDeathTest, AFailedStartStaysFailed) {
    // The child reports through its exit code, one number per check, because a failed EXPECT there
    // would not reach the parent process.
    EXPECT_EXIT(
        {
            fake_dependencies fake;
            answers[2] = 0;
            if (initialize_offsetting() != 0)
                exit(1);
            if (calls != "s0s1s2s3")
                exit(2);  // every dependency is still asked
            if (terminate_offsetting() != 0)
                exit(3);  // the stop of the failed one answers 0 too
            answers[2] = 1;
            if (initialize_offsetting() != 0)
                exit(4);  // after a full stop the old failure still counts
            if (initialize_offsetting() != 0)
                exit(5);
            terminate_offsetting();
            terminate_offsetting();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

using OffsettingApi = ModellerTest;

TEST_F(OffsettingApi, TheFramesAnswerAndTrace) {
    using spacer_test::debug_level;
    std::string text = spacer_test::debug_text([] {
        debug_level api("api", 20);
        EXPECT_TRUE(api_initialize_offsetting().ok());
        EXPECT_TRUE(api_terminate_offsetting().ok());
        EXPECT_EQ(api_terminate_offsetting().error_number(), API_FAILED) << "no start to stop";
    });
    EXPECT_EQ(text,
              "calling api_initialize_offsetting\nleaving api_initialize_offsetting: SUCCESS\n"
              "calling api_terminate_offsetting\nleaving api_terminate_offsetting: SUCCESS\n"
              "calling api_terminate_offsetting\nleaving api_terminate_offsetting: API_FAILED\n");
    EXPECT_STREQ(find_err_ident(API_FAILED), "API_FAILED");
}

TEST(OffsettingRegistrations, ExistAtLoad) {
    message_registry const &r = error_registry();
    message_module const *found = nullptr;
    // A slot may be null, so the pointer is tested before its module name is read.
    for (int k = 0; k < r.registered; ++k)
        if (r.modules[k] && strcmp(r.modules[k]->module(), "offset/zk_husk/cur_off") == 0)
            found = r.modules[k];
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->count(), 1);
    EXPECT_STREQ(found->message(0)->ident, "OFFSET_BRANCHED_WIRE");
    EXPECT_STREQ(found->message(0)->message, "Cannot offset a branched wire");
    EXPECT_EQ(OFFSET_BRANCHED_WIRE, obri_test::error_number("offset/zk_husk/cur_off", "OFFSET_BRANCHED_WIRE"));
    for (char const *name : {"woffset", "trim_offset_wire", "zk_offset"}) {
        module_debug *m = find_module(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->level, 0u) << name;
    }
    option_header *o = find_option("smart_off");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->count(), 1);
    EXPECT_EQ(o, &smart_off_vertex_blend_option);
}
