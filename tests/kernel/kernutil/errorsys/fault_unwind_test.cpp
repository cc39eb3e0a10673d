// Faults and raised errors unwind the frames between them and their trap: destructors run,
// scopes put their state back, and a freeing block that fails goes to the outer trap.
#include <fenv.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>

#include <thread>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/text_rules.h"
#include "kernel/kernutil/heap/freelist.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

constexpr int trapped_fp = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

template <class F>
int trapped(F f) {
    int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return got;
}

free_list_desc held_items("fault_unwind_items", 32);
int destroyed = 0;
void *last_item = nullptr;  // so that an item of a skipped frame can be given back

// A local with a destructor that gives a free-list item back.
class held_item {
    void *item_;

public:
    held_item() : item_(held_items.allocate()) { last_item = item_; }
    ~held_item() {
        held_items.discard(item_);
        ++destroyed;
    }
    held_item(held_item const &) = delete;
    held_item &operator=(held_item const &) = delete;
};

void divide_by_zero() {
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
}

#ifndef OBRI_SANITIZE
void bad_access() {
    int volatile *volatile p = nullptr;
    *p = 1;
}
#endif

void raise_domain() { sys_error(MATH_DOMAIN); }

struct fault_case {
    char const *name;
    void (*fault)();
    int expected;
};

// The sanitizer owns SIGSEGV, so the access fault is tried in the normal build only.
std::vector<fault_case> fault_cases(bool with_raise) {
    std::vector<fault_case> cases = {{"division by zero", divide_by_zero, SIGFPE_FAULT}};
#ifndef OBRI_SANITIZE
    cases.push_back({"invalid pointer", bad_access, SIGSEGV_FAULT});
#endif
    if (with_raise)
        cases.push_back({"raise", raise_domain, MATH_DOMAIN});
    return cases;
}

__attribute__((noinline)) void hold_then(void (*fault)()) {
    held_item h;
    fault();
    destroyed += 100;  // not reached
}

class FaultUnwind : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        destroyed = 0;
    }
};

TEST_F(FaultUnwind, AFaultRunsTheDestructorsBetweenItAndTheTrap) {
    for (fault_case const &c : fault_cases(false)) {
        destroyed = 0;
        int const in_use = check_free_lists();
        error_begin();
        EXPECT_EQ(trapped([&] { hold_then(c.fault); }), c.expected) << c.name;
        EXPECT_EQ(destroyed, 1) << c.name;
        EXPECT_EQ(held_items.data->in_use, 0) << c.name;
        EXPECT_EQ(check_free_lists(), in_use) << c.name;
        // The floating-point traps are on again, and trap again.
        EXPECT_EQ(fegetexcept() & trapped_fp, trapped_fp) << c.name;
        EXPECT_EQ(trapped(divide_by_zero), SIGFPE_FAULT) << c.name;
        error_end();
        EXPECT_EQ(error_nesting(), 0);
        EXPECT_EQ(error_mark.flag, 0);
    }
}

// A nested local trap inside the unwound frames gives its own resources back and passes the
// fault on.
TEST_F(FaultUnwind, ANestedTrapFreesAndPassesTheFaultOn) {
    for (fault_case const &c : fault_cases(true)) {
        destroyed = 0;
        int inner_saw = 0;
        int outer = trapped([&] {
            held_item outer_item;
            EXCEPTION_BEGIN
                held_item inner_item;
            EXCEPTION_TRY
                hold_then(c.fault);
            EXCEPTION_CATCH(false)
                inner_saw = error_no;
            EXCEPTION_END
        });
        EXPECT_EQ(outer, c.expected) << c.name;
        EXPECT_EQ(inner_saw, c.expected) << c.name;
        EXPECT_EQ(destroyed, 3) << c.name;
        EXPECT_EQ(held_items.data->in_use, 0) << c.name;
    }
}

// A freeing block that fails runs once; the failure reaches the outer trap.
TEST_F(FaultUnwind, AFreeingBlockThatFaultsRunsOnce) {
    for (fault_case const &c : fault_cases(true)) {
        int runs = 0;
        int first = 0;
        int outer = trapped([&] {
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                sys_error(MATH_SING);
            EXCEPTION_CATCH(false)
                first = error_no;
                // Bounded, so that a trap that re-enters itself shows as a count, not a hang.
                if (++runs < 4)
                    c.fault();
            EXCEPTION_END
        });
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(first, MATH_SING) << c.name;
        EXPECT_EQ(outer, c.expected) << c.name;
        EXPECT_EQ(error_nesting(), 0) << c.name;
    }
}

// A fault inside the C library (declared never to throw) beneath a frame that owns something:
// no throw can pass that call, so the fault takes the jump and still arrives as SIGFPE_FAULT.
__attribute__((noinline)) double hold_then_sqrt(double v) {
    held_item h;
    double volatile r = sqrt(v);
    return r;
}

TEST_F(FaultUnwind, AFaultInTheCLibraryWhereNoThrowCanPassStillReachesTheTrap) {
    error_begin();
    double volatile minus_one = -1.0;
    EXPECT_EQ(trapped([&] { hold_then_sqrt(minus_one); }), SIGFPE_FAULT);
    EXPECT_EQ(fegetexcept() & trapped_fp, trapped_fp);
    error_end();
    EXPECT_EQ(error_nesting(), 0);
    // The skipped frame kept its item: give it back by hand.
    if (held_items.data->in_use != 0) {
        EXPECT_EQ(destroyed, 0);
        held_items.discard(last_item);
    }
}

// ---- the C-style trap

jmp_buf c_buf;
void (*c_work)() = nullptr;
int landed_on_c_trap = -1;

// A plain-function caller: arms with setjmp and c_exception_begin, answers the number that
// arrived (0 for none).
__attribute__((noinline)) int c_caller() {
    volatile int got = 0;
    int const n = setjmp(c_buf);
    if (n == 0) {
        c_exception_begin(c_buf);
        c_work();
    } else {
        got = n;
        // An error in the caller's own freeing code would go to the outer trap.
        landed_on_c_trap = error_mark.c_trap;
    }
    c_exception_end();
    return got;
}

void (*c_fault)() = nullptr;

// A C++ frame under the C-style trap with the scopes that put state back.
__attribute__((noinline)) void cxx_frame_with_scopes() {
    held_item h;
    logging_off_scope quiet;
    c_locale_scope conventions;
    newest_entity_scope made;
    c_fault();
    destroyed += 100;  // not reached
}

TEST_F(FaultUnwind, UnderACStyleTrapTheCxxFramesUnwindBeforeTheJump) {
    locale_t const locale_before = uselocale((locale_t)0);
    ASSERT_NE(locale_before, c_locale());
    for (fault_case const &c : fault_cases(true)) {
        destroyed = 0;
        landed_on_c_trap = -1;
        int const logging_before = logging_opt_on();
        newest_entity_scope outer;
        c_work = cxx_frame_with_scopes;
        c_fault = c.fault;
        EXPECT_EQ(c_caller(), c.expected) << c.name;
        EXPECT_EQ(destroyed, 1) << c.name;
        EXPECT_EQ(held_items.data->in_use, 0) << c.name;
        EXPECT_EQ(logging_opt_on(), logging_before) << c.name;
        EXPECT_EQ(uselocale((locale_t)0), locale_before) << c.name;
        EXPECT_EQ(landed_on_c_trap, 0) << c.name;
        EXPECT_EQ(error_nesting(), 0) << c.name;
        EXPECT_EQ(error_mark.flag, 0) << c.name;
        // The newest-entity scope is the test's own again: the next entity made is noted there.
        logging_off_scope quiet;
        TEST_ENT *e = new TEST_ENT(7);
        EXPECT_EQ(outer.entity(), e) << c.name;
        e->lose();
    }
}

// A C-style trap inside a local trap: the error stops at the C caller, the outer trap sees none.
TEST_F(FaultUnwind, ACStyleTrapInsideALocalTrapTakesTheError) {
    c_work = [] { hold_then(raise_domain); };
    destroyed = 0;
    int inner = -1;
    EXPECT_EQ(trapped([&] { inner = c_caller(); }), 0);
    EXPECT_EQ(inner, MATH_DOMAIN);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(error_nesting(), 0);
}

// ---- the handler's other duties

TEST(FaultHandler, AFaultWithNoTrapArmedAborts) {
    EXPECT_EXIT(
        {
            error_begin();
            divide_by_zero();
        },
        testing::KilledBySignal(SIGABRT), "");
}

TEST(FaultHandler, ARaiseOnAThreadThatDoesNotOwnTheTrapAborts) {
    EXPECT_DEATH(
        {
            trapped([] {
                std::thread other([] { sys_error(MATH_DOMAIN); });
                other.join();
            });
        },
        "does not own the error trap");
}

}  // namespace

// ---- the handlers kept while the modeller runs

namespace {

[[maybe_unused]] void integer_division_by_zero() {
    volatile int zero = 0;
    volatile int r = 1 / zero;
    (void)r;
}

int application_saw = 0;
void application_handler(int sig) { application_saw = sig; }
void application_info_handler(int sig, siginfo_t *info, void *) {
    application_saw = info != nullptr && info->si_signo == sig ? sig : -1;
}

// The disposition of sig now: its handler's address, or SIG_DFL / SIG_IGN.
void *disposition(int sig) {
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) ? (void *)now.sa_sigaction : (void *)now.sa_handler;
}

void install_application_handler(int sig, bool with_info) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    if (with_info) {
        sa.sa_sigaction = application_info_handler;
        sa.sa_flags = SA_SIGINFO;
    } else {
        sa.sa_handler = application_handler;
    }
    sigaction(sig, &sa, nullptr);
}

// Each scenario runs in a process of its own (the handlers are process-wide) and answers the
// number of failed checks, saying each on the error stream.
int failures = 0;
void check(bool ok, char const *what) {
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

struct started_modeller {
    bool through_api;
    explicit started_modeller(bool api) : through_api(api) {
        if (through_api)
            check(api_start_modeller(0).ok(), "the modeller starts");
        else
            error_signals_start();
    }
    ~started_modeller() {
        if (through_api)
            check(api_stop_modeller().ok(), "the modeller stops");
        else
            error_signals_stop();
    }
};

struct signal_scenario {
    char const *name;
    int sig;
    bool with_info;  // the application's handler takes the signal's information
    bool through_api;
};

int run_scenario(signal_scenario const &s) {
    install_application_handler(s.sig, s.with_info);
    void *const application = disposition(s.sig);
    {
        started_modeller modeller(s.through_api);
        check(disposition(s.sig) != application, "the kernel's handler is in while the modeller runs");
        // Sent with no trap armed: the application's handler has it.
        application_saw = 0;
        raise(s.sig);
        check(application_saw == s.sig, "a signal with no trap armed reaches the application's handler");
        // Raised inside the application's code that the kernel calls: the same.
        application_saw = 0;
        trapped([&] {
            un_error_begin();
            raise(s.sig);
            un_error_end();
        });
        check(application_saw == s.sig, "a signal in the application's code under a trap reaches its handler");
        // A fault of the kernel's own inside a trap still unwinds as an error.
        application_saw = 0;
        for (fault_case const &c : fault_cases(false)) {
            destroyed = 0;
            check(trapped([&] { hold_then(c.fault); }) == c.expected, "a fault inside a trap arrives as its error");
            check(destroyed == 1, "the destructors between the fault and the trap run");
        }
        // The outermost trap leaves the handler where it is.
        check(disposition(s.sig) != application, "the kernel's handler stays after the outermost trap ends");
        check(application_saw == 0, "the application's handler saw none of the kernel's faults");
    }
    check(disposition(s.sig) == application, "the application's handler is back after stop");
    return failures;
}

}  // namespace

TEST(KeptSignalHandlers, SignalsThatAreNotTheKernelsGoToTheApplicationsHandler) {
    std::vector<signal_scenario> const scenarios = {
        {"SIGFPE, plain handler, modeller start and stop", SIGFPE, false, true},
        {"SIGFPE, handler with information, error_signals_start and stop", SIGFPE, true, false},
#ifndef OBRI_SANITIZE
        {"SIGSEGV, handler with information, modeller start and stop", SIGSEGV, true, true},
        {"SIGSEGV, plain handler, error_signals_start and stop", SIGSEGV, false, false},
#endif
    };
    for (signal_scenario const &s : scenarios)
        EXPECT_EXIT(exit(run_scenario(s)), testing::ExitedWithCode(0), "") << s.name;
}

// Without the application's own handler a fault outside any trap takes the default action, as
// it would without the kernel; an ignored signal that is sent stays ignored.
TEST(KeptSignalHandlers, WithNoHandlerOfTheApplicationsTheDispositionIsKept) {
#ifndef OBRI_SANITIZE
    // (The sanitizer has a handler of its own for SIGFPE, which the signal goes on to.)
    EXPECT_EXIT(
        {
            error_signals_start();
            integer_division_by_zero();
        },
        testing::KilledBySignal(SIGFPE), "");
#endif
    EXPECT_EXIT(
        {
            signal(SIGFPE, SIG_IGN);
            error_signals_start();
            raise(SIGFPE);
            error_signals_stop();
            exit(disposition(SIGFPE) == (void *)SIG_IGN ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
