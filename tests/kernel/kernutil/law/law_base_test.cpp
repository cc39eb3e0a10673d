// The law protocol: use counts, cached properties, simplified forms and derivatives, the
// evaluation entry points with their checks, equality, domains; the error table.

#include <math.h>
#include <string.h>

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_polynomial.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {
// A law class with nothing of its own: every virtual is the base's.
class bare_law : public law {};
}  // namespace

// Each row is looked up two ways: by its place in the table through message_code, and by its
// number through the find_err functions. A row added, removed or moved in the error module has to
// be changed here at the same place.
TEST(LawErrors, TableUnderTheLawModule) {
    EXPECT_STREQ(kernel_law_errmod.module(), "kernel/kernutil/law");
    // An assertion, because the loop below asks for message_code of positions 0 to 34 and must not
    // run over a table of another size.
    ASSERT_EQ(kernel_law_errmod.count(), 35);
    struct {
        int number;
        char const *ident;
        // Compared character for character, so any change of wording in the module has to be
        // repeated here.
        char const *text;
    } const expected[] = {
        {LAW_EVAL, "LAW_EVAL", "Law class does not have an evaluate function"},
        {LAW_DERIV, "LAW_DERIV", "Law class does not have an derivative function"},
        {LAW_EVALS, "LAW_EVALS", "EvaluateS was called on a multidimensional law"},
        {LAW_EVALV, "LAW_EVALV", "EvaluateV does not return a vector"},
        {LAW_EVALV_ONE, "LAW_EVALV_ONE", "EvaluateV does not take one value"},
        {LAW_EVALVM, "LAW_EVALVM", "EvaluateVM does not return a vector"},
        {LAW_EVALDV, "LAW_EVALDV", "EvaluateDV does not return a vector"},
        {LAW_EVALDV_ONE, "LAW_EVALDV_ONE", "EvaluateDV does not take one value"},
        {LAW_SYMBOL, "LAW_SYMBOL", "Law class does not have symbol function"},
        {LAW_DL_NUM, "LAW_DL_NUM", "Wrong number of parts in derivative_law"},
        {LAW_TL_NUM, "LAW_TL_NUM", "Wrong number of parts in coord_law"},
        {LAW_TL_SYNTAX, "LAW_TL_SYNTAX", "Coord_law syntax error"},
        {LAW_DOT_NUM, "LAW_DOT_NUM", "Too many parts to dot law"},
        {LAW_CROSS_NUM, "LAW_CROSS_NUM", "Too many parts to cross law"},
        {LAW_TWIST_NUM, "LAW_TWIST_NUM", "Wrong number of parts in twist_law"},
        {LAW_BASE_C, "LAW_BASE_C", "Base must be a constant"},
        {LAW_BASE_P, "LAW_BASE_P", "Base must be positive"},
        {LAW_STEP_NUM, "LAW_STEP_NUM", "Wrong number of arguments in step law"},
        {LAW_STEP_ODD, "LAW_STEP_ODD", "Odd member of step law is not constant"},
        {LAW_STEP_ORDER, "LAW_STEP_ORDER", "Steps constants are out of order"},
        {LAW_MR_NUM, "LAW_MR_NUM", "Wrong number of parts in min_rotation_law"},
        {LAW_MR, "LAW_MR", "Value out of bounds in min_rotation_law"},
        {LAW_DATA_UNKNOWN, "LAW_DATA_UNKNOWN", "Unknown law_data type"},
        {LAW_SYNTAX, "LAW_SYNTAX", "Bad syntax"},
        {LAW_TIMES, "LAW_TIMES", "One side of times must be a scalar"},
        {LAW_DIVISION, "LAW_DIVISION", "Right side of division must be a scalar"},
        {LAW_DATA_SAVE, "LAW_DATA_SAVE", "Law_data type cannot save"},
        {LAW_DATA_CURVE, "LAW_DATA_CURVE", "Law_data_curve eval too many derivatives"},
        {LAW_DATA_WIRE, "LAW_DATA_WIRE", "Law_data_wire eval too many derivatives"},
        {LAW_NO_SAVE, "LAW_NO_SAVE", "Law may not be saved untill the next version"},
        {LAW_SAVE_APPROX, "LAW_SAVE_APPROX", "This has been saved as a b-spline"},
        {LAW_BAD_RAIL_LAW, "LAW_BAD_RAIL_LAW", "The rail law is not perpendicular to that path"},
        {LAW_BAD_DOMAN, "LAW_BAD_DOMAN", "The law function has an incorrect domain"},
        {LAW_BAD_RANGE, "LAW_BAD_RANGE", "The law function has an incorrect range"},
        {LAW_TEST, "LAW_TEST", "One of the law test functions failed"},
    };
    int i = 0;
    for (auto const &e : expected) {
        // The only place where i advances, so row k of the array is held against position k of the
        // module's table.
        EXPECT_EQ(e.number, kernel_law_errmod.message_code(i++)) << e.ident;
        EXPECT_STREQ(find_err_ident(e.number), e.ident);
        EXPECT_STREQ(find_err_mess(e.number), e.text);
        EXPECT_STREQ(find_err_module(e.number), "kernel/kernutil/law");
    }
}

// The count of live laws is shared by the whole program, so the test compares it with its value at
// the start and not with a fixed number.
TEST_F(LawTest, UseCountsAndLiveLaws) {
    int const before = law::how_many_laws;
    law *c = new constant_law(2.0);
    // A new law starts with one use, which belongs to whoever created it.
    EXPECT_EQ(c->use_count(), 1);
    EXPECT_EQ(law::how_many_laws, before + 1);
    c->add();
    // Gives back the use added just before: the count goes from 1 to 2 and back to 1, so the law
    // stays alive.
    c->remove();
    EXPECT_EQ(law::how_many_laws, before + 1);
    // The last use goes and the law deletes itself; c must not be touched after this.
    c->remove();
    EXPECT_EQ(law::how_many_laws, before);
    // Parts held by a law live as long as it does.
    law *x = new identity_law(0, 'X');
    // The sine takes its own use of x, which then has two; the creator's remove below leaves the
    // one that s holds.
    law *s = new sin_law(x);
    x->remove();
    EXPECT_EQ(x->use_count(), 1);
    EXPECT_EQ(s->eval(0.5), sin(0.5));
    // The end of s also releases x, so a single call takes the live count down by two.
    s->remove();
    EXPECT_EQ(law::how_many_laws, before);
}

// Pins down what a derived class inherits when it overrides nothing. A changed default here
// changes every law class that relies on it.
TEST_F(LawTest, BaseClassAnswers) {
    law *b = new bare_law;
    EXPECT_EQ(text_of(b), "<null>");
    EXPECT_STREQ(b->class_name(), "law");
    EXPECT_EQ(b->return_dim(), 1);
    EXPECT_EQ(b->take_dim(), 1);
    EXPECT_EQ(b->precedence(), 8);
    EXPECT_EQ(b->date(), 202);
    // bare_law declares no type id of its own, so it answers with that of the base class.
    EXPECT_TRUE(b->isa(law::id()));
    EXPECT_EQ(b->type(), law::id());
    EXPECT_EQ(b->sub_simplify(), nullptr);
    // Both pointers start out non-null, so that finding them null afterwards proves the call wrote
    // to them even though it reports no singularities.
    double *where = (double *)1;
    int *kind = (int *)1;
    EXPECT_EQ(b->singularities(&where, &kind), 0);
    EXPECT_EQ(where, nullptr);
    EXPECT_EQ(kind, nullptr);
    // Starts as a finite interval, so that an infinite one afterwards can only come from
    // term_domain.
    interval r(0.0, 1.0);
    EXPECT_TRUE(b->term_domain(0, r));
    EXPECT_TRUE(r.infinite());
    // The base answers these three calls with an error, each with its own number, so a missing
    // override shows which function is lacking.
    EXPECT_EQ(trapped([&] { b->eval(1.0); }), LAW_EVAL);
    EXPECT_EQ(trapped([&] { b->derivative(0); }), LAW_DERIV);
    EXPECT_EQ(trapped([&] { b->symbol(1); }), LAW_SYMBOL);
    // A law with no polynomial form of its own is read as a polynomial of degree 1 in itself:
    // coefficient 1 times the law.
    law_polynomial *p = b->polynomial(nullptr);
    EXPECT_EQ(p->degree(), 1);
    EXPECT_EQ(p->coefficent(1), 1.0);
    // in() hands the caller a use of the inner law, here b itself, which v->remove() gives back.
    law *v = p->in();
    EXPECT_EQ(v, b);
    v->remove();
    // The polynomial is not use counted: the caller deletes it.
    delete p;
    b->remove();
}

// type() names the exact class, while isa() also accepts the classes above it: the sine is a
// unary_law and a law, but neither a binary_law nor its sibling cos_law.
TEST_F(LawTest, TypeIdsAndIsa) {
    law_use s(parse("SIN(X)"));
    EXPECT_EQ(s->type(), sin_law::id());
    EXPECT_TRUE(s->isa(sin_law::id()));
    EXPECT_TRUE(s->isa(unary_law::id()));
    EXPECT_TRUE(s->isa(law::id()));
    EXPECT_FALSE(s->isa(binary_law::id()));
    EXPECT_FALSE(s->isa(cos_law::id()));
    // Ids differ between classes and stay the same from call to call, which is what allows them to
    // be compared with ==.
    EXPECT_NE(sin_law::id(), cos_law::id());
    EXPECT_EQ(sin_law::id(), sin_law::id());
    // Tested with isa and not by exact type, so the parser may answer PI with a class derived from
    // constant_law.
    law_use pi(parse("PI"));
    EXPECT_TRUE(pi->isa(constant_law::id()));
}

// The answers are kept in the law after the first question, so the order in which a law is asked
// matters.
TEST_F(LawTest, PropertyTestsAreCached) {
    law_use c(new constant_law(0.0));
    EXPECT_TRUE(c->zero(1e-6));
    law_use two(new constant_law(2.0));
    // Has to come before the question with tolerance 10: this one fills the cache with "not zero",
    // although 2 does lie within 10.
    EXPECT_FALSE(two->zero(1e-6));
    // Known not zero: a larger tolerance later does not change the cached answer.
    EXPECT_FALSE(two->zero(10.0));
    // A constant counts as linear too, and 2.0 as an integer even though it is stored as a double.
    EXPECT_TRUE(two->integer());
    EXPECT_TRUE(two->constant());
    EXPECT_TRUE(two->linear());
    law_use half(new constant_law(2.5));
    EXPECT_FALSE(half->integer());
    EXPECT_TRUE(half->constant());
    law_use x(parse("X"));
    EXPECT_FALSE(x->constant());
    EXPECT_TRUE(x->linear());
    law_use sq(parse("X^2"));
    EXPECT_FALSE(sq->linear());
    // One root does not make a law zero: X^2 vanishes at 0 but not everywhere.
    EXPECT_FALSE(sq->zero(1e-6));
}

// simplify gives the caller a use on every call, even when the result is the law itself, so each
// result needs its own remove.
TEST_F(LawTest, SimplifiedFormIsCachedWithoutHoldingItself) {
    // Already simplest: its simplified form is the law itself.
    law *x = parse("1+X");
    // Read from the law and not assumed to be 1, so the checks below hold whatever the parser
    // leaves.
    int const uses = x->use_count();
    law *s1 = x->simplify(0, 0);
    law *s2 = x->simplify(0, 0);
    EXPECT_EQ(s1, s2);
    // One use for each of the two calls, on top of those the law had before.
    EXPECT_EQ(s1->use_count(), uses + 2);
    s1->remove();
    s2->remove();
    // Another first argument still gives back the same law when there is nothing to simplify.
    law *s3 = x->simplify(666, 0);
    EXPECT_EQ(s3, x);
    s3->remove();
    // The cache holds no use of the law itself, so it still dies with its last use.
    EXPECT_EQ(x->use_count(), uses);
    // 1+X is made of several laws, so its end lowers the count by more than one; the test asks
    // only that it falls.
    int const before = law::how_many_laws;
    x->remove();
    EXPECT_LT(law::how_many_laws, before);
}

// The law is input 1, so its derivative is 1 by input 1 and 0 by input 0.
TEST_F(LawTest, DerivativesAreCachedPerInput) {
    law_use y(new identity_law(1, 'Y'));
    // Input 1 is asked for first and input 0 second. A cache that ignored the input would hand
    // back 1 for both, and the check of d0 would fail.
    law_use d1(y->derivative(1));
    law_use d0(y->derivative(0));
    EXPECT_EQ(d1->eval(0.0), 1.0);
    EXPECT_EQ(d0->eval(0.0), 0.0);
    law_use again(y->derivative(1));
    // Compares addresses, not values: the second request has to return the very law made by the
    // first. d1 is still held, so its address cannot have been used again.
    EXPECT_EQ(again.get(), d1.get());
    EXPECT_TRUE(d1->isa(constant_law::id()));
}

// Each entry point compares the law's numbers of inputs and results with what it can pass and
// return, and raises its own error when they do not fit.
TEST_F(LawTest, EvaluationChecksDimensions) {
    // Three inputs, three results: refused as a scalar because of its results, and by evaluateV
    // and evaluateDV because of its inputs.
    law_use v3(parse("VEC(X,Y,Z)"));
    EXPECT_EQ(trapped([&] { v3->eval(1.0); }), LAW_EVALS);
    double in[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(trapped([&] { v3->evaluateS(in); }), LAW_EVALS);
    EXPECT_EQ(trapped([&] { v3->evaluateV(1.0); }), LAW_EVALV_ONE);
    // Two inputs, two results: this law fails both checks of evaluateV, and LAW_EVALV, not
    // LAW_EVALV_ONE, shows that the number of results is looked at first. evaluateDV behaves the
    // same way.
    law_use v2(parse("VEC(X,Y)"));
    EXPECT_EQ(trapped([&] { v2->evaluateV(1.0); }), LAW_EVALV);
    EXPECT_EQ(trapped([&] { v2->evaluateVM(in); }), LAW_EVALVM);
    EXPECT_EQ(trapped([&] { v2->evaluateDV(1.0, 1); }), LAW_EVALDV);
    EXPECT_EQ(trapped([&] { v3->evaluateDV(1.0, 1); }), LAW_EVALDV_ONE);
    EXPECT_EQ(trapped([&] { v2->evaluateP(in); }), LAW_EVALV);
    // Three results but only two inputs, so evaluateP_P, which starts from a position, refuses it,
    // while the entry points fed from a par_pos or an nvector accept it below.
    law_use xy(parse("VEC(X,Y,X*Y)"));
    EXPECT_EQ(trapped([&] { xy->evaluateP_P(position(1, 2, 3)); }), LAW_EVALV);
    nvector one(1.0);
    law_use s2(parse("X+Y"));
    // evaluate_NV refuses one value for a law of two inputs, whereas evaluateNV_P further down
    // takes the same vector and fills up with zero.
    EXPECT_EQ(trapped([&] { s2->evaluate_NV(one); }), LAW_EVALV);
    // Values where the checks pass.
    law_use t(parse("VEC(T,T^2,T^3)"));
    vector v = t->evaluateV(2.0);
    EXPECT_EQ(v.x(), 2.0);
    EXPECT_EQ(v.y(), 4.0);
    EXPECT_EQ(v.z(), 8.0);
    // The first derivative of (T, T^2, T^3) is (1, 2T, 3T^2), which at 2 gives (1, 4, 12).
    vector dv = t->evaluateDV(2.0, 1);
    EXPECT_EQ(dv.y(), 4.0);
    EXPECT_EQ(dv.z(), 12.0);
    position p = v3->evaluateP_P(position(4, 5, 6));
    EXPECT_EQ(p.z(), 6.0);
    // An nvector made from a par_pos holds two values, u as input 0 and v as input 1, so X+Y gives
    // 3 + 4.
    nvector two(par_pos(3.0, 4.0));
    EXPECT_EQ(s2->evaluate_NV(two), 7.0);
    position q = xy->evaluateNV_P(one);  // Y is zero: only one value given
    EXPECT_EQ(q.x(), 1.0);
    EXPECT_EQ(q.y(), 0.0);
    EXPECT_EQ(q.z(), 0.0);
    // The real part goes in as X and the imaginary part as Y: 1.5 + 2.0.
    EXPECT_EQ(s2->evaluateC(complex_number(1.5, 2.0)), 3.5);
    par_pos uv(1.0, 2.0);
    vector w = xy->evaluateV_PP(uv);
    EXPECT_EQ(w.z(), 2.0);
    law_use pp(parse("VEC(X+Y,X-Y)"));
    // The array holds three values, but a law of two inputs reads the first two: 1 + 2 and 1 - 2.
    par_pos r = pp->evaluatePP(in);
    EXPECT_EQ(r.u, 3.0);
    EXPECT_EQ(r.v, -1.0);
}

// X^4 has simple derivatives by hand: 4x^3, 12x^2 and 24x. They are compared with a small
// allowance for rounding, since the law may multiply in another order.
TEST_F(LawTest, DerivativeEntryPoints) {
    law_use l(parse("X^4"));
    // Order 0 is the value itself, so the comparison is exact.
    EXPECT_EQ(l->evalD(1.5, 0), l->eval(1.5));
    EXPECT_DOUBLE_EQ(l->evalD(1.5, 1), 4 * pow(1.5, 3));
    EXPECT_DOUBLE_EQ(l->evalD(1.5, 2), 12 * 1.5 * 1.5);
    EXPECT_DOUBLE_EQ(l->evalD(1.5, 3), 24 * 1.5);
    // A negative order is the value, not an endless descent.
    EXPECT_EQ(l->evalD(1.5, -2), l->eval(1.5));
    double in[1] = {2.0};
    double out[1] = {0.0};
    // evaluateDM writes its result into out, with the order last: the second derivative at 2 is 12
    // * 4 = 48. evaluateD returns its result, here 4 * 8 = 32 for the first.
    l->evaluateDM(in, out, 2);
    EXPECT_DOUBLE_EQ(out[0], 48.0);
    EXPECT_DOUBLE_EQ(l->evaluateD(in, 1), 32.0);
}

// Equality is a matter of what the laws are made of, not of which objects they are.
TEST_F(LawTest, EqualityByTypeAndParts) {
    law_use a(new constant_law(3.0));
    law_use b(new constant_law(3.0));
    law_use c(new constant_law(4.0));
    // The operators work on the laws themselves, so the pointers are dereferenced; comparing the
    // results of get() would call a and b different.
    EXPECT_TRUE(*a.get() == *b.get());
    EXPECT_TRUE(*a.get() != *c.get());
    EXPECT_TRUE(*a.get() == *a.get());
    law_use x(new identity_law(0, 'X'));
    law_use u(new identity_law(0, 'U'));
    law_use x2(new identity_law(1, 'X'));
    // The index of the input decides and the letter does not count: X and U on input 0 are equal,
    // while X on input 0 and X on input 1 are not.
    EXPECT_TRUE(*x.get() == *u.get());
    EXPECT_FALSE(*x.get() == *x2.get());
    // Sums, products and MAX are equal in any order, and chains of sums or products in any
    // grouping. Differences and VEC keep the order of their parts, so swapping them gives another
    // law.
    struct {
        char const *a;
        char const *b;
        bool equal;
    } const cases[] = {
        {"(X+Y)+Z", "Z+(Y+X)", true}, {"X*Y*Z", "Z*(X*Y)", true}, {"X-Y", "Y-X", false},
        {"SIN(X)", "SIN(X)", true},   {"SIN(X)", "COS(X)", false}, {"SIN(X)", "SIN(Y)", false},
        {"MAX(X,1)", "MAX(1,X)", true}, {"VEC(X,1)", "VEC(1,X)", false}, {"X+Y", "X*Y", false},
    };
    for (auto const &e : cases) {
        law_use p(parse(e.a)), q(parse(e.b));
        // The result is cast to bool so that it compares with the flag in the table as a truth
        // value and not as a number.
        EXPECT_EQ((bool)(*p.get() == *q.get()), e.equal) << e.a << " vs " << e.b;
    }
}

// A law without limits of its own stores one unbounded interval and lets it answer for every
// input.
TEST_F(LawTest, DefaultDomainIsOneInfiniteInterval) {
    law_use l(parse("X*Y"));
    // The law keeps this domain and returns the same one on the next call, so the test does not
    // destroy it and must not use it once l is gone.
    law_domain *d = l->domain();
    EXPECT_EQ(d, l->domain());
    // The dimension follows the two inputs of X*Y, not the number of intervals stored.
    EXPECT_EQ(d->dim(), 2);
    EXPECT_FALSE(d->bounded_below());
    EXPECT_FALSE(d->bounded_above());
    // Input 1 lies beyond the one interval stored: the same interval answers.
    EXPECT_EQ(d->greatest_lower_bound(1), d->greatest_lower_bound(0));
    EXPECT_EQ(d->least_upper_bound(7), d->least_upper_bound(0));
}
