/*
 * Wraps small functions in the three kinds of API frame and checks what each frame adds round the
 * work: the trace, the turning of raised errors into an outcome, the bulletin board and the update
 * hook. Two global counters show whether the work ran and whether the hook was called; SetUp
 * clears them and installs the counting hook. Options and checkers are global as well, so a test
 * that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernutil/heap/freelist.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

int work_done = 0;
int hook_calls = 0;
void count_hook() { ++hook_calls; }

// A full-frame function: checks its entity, makes one, succeeds or fails as told.
outcome api_test_make(ENTITY *e, int succeed) {
    // The frame supplies the result variable returned below. An error raised between the two
    // macros skips the rest of the work and ends up in that result.
    API_BEGIN
        if (api_check_on())
            check_entity(e);
        // Comes after the check, so a count of zero proves that a failed check stopped the work.
        ++work_done;
        // The pointer is not kept; this creation is the one bulletin that the tests count in the
        // board.
        new TEST_ENT(5);
        // Zero gives API_FAILED without raising an error, a second way to fail besides the check.
        result = api_result(succeed);
    API_END
    return result;
}

// Calls the one above inside its own frame.
outcome api_test_outer(ENTITY *e, outcome &inner) {
    API_BEGIN
        inner = api_test_make(e, 1);
        // Taking over the inner outcome makes an inner failure the outer call's failure too, with
        // the same number.
        result = inner;
    API_END
    return result;
}

// A plain-frame enquiry that raises the error it is given.
outcome api_test_enquiry(int error) {
    // Zero raises nothing, so the same function also serves for the successful case.
    API_NOP_BEGIN
        if (error)
            sys_error(error);
    API_NOP_END
    return result;
}

// A discard-frame function that changes and makes entities.
outcome api_test_trial(TEST_ENT *t) {
    // Both a change to an existing entity and a new one, since the end of the frame has to undo
    // each kind.
    API_TRIAL_BEGIN
        t->set_value(99);
        new TEST_ENT(3);
    API_TRIAL_END
    return result;
}

class ApiFrame : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        work_done = 0;
        hook_calls = 0;
        update_func = count_hook;
    }
    void TearDown() override {
        // Cleared before the base class tears down, so that nothing done there, or in a later
        // test, reaches the counter.
        update_func = nullptr;
        ModellerTest::TearDown();
    }
    // An entity made by an outermost operation of its own.
    TEST_ENT *made() {
        TEST_ENT *t = nullptr;
        operation([&] { t = new TEST_ENT(1); });
        return t;
    }
};

TEST_F(ApiFrame, TracesEntryAtTenAndExitAtTwenty) {
    TEST_ENT *arg = made();
    struct Case {
        unsigned level;
        char const *trace;
    } const cases[] = {
        {DEBUG_OFF, ""},
        {DEBUG_CALLS, "calling api_test_make\n"},
        {DEBUG_FLOW, "calling api_test_make\nleaving api_test_make: SUCCESS\n"},
    };
    // The levels rise from silence through entry only to entry and exit, each case with a fresh
    // capture so that the texts do not run together.
    for (Case const &c : cases) {
        captured_file out;
        debug_file_scope file(out.fp());
        debug_level_scope level("api", c.level);
        EXPECT_TRUE(api_test_make(arg, 1).ok());
        EXPECT_EQ(out.text(), c.trace) << c.level;
    }
    captured_file out;
    debug_file_scope file(out.fp());
    debug_level_scope level("api", DEBUG_FLOW);
    api_test_make(arg, 0);
    EXPECT_EQ(out.text(), "calling api_test_make\nleaving api_test_make: API_FAILED\n");
}

TEST_F(ApiFrame, SuccessStoresTheBoardAndCallsTheUpdateHookOnce) {
    TEST_ENT *arg = made();
    // The operation inside made may already have called the hook, so counting starts here.
    hook_calls = 0;
    outcome r = api_test_make(arg, 1);
    ASSERT_TRUE(r.ok());
    ASSERT_NE(r.bb(), nullptr);
    EXPECT_TRUE(r.bb()->successful());
    EXPECT_EQ(bulletin_count(r.bb()), 1);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(work_done, 1);
}

TEST_F(ApiFrame, FailedCheckSkipsTheWorkAndCarriesTheFailedBoard) {
    outcome r = api_test_make(nullptr, 1);
    EXPECT_EQ(r.error_number(), NULL_ENTITY);
    EXPECT_EQ(work_done, 0);
    EXPECT_EQ(hook_calls, 0);
    // A failed outermost call still hands back its board, marked as a failure.
    ASSERT_NE(r.bb(), nullptr);
    EXPECT_TRUE(r.bb()->failure());
    EXPECT_EQ(error_nesting(), 0);
}

// An interrupt due just as a frame opens its board (outside the frame's trap) is taken inside
// the frame, at its next allocation, and comes back in the outcome.
int polls = 0;
void counting_checker(char const *) { ++polls; }
// Counts before it raises, because nothing after sys_error is reached.
void raising_checker(char const *) {
    ++polls;
    sys_error(WATCH_POINT);
}

TEST_F(ApiFrame, AnInterruptDueAsTheBoardOpensComesBackInTheOutcome) {
    TEST_ENT *arg = made();
    static free_list_desc list("api_frame_test_poll", 16);
    std::vector<void *> items;
    set_obri_interrupt_checker(counting_checker);
    polls = 0;
    // Allocates until the first poll, which fixes the position in the polling cycle whatever
    // earlier tests allocated. The limit of 2000 ends the loop if no poll ever comes.
    for (int i = 0; i < 2000 && polls == 0; ++i)
        items.push_back(list.allocate());
    ASSERT_EQ(polls, 1);
    for (int i = 0; i < 1000; ++i)  // the next allocation polls
        items.push_back(list.allocate());
    set_obri_interrupt_checker(raising_checker);
    outcome const r = api_test_make(arg, 1);
    // Removed at once, since a poll after this point would raise its error outside any frame.
    set_obri_interrupt_checker(nullptr);
    EXPECT_EQ(r.error_number(), WATCH_POINT);
    // One poll from the first loop and one inside the call, so the thousand allocations between
    // them caused none.
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(error_nesting(), 0);
    for (void *p : items)
        list.discard(p);
}

TEST_F(ApiFrame, FailedWorkIsOperationUnsuccessfulWithoutTheUpdateHook) {
    outcome r = api_test_make(made(), 0);
    hook_calls = 0;
    EXPECT_EQ(r.error_number(), API_FAILED);
    EXPECT_STREQ(find_err_mess(r.error_number()), "operation unsuccessful");
    EXPECT_EQ(hook_calls, 0);
}

TEST_F(ApiFrame, CheckingOffRunsNoCheck) {
    ASSERT_TRUE(api_checking(0).ok());
    EXPECT_FALSE(api_check_on());
    outcome r = api_test_make(nullptr, 1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(work_done, 1);
    // Restores the default; otherwise later tests would run with their argument checks off.
    api_checking_option.reset();
    EXPECT_TRUE(api_check_on());
}

TEST_F(ApiFrame, WithLoggingOffTheOutcomeHasNoBoard) {
    TEST_ENT *arg;
    {
        // The entity is made without logging, so no board holds a record of it.
        logging_off_scope quiet;
        arg = new TEST_ENT(1);
    }
    ASSERT_TRUE(api_logging(0).ok());
    outcome r = api_test_make(arg, 1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bb(), nullptr);
    logging_option.reset();
    // The reset has turned logging on again, so losing the entity needs a quiet scope of its own.
    logging_off_scope quiet;
    arg->lose();
}

TEST_F(ApiFrame, NestedCallStoresNoBoardAndCallsNoHook) {
    TEST_ENT *arg = made();
    hook_calls = 0;
    outcome inner;
    outcome r = api_test_outer(arg, inner);
    EXPECT_TRUE(inner.ok());
    // Only the outermost frame hands out a board, so the inner call succeeds with none.
    EXPECT_EQ(inner.bb(), nullptr);
    ASSERT_NE(r.bb(), nullptr);
    // The inner call's creation is in the outer board.
    EXPECT_EQ(bulletin_count(r.bb()), 1);
    EXPECT_EQ(hook_calls, 1);
}

TEST_F(ApiFrame, NestedFailureComesBackInItsOwnOutcome) {
    outcome inner;
    outcome r = api_test_outer(nullptr, inner);
    EXPECT_EQ(inner.error_number(), NULL_ENTITY);
    EXPECT_EQ(r.error_number(), NULL_ENTITY);
    EXPECT_EQ(hook_calls, 0);
}

TEST_F(ApiFrame, DiscardFrameLeavesTheModelUnchanged) {
    TEST_ENT *t = made();
    // Counted after made, so the figure includes t, and equality below means that the entity made
    // in the trial is gone.
    int const tents = in_use("tent");
    hook_calls = 0;
    outcome r = api_test_trial(t);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bb(), nullptr);
    EXPECT_EQ(t->value(), 1);
    EXPECT_EQ(in_use("tent"), tents);
    EXPECT_EQ(hook_calls, 0);
}

TEST_F(ApiFrame, PlainFrameTurnsAnErrorIntoTheOutcomeAndOpensNoBoard) {
    // An unchanged nesting level after the error shows that the plain frame left no board open.
    int const levels_before = get_default_stream()->nesting_level();
    outcome r = api_test_enquiry(NULL_STR);
    EXPECT_EQ(r.error_number(), NULL_STR);
    EXPECT_EQ(r.bb(), nullptr);
    EXPECT_EQ(get_default_stream()->nesting_level(), levels_before);
    EXPECT_TRUE(api_test_enquiry(0).ok());
    EXPECT_EQ(error_nesting(), 0);
}

TEST(Outcome, DebugPrintsOkOrTheNumber) {
    captured_file out;
    outcome().debug(out.fp());
    outcome(7).debug(out.fp());
    EXPECT_EQ(out.text(), "Outcome: ok\nOutcome: error number 7\n");
    outcome a(3);
    // A copied outcome keeps the error number of its source.
    outcome b = a;
    EXPECT_EQ(b.error_number(), 3);
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(b.bb(), nullptr);
}

}  // namespace
