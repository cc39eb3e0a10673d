// Reading law text: round trips, the grammar by value, failures and unsafe text.

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/law_list.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

// Each text is read, printed with string(1) and read once more. The table fixes some less obvious
// readings: blank text is the constant 0, a number directly before a name is a product, and there
// is no exponent notation, so 1E5 is 1 times the input E5. LOG without a base gets 10, and D
// without a count gets 1.
TEST_F(LawTest, ParsedTextPrintsBackInFormOne) {
    struct {
        char const *in;
        char const *out;
    } const cases[] = {
        {"x^2 + 1", "X^2+1"},
        {"X^2+1", "X^2+1"},
        {"2x", "2*X"},
        {"X-Y-Z", "(X-Y)-Z"},
        {"X-(Y-Z)", "X-(Y-Z)"},
        {"(X+1)*Y", "(X+1)*Y"},
        {"X*Y+1", "X*Y+1"},
        {"X+Y+Z", "X+Y+Z"},
        {"X3", "X3"},
        {"((X+Y))", "X+Y"},
        {"(X)", "X"},
        {"", "0"},
        {"   ", "0"},
        {"-X", "-X"},
        {"-(X+1)", "-(X+1)"},
        {"-SIN(X)", "-SIN(X)"},
        {"2^3^2", "(2^3)^2"},
        {"3sin(x)", "3*SIN(X)"},
        {"X2Y", "X2*Y"},
        {"1E5", "1*E5"},
        {"LOG(X)", "LOG(X,10)"},
        {"D(X^3,X)", "D(X^3,X,1)"},
        {"X!=Y", "X!=Y"},
        {"X<=1 AND X>=0", "X<=1ANDX>=0"},
        {"PI", "PI"},
        {"E", "E"},
        {"E1", "E1"},
        {"2.5", "2.5"},
        {"0.125", "0.125"},
        {"VEC(X,Y,1)", "VEC(X,Y,1)"},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.in));
        ASSERT_NE(l.get(), nullptr) << c.in;
        EXPECT_EQ(text_of(l.get()), c.out) << c.in;
        // What prints reads back as the same law.
        law_use again(parse(text_of(l.get()).c_str()));
        // An assertion rather than an expectation, because the next line dereferences both laws.
        ASSERT_NE(again.get(), nullptr) << c.out;
        // The laws themselves are compared, not their texts, so a printed form that lost a needed
        // parenthesis would show up here even if it looked plausible.
        EXPECT_TRUE(*again.get() == *l.get()) << c.out;
    }
    // One check after the loop covers the whole table, since any message printed for a row would
    // still be in the text collected here.
    EXPECT_EQ(printed, "");
}

// Precedence is pinned by values that the wrong grouping would change. For -X^2 at 3 the reading
// is (-3)^2 = 9, not -9, and 2^3^2 is 8^2 = 64, not 2^9 = 512. O composes with the right law
// applied first: (X+1) O (2*X) at 3 gives 2*3 = 6, then 6+1 = 7.
TEST_F(LawTest, GrammarByValue) {
    struct {
        char const *text;
        double x;
        double value;
    } const cases[] = {
        {"2^3^2", 0.0, 64.0},        // powers associate to the left
        {"-X^2", 3.0, 9.0},          // negation binds tighter than the power
        {"-X+1", 3.0, -2.0},
        {"X-1-1", 5.0, 3.0},
        {"8/2/2", 0.0, 2.0},
        {"2*X+3*X^2", 2.0, 16.0},
        {"T", 7.0, 7.0},
        {"U", 7.0, 7.0},
        {"X", 7.0, 7.0},
        {"TANH(X)", 1.0, tanh(1.0)},
        {"TAN(X)", 1.0, tan(1.0)},
        {"SINH(X)", 1.0, sinh(1.0)},
        {"ARCSINH(X)", 1.0, log(1.0 + sqrt(2.0))},
        {"E1", 5.0, 5.0},
        {"E", 0.0, 2.718281828459045},
        {"EXP(X)", 1.0, exp(1.0)},
        {"2E", 0.0, 2.0 * 2.718281828459045},
        {"X O X^2", 3.0, 9.0},
        {"(X+1) O (2*X)", 3.0, 7.0},
        {"X<1 OR X>2", 3.0, 1.0},
        {"X>1 AND X<2", 3.0, 0.0},
        {"NOT(X)", 0.0, 1.0},
        {"D2", 4.0, 0.0},  // a variable of input 1, zero when only input 0 is given
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        // The comparison allows a few units in the last place, because rows such as ARCSINH(X) are
        // checked against a different formula, whose rounding may differ.
        EXPECT_DOUBLE_EQ(l->eval(c.x), c.value) << c.text;
    }
    // E alone is the constant, but E followed by digits is an input. The class is checked as well
    // as the value, so that the two readings cannot be confused.
    law_use e1(parse("E1"));
    EXPECT_TRUE(e1->isa(identity_law::id()));
    law_use e(parse("E"));
    EXPECT_TRUE(e->isa(e_law::id()));
    law_use d2(parse("D2"));
    ASSERT_TRUE(d2->isa(identity_law::id()));
    // The index counts from 0 while the digits in the text count from 1, so D2 has index 1. The
    // cast relies on the class assertion just above.
    EXPECT_EQ(static_cast<identity_law *>(d2.get())->index(), 1);
    EXPECT_EQ(text_of(d2.get()), "D2");
    law_use pi(parse("PI"));
    // PI is a decimal rounded to fourteen significant digits, about 7e-15 above the nearest double
    // to pi. Both comparisons are exact, so a more precise constant would fail the test.
    EXPECT_EQ(pi->eval(0.0), 3.1415926535898);
    EXPECT_NE(pi->eval(0.0), 3.141592653589793);
}

TEST_F(LawTest, InputsOfLettersAndDigits) {
    law_use x3(parse("X3"));
    ASSERT_TRUE(x3->isa(identity_law::id()));
    EXPECT_EQ(static_cast<identity_law *>(x3.get())->index(), 2);
    // The dimension is the highest input index plus one, not the number of inputs used: X3 alone
    // needs 3, and Y^2 further down needs 2.
    EXPECT_EQ(x3->take_dim(), 3);
    double in[3] = {1.0, 2.0, 3.0};
    // The array has to hold as many values as the dimension says. X3 picks the last of the three,
    // 3.0.
    EXPECT_EQ(x3->evaluateS(in), 3.0);
    law_use a999(parse("A999"));
    EXPECT_EQ(a999->take_dim(), 999);
    // Fewer inputs than a law reads: the rest are zero.
    law_use sum(parse("X+Y"));
    EXPECT_EQ(sum->eval(1.0), 1.0);
    law_use sq(parse("Y^2"));
    EXPECT_EQ(sq->take_dim(), 2);
    // The single value goes to input 0, which Y^2 does not read. Y is therefore 0 and the result
    // is 0, not 25.
    EXPECT_EQ(sq->eval(5.0), 0.0);
}

// The message quotes the text from the place where reading stopped, in upper case: X$1 reports $1,
// and X+$ reports only $. Percent signs must come out literally, which the rows with %n and %s
// would reveal if the text were used as a printf format. LAW without a number counts as LAW1.
TEST_F(LawTest, UnreadableTextPrintsAndReturnsNull) {
    struct {
        char const *text;
        char const *message;
    } const cases[] = {
        {"+X", "Error bad syntax at +X\n"},
        {"X$1", "Error bad syntax at $1\n"},
        {"X+$", "Error bad syntax at $\n"},
        {"X0", "Error bad syntax at X0\n"},
        {"X123456789012", "Error bad syntax at X123456789012\n"},
        {"A1234", "Error bad syntax at A1234\n"},
        {".", "Error bad syntax at .\n"},
        {"1.2.3", "Error bad syntax at 1.2.3\n"},
        {"X%n%s", "Error bad syntax at %N%S\n"},
        {"X+%s%s%s%s", "Error bad syntax at %S%S%S%S\n"},
        {"LAW2", "Error law 2 was not given\n"},
        {"LAW0", "Error law 0 was not given\n"},
        {"LAW", "Error law 1 was not given\n"},
        {"LAW1234", "Error bad syntax at LAW1234\n"},
        {"EDGE1", "Error bad syntax at EDGE1\n"},
        {"TRANS1", "Error bad syntax at TRANS1\n"},
        {"MAX", "Error bad syntax at MAX\n"},
        {"MAX()", "Error bad syntax at MAX()\n"},
        {"VEC(X,1", "Error bad syntax at VEC(X,1\n"},
        {"Q", "Error bad syntax at Q\n"},
    };
    for (auto const &c : cases) {
        // Messages accumulate, so the text is emptied for each row before the exact comparison
        // below.
        printed.clear();
        law *l = nullptr;
        // A result of 0 means that no error was raised: plain parsing reports bad syntax by a
        // message and a null law, unlike the checked variant tested further down.
        EXPECT_EQ(trapped([&] { l = parse(c.text); }), 0) << c.text;
        EXPECT_EQ(l, nullptr) << c.text;
        EXPECT_EQ(printed, c.message) << c.text;
    }
}

// These texts differ from both neighbouring cases: an empty text reads as 0 and other bad syntax
// prints a message, but parentheses with nothing in them give null silently.
TEST_F(LawTest, TextOfParenthesesOnlyIsNullWithoutMessage) {
    for (char const *text : {"()", "(())", ")("}) {
        EXPECT_EQ(parse(text), nullptr) << text;
    }
    EXPECT_EQ(printed, "");
}

TEST_F(LawTest, DeepNestingIsUnreadable) {
    std::string deep(10000, '(');
    deep += "X";
    deep += std::string(10000, ')');
    law *l = nullptr;
    EXPECT_EQ(trapped([&] { l = parse(deep.c_str()); }), 0);
    EXPECT_EQ(l, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // without spelling out the long quoted remainder.
    EXPECT_EQ(printed.rfind("Error bad syntax at ", 0), 0u);
    // Within the limit the same text reads.
    printed.clear();
    // Exactly the limit is used, which fixes it as inclusive: this many open parentheses must
    // still be accepted.
    std::string fine(law_text_max_nesting, '(');
    fine += "X+1";
    fine += std::string(law_text_max_nesting, ')');
    law_use ok(parse(fine.c_str()));
    ASSERT_NE(ok.get(), nullptr);
    EXPECT_EQ(ok->eval(2.0), 3.0);
    EXPECT_EQ(printed, "");
}

TEST_F(LawTest, LawAndDataReferencesNameTheItemsGiven) {
    law_use inner(parse("X^2"));
    law_data *items[2] = {new transform_law_data(nullptr), new law_law_data(inner.get())};
    // References count from 1, so LAW2 is items[1], the law X^2. At 3 the sum is 9 + 1 = 10.
    law_use l(str_to_law("LAW2+1", items, 2));
    ASSERT_NE(l.get(), nullptr);
    EXPECT_EQ(l->eval(3.0), 10.0);
    // The array still holds two items, but the count passed is 1. The count alone decides what a
    // reference may reach.
    EXPECT_EQ(str_to_law("LAW2", items, 1), nullptr);
    EXPECT_EQ(printed, "Error law 2 was not given\n");
    printed.clear();
    // LAW1 names a transform item, which holds no law.
    EXPECT_EQ(str_to_law("LAW1", items, 2), nullptr);
    EXPECT_EQ(printed, "Error law 1 was not given\n");
    printed.clear();
    // Data references outside 1..count are unreadable; TRANS2 with one item too.
    EXPECT_EQ(str_to_law("TRANS2", items, 1), nullptr);
    EXPECT_EQ(printed, "Error bad syntax at TRANS2\n");
    printed.clear();
    EXPECT_EQ(str_to_law("TRANS0", items, 2), nullptr);
    EXPECT_EQ(printed, "Error bad syntax at TRANS0\n");
    printed.clear();
    // A bare reference to an item given is no law.
    EXPECT_EQ(str_to_law("TRANS1", items, 2), nullptr);
    EXPECT_EQ(printed, "");
    // The items were created with new and no law_use holds them, so the test gives up its own
    // references here.
    items[0]->remove();
    items[1]->remove();
}

TEST_F(LawTest, CheckedParseRaisesBadSyntax) {
    EXPECT_EQ(trapped([] { checked_str_to_law("+X", nullptr, 0); }), LAW_SYNTAX);
    // The start value differs from the expected 2, so a body that stopped before the evaluation
    // could not pass unnoticed.
    int got = -1;
    EXPECT_EQ(trapped([&] {
                  law_use l(checked_str_to_law("X+1", nullptr, 0));
                  got = (int)l->eval(1.0);
              }),
              0);
    EXPECT_EQ(got, 2);
}

// Text that is grammatical can still fail when its law is built. Such errors reach the caller as
// raised codes and are not turned into a null law with a message. D refuses a second argument that
// is not a variable, and a negative count.
TEST_F(LawTest, ErrorsOfBuildingPassThrough) {
    EXPECT_EQ(trapped([] { parse("X/VEC(1,2,3)"); }), LAW_DIVISION);
    EXPECT_EQ(trapped([] { parse("DOT(X,Y,Z)"); }), LAW_DOT_NUM);
    EXPECT_EQ(trapped([] { parse("LOG(X,Y)"); }), LAW_BASE_C);
    EXPECT_EQ(trapped([] { parse("D(X,1)"); }), LAW_SYNTAX);
    EXPECT_EQ(trapped([] { parse("D(X,X,-1)"); }), LAW_SYNTAX);
}

TEST_F(LawTest, MalformedTextsNeitherCrashNorLeak) {
    // Each is read or refused; the sanitizer build checks that none reaches memory it does
    // not own, the fixture that no law is left behind.
    char const *texts[] = {
        "(", ")", "((", "))", ",", ",,", "(,)", "X,", ",X", "X)", "(X", "X+", "+", "-", "--X", "X--",
        "X*", "*X", "^", "X^", "SIN", "SIN(", "SIN)", "SIN()", "SIN(X", "SIN(X))", "MAX(,)",
        "MAX(X,)", "VEC((", "VEC(()", "TERM(VEC(X,Y),", "D(", "D()", "D(X)", "LOG()", "LOG(,)",
        "X)+(Y", "(X)+(Y", "X)(Y", "1.", ".1", "..", "1..", "X.", "X..Y", "E1E", "2O3", "2OR3",
        "2AND", "AND", "OR", "NOT", "NOT(", "X<", "<X", "X<=", "X!", "!", "=", "LAW(", "LAW1(",
        "EDGE", "EDGE(", "TRANS", "TRANS(", "\xff\xfe", "X\x80", "XYZ", "99999999999999999999999",
        "1.7976931348623157e308", "0000000000000000000000000001",
        "1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
        "1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
        "1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
        "1111111111111111111111111111111111111111111111111111111111111111111111111111111111",
    };
    for (char const *t : texts) {
        int const err = trapped([&] {
            law_use l(parse(t));
            // Refused text gives null, which is acceptable here. A law that was read is also
            // printed, so the printing code runs on these odd trees too, and the caller frees the
            // returned array.
            if (l.get())
                delete[] l->string(1);
        });
        // Errors that the laws raise while the tree is built are the law module's own.
        EXPECT_TRUE(err == 0 || strcmp(find_err_module(err), "kernel/kernutil/law") == 0)
            << t << " " << err;
    }
}

TEST_F(LawTest, PrototypesRegisteredInOrder) {
    // Newest first: the head is the class registered last.
    char const *const order[] = {
        "pi_law", "e_law", "derivative_law", "max_law", "matrix_law", "min_law", "vector_law",
        "term_law", "domain_law", "dot_law", "cross_law", "log_law", "twist_path_law",
        "surfvec_law", "step_law", "min_rotation_law", "plus_law", "minus_law",
        "times_law", "division_law", "exponent_law", "composite_law", "less_than_law",
        "greater_than_law", "less_than_or_equal_law", "greater_than_or_equal_law", "equal_law",
        "not_equal_law", "and_law", "not_law", "or_law", "set_law", "negate_law",
        "natural_log_law", "exp_law", "sin_law", "cos_law", "tan_law", "cot_law", "sec_law",
        "csc_law", "arcsin_law", "arccos_law", "arctan_law", "arccot_law", "arcsec_law",
        "arccsc_law", "sinh_law", "cosh_law", "tanh_law", "coth_law", "sech_law", "csch_law",
        "arcsinh_law", "arccosh_law", "arctanh_law", "arccoth_law", "arcsech_law", "arccsch_law",
        "abs_law", "sqrt_law", "norm_law", "frenet_law", "surfnorm_law", "curvature_law",
        "intersect_law", "distance_law", "curve_law", "surface_law", "wire_law", "map_law",
        "dcurve_law", "dwire_law", "dsurface_law", "transform_law", "rotate_law", "surfperp_law",
    };
    std::vector<std::string> registered;
    // The walk starts at the newest entry, and inserting at the front reverses it. The vector
    // therefore runs from the oldest registration, pi_law, to the newest, surfperp_law, matching
    // the table.
    for (law_list *l = law_list_head(); l; l = l->next)
        registered.insert(registered.begin(), l->prototype->class_name());
    // The sizes must agree before the loop, which indexes the table by the length of the
    // registered list and could otherwise run past its end.
    ASSERT_EQ(registered.size(), sizeof order / sizeof order[0]);
    for (size_t i = 0; i < registered.size(); ++i)
        EXPECT_EQ(registered[i], order[i]) << i;
    // Newest first: curve, surface, wire, then the transform at the head.
    std::vector<std::string> data;
    // This list is appended to without reversing, so the expected names below stand newest first,
    // unlike the table of classes.
    for (law_data_list *d = law_data_list_head(); d; d = d->next)
        data.push_back(d->item->symbol(1));
    EXPECT_EQ(data, (std::vector<std::string>{"TRANS", "WIRE", "SURF", "EDGE"}));
}

// The same character has two meanings, chosen by position: after an operator or at the start it
// negates, after a complete operand it subtracts. Two in a row negate twice, so --X at 4 is 4.
TEST_F(LawTest, MinusIsNegationWhereAnOperandIsExpected) {
    law_use a(parse("X*-Y"));
    ASSERT_TRUE(a->isa(times_law::id()));
    EXPECT_TRUE(static_cast<binary_law *>(a.get())->fright()->isa(negate_law::id()));
    law_use b(parse("X-Y"));
    EXPECT_TRUE(b->isa(minus_law::id()));
    law_use c(parse("--X"));
    EXPECT_EQ(c->eval(4.0), 4.0);
}

TEST_F(LawTest, NumbersUpToTheLargestDouble) {
    law_use big(new constant_law(1.7976931348623157e308));
    std::string const text = text_of(big.get());
    // The largest double is printed in full, without an exponent: 309 digits and no decimal point.
    EXPECT_EQ(text.size(), 309u);
    law_use back(parse(text.c_str()));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->eval(0.0), 1.7976931348623157e308);
    // A 2 followed by 308 zeros also has 309 digits, but 2e308 exceeds the largest double. It is
    // refused as bad syntax instead of becoming infinity.
    std::string const over = "2" + std::string(308, '0');
    EXPECT_EQ(parse(over.c_str()), nullptr);
    EXPECT_EQ(printed, "Error bad syntax at " + over + "\n");
    // Printed constants read back to the fourteen decimals they print.
    for (double v : {0.1, -3.25, 123456.789, 1e-9, 7.0 / 3.0}) {
        law_use c(new constant_law(v));
        law_use r(parse(text_of(c.get()).c_str()));
        // For 123456.789 neighbouring doubles lie about 1.5e-11 apart, so this tolerance demands
        // the identical value there. It leaves room only for small values such as 7/3, whose
        // digits are cut off.
        EXPECT_NEAR(r->eval(0.0), v, 1e-14) << v;
    }
}

TEST_F(LawTest, LongChainsReadUpToTheNestingLimit) {
    std::string chain = "X";
    // Counting starts at 1 because the chain already holds one X. It ends with as many terms as
    // the limit, so at 2 the sum is twice the limit.
    for (int i = 1; i < law_text_max_nesting; ++i)
        chain += "+X";
    law_use sum(parse(chain.c_str()));
    ASSERT_NE(sum.get(), nullptr);
    EXPECT_EQ(sum->eval(2.0), 2.0 * law_text_max_nesting);
    // Far longer: refused with the message, neither exhausting the stack nor the memory.
    std::string longer = chain;
    // This doubles the number of terms. The text has no parentheses at all, so the limit must also
    // count the operators of a chain.
    for (int i = 0; i < law_text_max_nesting; ++i)
        longer += "+X";
    EXPECT_EQ(parse(longer.c_str()), nullptr);
    EXPECT_EQ(printed.rfind("Error bad syntax at ", 0), 0u);
}
