// The elementary functions: values against closed forms, derivative laws against central
// differences, and the exact shapes of derivative texts.

#include <math.h>

#include <string>

#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {
// Checks the elementary functions three ways: values against closed forms, derivative laws against
// central differences, and the exact text and structure of derivatives. Laws are parsed from text,
// and anything they print collects in the fixture's printed string, which stays empty unless a
// square root gets a negative value. Some tests leave error handling with error_end to see the raw
// floating-point result, and must enter it again with error_begin before they finish.
double const pi_literal = 3.1415926535898;
}  // namespace

TEST_F(LawTest, ElementaryValues) {
    // Several inverse functions do not use the textbook branch. ARCCOT(1) is pi/4 + pi = 3.92699,
    // ARCSEC(2) is -pi/3, and ARCCSC(2) is -(pi + pi/6) = -3.66519, so the standard principal
    // values would fail here.
    struct {
        char const *text;
        double x;
        double value;
    } const cases[] = {
        {"LN(X)", 2.0, log(2.0)},
        {"EXP(X)", 0.5, exp(0.5)},
        {"SIN(X)", 0.0, 0.0},
        {"SIN(X)", 0.7, sin(0.7)},
        {"COS(X)", 0.7, cos(0.7)},
        {"TAN(X)", 0.7, tan(0.7)},
        {"COT(X)", 0.7, cos(0.7) / sin(0.7)},
        {"SEC(X)", 0.7, 1.0 / cos(0.7)},
        {"CSC(X)", 0.7, 1.0 / sin(0.7)},
        {"ARCSIN(X)", 0.5, asin(0.5)},
        {"ARCCOS(X)", 0.5, acos(0.5)},
        {"ARCTAN(X)", 1.0, atan(1.0)},
        {"ARCCOT(X)", 1.0, 3.92699081698725},
        {"ARCCOT(X)", -1.0, 2.35619449019235},
        {"ARCSEC(X)", 2.0, -1.04719755119660},
        {"ARCCSC(X)", 2.0, -3.66519142918810},
        {"ARCCSC(X)", -2.0, -2.61799387799150},
        {"SINH(X)", 0.7, sinh(0.7)},
        {"COSH(X)", 0.7, cosh(0.7)},
        {"TANH(X)", 0.7, tanh(0.7)},
        {"COTH(X)", 0.7, 1.0 / tanh(0.7)},
        {"SECH(X)", 0.7, 1.0 / cosh(0.7)},
        {"CSCH(X)", 0.7, 1.0 / sinh(0.7)},
        {"ARCSINH(X)", 0.7, asinh(0.7)},
        {"ARCCOSH(X)", 2.0, acosh(2.0)},
        {"ARCTANH(X)", 0.3, atanh(0.3)},
        {"ARCCOTH(X)", 2.0, 0.549306144334055},
        {"ARCSECH(X)", 0.5, 1.31695789692482},
        {"ARCCSCH(X)", 2.0, 0.481211825059603},
        {"ARCCSCH(X)", -1.0, -0.881373587019543},
        {"ABS(X)", -2.5, 2.5},
        {"SQRT(X)", 2.0, sqrt(2.0)},
        {"SQRT(X)", 0.0, 0.0},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        EXPECT_NEAR(l->eval(c.x), c.value, 1e-13) << c.text << " at " << c.x;
    }
    // The literal pi of the convention, not the double nearest to pi.
    law_use acot(parse("ARCCOT(X)"));
    EXPECT_EQ(acot->eval(1.0), atan(1.0) + pi_literal);
    // SQRT(0) is among the cases, so this also shows that zero does not set off the message for
    // negative values.
    EXPECT_EQ(printed, "");
}

TEST_F(LawTest, ElementaryDerivativesAgreeWithDifferences) {
    struct {
        char const *text;
        double x;
    } const cases[] = {
        {"LN(X)", 2.0},       {"EXP(X)", 0.5},      {"SIN(X)", 0.7},      {"COS(X)", 0.7},
        {"TAN(X)", 0.7},      {"COT(X)", 0.7},      {"SEC(X)", 0.7},      {"CSC(X)", 0.7},
        {"ARCSIN(X)", 0.3},   {"ARCCOS(X)", 0.3},   {"ARCTAN(X)", 0.3},   {"ARCCOT(X)", 0.3},
        {"ARCCOT(X)", -0.3},  {"ARCSEC(X)", 2.0},   {"ARCSEC(X)", -2.0},  {"ARCCSC(X)", 2.0},
        {"ARCCSC(X)", -2.0},  {"SINH(X)", 0.7},     {"COSH(X)", 0.7},     {"TANH(X)", 0.7},
        {"COTH(X)", 0.7},     {"SECH(X)", 0.7},     {"CSCH(X)", 0.7},     {"ARCSINH(X)", 0.7},
        {"ARCCOSH(X)", 2.0},  {"ARCTANH(X)", 0.3},  {"ARCCOTH(X)", 2.0},  {"ARCSECH(X)", 0.5},
        {"ARCCSCH(X)", 2.0},  {"ARCCSCH(X)", -1.0}, {"ABS(X)", -1.5},     {"ABS(X)", 2.0},
        {"SQRT(X)", 2.0},     {"SIN(X^2)", 0.9},    {"LN(X*X+1)", 0.4},   {"ARCTANH(COS(T))", 1.0},
    };
    // The step balances truncation error, which shrinks with h squared, against rounding error,
    // which grows as h shrinks.
    double const h = 1e-5;
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        law_use d(l->derivative(0));
        double const central = (l->eval(c.x + h) - l->eval(c.x - h)) / (2 * h);
        // The tolerance grows with the slope, so steep cases are judged relatively and slopes near
        // zero absolutely.
        EXPECT_NEAR(d->eval(c.x), central, 1e-6 * (1.0 + fabs(central))) << c.text << " at " << c.x;
    }
    EXPECT_EQ(printed, "");
}

TEST_F(LawTest, DerivativeShapes) {
    law_use s(parse("SIN(X)"));
    law *d = s->derivative(0);
    EXPECT_EQ(text_of(d), "COS(X)*1");
    int const uses = d->use_count();
    law *again = s->derivative(0);
    EXPECT_EQ(again, d);
    // The law keeps its derivative: a second call answers the same object with one more reference.
    // Each call therefore needs its own remove, and this raw pointer has two to give back.
    EXPECT_EQ(d->use_count(), uses + 1);
    again->remove();
    d->remove();
    law_use ln(parse("LN(X)"));
    law_use dln(ln->derivative(0));
    // The slope of X is folded into the numerator here, unlike the SIN case above, which keeps its
    // factor of 1.
    EXPECT_EQ(text_of(dln.get()), "1/X");
    EXPECT_TRUE(dln->isa(division_law::id()));
    law_use e(parse("EXP(X)"));
    law_use de(e->derivative(0));
    ASSERT_TRUE(de->isa(times_law::id()));
    law *left = static_cast<binary_law *>(de.get())->fleft();
    EXPECT_TRUE(left->isa(exp_law::id()));
    // The derivative contains a new EXP law, not the law being differentiated.
    EXPECT_NE(left, e.get());
    // One SEC(A) object as both factors.
    law_use t(parse("TAN(X)"));
    law_use dt(t->derivative(0));
    // The derivative of TAN is a product whose left factor is itself the product SEC*SEC, hence
    // the two casts.
    binary_law *sq = static_cast<binary_law *>(static_cast<binary_law *>(dt.get())->fleft());
    EXPECT_EQ(sq->fleft(), sq->fright());
    EXPECT_TRUE(sq->fleft()->isa(sec_law::id()));
    EXPECT_EQ(text_of(t.get(), 2), "tan(X)");
    law_use ac(parse("ARCCOTH(Y)"));
    EXPECT_EQ(text_of(ac.get()), "ARCCOTH(Y)");
    law_use sn(parse("SIN(X)"));
    EXPECT_EQ(text_of(sn.get(), 2), "sin(X)");
}

TEST_F(LawTest, AbsoluteValueSlope) {
    law_use a(parse("ABS(X)"));
    law_use d(a->derivative(0));
    EXPECT_EQ(d->eval(2.0), 1.0);
    EXPECT_EQ(d->eval(-2.0), -1.0);
    // SET(0) is 0, so the formula gives 0*1 - (1-0)*1 = -1: the corner takes the slope of the left
    // side.
    EXPECT_EQ(d->eval(0.0), -1.0);
    EXPECT_EQ(text_of(d.get()), "SET(X)*1-(1-SET(X))*1");
}

TEST_F(LawTest, InverseHyperbolicTangentAndCotangentSlopesAgree) {
    law_use t(parse("ARCTANH(X)")), c(parse("ARCCOTH(X)"));
    law_use dt(t->derivative(0)), dc(c->derivative(0));
    // Both slopes are 1/(1-x^2), so the texts match and the values can be compared exactly, even
    // at points where only one of the two functions is defined, such as -3.
    EXPECT_EQ(text_of(dt.get()), text_of(dc.get()));
    for (double x : {-3.0, -0.5, 0.0, 0.25, 2.0})
        EXPECT_EQ(dt->eval(x), dc->eval(x));
}

TEST_F(LawTest, SquareRootOfANegativeValuePrints) {
    law_use r(parse("SQRT(X)"));
    EXPECT_EQ(r->eval(0.0), 0.0);
    EXPECT_EQ(printed, "");
    // Outside error handling the root of a negative value is not a number.
    error_end();
    EXPECT_TRUE(isnan(r->eval(-4.0)));
    EXPECT_EQ(printed, "Evaluating sqrt_law at a value less than zero\n");
    r->eval(-4.0);
    // The message is printed at every evaluation, not just the first.
    EXPECT_EQ(printed, "Evaluating sqrt_law at a value less than zero\n"
                       "Evaluating sqrt_law at a value less than zero\n");
    error_begin();
    // Inside it the invalid operation traps, after the message.
    printed.clear();
    // Error handling turns the invalid operation into a trapped fault, so nothing is returned; the
    // message is still there because it is printed before the root is taken.
    EXPECT_EQ(trapped([&] { r->eval(-4.0); }), SIGFPE_FAULT);
    EXPECT_EQ(printed, "Evaluating sqrt_law at a value less than zero\n");
}

TEST_F(LawTest, LogarithmOfZero) {
    law_use l(parse("LN(X)"));
    // Only requires that some error is raised, without fixing its code.
    EXPECT_NE(trapped([&] { l->eval(0.0); }), 0);
    error_end();
    // Outside error handling the logarithm of zero is an infinity; isinf accepts either sign.
    EXPECT_TRUE(isinf(l->eval(0.0)));
    error_begin();
}

TEST_F(LawTest, ElementaryOfAVectorRaisesWhenEvaluated) {
    law_use s(parse("SIN(VEC(X,Y,Z))"));
    // The width of the inner vector is passed through, so the law builds without complaint and
    // reports three outputs; the error appears only on evaluation.
    EXPECT_EQ(s->return_dim(), 3);
    EXPECT_EQ(trapped([&] {
                  double in[3] = {0, 0, 0};
                  double out[3];
                  s->evaluate(in, out);
              }),
              LAW_EVALS);
}
