// The integral law with law limits and the periodic shift law, against closed forms.

#include <math.h>

#include <string>

#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/integrate_law.h"
#include "kernel/kernutil/law/shift_law.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {

// The integral of the integrand over input 1 between two limit texts, no splits.
law *integral(char const *integrand, char const *lower, char const *upper) {
    law_use f(parse(integrand)), a(parse(lower)), b(parse(upper));
    return new integrate_law(f.get(), a.get(), b.get(), 0, nullptr, 1e-12, 3);
}

}  // namespace

TEST_F(LawTest, IntegralLawValuesAndDerivatives) {
    struct leibniz {
        char const *integrand, *lower, *upper;
        double x;
        double value;  // of the integral at x
        double slope;  // of its derivative at x
    } const cases[] = {
        {"X*Y", "0", "1", 2.0, 1.0, 0.5},
        {"X*Y", "0", "1", -7.0, -3.5, 0.5},
        // d/dX of the integral of Y from 0 to X is X.
        {"Y", "0", "X", 3.0, 4.5, 3.0},
        // d/dX of the integral of Y from X to 1 is -X.
        {"Y", "X", "1", 0.5, 0.375, -0.5},
        // Both: X^2 Y from X to 2X is X^2 (4X^2 - X^2)/2 = 1.5 X^4, slope 6 X^3.
        {"X^2*Y", "X", "2*X", 1.5, 1.5 * 1.5 * 1.5 * 1.5 * 1.5, 6.0 * 1.5 * 1.5 * 1.5},
    };
    for (leibniz const &c : cases) {
        SCOPED_TRACE(std::string(c.integrand) + " from " + c.lower + " to " + c.upper);
        law_use I(integral(c.integrand, c.lower, c.upper));
        EXPECT_NEAR(I->eval(c.x), c.value, 1e-9);
        law_use d(I->derivative(0));
        EXPECT_NEAR(d->eval(c.x), c.slope, 1e-9);
        // Whatever input is asked, the derivative is in input 0.
        law_use d1(I->derivative(1));
        EXPECT_NEAR(d1->eval(c.x), c.slope, 1e-9);
    }
}

TEST_F(LawTest, IntegralWithConstantLimitsDifferentiatesUnderTheSign) {
    law_use I(integral("X*Y", "0", "1"));
    law_use d(I->derivative(0));
    // An integral of the integrand's derivative, Y, with the same limits.
    ASSERT_TRUE(d->isa(integrate_law::id()));
    integrate_law *di = static_cast<integrate_law *>(d.get());
    EXPECT_EQ(text_of(di->integrand()), "Y");
    EXPECT_EQ(di->lower(), static_cast<integrate_law *>(I.get())->lower());
    EXPECT_EQ(di->upper(), static_cast<integrate_law *>(I.get())->upper());
    for (double x : {-3.0, 0.0, 2.0, 11.0})
        EXPECT_NEAR(d->eval(x), 0.5, 1e-12);
}

TEST_F(LawTest, IntegralSplitLawsAreSortedOnceAndStaySorted) {
    law_use f(parse("Y")), a(parse("0")), b(parse("1"));
    law_use s1(parse("0.75")), s2(parse("0.25")), s3(parse("0.5"));
    law *splits[3] = {s1.get(), s2.get(), s3.get()};
    law_use I(new integrate_law(f.get(), a.get(), b.get(), 3, splits, 1e-12, 3));
    integrate_law *il = static_cast<integrate_law *>(I.get());
    // Not sorted before the first evaluation.
    EXPECT_EQ(il->split(0), s1.get());
    EXPECT_NEAR(I->eval(1.0), 0.5, 1e-12);
    EXPECT_EQ(il->split(0), s2.get());
    EXPECT_EQ(il->split(1), s3.get());
    EXPECT_EQ(il->split(2), s1.get());
    EXPECT_NEAR(I->eval(-4.0), 0.5, 1e-12);
    EXPECT_EQ(il->split(0), s2.get());
    EXPECT_EQ(il->split(1), s3.get());
    EXPECT_EQ(il->split(2), s1.get());
    // The caller's array is the caller's.
    EXPECT_EQ(splits[0], s1.get());
}

TEST_F(LawTest, IntegralSplitsPieceAKinkedIntegrand) {
    // |Y - 0.3| over [0, 1] is (0.3^2 + 0.7^2) / 2 = 0.29; a split at the kink makes each piece
    // a straight line.
    law_use f(parse("ABS(Y-0.3)")), a(parse("0")), b(parse("1")), s(parse("0.3"));
    law *splits[1] = {s.get()};
    law_use I(new integrate_law(f.get(), a.get(), b.get(), 1, splits, 1e-12, 3));
    EXPECT_NEAR(I->eval(0.0), 0.29, 1e-12);
}

TEST_F(LawTest, ShiftLawReducesIntoOnePeriod) {
    struct reduce {
        char const *value, *period;
        double x, expected;
    } const cases[] = {
        {"X", "1", -0.25, 0.75}, {"X", "1", 2.5, 0.5}, {"X", "1", 1.0, 0.0}, {"X", "1", 0.0, 0.0},
        {"3*X", "2", 1.0, 1.0},  {"X", "2*X", 5.0, 1.0},  // the period is read at input 1.0
        {"X", "0", -2.5, -2.5},  // no period: nothing to reduce
    };
    for (reduce const &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " by " + c.period + " at " + std::to_string(c.x));
        law_use a(parse(c.value)), p(parse(c.period));
        law_use s(new shift_law(a.get(), p.get()));
        double got = -99.0;
        EXPECT_EQ(trapped([&] { got = s->eval(c.x); }), 0);
        EXPECT_NEAR(got, c.expected, 1e-15);
    }
}

TEST_F(LawTest, ShiftLawDerivativeIsTheValueLaws) {
    law_use a(parse("X^2")), p(parse("1"));
    law_use s(new shift_law(a.get(), p.get()));
    law_use d(s->derivative(0));
    EXPECT_DOUBLE_EQ(d->eval(3.0), 6.0);
}

TEST_F(LawTest, IntegralAndShiftLawsNamesTextsAndEquality) {
    law_use I(integral("X*Y", "0", "X"));
    law_use J(integral("X*Y", "0", "X"));
    law_use a(parse("X")), p(parse("1"));
    law_use S(new shift_law(a.get(), p.get()));
    law_use T(new shift_law(a.get(), p.get()));
    EXPECT_STREQ(I->class_name(), "law");
    EXPECT_STREQ(S->class_name(), "law");
    EXPECT_TRUE(I->isa(integrate_law::id()));
    EXPECT_TRUE(I->isa(law::id()));
    EXPECT_FALSE(I->isa(shift_law::id()));
    EXPECT_TRUE(S->isa(shift_law::id()));
    EXPECT_TRUE(S->isa(law::id()));
    EXPECT_NE(I->type(), S->type());
    EXPECT_TRUE(*I.get() == *I.get());
    EXPECT_FALSE(*I.get() == *J.get());
    EXPECT_TRUE(*S.get() == *S.get());
    EXPECT_FALSE(*S.get() == *T.get());
    // The parts in form 1 whatever form is asked.
    law_use xy(parse("X*Y"));
    std::string const expected = "Integrate(" + text_of(xy.get(), 1) + ",0,X)";
    EXPECT_EQ(text_of(I.get(), 1), expected);
    EXPECT_EQ(text_of(I.get(), 0), expected);
    EXPECT_EQ(text_of(S.get(), 1), "<null>");
    EXPECT_EQ(text_of(S.get(), 0), "<null>");
}
