// the interrupt poll.

#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/interrupt/interrupt.h"

namespace {

// Polls check_interrupt under controlled conditions and checks its answer, what it prints and
// which hooks it calls. Tests arm a signal, a deadline, a checker or an event pump, and the pump
// can signal, disable or stop the poll at a chosen event. These settings and the counters below
// outlive a single test, so the fixture resets them both before and after it. Printed text reaches
// the fixture's string through an output callback.
struct capture : output_callback {
    std::string *text;
    capture(FILE *fp, std::string *t) : output_callback(fp), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

// The pump raises this before comparing, so the first event is number 1 and a setting of 0 matches
// no event.
int events = 0;
int signal_at = 0;     // the event that calls signal_interrupt (0: none)
int disable_at = 0;    // the event that calls disable_interrupt (0: none)
int answer_zero_at = 0;  // the event that answers 0 (0: never)
// Starts at -1 so that a later 0 proves the pump was called, and called with 0.
int last_arg = -1;

// One event can do several things: with signal_at and answer_zero_at both 2, the second call
// raises the signal and still returns 0.
int event_pump(int arg) {
    last_arg = arg;
    ++events;
    if (events == signal_at)
        signal_interrupt();
    if (events == disable_at)
        disable_interrupt();
    return events == answer_zero_at ? 0 : 1;
}

int checker_answer = 0;
int checker_calls = 0;
int checker() {
    ++checker_calls;
    return checker_answer;
}

class Interrupt : public ::testing::Test {
protected:
    std::string out;
    void SetUp() override {
        reset();
        // The callback keeps a pointer to out, so TearDown empties the list before the fixture and
        // its string are destroyed.
        add_obri_output_cb(new capture(stdout, &out));
    }
    void TearDown() override {
        reset();
        get_output_callback_list().clear();
    }
    static void reset() {
        enable_interrupt();
        clear_interrupt();
        set_timer(0);
        set_interrupt_checker(nullptr);
        set_process_event_cb(nullptr);
        events = signal_at = disable_at = answer_zero_at = 0;
        last_arg = -1;
        checker_answer = checker_calls = 0;
    }
};

TEST_F(Interrupt, AnswersOfTheSimpleCalls) {
    EXPECT_EQ(enable_interrupt(), 1);
    EXPECT_EQ(disable_interrupt(), 0);
    EXPECT_EQ(signal_interrupt(), 1);
    set_timer(1234);
    EXPECT_EQ(get_timer(), 1234);
    // Each setter answers the function it replaces: null at first, then event_pump when null is
    // put back.
    EXPECT_EQ(set_process_event_cb(event_pump), nullptr);
    EXPECT_EQ(get_process_event_cb(), event_pump);
    EXPECT_EQ(set_process_event_cb(nullptr), event_pump);
    EXPECT_EQ(set_interrupt_checker(checker), nullptr);
    EXPECT_EQ(set_interrupt_checker(nullptr), checker);
}

TEST_F(Interrupt, NothingInstalledAnswersZero) { EXPECT_EQ(check_interrupt(), 0); }

TEST_F(Interrupt, DisabledAnswersZeroAndKeepsTheSignal) {
    disable_interrupt();
    signal_interrupt();
    EXPECT_EQ(check_interrupt(), 0);
    EXPECT_EQ(check_interrupt(), 0);
    enable_interrupt();
    EXPECT_EQ(check_interrupt(), 1);  // the flag stayed set until this poll
    EXPECT_EQ(check_interrupt(), 0);  // and this poll cleared it
}

TEST_F(Interrupt, DisabledIgnoresDeadlineCheckerAndEvents) {
    disable_interrupt();
    // Ten seconds in the past, so this deadline would expire at once if the poll looked at it; the
    // nonzero timer at the end shows it was not used up.
    set_timer((long)time(nullptr) - 10);
    set_interrupt_checker(checker);
    checker_answer = 1;
    set_process_event_cb(event_pump);
    EXPECT_EQ(check_interrupt(), 0);
    EXPECT_EQ(checker_calls, 0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(out, "");
    EXPECT_NE(get_timer(), 0);
}

TEST_F(Interrupt, SignalAnswersOnceAndComesBeforeTheRest) {
    set_timer((long)time(nullptr) - 10);
    set_interrupt_checker(checker);
    signal_interrupt();
    EXPECT_EQ(check_interrupt(), 1);
    EXPECT_EQ(out, "");          // the deadline was not looked at
    EXPECT_EQ(checker_calls, 0);
    clear_interrupt();
}

TEST_F(Interrupt, ClearInterruptDropsTheSignal) {
    signal_interrupt();
    clear_interrupt();
    EXPECT_EQ(check_interrupt(), 0);
}

TEST_F(Interrupt, DeadlineTable) {
    struct row {
        char const *name;
        long offset;  // from now, in seconds; 0 = no deadline
        int answer;
        char const *printed;
        bool cleared;
    };
    row const rows[] = {
        {"past", -10, 1, "Time Expired\n", true},
        {"long past", -100000, 1, "Time Expired\n", true},
        {"future", 3600, 0, "", false},
        {"none", 0, 0, "", false},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        out.clear();
        // An offset of 0 must become a plain 0, which means no deadline; adding it to the current
        // time would set a deadline of now.
        long deadline = r.offset ? (long)time(nullptr) + r.offset : 0;
        set_timer(deadline);
        EXPECT_EQ(check_interrupt(), r.answer);
        EXPECT_EQ(out, r.printed);
        // An expired deadline is zeroed by the poll that reports it, which is why the next poll
        // answers 0 and prints nothing; a future one is kept.
        EXPECT_EQ(get_timer(), r.cleared ? 0 : deadline);
        out.clear();
        EXPECT_EQ(check_interrupt(), 0);  // the poll after it does not print again
        EXPECT_EQ(out, "");
        set_timer(0);
    }
}

TEST_F(Interrupt, TimeExpiredGoesToTheRuntimeWithoutCallbacks) {
    // With no output callback left, the message goes to the real stdout, where gtest's capture can
    // read it.
    get_output_callback_list().clear();
    set_timer((long)time(nullptr) - 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_interrupt(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Time Expired\n");
}

TEST_F(Interrupt, CheckerAnswersWhenInstalledAndComesBeforeEvents) {
    set_interrupt_checker(checker);
    set_process_event_cb(event_pump);
    for (int answer : {1, 0, 1}) {
        checker_answer = answer;
        EXPECT_EQ(check_interrupt(), answer);
    }
    EXPECT_EQ(checker_calls, 3);
    // The second round answered 0 and still no event ran, so an installed checker keeps the pump
    // out whatever it answers.
    EXPECT_EQ(events, 0);
}

// The poll keeps calling the pump until it answers 0, a signal is raised or polling is disabled. A
// signal wins over a 0 from the same event, as in the fourth row: two events, answer 1.
TEST_F(Interrupt, ProcessEventTable) {
    struct row {
        char const *name;
        int answer_zero_at, signal_at, disable_at;
        int answer;
        int events;
    };
    row const rows[] = {
        {"answers 0 at once", 1, 0, 0, 0, 1},
        {"answers 0 at the fourth", 4, 0, 0, 0, 4},
        {"signalled by the third event", 0, 3, 0, 1, 3},
        {"signalled by an event that also answers 0", 2, 2, 0, 1, 2},
        {"disabled by the second event", 0, 0, 2, 0, 2},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        reset();
        set_process_event_cb(event_pump);
        answer_zero_at = r.answer_zero_at;
        signal_at = r.signal_at;
        disable_at = r.disable_at;
        EXPECT_EQ(check_interrupt(), r.answer);
        EXPECT_EQ(events, r.events);
        EXPECT_EQ(last_arg, 0);
        enable_interrupt();
        // The pump has to go before the next poll: its count is already past answer_zero_at, so it
        // would answer 1 again and again and the poll would not end.
        set_process_event_cb(nullptr);
        EXPECT_EQ(check_interrupt(), 0);  // the signal, if any, was cleared
    }
    EXPECT_EQ(out, "");
}

}  // namespace
