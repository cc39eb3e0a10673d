#include <fenv.h>
#include <gtest/gtest.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/kernutil/option/option.h"

namespace {

// Runs f inside a local trap and answers the error number that arrived (0 for none).
template <class F>
int trapped(F f, bool *after = nullptr) {
    int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
        if (after)
            *after = true;
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return got;
}

std::string read_all(FILE *fp) {
    fflush(fp);
    rewind(fp);
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    return s;
}

TEST(Trap, RaiseArrivesWithItsNumberAndSkipsTheRest) {
    struct Case {
        int raised;
        int arrives;
    } cases[] = {{SIGFPE_FAULT, SIGFPE_FAULT}, {NULL_STRING, NULL_STRING}, {12345, 12345}, {0, 1}};
    for (Case const &c : cases) {
        bool after = false;
        EXPECT_EQ(trapped([&] { sys_error(c.raised); }, &after), c.arrives) << c.raised;
        EXPECT_FALSE(after);
        EXPECT_EQ(error_nesting(), 0);
        EXPECT_EQ(error_mark.flag, 0);
    }
}

TEST(Trap, NestedLocalTrapRaisesAgainToTheOuter) {
    int inner_saw = 0;
    int outer = trapped([&] {
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            sys_error(MATH_DOMAIN);
        EXCEPTION_CATCH(false)
            inner_saw = error_no;
        EXCEPTION_END
    });
    EXPECT_EQ(inner_saw, MATH_DOMAIN);
    EXPECT_EQ(outer, MATH_DOMAIN);
    EXPECT_EQ(error_nesting(), 0);
}

TEST(Trap, FreeingBlockRunsAlwaysWhenAsked) {
    int ran = 0;
    EXPECT_EQ(trapped([&] {
                  EXCEPTION_BEGIN
                  EXCEPTION_TRY
                  EXCEPTION_CATCH(true)
                      ++ran;
                  EXCEPTION_END
              }),
              0);
    EXPECT_EQ(ran, 1);
}

TEST(Trap, StandardExceptionsBecomeErrorNumbers) {
    EXPECT_EQ(trapped([] { throw std::bad_alloc(); }), FREE_STORE_OVERFLOW);
}

TEST(Trap, CrashOptionPrintsAndAborts) {
    EXPECT_DEATH(
        {
            find_option("crash")->set(1);
            trapped([] { sys_error(SIGFPE_FAULT); });
        },
        "");
}

TEST(Trap, UntrappedErrorAborts) {
    EXPECT_DEATH(sys_error(MATH_DOMAIN), "");
}

TEST(Trap, UntrappedErrorContinuesAtErrorLevelAll) {
    error_module_header.level = 40;
    testing::internal::CaptureStdout();
    sys_error(SIGFPE_FAULT);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    error_module_header.level = 0;
    EXPECT_EQ(out, "*** Error (kernel/kernutil/errorsys:SIGFPE_FAULT)\n    floating point exception\n"
                   "Continuing program\n");
}

TEST(Trap, DebugFileFramesTheMessage) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    set_debug_file_ptr(fp);
    error_module_header.level = 40;
    testing::internal::CaptureStdout();
    sys_error(MATH_SING);
    testing::internal::GetCapturedStdout();
    error_module_header.level = 0;
    set_debug_file_ptr(stdout);
    EXPECT_EQ(read_all(fp), "!!!!!!!!\n*** Error (kernel/kernutil/errorsys:MATH_SING)\n"
                            "    C math library: argument singularity\n!!!!!!!!\n");
    fclose(fp);
}

// Plain-function callers: the caller's setjmp is where the error lands.
jmp_buf c_buf;
TEST(Trap, CExceptionKeepsItsJumpForm) {
    volatile int got = 0;
    int n = setjmp(c_buf);
    if (n == 0) {
        c_exception_begin(c_buf);
        sys_error(MATH_TLOSS);
        got = -1;  // not reached
    } else {
        got = n;
    }
    c_exception_end();
    EXPECT_EQ(got, MATH_TLOSS);
    EXPECT_EQ(error_nesting(), 0);
    EXPECT_EQ(error_mark.flag, 0);
}

// A local trap inside a C-style one saves and puts back the C trap's whole buffer: a raise
// after the local trap has ended still lands at the caller's setjmp.
jmp_buf c_outer_buf;
TEST(Trap, CTrapOutlivesANestedLocalTrap) {
    volatile int got = 0, inner = -1;
    int n = setjmp(c_outer_buf);
    if (n == 0) {
        c_exception_begin(c_outer_buf);
        inner = trapped([] {});
        sys_error(MATH_TLOSS);
        got = -1;  // not reached
    } else {
        got = n;
    }
    c_exception_end();
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(got, MATH_TLOSS);
    EXPECT_EQ(error_nesting(), 0);
}

// A copy of a trap: all of a C-style trap's buffer, the five words the compiler's setjmp uses
// of a local one.
TEST(Trap, CopiesCarryWhatTheTrapHolds) {
    for (int c_trap : {1, 0}) {
        error_save from;
        from.flag = 1;
        from.c_trap = c_trap;
        unsigned char *bytes = reinterpret_cast<unsigned char *>(&from.buffer);
        for (size_t i = 0; i < sizeof from.buffer; ++i)
            bytes[i] = (unsigned char)(i * 7 + 1);
        size_t const held = c_trap ? sizeof from.buffer : 5 * sizeof(void *);
        error_save copied(from), assigned;
        assigned = from;
        for (error_save const *to : {&copied, &assigned}) {
            EXPECT_EQ(to->flag, 1);
            EXPECT_EQ(to->c_trap, c_trap);
            EXPECT_EQ(memcmp(&to->buffer, &from.buffer, held), 0) << c_trap;
        }
        error_save const &same = assigned;
        assigned = same;
        EXPECT_EQ(memcmp(&assigned.buffer, &from.buffer, held), 0) << c_trap;
    }
}

TEST(Trap, SoftenAtZeroChangesNothing) {
    EXPECT_EQ(error_harden_count(), 0);
    error_soften();
    EXPECT_EQ(error_harden_count(), 0);
    error_harden();
    error_harden();
    error_soften();
    EXPECT_EQ(error_harden_count(), 1);
    error_soften();
    EXPECT_EQ(error_harden_count(), 0);
}

TEST(Warnings, StoredOnceInFirstOrderAtMostTwenty) {
    error_begin();
    for (int k = 0; k < 3; ++k)
        sys_warning(MATH_PLOSS);
    sys_warning(MATH_SING);
    sys_warning(MATH_PLOSS);
    int *list = nullptr;
    ASSERT_EQ(get_warnings(list), 2);
    EXPECT_EQ(list[0], MATH_PLOSS);
    EXPECT_EQ(list[1], MATH_SING);
    for (int i = 0; i < 30; ++i)
        sys_warning(1000000 + i);
    ASSERT_EQ(get_warnings(list), 20);
    EXPECT_EQ(list[19], 1000000 + 17);
    error_end();
    // The next outermost operation starts with none.
    error_begin();
    EXPECT_EQ(get_warnings(list), 0);
    error_end();
}

TEST(Warnings, CrashOnGivesNone) {
    find_option("crash")->set(1);
    testing::internal::CaptureStdout();
    sys_warning(MATH_PLOSS);
    std::string out = testing::internal::GetCapturedStdout();
    int *list = reinterpret_cast<int *>(&list);
    EXPECT_EQ(get_warnings(list), 0);
    EXPECT_EQ(list, nullptr);
    find_option("crash")->reset();
    EXPECT_EQ(out, "*** Warning (kernel/kernutil/errorsys:MATH_PLOSS)\n"
                   "    C math library: partial loss of significance\n");
}

double divide(double a, double b) { return a / b; }

TEST(FloatingPoint, DivisionByZeroTrapsOnlyInsideErrorHandling) {
    volatile double zero = 0.0;
    double outside = divide(1.0, zero);
    EXPECT_TRUE(outside > 1e308);
    feclearexcept(FE_ALL_EXCEPT);

    volatile double result = 0.0;
    EXPECT_EQ(trapped([&] { result = divide(1.0, zero); }), SIGFPE_FAULT);
    EXPECT_EQ(result, 0.0);
    // After the fault the traps are on again for the next one.
    error_begin();
    EXPECT_EQ(fegetexcept() & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(trapped([&] { result = divide(1.0, zero) ; }), SIGFPE_FAULT);
    error_end();
    EXPECT_EQ(fegetexcept(), 0);
}

TEST(FloatingPoint, OnlyTheOutermostBeginChangesState) {
    error_begin();
    int outer = fegetexcept();
    error_begin();
    EXPECT_EQ(fegetexcept(), outer);
    error_end();
    EXPECT_EQ(fegetexcept(), outer);  // inner end restores nothing
    EXPECT_NE(outer, 0);
    un_error_begin();
    EXPECT_EQ(fegetexcept(), 0);  // the caller's state for outside libraries
    volatile double zero = 0.0;
    EXPECT_TRUE(divide(1.0, zero) > 1e308);
    un_error_end();
    EXPECT_EQ(fegetexcept(), outer);
    error_end();
    EXPECT_EQ(fegetexcept(), 0);
}

// The caller's floating-point state, put back whole by the outermost end: the raised flags, the
// enabled traps and the rounding, set here in each unit on its own (doubles in the SSE unit, long
// doubles in the x87 one).
TEST(FloatingPoint, TheCallersStateComesBackWhole) {
    struct state_case {
        char const *name;
        int flags, traps, rounding;
        bool x87_flag;  // raise the flag by long double arithmetic
    } const cases[] = {
        {"nothing raised", 0, 0, FE_TONEAREST, false},
        {"inexact raised, rounding down", FE_INEXACT, 0, FE_DOWNWARD, false},
        {"underflow raised and trapped divide", FE_UNDERFLOW, FE_DIVBYZERO, FE_UPWARD, false},
        {"a flag raised in the x87 unit", FE_INEXACT, 0, FE_TOWARDZERO, true},
    };
    for (state_case const &c : cases) {
        feclearexcept(FE_ALL_EXCEPT);
        fesetround(c.rounding);
        if (c.traps)
            feenableexcept(c.traps);
        if (c.x87_flag) {
            volatile long double third = 1.0L;
            third = third / 3.0L;
        } else if (c.flags) {
            feraiseexcept(c.flags);
        }
        int const flags = fetestexcept(FE_ALL_EXCEPT);
        fexcept_t held;
        fegetexceptflag(&held, FE_ALL_EXCEPT);
        error_begin();
        EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0) << c.name;
        EXPECT_EQ(fegetexcept() & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)
            << c.name;
        EXPECT_EQ(fegetround(), c.rounding) << c.name;
        volatile double tiny = 1e-300;
        tiny = tiny * 1e-300;  // underflow and inexact, untrapped
        un_error_begin();
        EXPECT_EQ(fegetexcept(), c.traps) << c.name;
        EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), flags) << c.name;
        un_error_end();
        EXPECT_NE(fetestexcept(FE_UNDERFLOW), 0) << c.name;
        error_end();
        EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), flags) << c.name;
        EXPECT_EQ(fegetexcept(), c.traps) << c.name;
        EXPECT_EQ(fegetround(), c.rounding) << c.name;
        fexcept_t now;
        fegetexceptflag(&now, FE_ALL_EXCEPT);
        EXPECT_EQ(memcmp(&now, &held, sizeof now), 0) << c.name;
        fedisableexcept(FE_ALL_EXCEPT);
        fesetround(FE_TONEAREST);
        feclearexcept(FE_ALL_EXCEPT);
    }
}

#if defined(__x86_64__) && defined(__GLIBC__)
// Beyond the flags, traps and rounding: the caller's x87 precision and the SSE unit's flush to
// zero stay in force inside error handling (only the three traps are enabled and the flags
// cleared), and the x87 control word, its flags and the SSE register come back to the bit, also
// when both units raised flags inside.
TEST(FloatingPoint, TheCallersControlRegistersComeBackToTheBit) {
    constexpr unsigned trapped_bits = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    struct register_case {
        char const *name;
        unsigned precision;  // the x87 precision control bits
        unsigned mxcsr_extra;  // flush to zero and denormals are zero
        bool x87_flag_before;
    } const cases[] = {
        {"double precision", 0x200, 0, false},
        {"single precision, an x87 flag raised", 0x000, 0, true},
        {"flush to zero", 0x300, 0x8040, false},
        {"double precision, flush to zero, an x87 flag raised", 0x200, 0x8040, true},
    };
    for (register_case const &c : cases) {
        fenv_t caller;
        fegetenv(&caller);
        caller.__control_word = (unsigned short)((caller.__control_word & ~0x300u) | c.precision);
        caller.__mxcsr |= c.mxcsr_extra;
        fesetenv(&caller);
        if (c.x87_flag_before) {
            volatile long double third = 1.0L;
            third = third / 3.0L;
        }
        fegetenv(&caller);
        error_begin();
        fenv_t inside;
        fegetenv(&inside);
        EXPECT_EQ(inside.__control_word, caller.__control_word & ~trapped_bits) << c.name;
        EXPECT_EQ(inside.__status_word & FE_ALL_EXCEPT, 0) << c.name;
        EXPECT_EQ(inside.__mxcsr, (caller.__mxcsr & ~(unsigned)FE_ALL_EXCEPT) & ~(trapped_bits << 7)) << c.name;
        volatile long double x87 = 1.0L;
        x87 = x87 / 7.0L;  // inexact in the x87 unit
        volatile double sse = 1e-300;
        sse = sse * 1e-300;  // underflow and inexact in the SSE unit
        error_end();
        fenv_t after;
        fegetenv(&after);
        EXPECT_EQ(after.__control_word, caller.__control_word) << c.name;
        EXPECT_EQ(after.__status_word & FE_ALL_EXCEPT, caller.__status_word & FE_ALL_EXCEPT) << c.name;
        EXPECT_EQ(after.__mxcsr, caller.__mxcsr) << c.name;
        fesetenv(FE_DFL_ENV);
    }
}
#endif

#ifndef OBRI_SANITIZE
TEST(Faults, AccessViolationArrivesAsSegvFault) {
    volatile int *volatile p = nullptr;
    EXPECT_EQ(trapped([&] { *p = 1; }), SIGSEGV_FAULT);
}

int deep(int n) {
    if (n < 0)
        return 0;
    volatile char pad[512];
    pad[0] = (char)n;
    return deep(n + 1) + pad[0];
}

TEST(Faults, StackOverflowReachesTheHandler) {
    EXPECT_EQ(trapped([] { deep(0); }), SIGSEGV_FAULT);
}
#endif

void raising_checker(char const *) { sys_error(SIGINT_FAULT); }

TEST(Interrupts, CheckerInterruptsByRaising) {
    EXPECT_EQ(trapped([] { OBRIExceptionCheck("API"); }), 0);
    set_obri_interrupt_checker(raising_checker);
    EXPECT_EQ(trapped([] { OBRIExceptionCheck("API"); }), SIGINT_FAULT);
    set_obri_interrupt_checker(nullptr);
}

TEST(Interrupts, CtrlcCheckTracesTheName) {
    find_option("ctrlc_check")->set(1);
    testing::internal::CaptureStdout();
    OBRIExceptionCheck("curve_evaluator");
    std::string out = testing::internal::GetCapturedStdout();
    find_option("ctrlc_check")->reset();
    EXPECT_EQ(out, "CHECK CTRLC curve_evaluator\n");
}

TEST(Strings, NullTolerance) {
    char buf[16] = "ab";
    EXPECT_EQ(safe_strlen(nullptr), 0u);
    EXPECT_STREQ(safe_string(nullptr), "");
    EXPECT_EQ(safe_strcpy(nullptr, "a"), nullptr);
    EXPECT_STREQ(safe_strcpy(buf, nullptr), "");
    EXPECT_STREQ(safe_strcat(buf, "xy"), "xy");
    EXPECT_EQ(safe_strcmp(nullptr, ""), 0);
    EXPECT_EQ(safe_strcmp("b", "a"), 1);
    EXPECT_EQ(safe_strcmp("a", "bbb"), -1);
    EXPECT_EQ(safe_strchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(safe_strspn(nullptr, "a"), 0u);
    // With the check on, a null raises first.
    find_option("string_check")->set(1);
    EXPECT_EQ(trapped([] { safe_strcpy(nullptr, "a"); }), NULL_STRING);
    EXPECT_EQ(trapped([] { safe_strlen(nullptr); }), NULL_STRING);
    EXPECT_EQ(trapped([&] { safe_strlen(buf); }), 0);
    find_option("string_check")->reset();
}

}  // namespace

TEST(Trap, EndOutsideHandlingChangesNothingAndTheNextBeginIsOutermost) {
    ASSERT_EQ(error_nesting(), 0);
    error_end();
    EXPECT_EQ(error_nesting(), 0);
    error_begin();
    error_begin();
    sys_warning(MATH_SING);
    error_end();
    EXPECT_EQ(error_nesting(), 1);
    int *list = nullptr;
    // Only the outermost end closes handling: the warning is still held.
    EXPECT_EQ(get_warnings(list), 1);
    error_end();
    EXPECT_EQ(error_nesting(), 0);
    // The next begin is the outermost one again and starts with no warnings.
    error_begin();
    EXPECT_EQ(get_warnings(list), 0);
    error_end();
}

TEST(Trap, RestoreEndsHandlingOnceAndDisarmKeepsIt) {
    ASSERT_EQ(error_nesting(), 0);
    error_save const outer = error_mark;
    {
        exception_save guard;
        EXPECT_EQ(error_nesting(), 1);
        error_mark.flag = 1;
        guard.disarm();
        EXPECT_EQ(error_mark.flag, outer.flag);
        EXPECT_EQ(error_nesting(), 1);
        guard.restore();
        EXPECT_EQ(error_nesting(), 0);
        guard.restore();
        EXPECT_EQ(error_nesting(), 0);
    }
    EXPECT_EQ(error_nesting(), 0);
}
