// Sum, difference, product, quotient, power, composition and negation.

#include <math.h>

#include <string>

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;
using law_test::values;

// Checks the arithmetic laws on scalars and vectors: values, derivatives, printed forms, and
// errors for operands that do not fit. Laws are parsed from text, and the expected results come
// from plain arithmetic, closed forms or central differences. Sums and differences treat missing
// components as zero, while products and quotients scale a vector by a scalar. Division and
// negative powers share the same limit near zero, where a tiny divisor becomes 1e-15 with its sign
// kept.
TEST_F(LawTest, VectorArithmetic) {
    struct {
        char const *text;
        std::vector<double> expected;
    } const cases[] = {
        {"VEC(1,2,3)+VEC(10,20)", {11, 22, 3}},
        {"VEC(1,2,3)+5", {6, 2, 3}},  // a scalar changes the first component only
        {"VEC(1,2,3)-5", {-4, 2, 3}},
        {"2*VEC(1,2,3)", {2, 4, 6}},
        {"VEC(1,2,3)*2", {2, 4, 6}},
        {"VEC(1,2,3)/2", {0.5, 1, 1.5}},
        {"-VEC(1,2,3)", {-1, -2, -3}},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        EXPECT_EQ(values(l.get(), 0.0), c.expected) << c.text;
    }
    law_use vv(parse("VEC(1,2,3)*VEC(1,2,3)"));
    ASSERT_NE(vv.get(), nullptr);
    // The product of two vectors parses and fails only when evaluated, whereas a vector divisor is
    // already refused by the parser.
    EXPECT_EQ(trapped([&] { values(vv.get(), 0.0); }), LAW_TIMES);
    EXPECT_EQ(trapped([] { parse("X/VEC(1,2,3)"); }), LAW_DIVISION);
    law_use bad(parse("VEC(1,2)^2"));
    EXPECT_EQ(trapped([&] { bad->eval(0.0); }), LAW_EVALS);
}

TEST_F(LawTest, QuotientAndPowerGuards) {
    law_use inv(parse("1/X"));
    EXPECT_DOUBLE_EQ(inv->eval(0.0), 1e15);
    // Negative zero counts as positive here, while -1e-20 keeps its sign and gives 1/-1e-15 =
    // -1e15.
    EXPECT_DOUBLE_EQ(inv->eval(-0.0), 1e15);
    EXPECT_DOUBLE_EQ(inv->eval(-1e-20), -1e15);
    EXPECT_EQ(inv->eval(4.0), 0.25);
    // A NaN divisor comes back as the negative limit, so the quotient stays finite for a finite
    // dividend.
    EXPECT_EQ(law_guard_divisor(nan("")), -1e-15);
    law_use neg(parse("X^(-1)"));
    EXPECT_DOUBLE_EQ(neg->eval(0.0), 1e15);
    law_use sq(parse("X^2"));
    EXPECT_EQ(sq->eval(0.0), 0.0);
    EXPECT_EQ(sq->take_dim(), 1);
    law_use c(parse("2^3"));
    // Both operands are constants, yet the power still reports one input.
    EXPECT_EQ(c->take_dim(), 1);
}

// The slopes are worked by hand: X/(X+1) has slope 1/(X+1)^2, 0.25 at X = 1, and (X^2) O (3*X) is
// 9*X^2 with slope 18 at X = 1.
TEST_F(LawTest, ArithmeticDerivatives) {
    struct {
        char const *text;
        double x;
        double slope;
    } const cases[] = {
        {"X^3", 2.0, 12.0},
        {"2^X", 2.0, 4.0 * log(2.0)},
        {"X^X", 2.0, 4.0 * (1.0 + log(2.0))},
        {"X*X*X", 2.0, 12.0},
        {"X/(X+1)", 1.0, 0.25},
        {"3-X*2", 5.0, -2.0},
        {"-(X^2)", 3.0, -6.0},
        {"(X^2) O (3*X)", 1.0, 18.0},
        {"(X*Y) O VEC(2*X,3*X)", 2.0, 24.0},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        law_use d(l->derivative(0));
        EXPECT_NEAR(d->eval(c.x), c.slope, 1e-12) << c.text;
        // A second method: central differences of the law itself.
        double const h = 1e-5;
        EXPECT_NEAR(d->eval(c.x), (l->eval(c.x + h) - l->eval(c.x - h)) / (2 * h), 1e-6) << c.text;
    }
    law_use cube(parse("X^3"));
    law_use dc(cube->derivative(0));
    // A constant exponent must use the power rule, with no logarithm of the base in the result; a
    // constant base, as in 2^X, does need LN(2).
    EXPECT_EQ(text_of(dc.get()).find("LN"), std::string::npos);
    law_use pow2(parse("2^X"));
    law_use dp(pow2->derivative(0));
    EXPECT_NE(text_of(dp.get()).find("LN(2)"), std::string::npos);
}

TEST_F(LawTest, CompositionWithAVectorInside) {
    law_use l(parse("(X*Y) O VEC(2*X,3*X)"));
    // The outer law reads two inputs, but the composition counts only those of the vector inside,
    // which reads X alone.
    EXPECT_EQ(l->take_dim(), 1);
    for (double x : {-1.0, 0.5, 3.0})
        EXPECT_DOUBLE_EQ(l->eval(x), 6 * x * x);
    law_use d(l->derivative(0));
    // The chain rule gives one summand per inner component. For X*Y with 2*X and 3*X inside, that
    // is 3x*2 + 2x*3 = 12x.
    EXPECT_TRUE(d->isa(plus_law::id()));
    std::string const t = text_of(d.get());
    EXPECT_NE(t.find("TERM("), std::string::npos);
    // Searches from one character past the first match, so it succeeds only if a second TERM is
    // present.
    EXPECT_NE(t.find("TERM(", t.find("TERM(") + 1), std::string::npos);
    for (double x : {-1.0, 0.5, 3.0})
        EXPECT_DOUBLE_EQ(d->eval(x), 12 * x);
    // A scalar inside: (A'_0 O B) * B'.
    law_use s(parse("SIN(X) O (2*X)"));
    law_use ds(s->derivative(0));
    EXPECT_TRUE(ds->isa(times_law::id()));
    EXPECT_DOUBLE_EQ(ds->eval(0.3), 2 * cos(0.6));
}

TEST_F(LawTest, NegationPrintsParenthesesOnlyAroundBinaryLaws) {
    law_use x(parse("X"));
    law_use n1(new negate_law(x.get()));
    EXPECT_EQ(text_of(n1.get()), "-X");
    law_use sum(parse("X+1"));
    law_use n2(new negate_law(sum.get()));
    EXPECT_EQ(text_of(n2.get()), "-(X+1)");
    law_use sq(parse("X^2"));
    EXPECT_EQ(text_of(sq.get(), 2), "X^2");
    // The symbol for form 2 is "**", although the whole law prints with "^" in that same form; the
    // two are checked separately.
    EXPECT_STREQ(static_cast<exponent_law *>(sq.get())->symbol(2), "**");
    law_use comp(parse("X O Y"));
    EXPECT_EQ(text_of(comp.get(), 2), "(X)@(Y)");
}

TEST_F(LawTest, ClassNamesAndShapes) {
    struct {
        char const *text;
        char const *name;
        int precedence;
    } const cases[] = {
        {"X+Y", "plus_law", 5},       {"X-Y", "minus_law", 5},       {"X*Y", "times_law", 6},
        {"X/Y", "division_law", 6},   {"X^Y", "exponent_law", 7},    {"XOY", "composite_law", 8},
        {"-X", "negate_law", 8},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        EXPECT_STREQ(l->class_name(), c.name);
        EXPECT_EQ(l->precedence(), c.precedence) << c.name;
        EXPECT_EQ(l->date(), 202);
    }
    law_use p(parse("X+Y")), t(parse("X*Y")), m(parse("X-Y"));
    EXPECT_TRUE(static_cast<binary_law *>(p.get())->associative());
    EXPECT_TRUE(static_cast<binary_law *>(t.get())->commutative());
    EXPECT_FALSE(static_cast<binary_law *>(m.get())->associative());
    // A composition with n inner laws holds a new vector of them.
    law *inner[2] = {new identity_law(0, 'X'), new constant_law(2.0)};
    law_use outer(parse("X*Y"));
    law_use c(new composite_law(outer.get(), inner, 2));
    EXPECT_DOUBLE_EQ(c->eval(3.0), 6.0);
    // Gives back the references that new created. The composition c is still alive at this point
    // and is released at the end of the scope.
    inner[0]->remove();
    inner[1]->remove();
}

TEST_F(LawTest, ArithmeticOfVectorsOfEveryWidth) {
    // Operands of a few outputs and of more than the small arrays hold, against the sums,
    // differences, products and quotients of their components (zero beyond an operand's own).
    auto vec = [](int n, bool first) {
        // For n = 2 this builds "VEC(1*X+1,2*X+1)" for the first kind and "VEC(X*X-1,X*X-2)" for
        // the second.
        std::string t = "VEC(";
        for (int k = 1; k <= n; ++k)
            t += (k > 1 ? "," : "") + (first ? std::to_string(k) + "*X+1" : "X*X-" + std::to_string(k));
        return t + ")";
    };
    // These lambdas repeat the parsed formulas operation by operation, because the results are
    // compared exactly and a different order could round differently.
    auto a = [](int k, double x) { return k * x + 1.0; };
    auto b = [](int k, double x) { return x * x - k; };
    double const x = 0.37;
    // Unequal widths appear in both orders, so either operand can be the one that runs out of
    // components.
    int const widths[][2] = {{1, 1}, {3, 2}, {2, 3}, {8, 8}, {8, 9}, {9, 8}, {12, 3}, {1, 12}};
    for (auto const &w : widths) {
        int const n = w[0] > w[1] ? w[0] : w[1];
        std::string const l = vec(w[0], true), r = vec(w[1], false);
        for (char op : {'+', '-'}) {
            std::string const text = l + op + r;
            law_use sum(parse(text.c_str()));
            ASSERT_NE(sum.get(), nullptr) << text;
            std::vector<double> want(n);
            for (int i = 0; i < n; ++i) {
                // Past its own width an operand counts as 0: with widths 3 and 2, the third
                // component is a(3) alone under either sign.
                double const p = i < w[0] ? a(i + 1, x) : 0.0, q = i < w[1] ? b(i + 1, x) : 0.0;
                want[i] = op == '+' ? p + q : p - q;
            }
            EXPECT_EQ(values(sum.get(), x), want) << text;
        }
        struct {
            std::string text;
            bool quotient;
        } const scaled[] = {{"(X+2)*" + l, false}, {l + "*(X+2)", false}, {l + "/(X+2)", true}};
        for (auto const &c : scaled) {
            law_use f(parse(c.text.c_str()));
            ASSERT_NE(f.get(), nullptr) << c.text;
            std::vector<double> want(w[0]);
            for (int i = 0; i < w[0]; ++i)
                want[i] = c.quotient ? a(i + 1, x) / (x + 2.0) : (x + 2.0) * a(i + 1, x);
            std::string const &text = c.text;
            EXPECT_EQ(values(f.get(), x), want) << text;
        }
    }
}
