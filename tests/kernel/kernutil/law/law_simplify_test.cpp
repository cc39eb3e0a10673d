// The simplifier: rule results, settling, tracing, expansion, and the seams it closes.

#include <math.h>
#include <string.h>

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_simplify.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;

namespace {

// law_simplify's answer with a use of its own: the argument itself comes back without one.
law *simplified_use(law *l, int expand, int trace) {
    // A changed law arrives with a use for the caller, an unchanged one does not. Adding one in
    // the second case lets callers put either answer in a law_use; without it the argument would
    // be released twice.
    law *s = law_simplify(l, expand, trace);
    if (s == l)
        s->add();
    return s;
}

// The simplified text of a parsed law (expand flag as given).
std::string simplified(char const *text, int expand = 0) {
    law_use l(parse(text));
    law_use s(simplified_use(l.get(), expand, 0));
    return text_of(s.get());
}

// Values of two laws of up to three inputs agree at a spread of points.
void expect_same_values(law *a, law *b) {
    // The points avoid zero denominators in the laws tested, such as Y = 0 or X = -1, and mix
    // signs so that a rule valid only for positive values is caught. The fourth column serves laws
    // that use X4.
    double const pts[][4] = {{0.3, 1.7, -0.4, 0.9}, {1.25, -0.6, 2.2, -1.1}, {-1.9, 0.45, 0.8, 2.4}, {2.6, 3.1, -1.3, 0.35}};
    int const n = a->rdim();
    // Sizes may differ only when one side is a single number, since the simplifier turns
    // VEC(0,0,0) into 0 and VEC(X) into X.
    ASSERT_EQ(b->rdim() == n || b->rdim() == 1 || n == 1, true);
    for (auto const &p : pts) {
        double in[4] = {p[0], p[1], p[2], p[3]};
        // The zero fill matters: a vector law simplified to the number 0 writes only vb[0], and
        // the other entries must still compare as 0.
        double va[8] = {0}, vb[8] = {0};
        a->evaluate(in, va);
        b->evaluate(in, vb);
        // The margin grows with the value: 1e-9 near 0, about 1e-6 for a value of 1000.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(va[i], vb[i], 1e-9 * (1.0 + fabs(va[i]))) << text_of(a) << " vs " << text_of(b);
    }
}

int list_length(int list) {
    int n = 0;
    for (SRule *r = simplify_rule_lists[list]; r; r = r->next)
        ++n;
    return n;
}

}  // namespace

TEST_F(LawTest, SimplifierRuleTable) {
    // Results are compared as text, which fixes operand order too: constants go first in sums and
    // products, as in 1+6*X for 2*(3*X)+1. (X^2)^0.5 has to stay, because for X = -2 it is 2 and
    // not X.
    struct {
        char const *in;
        char const *out;
    } const cases[] = {
        {"X*0", "0"},
        {"2*3*X", "6*X"},
        {"SIN(-X)", "-SIN(X)"},
        {"COS(-X)", "COS(X)"},
        {"VEC(X)", "X"},
        {"TERM(VEC(X,Y,Z),2)", "Y"},
        {"VEC(0,0,0)", "0"},
        {"X^0", "1"},
        {"X^1", "X"},
        {"--X", "X"},
        {"0+X", "X"},
        {"X-X", "0"},
        {"X+X", "2*X"},
        {"X*X", "X^2"},
        {"SQRT(X)", "X^0.5"},
        {"2^3", "8"},
        {"COS(X)^2+SIN(X)^2", "1"},
        {"DOT(VEC(1,2,3),VEC(X,Y,Z))", "X+2*Y+3*Z"},
        {"CROSS(VEC(1,0,0),VEC(0,1,0))", "VEC(0,0,1)"},
        {"(2*X+1) O (3*X)", "1+6*X"},
        {"5 O SIN(X)", "5"},
        {"(X^2)^3", "X^6"},
        {"DOT(0,VEC(X,Y))", "0"},
        {"DOT(VEC(X),VEC(Y))", "X*Y"},
        // An index outside the vector leaves the term alone.
        {"TERM(VEC(X,Y),3)", "TERM(VEC(X,Y),3)"},
        {"(X^2)^0.5", "(X^2)^0.5"},
        {"SIN(X)^2*Y+COS(X)^2*Y", "Y"},
    };
    for (auto const &c : cases)
        EXPECT_EQ(simplified(c.in), c.out) << c.in;
}

TEST_F(LawTest, SimplifiedLawsKeepTheirValues) {
    // Checked by value, as the exact form may change with the rules. The points with negative X or
    // Y matter for (X^2)^0.5*(-2*Y)^3, where dropping the square root or losing the sign would
    // show.
    char const *const laws[] = {"(X+1)*(X-1)/(X+1)", "X/Y+Z/X", "(2*X)^3*Y", "-(X-Y)*-(Y+2)",
                                "SIN(-X)*COS(-Y)+X*X*X", "3*X+4*X-X*2", "(X^2)^0.5*(-2*Y)^3",
                                "VEC(X,Y)+VEC(1,2,3)", "2*VEC(X,Y,Z)", "DOT(VEC(X,Y),VEC(Y,X,Z))",
                                "(X*Y)^2/(Y^3)", "EXP(2)*X+LN(3)", "(-2*X)^3+1"};
    for (char const *t : laws) {
        for (int expand = 0; expand <= 1; ++expand) {
            law_use l(parse(t));
            law_use s(simplified_use(l.get(), expand, 0));
            expect_same_values(l.get(), s.get());
        }
    }
}

TEST_F(LawTest, ConstantFactorsAndTerms) {
    // Within 1e-14 of 1 a factor goes; 1e-13 away it stays. A term goes only when exactly 0.
    law_use x(new identity_law(0, 'X'));
    struct {
        double c;
        bool times;
        bool stays;
    } const cases[] = {{1.0 + 5e-15, true, false}, {1.0 + 1e-13, true, true}, {0.0, false, false}, {1e-300, false, true}};
    for (auto const &c : cases) {
        law_use k(new constant_law(c.c));
        // The cast gives both branches of the conditional the common type law *; two unrelated
        // derived pointers would not compile.
        law_use l(c.times ? static_cast<law *>(new times_law(k.get(), x.get())) : new plus_law(k.get(), x.get()));
        law_use s(simplified_use(l.get(), 0, 0));
        // The answer is the bare X exactly when the constant was dropped.
        EXPECT_EQ(s->isa(identity_law::id()), !c.stays) << c.c << " " << text_of(s.get());
    }
}

TEST_F(LawTest, FirstPassOfAProductOfConstants) {
    // The folded constant goes after the other operands; the next pass moves it first.
    law_use l(parse("2*3*X"));
    std::string trace;
    printed.clear();
    // Only the trace shows the step in between: (2*3)*X folds to X*6 and then becomes 6*X, while
    // the final text would be the same if the first pass had placed the 6 in front.
    law_use s(simplified_use(l.get(), 0, 1));
    EXPECT_NE(printed.find("C op C = C"), std::string::npos);
    EXPECT_NE(printed.find("-> X*6 "), std::string::npos) << printed;
    EXPECT_NE(printed.find("-> 6*X "), std::string::npos) << printed;
    EXPECT_EQ(text_of(s.get()), "6*X");
}

// For a whole exponent the sign can be pulled out: (-2*X)^3 = -(8*X^3). For 0.5 it can't, since
// (-2)^0.5 is not real although the whole power is defined for negative X: at X = -2 it is 4^0.5 =
// 2.
TEST_F(LawTest, PowersOfProductsWithNegativeConstants) {
    law_use cube(parse("(-2*X)^3"));
    law_use s(simplified_use(cube.get(), 0, 0));
    EXPECT_EQ(text_of(s.get()), "-(8*X^3)");
    law_use root(parse("(-2*X)^0.5"));
    law_use r(simplified_use(root.get(), 0, 0));
    EXPECT_TRUE(r->isa(exponent_law::id())) << text_of(r.get());
    // The power of the negated product, not a product of powers.
    EXPECT_TRUE(static_cast<binary_law *>(r.get())->fleft()->isa(negate_law::id()));
    EXPECT_NEAR(r->eval(-2.0), 2.0, 1e-15);
}

TEST_F(LawTest, UnchangedLawComesBackItself) {
    law_use l(parse("SIN(X)+X^2"));
    int const uses = l->use_count();
    // The count of live laws must come out the same, so every trial law built by a rule that led
    // nowhere has been released.
    int const laws = law::how_many_laws;
    // A plain pointer on purpose: the argument comes back without an added use, and a law_use here
    // would give up the one that l holds.
    law *s = law_simplify(l.get(), 1, 0);
    EXPECT_EQ(s, l.get());
    EXPECT_EQ(l->use_count(), uses);
    EXPECT_EQ(law::how_many_laws, laws);
}

TEST_F(LawTest, TraceLinesOfAppliedRules) {
    law_use l(parse("X*0"));
    printed.clear();
    law_use s(simplified_use(l.get(), 0, 1));
    // The swap comes first, so the rule for 0*A needs to look for the constant on the left only.
    // Each applied rule writes its own text, then the law before and after it.
    EXPECT_EQ(printed,
              "\nSimplify X*0\n"
              "A op C = C op A      X*0 -> 0*X \n"
              "0*A=0                0*X -> 0 \n"
              "\n0\n\nPost Simplify\n\n");
    // Level 0 is silent.
    printed.clear();
    law_use again(simplified_use(l.get(), 0, 0));
    EXPECT_EQ(printed, "");
}

TEST_F(LawTest, RuleListsInTrialOrder) {
    // Adding or removing a rule changes these counts. They also depend on a test that adds a rule
    // of its own taking it out again.
    EXPECT_EQ(list_length(0), 33);
    EXPECT_EQ(list_length(1), 3);
    EXPECT_EQ(list_length(2), 4);
    EXPECT_STREQ(simplify_rule_lists[0]->text, "sub_simplify");
    EXPECT_STREQ(simplify_rule_lists[0]->next->text, "cos(-A)=cos(A)");
    SRule *last = simplify_rule_lists[0];
    while (last->next)
        last = last->next;
    EXPECT_STREQ(last->text, "C op C = C");
    EXPECT_STREQ(simplify_rule_lists[1]->text, "mA/A = m");
    EXPECT_STREQ(simplify_rule_lists[2]->text, "(-A)/B=-(A/B)");
    // The list has four rules, so three steps reach its last one.
    EXPECT_STREQ(simplify_rule_lists[2]->next->next->next->text, "(-c)*A=-(c*A)");
}

TEST_F(LawTest, ExpansionOnlyWithTheFlag) {
    // X4 plays the fourth variable.
    law_use l(parse("X*Y^(-1)+Z*X4^(-1)"));
    ASSERT_NE(l.get(), nullptr);
    printed.clear();
    law_use plain(simplified_use(l.get(), 0, 1));
    EXPECT_EQ(printed.find("A/B+C/D"), std::string::npos);
    printed.clear();
    law_use expanded(simplified_use(l.get(), 1, 1));
    // Both terms are quotients written as negative powers: X/Y+Z/X4 becomes (X*X4+Z*Y)/(Y*X4).
    EXPECT_NE(printed.find("A/B+C/D=(A*D+C*B)/(B*D) X*Y^-1+Z*X4^-1 -> (X*X4+Z*Y)/(Y*X4) "), std::string::npos)
        << printed;
    expect_same_values(l.get(), expanded.get());
    // Only one term has a denominator here, so the common-denominator rule must leave the sum
    // alone even with the flag set.
    law_use other(parse("X/Y+Z"));
    printed.clear();
    law_use o(simplified_use(other.get(), 1, 1));
    EXPECT_EQ(printed.find("A/B+C/D"), std::string::npos);
    // A quotient of multiples cancels to their ratio.
    law_use ratio(parse("(2*X+4)/(X+2)"));
    // 2*X+4 is 2 times X+2, so the whole quotient reduces to the factor.
    law_use r(simplified_use(ratio.get(), 1, 0));
    EXPECT_EQ(text_of(r.get()), "2");
}

TEST_F(LawTest, NumeratorAndDenominator) {
    struct {
        // A factor with a negative constant power goes below the line with its sign turned: X^(-2)
        // is 1 over X^2. The side with nothing on it is the constant 1, never null.
        char const *law;
        char const *top;
        char const *bottom;
    } const cases[] = {{"X^(-1)*Y", "Y", "X"}, {"X^(-2)", "1", "X^2"}, {"X*Y", "X*Y", "1"}, {"SIN(X)", "SIN(X)", "1"}};
    for (auto const &c : cases) {
        law_use l(parse(c.law));
        // Exponents as the simplifier leaves them: constants, not negations of constants.
        law_use s(simplified_use(l.get(), 0, 0));
        law_use n(numerator(s.get())), d(denominator(s.get()));
        EXPECT_EQ(text_of(n.get()), c.top) << c.law;
        EXPECT_EQ(text_of(d.get()), c.bottom) << c.law;
    }
}

namespace {
// A rule that never settles: it swaps the operands of every sum.
law *swap_sums(law *l) {
    // Null tells the simplifier that the rule does not apply to this law.
    if (!l->isa(plus_law::id()))
        return nullptr;
    binary_law *b = static_cast<binary_law *>(l);
    // Builds a law of the same class with the operands exchanged; X+Y gives Y+X, which the rule
    // then matches again, so no pass is ever the last by itself.
    return b->make_one(b->fright(), b->fleft());
}
}  // namespace

TEST_F(LawTest, UnsettledSimplificationStopsAtThePassLimit) {
    // Constructing the rule puts it at the head of list 2, ahead of the built-in ones.
    SRule *rule = new SRule(swap_sums, 2, "swap");
    law_use l(parse("X+Y"));
    law_use s(simplified_use(l.get(), 0, 0));
    // The rule has to be unlinked before it is deleted; otherwise the shared list would point at
    // freed memory in every later simplification.
    simplify_rule_lists[2] = rule->next;
    delete rule;
    // Swapping the operands leaves the sum's value alone, so the check holds whichever pass the
    // simplifier stops at.
    expect_same_values(l.get(), s.get());
}

TEST_F(LawTest, ClosedSeamsOfTheLawTrees) {
    law_use power(parse("2^3"));
    EXPECT_TRUE(power->constant());
    law_use d(parse("D(X^3,X)"));
    // The derivative 3*X^2 is 12 at 2. The second derivative below, 6*X, is also 12 there, but is
    // allowed a wider error.
    EXPECT_NEAR(d->eval(2.0), 12.0, 1e-6);
    law_use d2(parse("D(X^3,X,2)"));
    EXPECT_NEAR(d2->eval(2.0), 12.0, 1e-3);
    law_use comp(parse("(X*Y) O VEC(1,2)"));
    law_use dc(comp->derivative(0));
    // The composition takes no input that matters, being 1*2 = 2 throughout, so its derivative
    // must be a constant law and not just a law that evaluates to 0.
    EXPECT_TRUE(dc->isa(constant_law::id()));
    EXPECT_EQ(dc->eval(0.5), 0.0);
}

TEST_F(LawTest, FoldingDeclinesValuesThatAreNotFinite) {
    // Outside input such as LN(0) or 10^400 stays as it is, and nothing raises.
    for (char const *t : {"LN(0)+X", "10^400*X", "SQRT(0-1)"}) {
        law_use l(parse(t));
        law *s = nullptr;
        // Zero means that nothing was raised: folding 10^400 overflows a double, and LN(0) and
        // SQRT(0-1) have no finite value, so each fold must be given up quietly.
        EXPECT_EQ(law_test::trapped([&] { s = simplified_use(l.get(), 1, 0); }), 0) << t;
        if (s)
            s->remove();
    }
    // The traps are back on afterwards.
    EXPECT_EQ(law_test::trapped([] {
                  // volatile makes the square root happen at run time; a value worked out by the
                  // compiler would never reach the floating-point trap.
                  double volatile v = -1.0;
                  double volatile r = sqrt(v);
                  (void)r;
              }),
              SIGFPE_FAULT);
}

TEST_F(LawTest, SimplifierSettlesOnAwkwardLaws) {
    // Laws from outside that invite rules to chase each other; each must come back, equal in
    // value at points where both are defined.
    std::string sum = "X";
    // Gives a sum of 61 equal terms, nested one level deeper for each +. The string must outlive
    // the array below, which holds only a pointer into it.
    for (int i = 0; i < 60; ++i)
        sum += "+X";
    char const *const laws[] = {"2*3^X", "(X/10+1)^2000*0+X", "X^X^2", "(X*Y)^0.5*(Y*X)^1.5",
                                "SIN(X)^2*Z+COS(X)^2*Z+Y", "(X+1)*(2*X+2)*(3*X+3)/(X+1)^2",
                                "4^X*2^X*X^2*X^3", "(X/Y+Y/X)/(X*Y)", sum.c_str()};
    // All coordinates are positive, so the fractional powers and X^X^2 stay real and no
    // denominator is 0. The power of 2000 stays finite as well: 1.125^2000 is about 1e102, and
    // times 0 it gives 0, not NaN.
    double const pts[][3] = {{0.3, 1.7, 0.4}, {1.25, 0.6, 2.2}};
    for (char const *t : laws) {
        for (int expand = 0; expand <= 1; ++expand) {
            law_use l(parse(t));
            law_use s(simplified_use(l.get(), expand, 0));
            for (auto const &p : pts) {
                double in[3] = {p[0], p[1], p[2]};
                double const a = l->evaluateS(in), b = s->evaluateS(in);
                EXPECT_NEAR(a, b, 1e-9 * (1.0 + fabs(a))) << t << " -> " << text_of(s.get());
            }
        }
    }
}
