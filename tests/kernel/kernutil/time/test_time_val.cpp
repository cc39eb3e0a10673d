// time values.

#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/time/time_val.h"

// The friend of the time classes: makes values of given fields.
struct time_test_access {
    // The field order is ticks, millis, seconds, and nothing ties them together here, so a test
    // can give ticks that disagree with the seconds.
    static time_val tv(int64_t ticks, int32_t millis, int64_t secs) { return time_val(ticks, millis, secs); }
    static time_val tv2(int64_t ticks, int64_t secs) { return time_val(ticks, secs); }
    // Ticks run at 60 to the second. Deriving them from the whole seconds alone leaves the millis
    // out of the tick count.
    static abs_time at(int32_t millis, int64_t secs) { return abs_time(secs * 60, millis, secs); }
    static delta_time dt(int32_t millis, int64_t secs) { return delta_time(secs * 60, millis, secs); }
    static delta_time dt_raw(int64_t ticks, int32_t millis, int64_t secs) {
        return delta_time(ticks, millis, secs);
    }
    static int64_t ticks(time_val const &t) { return t.ticks_; }
};

namespace {

using A = time_test_access;

// Collects what is printed to the stream into a string that the caller owns, so the string has to
// outlive the registration of this callback.
struct capture : output_callback {
    std::string *text;
    capture(FILE *fp, std::string *t) : output_callback(fp), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

std::string debug_text(time_val const &t) {
    std::string out;
    // The callback must be registered before debug runs, or the text would miss the string.
    // Clearing the list afterwards matters because the callback points at the local string, which
    // dies on return. The clear also drops callbacks registered earlier by others.
    add_obri_output_cb(new capture(stdout, &out));
    t.debug(stdout);
    get_output_callback_list().clear();
    return out;
}

void expect_fields(time_val const &t, double secs, double millis) {
    // milli_secs is the part left over beyond the whole seconds, not the total. Both are whole
    // numbers held exactly in a double, so exact comparison works.
    EXPECT_EQ(t.elapsed_secs(), secs);
    EXPECT_EQ(t.milli_secs(), millis);
}

TEST(TimeVal, NormalisationTable) {
    struct row {
        int32_t millis;
        int64_t secs;
        double want_secs, want_millis;
    };
    // Normalising moves at most one second: millis of 1000 or more lose 1000 and add a second,
    // negative millis gain 1000 and take one. So 1999 ms at 5 s gives 6 s 999 ms, while 2500 ms
    // stops at 6 s 1500 ms and -1500 ms at 4 s -500 ms.
    row const rows[] = {
        {0, 5, 5, 0},        {999, 5, 5, 999},  {1000, 5, 6, 0},   {1999, 5, 6, 999},
        {-1, 5, 4, 999},     {-1000, 5, 4, 0},  {2500, 5, 6, 1500},  // one step only
        {-1500, 5, 4, -500},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(testing::Message() << r.millis << " ms " << r.secs << " s");
        time_val t = A::tv(r.secs * 60, r.millis, r.secs);
        expect_fields(t, r.want_secs, r.want_millis);
        EXPECT_EQ(t.cpu_secs(), (double)r.secs);  // ticks are not normalised
    }
    // The form without millis takes them as zero, and 90 ticks at 60 to the second read as 1.5 s.
    time_val two = A::tv2(90, 7);
    expect_fields(two, 7, 0);
    EXPECT_EQ(two.cpu_secs(), 1.5);
}

TEST(TimeVal, ArithmeticTable) {
    struct row {
        char const *name;
        int32_t m1;
        int64_t s1;
        // Selects the operand types as well as the operator, since the overloads for absolute
        // times, deltas and plain values are separate functions.
        char op;
        int32_t m2;
        int64_t s2;
        double secs, millis;
    };
    // In the first row 900 - 950 is -50 ms and 10 - 9 is 1 s, which borrows to 0 s 950 ms. A
    // negative result keeps its millis positive: 1.500 - 2.600 is stored as -2 s plus 900 ms,
    // meaning -1.1 s.
    row const rows[] = {
        {"10.900 - 9.950 borrows", 900, 10, '-', 950, 9, 0, 950},
        {"10.950 - 9.900", 950, 10, '-', 900, 9, 1, 50},
        {"5.700 + 0.600 carries", 700, 5, '+', 600, 0, 6, 300},
        {"5.200 + 0.300", 200, 5, '+', 300, 0, 5, 500},
        {"5.200 - 0.300 borrows", 200, 5, 'm', 300, 0, 4, 900},
        {"0.400 + 2.700 (delta + abs)", 400, 0, 'd', 700, 2, 3, 100},
        {"abs 3.100 - abs 1.200", 100, 3, 'a', 200, 1, 1, 900},
        {"delta 1.500 + delta 2.600", 500, 1, 'p', 600, 2, 4, 100},
        {"delta 1.500 - delta 2.600", 500, 1, 'n', 600, 2, -2, 900},
        {"time_val 10.900 - 9.950", 900, 10, 't', 950, 9, 0, 950},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from zero, as a default time_val would read the clock instead. A letter without a
        // case would leave this zero in place.
        time_val got = delta_time();
        switch (r.op) {
        case '-': got = A::at(r.m1, r.s1) - A::at(r.m2, r.s2); break;
        case '+': got = A::at(r.m1, r.s1) + A::dt(r.m2, r.s2); break;
        case 'm': got = A::at(r.m1, r.s1) - A::dt(r.m2, r.s2); break;
        case 'd': got = A::dt(r.m1, r.s1) + A::at(r.m2, r.s2); break;
        case 'a': got = A::at(r.m1, r.s1) - A::at(r.m2, r.s2); break;
        case 'p': got = A::dt(r.m1, r.s1) + A::dt(r.m2, r.s2); break;
        case 'n': got = A::dt(r.m1, r.s1) - A::dt(r.m2, r.s2); break;
        case 't': got = A::tv(r.s1 * 60, r.m1, r.s1) - A::tv(r.s2 * 60, r.m2, r.s2); break;
        }
        expect_fields(got, r.secs, r.millis);
    }
}

TEST(TimeVal, CompoundAssignmentTable) {
    struct row {
        char const *name;
        bool on_abs;
        char op;
        int32_t m1;
        int64_t s1;
        int32_t m2;
        int64_t s2;
        double secs, millis;
    };
    row const rows[] = {
        {"abs 5.700 += 0.600", true, '+', 700, 5, 600, 0, 6, 300},
        {"abs 5.100 += 1.200", true, '+', 100, 5, 200, 1, 6, 300},
        {"abs 5.100 -= 0.600", true, '-', 100, 5, 600, 0, 4, 500},
        {"abs 5.700 -= 1.200", true, '-', 700, 5, 200, 1, 4, 500},
        {"delta 5.700 += 0.600", false, '+', 700, 5, 600, 0, 6, 300},
        {"delta 5.100 -= 0.600", false, '-', 100, 5, 600, 0, 4, 500},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        delta_time d = A::dt(r.m2, r.s2);
        if (r.on_abs) {
            abs_time a = A::at(r.m1, r.s1);
            abs_time &same = r.op == '+' ? (a += d) : (a -= d);
            // The operator must return its own left operand, not a copy, so that assignments can
            // be chained.
            EXPECT_EQ(&same, &a);
            expect_fields(a, r.secs, r.millis);
            // Ticks are added or subtracted plainly, with no carry from the millis: 5.700 += 0.600
            // reaches 6 s elapsed but still holds 300 ticks.
            EXPECT_EQ(A::ticks(a), (r.op == '+' ? r.s1 + r.s2 : r.s1 - r.s2) * 60);
        } else {
            delta_time a = A::dt(r.m1, r.s1);
            delta_time &same = r.op == '+' ? (a += d) : (a -= d);
            EXPECT_EQ(&same, &a);
            expect_fields(a, r.secs, r.millis);
        }
    }
}

TEST(TimeVal, CopiesNormalise) {
    delta_time raw = A::dt_raw(0, 1200, 3);  // normalised at construction: 4 s 200 ms
    delta_time copy(raw);
    expect_fields(copy, 4, 200);
    abs_time a = A::at(50, 8);
    abs_time b(a);
    expect_fields(b, 8, 50);
}

TEST(TimeVal, DebugTable) {
    struct row {
        int32_t millis;
        int64_t secs;
        char const *text;
    };
    // The text is minutes, two-digit seconds and hundredths. Millis are cut rather than rounded,
    // so 999 prints as 99 and 5 as 00. Minutes do not roll over into hours: 3725 s is 62 * 60 + 5,
    // printed as 62:05.
    row const rows[] = {
        {340, 125, "elapsed 2:05.34"},
        {0, 0, "elapsed 0:00.00"},
        {999, 59, "elapsed 0:59.99"},
        {5, 60, "elapsed 1:00.00"},
        {120, 3725, "elapsed 62:05.12"},
        {0, 6000000000LL, "elapsed 100000000:00.00"},  // beyond 32 bits
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(debug_text(A::dt(r.millis, r.secs)), r.text);
    }
}

TEST(TimeVal, ZeroDelta) {
    // A default delta is zero, unlike a default time_val or abs_time, which takes the current
    // time.
    delta_time z;
    EXPECT_EQ(debug_text(z), "elapsed 0:00.00");
    EXPECT_EQ(z.cpu_secs(), 0.0);
    EXPECT_EQ(z.elapsed_secs(), 0.0);
    EXPECT_EQ(z.milli_secs(), 0.0);
}

TEST(TimeVal, DebugOfANullStreamPrintsNothing) { A::dt(1, 1).debug(nullptr); }

TEST(TimeVal, NowIsTheWallClock) {
    // The two readings bracket both stamps, so they must stay on either side of the constructors.
    time_t before = time(nullptr);
    time_val t;
    abs_time a;
    time_t after = time(nullptr);
    time_val const *vals[] = {&t, &a};
    for (time_val const *v : vals) {
        EXPECT_EQ(v->cpu_secs(), v->elapsed_secs());
        EXPECT_GE(v->elapsed_secs(), (double)before);
        EXPECT_LE(v->elapsed_secs(), (double)after + 1);  // time() reads a coarser clock
        EXPECT_GE(v->milli_secs(), 0.0);
        EXPECT_LE(v->milli_secs(), 999.0);
        // 2^32 / 60 is about 71.6 million seconds. Above it seconds * 60 no longer fits in 32
        // bits, so the equality of cpu_secs and elapsed_secs also shows that the ticks are not cut
        // short.
        EXPECT_GT(v->elapsed_secs(), 4294967296.0 / 60);  // ticks beyond 32 bits
    }
}

TEST(TimeVal, ElapsedBetweenStampsIsSmallAndNormal) {
    // The stamps are taken in order of declaration; swapping these lines could make the difference
    // negative.
    abs_time start;
    abs_time end;
    delta_time d = end - start;
    EXPECT_GE(d.elapsed_secs(), 0.0);
    EXPECT_LE(d.elapsed_secs(), 2.0);
    EXPECT_GE(d.milli_secs(), 0.0);
    EXPECT_LT(d.milli_secs(), 1000.0);
    // Adding the difference back restores the end stamp exactly, borrow and carry undoing each
    // other. From 10.900 to 12.100 the difference is 1 s 200 ms, and 10.900 plus that carries to
    // 12 s 100 ms.
    abs_time back = start + d;
    EXPECT_EQ(back.elapsed_secs(), end.elapsed_secs());
    EXPECT_EQ(back.milli_secs(), end.milli_secs());
}

TEST(TimingOption, RegisteredLogicalAndOff) {
    option_header *o = find_option("timing");
    // Stops the test here when the name is not found, because the next lines dereference the
    // pointer.
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type(), logical_option);
    EXPECT_EQ(o->on(), 0);
    EXPECT_EQ(o->default_value()->on(), 0);
}

}  // namespace
