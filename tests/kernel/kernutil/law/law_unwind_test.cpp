// Laws that fail half-way, by a floating-point fault or a raised error, give back every law and
// buffer made on the way: the fixture checks the law count, and the sanitizer build checks the
// heap for leaks at the end of each case.
#include <stdlib.h>

#include <new>

#include "kernel/kernutil/heap/heap_errmod.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

#ifdef OBRI_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

using law_test::parse;
using law_test::trapped;

namespace {

// Answers whether memory unreachable from anywhere is left (always false without the sanitizer).
bool heap_leaks() {
#ifdef OBRI_SANITIZE
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

class LawUnwind : public LawTest {};

struct failing_case {
    char const *text;
    bool derive;  // take the derivative of the parsed law, else evaluate it
    int (*expected)();
};

int fpe_fault() { return SIGFPE_FAULT; }
int deriv_error() { return LAW_DERIV; }

TEST_F(LawUnwind, AFailureHalfWayGivesBackWhatWasMade) {
    failing_case const cases[] = {
        // The parser's constant folding divides by zero.
        {"D(X,X,ARCCSC(0))", false, fpe_fault},
        // The numeric derivative's samples take the logarithm of zero.
        {"D(LN(X-X),X)", false, fpe_fault},
        {"X O VEC(1,2,3,4,5,6,7,8,LN(X-X))", false, fpe_fault},
        // The comparison has no derivative, after the other side's is made.
        {"X*(X<1)", true, deriv_error},
        {"X-(X<1)", true, deriv_error},
        {"X+(X<1)", true, deriv_error},
        {"X/(X<1)", true, deriv_error},
        {"X^(X<1)", true, deriv_error},
        {"LOG(X<1,2)", true, deriv_error},
        {"(X<1)*X", true, deriv_error},
        {"(X<1)O(X^2)", true, deriv_error},
        {"DOT(VEC(X,X),VEC(X<1,X))", true, deriv_error},
    };
    for (failing_case const &c : cases) {
        int const laws_before = law::how_many_laws;
        int const err = trapped([&] {
            law_use l(parse(c.text));
            ASSERT_NE(l.get(), nullptr) << c.text;
            if (c.derive) {
                law_use d(l->derivative(0));
            } else {
                double in = 0.5;
                double out[16] = {};
                l->evaluate(&in, out);
            }
        });
        EXPECT_EQ(err, c.expected()) << c.text;
        EXPECT_EQ(law::how_many_laws, laws_before) << c.text;
        EXPECT_FALSE(heap_leaks()) << c.text;
    }
}

// ---- allocation failures

// While fail_after is positive, the allocation it counts down to fails as the heap would when
// full: every place a law builder allocates is reached by walking the count up.
int fail_after = 0;

void *counted_allocate(size_t n) {
    if (fail_after > 0 && --fail_after == 0)
        throw std::bad_alloc();
    if (void *p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace

// Every form that pairs with the plain deletes is replaced, so that what one allocates the
// other frees (the nothrow forms too: the standard library's temporary buffers use them).
void *operator new(size_t n) { return counted_allocate(n); }
void *operator new[](size_t n) { return counted_allocate(n); }
void *operator new(size_t n, std::nothrow_t const &) noexcept {
    try {
        return counted_allocate(n);
    } catch (std::bad_alloc const &) {
        return nullptr;
    }
}
void *operator new[](size_t n, std::nothrow_t const &t) noexcept { return operator new(n, t); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
void operator delete(void *p, std::nothrow_t const &) noexcept { free(p); }
void operator delete[](void *p, std::nothrow_t const &) noexcept { free(p); }

namespace {

// The slopes of the elementary functions make several laws each: when the heap fails at any of
// their allocations, every law made on the way is given back.
TEST_F(LawUnwind, AnElementarySlopeGivesBackItsLawsWhenTheHeapFails) {
    char const *const texts[] = {"LN(X)",      "EXP(X)",     "SIN(X)",     "COS(X)",     "TAN(X)",
                                 "COT(X)",     "SEC(X)",     "CSC(X)",     "ARCSIN(X)",  "ARCCOS(X)",
                                 "ARCTAN(X)",  "ARCCOT(X)",  "ARCSEC(X)",  "ARCCSC(X)",  "SINH(X)",
                                 "COSH(X)",    "TANH(X)",    "COTH(X)",    "SECH(X)",    "CSCH(X)",
                                 "ARCSINH(X)", "ARCCOSH(X)", "ARCTANH(X)", "ARCCOTH(X)", "ARCSECH(X)",
                                 "ARCCSCH(X)", "ABS(X)",     "SQRT(X)"};
    for (char const *text : texts) {
        bool finished = false;
        for (int k = 1; !finished && k < 200; ++k) {
            int const laws_before = law::how_many_laws;
            int err = 0;
            {
                law_use l(parse(text));
                ASSERT_NE(l.get(), nullptr) << text;
                err = trapped([&] {
                    fail_after = k;
                    law_use d(l->derivative(0));
                    fail_after = 0;
                });
                finished = fail_after == 0 && err == 0;
                fail_after = 0;
            }
            if (!finished) {
                EXPECT_EQ(err, FREE_STORE_OVERFLOW) << text << " failing allocation " << k;
                EXPECT_EQ(law::how_many_laws, laws_before) << text << " failing allocation " << k;
            }
        }
        EXPECT_TRUE(finished) << text;
        EXPECT_FALSE(heap_leaks()) << text;
    }
}

#ifdef OBRI_SANITIZE
// A block that only the complement of its address points to: a leak to the scan.
__attribute__((noinline)) uintptr_t hidden_block() {
    void *p = malloc(48);
    return ~(uintptr_t)p;
}

// The leak checks above mean something only while leak detection is on in the tests' runs.
TEST(LeakDetection, IsOnInTheSanitizerBuild) {
    uintptr_t const hidden = hidden_block();
    EXPECT_TRUE(heap_leaks());
    free((void *)~hidden);
    EXPECT_FALSE(heap_leaks());
}
#endif

}  // namespace
