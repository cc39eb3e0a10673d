// intervals.

#include <gtest/gtest.h>

#include <type_traits>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kernutil/vector/vector_test_support.h"

namespace {

using IntervalTest = ValueTest;

// An interval from explicit fields through the public constructor (both bounds given).
interval make(interval_type k, double s, double e) { return interval(k, s, e); }
// The half-line [s, ∞): "below" names the side that has a bound, not the side the interval lies
// on. The omitted end is not left undefined, since the constructor fills it with s, so below(2)
// reads back as start 2, end 2.
interval below(double s) { return interval(finite_below_interval, s, NULL_REF); }
// The mirror case (−∞, e], where the given bound fills both fields: above(5) reads back as 5, 5.
interval above(double e) { return interval(finite_above_interval, NULL_REF, e); }
// With neither bound given the fields hold 1 and 0, the same numbers as in the default empty
// interval, so only the kind tells the two apart.
interval all() { return interval(infinite_interval, NULL_REF, NULL_REF); }

// Compares with EXPECT_EQ, without tolerance, and also checks the field on an unbounded side. The
// expected values therefore fix what is stored there, not just the interval that is meant, and
// inexact results must be written so that they round the same way.
void expect_iv(interval const &i, interval_type k, double s, double e) {
    EXPECT_EQ(i.type(), k);
    EXPECT_EQ(i.start_pt(), s);
    EXPECT_EQ(i.end_pt(), e);
}

// The checks run at compile time, so a change of layout stops the build instead of failing a run.
TEST_F(IntervalTest, PlainData) {
    static_assert(std::is_trivially_copyable_v<interval>);
    static_assert(sizeof(interval_type) == 4);
    // With 8-byte doubles this is 24: 16 for the bounds, 4 for the kind and 4 of tail padding that
    // keeps the doubles aligned in arrays.
    static_assert(sizeof(interval) == 2 * sizeof(double) + 8);  // start, end, a 32-bit kind
}

// Empty is no kind of its own: it is a finite interval whose start exceeds its end, by default 1
// and 0.
TEST_F(IntervalTest, DefaultIsEmpty) {
    interval i;
    EXPECT_TRUE(i.empty());
    EXPECT_TRUE(i.finite());
    // Length and mid point are computed from the fields even when the interval is empty: 0 - 1 =
    // -1 and (1 + 0) / 2 = 0.5. A caller must ask empty() before using either.
    EXPECT_EQ(i.length(), -1);
    EXPECT_EQ(i.mid_pt(), 0.5);
    expect_iv(i, finite_interval, 1, 0);
    // Two values may come in either order and are sorted, so this constructor cannot be used to
    // build an empty interval from swapped bounds.
    expect_iv(interval(3, 1), finite_interval, 1, 3);
    expect_iv(interval(2.5), finite_interval, 2.5, 2.5);
    EXPECT_TRUE(interval(2.5).scalar());
    EXPECT_FALSE(interval(2, 3).scalar());
}

// The digit that opens each label stands for the kind passed in. Kind 0 is resolved from the
// bounds that are present, while the other kinds are kept as given.
TEST_F(IntervalTest, KindAndOptionalBounds) {
    // lo is larger than hi, which makes swapping visible: the finite rows must come out as 1, 3,
    // but the finite_below row keeps 3, 1 because only its start counts.
    double const lo = 3, hi = 1;
    struct Case {
        char const *what;
        interval i;
        interval_type k;
        double s, e;
    } cases[] = {
        {"0, both", interval(unknown_interval, lo, hi), finite_interval, 1, 3},
        {"0, lo", interval(unknown_interval, lo, NULL_REF), finite_below_interval, 3, 0},
        {"0, hi", interval(unknown_interval, NULL_REF, hi), finite_above_interval, 1, 1},
        {"0, neither", interval(unknown_interval, NULL_REF, NULL_REF), infinite_interval, 1, 0},
        {"1, both swapped", interval(finite_interval, lo, hi), finite_interval, 1, 3},
        {"2, both not swapped", interval(finite_below_interval, lo, hi), finite_below_interval, 3, 1},
        {"2, lo", interval(finite_below_interval, 2.0, NULL_REF), finite_below_interval, 2, 2},
        {"3, hi", interval(finite_above_interval, NULL_REF, 5.0), finite_above_interval, 5, 5},
        {"3, lo", interval(finite_above_interval, 5.0, NULL_REF), finite_above_interval, 5, 5},
        {"4, neither", interval(infinite_interval, NULL_REF, NULL_REF), infinite_interval, 1, 0},
        {"1, neither", interval(finite_interval, NULL_REF, NULL_REF), finite_interval, 1, 0},
    };
    // The filler for a missing bound depends on the kind passed. Kind 2 with 2.0 stores 2, 2, yet
    // kind 0 with only lo = 3 stores 3, 0. For kind 3 a lone value becomes the end even when it is
    // passed in the start position.
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        expect_iv(c.i, c.k, c.s, c.e);
    }
    // A half-line reports -2, apart from the -1 of the default empty interval, so a negative
    // length does not by itself mean empty.
    EXPECT_EQ(interval(finite_below_interval, 2.0, NULL_REF).length(), -2);
    // A finite kind with no bounds falls back to 1 and 0, which is the empty interval.
    EXPECT_TRUE(interval(finite_interval, NULL_REF, NULL_REF).empty());
}

// finite_below() asks for the exact kind, a half-line with only a lower bound, whereas
// bounded_below() asks whether a lower bound exists. For [0, 1] the first is false and the second
// true.
TEST_F(IntervalTest, KindQueries) {
    struct Case {
        interval i;
        bool finite, infinite, fbelow, fabove, bbelow, babove, ubelow, uabove;
    } cases[] = {
        {interval(0, 1), true, false, false, false, true, true, false, false},
        {below(0), false, false, true, false, true, false, false, true},
        {above(0), false, false, false, true, false, true, true, false},
        {all(), false, true, false, false, false, false, true, true},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(c.i.finite(), c.finite);
        EXPECT_EQ(c.i.bounded(), c.finite);
        // unbounded() is true as soon as one side is open, so it also holds for half-lines;
        // infinite() needs both sides open.
        EXPECT_EQ(c.i.unbounded(), !c.finite);
        EXPECT_EQ(c.i.infinite(), c.infinite);
        EXPECT_EQ(c.i.finite_below(), c.fbelow);
        EXPECT_EQ(c.i.finite_above(), c.fabove);
        EXPECT_EQ(c.i.bounded_below(), c.bbelow);
        EXPECT_EQ(c.i.bounded_above(), c.babove);
        EXPECT_EQ(c.i.unbounded_below(), c.ubelow);
        EXPECT_EQ(c.i.unbounded_above(), c.uabove);
        // The whole line stores start 1 and end 0 yet is not empty, so empty() has to look at the
        // kind and not just compare the fields.
        EXPECT_FALSE(c.i.empty());
    }
    EXPECT_EQ(interval(1, 3).mid_pt(), 2);
    // The parameter runs from start to end: 1 + 0.25 * (3 - 1) = 1.5.
    EXPECT_EQ(interval(1, 3).interpolate(0.25), 1.5);
    EXPECT_EQ(interval(1, 3).length(), 2);
    EXPECT_EQ(all().length(), -2);
}

// The result takes the larger start and the smaller end among the bounds that exist: (−∞, 2] & [1,
// ∞) gives the finite [1, 2]. An empty operand on either side gives empty, and a null right
// operand leaves the left one as it is.
TEST_F(IntervalTest, Intersection) {
    // A gap of at most resabs becomes its mid point; a wider one the default empty interval.
    interval const &null_iv = NULL_REF;
    // Case must stay an aggregate initialised with braces. That is what extends the life of the
    // temporaries bound to i and j to that of the array; with a constructor the references would
    // dangle after the initialiser.
    struct Case {
        char const *what;
        interval const &i, &j;  // references: NULL_REF stays the sentinel
        interval_type k;
        double s, e;
    } cases[] = {
        {"gap 5e-7", interval(0, 1), interval(1 + 5e-7, 2), finite_interval, 1 + 2.5e-7, 1 + 2.5e-7},
        {"gap 0.1", interval(0, 1), interval(1.1, 2), finite_interval, 1, 0},
        {"overlap", interval(0, 1), interval(0.5, 2), finite_interval, 0.5, 1},
        {"inside", interval(0, 4), interval(1, 2), finite_interval, 1, 2},
        {"finite below", interval(0, 1), below(0.5), finite_interval, 0.5, 1},
        {"above and below", above(2), below(1), finite_interval, 1, 2},
        {"below and below", below(2), below(1), finite_below_interval, 2, 2},
        {"infinite and finite", all(), interval(0, 1), finite_interval, 0, 1},
        {"finite and infinite", interval(0, 1), all(), finite_interval, 0, 1},
        {"empty i stays", interval(), interval(0, 1), finite_interval, 1, 0},
        {"empty j", interval(0, 1), interval(), finite_interval, 1, 0},
        {"null j: unchanged", interval(0, 1), null_iv, finite_interval, 0, 1},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        // The compound operator works on a copy, since c.i is needed unchanged for the binary
        // form, which must give the same fields.
        interval r = c.i;
        r &= c.j;
        expect_iv(r, c.k, c.s, c.e);
        expect_iv(c.i & c.j, c.k, c.s, c.e);
    }
    interval j = interval(0, 1);
    j &= interval(1 + 5e-7, 2);
    // Snapping stores one value in both fields, here the middle of 1 and 1 + 5e-7, so the result
    // counts as a point and not as a very short interval.
    EXPECT_TRUE(j.scalar());
    EXPECT_EQ(j.start_pt(), 1 + 2.5e-7);
}

// The tolerance is read when the operator runs, so assigning the variable changes the outcome at
// once. The bounds are binary fractions, which makes the gap 1.5 - 1 exactly equal to resabs; the
// second gap, 0.75, exceeds it and gives empty.
TEST_F(IntervalTest, GapSnappingUsesResabs) {
    resabs = 0.5;
    expect_iv(interval(0, 1) & interval(1.5, 2), finite_interval, 1.25, 1.25);  // gap == resabs
    expect_iv(interval(0, 1) & interval(1.75, 2), finite_interval, 1, 0);
}

// A null interval counts as the whole line, so it overlaps [0, 1] but not an empty interval. An
// empty operand gives 0 even against the whole line.
TEST_F(IntervalTest, Overlap) {
    interval const &null_iv = NULL_REF;
    struct Case {
        char const *what;
        interval const &i, &j;
        int overlap;
    } cases[] = {
        {"gap 5e-7", interval(0, 1), interval(1 + 5e-7, 2), 1},
        {"gap 0.5", interval(0, 1), interval(1.5, 2), 0},
        {"both unbounded below", above(-5), above(-100), 1},
        {"unbounded below first", above(0), interval(1, 2), 0},
        {"unbounded below first, overlapping", above(1.5), interval(1, 2), 1},
        {"j unbounded below first", interval(1, 2), above(1.5), 1},
        {"first unbounded above", below(0), interval(100, 200), 1},
        {"tie: j first", interval(0, 1), interval(0, 5), 1},
        {"empty", interval(), interval(0, 1), 0},
        {"empty j", all(), interval(), 0},
        {"null", interval(0, 1), null_iv, 1},
        {"null and empty", interval(), null_iv, 0},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(c.i && c.j, c.overlap) << c.what;
        // Overlap must not depend on operand order, although the test compares the end of
        // whichever interval starts first with the start of the other.
        EXPECT_EQ(c.j && c.i, c.overlap) << c.what << " (swapped)";
    }
}

// 1 + 0.5 > 1.5 is false, so a gap equal to resabs is no overlap, while & still turns that same
// gap into a point. A zero from && therefore does not prove that & would be empty.
TEST_F(IntervalTest, OverlapIsStrict) {
    resabs = 0.5;  // exact arithmetic: first.end + resabs > second.start
    EXPECT_EQ(interval(0, 1) && interval(1.5, 2), 0);
    EXPECT_EQ(interval(0, 1) && interval(1.25, 2), 1);
}

// The operator points from container to content: i >> x and x << i ask the same question. Each
// existing bound is widened by resabs, a missing bound admits any value, and a null interval
// admits all of them. The empty interval rejects even 0.5, which lies between its two fields.
TEST_F(IntervalTest, ContainsValue) {
    interval const &null_iv = NULL_REF;
    struct Case {
        interval const &i;
        double x;
        bool in;
    } cases[] = {
        {interval(0, 1), 1.0000005, true},
        {interval(0, 1), 1.000002, false},
        {interval(0, 1), -5e-7, true},
        {interval(0, 1), -2e-6, false},
        {interval(0, 1), 0.5, true},
        {below(0), 1e30, true},
        {below(0), -1, false},
        {above(0), -1e30, true},
        {above(0), 1, false},
        {all(), 1e30, true},
        {interval(), 0.5, false},
        {null_iv, -1e30, true},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(c.i >> c.x, c.in) << c.x;
        EXPECT_EQ(c.x << c.i, c.in) << c.x;
    }
    resabs = 0.5;
    // The widened end is 1 + 0.5 = 1.5 and still belongs, unlike the strict test in &&. On the
    // other side -0.75 lies below 0 - 0.5.
    EXPECT_TRUE(interval(0, 1) >> 1.5);  // inclusive
    EXPECT_FALSE(interval(0, 1) >> -0.75);
}

// The special operands are not symmetric. A null container holds [0, 1], but a null j is not held
// even by the whole line, although the whole line holds itself. An empty j is inside [0, 1], and
// an empty i does not hold a point.
TEST_F(IntervalTest, ContainsInterval) {
    interval const &null_iv = NULL_REF;
    struct Case {
        char const *what;
        interval const &i, &j;
        bool in;
    } cases[] = {
        {"null i", null_iv, interval(0, 1), true},
        {"null j", all(), null_iv, false},
        {"empty j", interval(0, 1), interval(), true},
        {"empty i", interval(), interval(0.5), false},
        {"inside", interval(0, 1), interval(0.2, 0.8), true},
        {"within resabs", interval(0, 1), interval(-1e-7, 1 + 1e-7), true},
        {"beyond", interval(0, 1), interval(0, 1.1), false},
        {"unbounded j", interval(0, 1), below(0.5), false},
        {"j unbounded below", below(0), above(1), false},
        {"below in below", below(0), below(5), true},
        {"below starts too late", below(1), below(0), false},
        {"above in above", above(1), above(0), true},
        {"above not in above", above(0), above(1), false},
        {"finite in above", above(1), interval(-100, 1), true},
        {"infinite in infinite", all(), all(), true},
        {"infinite in below", below(0), all(), false},
    };
    // An open side of j needs the same side open in i, so [0, 1] cannot hold [0.5, ∞). Where both
    // have a bound it is compared with tolerance: [-1e-7, 1 + 1e-7] still fits in [0, 1].
    for (Case const &c : cases) {
        EXPECT_EQ(c.i >> c.j, c.in) << c.what;
        EXPECT_EQ(c.j << c.i, c.in) << c.what;
    }
}

// The kinds must match, and then only the bounds that the kind uses are compared. make() sets both
// fields, so the rows can differ in the unused ones: [2, ∞) with ends 7 and -3 is equal. The
// tolerance is tighter than for containment: a difference of 1e-11 passes and 1e-9 does not.
TEST_F(IntervalTest, Equality) {
    struct Case {
        interval i, j;
        bool eq;
    } cases[] = {
        {interval(0, 1), interval(1e-11, 1), true},
        {interval(0, 1), interval(0, 1 + 1e-9), false},
        {interval(0, 1), below(0), false},
        {make(finite_below_interval, 2, 7), make(finite_below_interval, 2, -3), true},  // end not looked at
        {all(), make(infinite_interval, 5, 9), true},
        {interval(), interval(), true},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(c.i == c.j, c.eq);
        EXPECT_EQ(c.i != c.j, !c.eq);
    }
}

TEST_F(IntervalTest, ArithmeticWithValues) {
    expect_iv(interval(1, 2) + 3, finite_interval, 4, 5);
    expect_iv(3 + interval(1, 2), finite_interval, 4, 5);
    expect_iv(interval(1, 2) - 3, finite_interval, -2, -1);
    // Both fields are shifted, the unused end included, so 2, 2 becomes 3, 3 and the kind stays.
    expect_iv(below(2) + 1, finite_below_interval, 3, 3);
    // x - i: x - end, x - start; kinds 2 and 3 exchanged: 5 - [2, ∞) = (−∞, 3].
    interval r = 5 - below(2);
    EXPECT_EQ(r.type(), finite_above_interval);
    EXPECT_EQ(r.end_pt(), 3);
    // The ends trade places, 5 - 2 = 3 and 5 - 1 = 4, which keeps start below end.
    expect_iv(5 - interval(1, 2), finite_interval, 3, 4);
    expect_iv(5 - above(1), finite_below_interval, 4, 4);
    interval i(1, 2);
    i += 1;
    expect_iv(i, finite_interval, 2, 3);
    i -= 2;
    expect_iv(i, finite_interval, 0, 1);

    // Negation.
    expect_iv(-interval(1, 2), finite_interval, -2, -1);
    expect_iv(-below(2), finite_above_interval, -2, -2);
    // Negating and exchanging the fields would give 0, -1. Instead the empty interval comes back
    // as the default 1, 0.
    expect_iv(-interval(), finite_interval, 1, 0);
    // An infinite interval has no bounds to negate, so its fields 3 and 4 stay untouched, sign and
    // order included.
    expect_iv(-make(infinite_interval, 3, 4), infinite_interval, 3, 4);
    interval n = below(2);
    n.negate();
    expect_iv(n, finite_above_interval, -2, -2);
    n = interval();
    n.negate();
    expect_iv(n, finite_interval, 1, 0);
}

// A negative factor reverses the order, so [1, 2] * -2 is [-4, -2] and a half-line changes its
// open side. A zero factor gives the point 0, while a zero divisor gives the infinite kind and
// leaves the fields at 1, 2. Empty is handled before either: empty / 0 is still empty.
TEST_F(IntervalTest, ScalingAndDivision) {
    struct Case {
        char const *what;
        interval i;
        double x;
        bool divide;
        interval_type k;
        double s, e;
    } cases[] = {
        {"[2, inf) * -1", below(2), -1, false, finite_above_interval, -2, -2},
        {"[1, 2] * 0", interval(1, 2), 0, false, finite_interval, 0, 0},
        {"[1, 2] * -2", interval(1, 2), -2, false, finite_interval, -4, -2},
        {"[1, 2] * 3", interval(1, 2), 3, false, finite_interval, 3, 6},
        {"empty * -2", interval(), -2, false, finite_interval, 1, 0},
        {"[1, 2] / 0", interval(1, 2), 0, true, infinite_interval, 1, 2},
        {"[2, 4] / 2", interval(2, 4), 2, true, finite_interval, 1, 2},
        {"[2, 4] / -2", interval(2, 4), -2, true, finite_interval, -2, -1},
        {"[2, inf) / -1", below(2), -1, true, finite_above_interval, -2, -2},
        {"empty / 0", interval(), 0, true, finite_interval, 1, 0},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        interval r = c.i;
        if (c.divide) {
            r /= c.x;
            expect_iv(c.i / c.x, c.k, c.s, c.e);
        } else {
            r *= c.x;
            expect_iv(c.i * c.x, c.k, c.s, c.e);
            expect_iv(c.x * c.i, c.k, c.s, c.e);
        }
        expect_iv(r, c.k, c.s, c.e);
    }
}

// Sums add the fields pairwise, and a side stays bounded only if it is bounded in both operands. A
// difference pairs start with end: [0, 1] - [2, 3] is 0 - 3 = -3 to 1 - 2 = -1. An empty operand
// makes + and - empty but is neutral for |. A union also covers the gap between its operands, so
// [0, 1] | [2, 3] is [0, 3].
TEST_F(IntervalTest, SumsDifferencesAndUnions) {
    struct Case {
        char const *what;
        interval i, j;
        char op;
        interval_type k;
        double s, e;
    } cases[] = {
        {"[0,1] + [2,3]", interval(0, 1), interval(2, 3), '+', finite_interval, 2, 4},
        {"[0,inf) + [1,2]", make(finite_below_interval, 0, 0), interval(1, 2), '+', finite_below_interval, 1, 2},
        {"(-inf,1] + [0,inf)", make(finite_above_interval, 1, 1), make(finite_below_interval, 0, 0), '+', infinite_interval, 1, 1},
        {"empty + x", interval(), interval(2, 3), '+', finite_interval, 1, 0},
        {"x + empty", interval(2, 3), interval(), '+', finite_interval, 1, 0},
        {"[0,1] - [2,3]", interval(0, 1), interval(2, 3), '-', finite_interval, -3, -1},
        {"[0,inf) - (-inf,1]", make(finite_below_interval, 0, 0), make(finite_above_interval, 1, 1), '-', finite_below_interval, -1, -1},
        {"[0,inf) - [1,2]", make(finite_below_interval, 0, 0), interval(1, 2), '-', finite_below_interval, -2, -1},
        {"x - empty", interval(2, 3), interval(), '-', finite_interval, 1, 0},
        {"[0,1] | [2,3]", interval(0, 1), interval(2, 3), '|', finite_interval, 0, 3},
        {"empty | x", interval(), interval(2, 3), '|', finite_interval, 2, 3},
        {"x | empty", interval(2, 3), interval(), '|', finite_interval, 2, 3},
        {"[0,1] | [5,inf)", interval(0, 1), make(finite_below_interval, 5, 5), '|', finite_below_interval, 0, 5},
        {"[0,1] | (-inf,-5]", interval(0, 1), make(finite_above_interval, -5, -5), '|', finite_above_interval, -5, 1},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        interval r = c.i;
        interval q;
        switch (c.op) {
        case '+':
            r += c.j;
            q = c.i + c.j;
            break;
        case '-':
            r -= c.j;
            q = c.i - c.j;
            break;
        // Every op other than '+' and '-' lands here, so a new operator in the table needs its own
        // case or it will be checked as a union.
        default:
            r |= c.j;
            q = c.i | c.j;
        }
        expect_iv(r, c.k, c.s, c.e);
        expect_iv(q, c.k, c.s, c.e);
    }
}

// i < x means that the whole interval lies before x, so it uses the end; x < i uses the start.
// Between intervals the end of the left one meets the start of the right one: [1, 2] < [2, 4] is
// false, but <= holds.
TEST_F(IntervalTest, Ordering) {
    interval f(1, 2);
    EXPECT_TRUE(f < 3);
    EXPECT_FALSE(f < 2);
    EXPECT_TRUE(f <= 2);
    EXPECT_TRUE(0 < f);
    EXPECT_FALSE(1 < f);
    EXPECT_TRUE(1 <= f);
    EXPECT_TRUE(f > 0);
    EXPECT_FALSE(f > 1);
    EXPECT_TRUE(f >= 1);
    EXPECT_TRUE(3 > f);
    EXPECT_TRUE(2 >= f);
    EXPECT_TRUE(f < interval(3, 4));
    EXPECT_FALSE(f < interval(2, 4));
    EXPECT_TRUE(f <= interval(2, 4));
    EXPECT_TRUE(interval(3, 4) > f);
    EXPECT_TRUE(interval(2, 4) >= f);
    // False whenever a needed bound is missing.
    EXPECT_FALSE(below(0) < 100);
    EXPECT_FALSE(-100 < above(0));
    EXPECT_FALSE(above(0) > -100);
    EXPECT_FALSE(100 > below(0));
    EXPECT_FALSE(below(5) < f);
    // The missing start of above(5) is stored as 5, and comparing 2 < 5 on the fields alone would
    // give true. The kind has to be asked first.
    EXPECT_FALSE(f < above(5));
    EXPECT_TRUE(f < below(5));
    // <= is not reflexive, and a false answer does not imply the opposite relation, so these
    // operators are no ordering to sort by.
    EXPECT_FALSE(all() <= all());
    EXPECT_TRUE(above(0) < below(1));
}

// A missing bound prints as inf on either side, without a sign. Small values are printed as they
// are, 1e-7 as 1e-07. The null interval has to be recognised by its address, since its value is
// the infinite interval.
TEST_F(IntervalTest, Debug) {
    interval const &null_iv = NULL_REF;
    struct Case {
        interval const &i;
        char const *text;
    } cases[] = {
        {null_iv, "NULL"},
        {interval(), "empty"},
        {interval(0, 1), "0 : 1"},
        {interval(-0.5, 1e-7), "-0.5 : 1e-07"},
        {above(3), "inf : 3"},
        {below(2), "2 : inf"},
        {all(), "inf : inf"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(written([&](FILE *fp) { c.i.debug(fp); }), c.text);
    // No expectation is needed: the call must merely return when there is no stream to write to.
    interval(0, 1).debug(nullptr);
}

}  // namespace
