#include <gtest/gtest.h>
#include <stdlib.h>

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/nurbkit/spline_life.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

// Stand-ins for the dependencies, counting their calls.
int kernel_starts = 0, spline_starts = 0, kernel_stops = 0, spline_stops = 0;
int kernel_answer = 1;
int fake_kernel_start() { return ++kernel_starts, kernel_answer; }
int fake_spline_start() { return ++spline_starts, 1; }
int fake_kernel_stop() { return ++kernel_stops, 1; }
int fake_spline_stop() { return ++spline_stops, 1; }

struct fake_dependencies {
    fake_dependencies() {
        kernel_starts = spline_starts = kernel_stops = spline_stops = 0;
        kernel_answer = 1;
        set_intersectors_dependencies(fake_kernel_start, fake_spline_start, fake_kernel_stop, fake_spline_stop);
    }
    ~fake_dependencies() { set_intersectors_dependencies(nullptr, nullptr, nullptr, nullptr); }
};

// Sets a module's debug level for one scope and puts the old one back. The name must be one that
// find_module knows, since the result is used at once. m_ is declared before saved_ because saved_
// is initialised through it.
class debug_level {
    module_debug *m_;
    unsigned saved_;

public:
    debug_level(char const *name, unsigned level) : m_(find_module(name)), saved_(m_->level) { m_->level = level; }
    ~debug_level() { m_->level = saved_; }
};

}  // namespace

TEST(Intersectors, NestedStartsStopTheDependenciesOnce) {
    // Other code may already be using the spline library, so the test compares with this count and
    // not with zero.
    int const spline0 = spline_use_count();
    ASSERT_EQ(intersectors_use_count(), 0);
    EXPECT_TRUE(initialize_intersectors());
    int const running = spline_use_count();
    EXPECT_GT(running, spline0);
    EXPECT_TRUE(initialize_intersectors());
    EXPECT_EQ(spline_use_count(), running) << "a nested start calls no dependency";
    EXPECT_TRUE(terminate_intersectors());
    // Two starts and one stop leave one use, so the dependencies must not have been stopped yet.
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_EQ(spline_use_count(), running) << "solidcore and nurbkit keep running";
    EXPECT_TRUE(terminate_intersectors());
    EXPECT_EQ(intersectors_use_count(), 0);
    EXPECT_EQ(spline_use_count(), spline0);
}

TEST(Intersectors, StopBeforeStartAnswersFalse) {
    ASSERT_EQ(intersectors_use_count(), 0);
    fake_dependencies fake;
    EXPECT_FALSE(terminate_intersectors());
    EXPECT_EQ(intersectors_use_count(), 0);
    // The counters only go up, so a sum of 0 means that neither stop was called.
    EXPECT_EQ(kernel_stops + spline_stops, 0);
}

TEST(Intersectors, EachDependencyIsCalledOncePerFirstStart) {
    fake_dependencies fake;
    EXPECT_TRUE(initialize_intersectors());
    EXPECT_TRUE(initialize_intersectors());
    EXPECT_EQ(kernel_starts, 1);
    EXPECT_EQ(spline_starts, 1);
    EXPECT_TRUE(terminate_intersectors());
    // The first of the two stops only lowers the count; the second one reaches the dependencies.
    EXPECT_EQ(kernel_stops, 0);
    EXPECT_TRUE(terminate_intersectors());
    EXPECT_EQ(kernel_stops, 1);
    EXPECT_EQ(spline_stops, 1);
}

// The start result is never reset, so a failed start is run in a process of its own.
TEST(IntersectorsDeathTest, AFailedStartStaysFailed) {
    // The block runs in a child process, and each check leaves with a code of its own, so the code
    // reported tells which step went wrong. A failed start still counts as a use and needs its
    // stop, which is why every start here is followed by one.
    EXPECT_EXIT(
        {
            fake_dependencies fake;
            kernel_answer = 0;
            if (initialize_intersectors())
                exit(1);
            if (spline_starts != 1)
                exit(2);  // the second dependency is still asked
            if (intersectors_use_count() != 1)
                exit(3);
            if (!terminate_intersectors())
                exit(4);
            kernel_answer = 1;
            if (initialize_intersectors())
                exit(5);  // after a full stop, the old failure still counts
            if (kernel_starts != 2)
                exit(6);
            terminate_intersectors();
            outcome o = api_initialize_intersectors();
            if (o.error_number() != API_FAILED)
                exit(7);
            terminate_intersectors();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A library on crossings counts its own uses: only its first start and last stop reach
// crossings and solidcore.
TEST(Intersectors, CrossingsUserStartsAndStopsOnce) {
    ASSERT_EQ(intersectors_use_count(), 0);
    crossings_user_start user;
    // A stop without a start answers 0 and leaves use_count at 0; it must not go to -1, or the
    // next start would not be seen as the first.
    EXPECT_EQ(stop_crossings_user(user), 0) << "nothing to stop";
    EXPECT_EQ(user.use_count, 0);
    EXPECT_EQ(start_crossings_user(user), 1);
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_EQ(start_crossings_user(user), 1);
    EXPECT_EQ(intersectors_use_count(), 1) << "a nested start reaches nothing";
    EXPECT_EQ(stop_crossings_user(user), 1);
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_EQ(stop_crossings_user(user), 1);
    EXPECT_EQ(intersectors_use_count(), 0);
    EXPECT_EQ(stop_crossings_user(user), 0);
}

// A failed first start stays failed for that library, also after it is stopped and started
// again; the dependencies are started and stopped all the same.
TEST(Intersectors, CrossingsUserKeepsAFailedStart) {
    ASSERT_EQ(intersectors_use_count(), 0);
    crossings_user_start user;
    user.start_result = 0;  // as a failed first start leaves it
    EXPECT_EQ(start_crossings_user(user), 0);
    // The use is counted although the start answered 0, so the stop below has something to undo.
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_EQ(stop_crossings_user(user), 1);
    EXPECT_EQ(intersectors_use_count(), 0);
    EXPECT_EQ(start_crossings_user(user), 0);
    EXPECT_EQ(stop_crossings_user(user), 1);
}

// The frames' boards need the modeller running, also for the stop that fails.
using IntersectorsApi = ModellerTest;

// Level 10 traces the call, and level 20 adds the line with its result.
TEST_F(IntersectorsApi, TracesAtTheirLevels) {
    struct Case {
        unsigned level;
        char const *start_trace;
    } const cases[] = {
        {0, ""},
        {10, "calling api_initialize_intersectors\n"},
        {20, "calling api_initialize_intersectors\nleaving api_initialize_intersectors: SUCCESS\n"},
    };
    for (Case const &c : cases) {
        captured_text out;
        // The old debug file must be back in place before out goes out of scope, because its
        // destructor closes the file.
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        {
            debug_level api("api", c.level);
            EXPECT_TRUE(api_initialize_intersectors().ok());
        }
        set_debug_file_ptr(saved);
        EXPECT_EQ(out.text(), c.start_trace) << c.level;
        // Runs after the level and the file are restored, so it adds nothing to the captured text,
        // and it brings the count back to 0 for the next case.
        EXPECT_TRUE(api_terminate_intersectors().ok());
    }
    captured_text out;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    {
        debug_level api("api", 20);
        // Each start in the loop has been stopped and this fixture starts only the modeller, so
        // the count is 0 and the stop has to fail.
        EXPECT_EQ(api_terminate_intersectors().error_number(), API_FAILED) << "no start to stop";
    }
    set_debug_file_ptr(saved);
    EXPECT_EQ(out.text(), "calling api_terminate_intersectors\nleaving api_terminate_intersectors: API_FAILED\n");
}

// The fixture's own start is the only one, so a 1 here also shows that no earlier test left a use
// behind.
TEST_F(CrossingsTest, FixtureRunsTheLibrary) { EXPECT_EQ(intersectors_use_count(), 1); }
