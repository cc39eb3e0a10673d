// Comparisons, AND, OR, NOT and SET: exact truth values.

#include <math.h>

#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

// Equality has no tolerance, so X=1 is already false at 1 + 1e-12. NOT treats even 1e-300 as true,
// whereas SET asks for a value above zero: it gives 1 at 1e-300 but 0 at -1.
TEST_F(LawTest, ComparisonValues) {
    struct {
        char const *text;
        double x;
        double value;
    } const cases[] = {
        {"X<1", 0.5, 1.0},      {"X<1", 1.0, 0.0},       {"X<=1", 1.0, 1.0},     {"X>1", 1.0, 0.0},
        {"X>=1", 1.0, 1.0},     {"X=1", 1.0, 1.0},       {"X=1", 1.0 + 1e-12, 0.0},
        {"X!=1", 1.0 + 1e-12, 1.0}, {"X AND 0", 5.0, 0.0}, {"X AND 2", 5.0, 1.0},
        {"(X>0) OR (X<0)", 0.0, 0.0}, {"(X>0) OR (X<0)", -3.0, 1.0}, {"NOT(X)", 0.0, 1.0},
        {"NOT(X)", 1e-300, 0.0}, {"SET(X)", 0.0, 0.0},    {"SET(X)", 1e-300, 1.0}, {"SET(X)", -1.0, 0.0},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        EXPECT_EQ(l->eval(c.x), c.value) << c.text << " at " << c.x;
    }
}

// With a NaN on the left, <, <= and = answer 1 and >, >= and != answer 0. So != stays the opposite
// of =, but both differ from what the C++ operators give.
TEST_F(LawTest, ComparisonsWithANaNOperand) {
    // Outside error handling a NaN can be made; the comparisons test for it before comparing.
    error_end();
    law_use nan_law(new constant_law(nan("")));
    struct {
        char const *key;
        double value;
    } const cases[] = {{"<", 1.0}, {"<=", 1.0}, {"=", 1.0}, {">", 0.0}, {">=", 0.0}, {"!=", 0.0}};
    for (auto const &c : cases) {
        law_use x(parse("X"));
        std::string text = std::string("X") + c.key + "1";
        law_use cmp(parse(text.c_str()));
        // The parsed law supplies the operator and its right operand, the constant 1; make_one
        // then builds the same comparison with the NaN in place of X.
        law *parts[2] = {nan_law.get(), static_cast<binary_law *>(cmp.get())->fright()};
        law_use withnan(static_cast<binary_law *>(cmp.get())->make_one(parts[0], parts[1]));
        EXPECT_EQ(withnan->eval(0.0), c.value) << c.key;
    }
    law_use n(new not_law(nan_law.get()));
    EXPECT_EQ(n->eval(0.0), 1.0);
    law_use s(new set_law(nan_law.get()));
    EXPECT_EQ(s->eval(0.0), 0.0);
    // TearDown calls error_end, so the error handling that SetUp began has to be in force again
    // before the test ends.
    error_begin();
}

TEST_F(LawTest, LogicTextsAndProtocol) {
    law_use ne(parse("X!=Y"));
    EXPECT_EQ(text_of(ne.get()), "X!=Y");
    EXPECT_EQ(text_of(ne.get(), 2), "X<>Y");
    law_use s(parse("SET(X)"));
    EXPECT_EQ(text_of(s.get(), 2), "no_maple(X)");
    law_use n(parse("NOT(X)"));
    EXPECT_EQ(text_of(n.get()), "NOT(X)");
    EXPECT_EQ(text_of(n.get(), 2), "not(X)");
    law_use a(parse("X AND Y"));
    EXPECT_EQ(text_of(a.get()), "XANDY");
    struct {
        char const *text;
        int precedence;
        int date;
    } const cases[] = {{"X<Y", 4, 301}, {"X>Y", 4, 301}, {"X<=Y", 4, 301}, {"X>=Y", 4, 301}, {"X=Y", 4, 301},
                       {"X!=Y", 4, 301}, {"XANDY", 2, 301}, {"XORY", 1, 301}, {"NOT(X)", 3, 301},
                       {"SET(X)", 8, 202}};
    // Binding grows tighter from OR (1) through AND (2), NOT (3) and the comparisons (4) to SET
    // (8).
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        EXPECT_EQ(l->precedence(), c.precedence) << c.text;
        EXPECT_EQ(l->date(), c.date) << c.text;
    }
    // SET jumps at zero, yet its derivative is the constant 0 rather than an error; a comparison
    // raises LAW_DERIV instead.
    law_use ds(s->derivative(0));
    EXPECT_TRUE(ds->isa(constant_law::id()));
    EXPECT_EQ(ds->eval(3.0), 0.0);
    law_use lt(parse("X<1"));
    EXPECT_EQ(trapped([&] { lt->derivative(0); }), LAW_DERIV);
    // An operand with two outputs gets through the parser; the error comes only when the law is
    // evaluated.
    law_use av(parse("VEC(X,1) AND 1"));
    ASSERT_NE(av.get(), nullptr);
    EXPECT_EQ(trapped([&] { av->eval(1.0); }), LAW_EVALS);
}
