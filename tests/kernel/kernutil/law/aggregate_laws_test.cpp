// PI, E, D, MAX, MIN, MATRIX, VEC, TERM, DOMAIN, DOT, CROSS and LOG.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_domain.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;
using law_test::values;

// Checks constants, MAX and MIN, vectors, TERM, DOT, CROSS, MATRIX, LOG, DOMAIN and the numerical
// derivative D. Expressions are parsed from text into laws held by law_use, then evaluated,
// differentiated or printed and compared with worked values. Faulty expressions run through
// trapped, whose result is compared with an error code; some are refused while parsing, others
// only when evaluated. Inputs count from 0 in calls such as derivative(0), but from 1 in printed
// names and TERM indices.
TEST_F(LawTest, NamedConstants) {
    law_use pi(parse("PI")), e(parse("E"));
    // The comparison is exact, and this literal is not the double nearest to pi, so returning M_PI
    // instead would fail.
    EXPECT_EQ(pi->eval(5.0), 3.1415926535898);
    EXPECT_EQ(e->eval(5.0), 2.718281828459045);
    EXPECT_EQ(pi->take_dim(), 0);
    law_use dpi(pi->derivative(0));
    EXPECT_EQ(dpi->eval(1.0), 0.0);
    EXPECT_EQ(text_of(pi.get(), 2), "Pi");
    EXPECT_EQ(text_of(e.get(), 2), "exp(1)");
    law_use two(new constant_law(2.0));
    EXPECT_TRUE(pi->isa(constant_law::id()));
    EXPECT_STREQ(pi->class_name(), "pi_law");
}

// Numbers print without trailing zeros, and 1e-20 prints as 0. A variable prints its index plus
// one after the letter, as X at index 1 gives X2, but the suffix is dropped where the letter
// already implies the index, as for T at 0 or Z at 2.
TEST_F(LawTest, ConstantTexts) {
    struct {
        double v;
        char const *text;
    } const cases[] = {{0.0, "0"}, {0.125, "0.125"}, {100.0, "100"}, {2.5, "2.5"},
                       {2.0, "2"}, {10.0, "10"},     {-0.25, "-0.25"}, {1e-20, "0"}};
    for (auto const &c : cases) {
        law_use l(new constant_law(c.v));
        EXPECT_EQ(text_of(l.get()), c.text) << c.v;
        EXPECT_EQ(text_of(l.get(), 2), c.text) << c.v;
    }
    struct {
        int index;
        char letter;
        char const *text;
    } const ids[] = {{0, 'T', "T"}, {1, 'X', "X2"}, {2, 'V', "V3"}, {0, 'Y', "Y1"}, {3, 'X', "X4"}, {2, 'Z', "Z"}};
    for (auto const &c : ids) {
        law_use l(new identity_law(c.index, c.letter));
        EXPECT_EQ(text_of(l.get()), c.text);
    }
}

TEST_F(LawTest, MaximumAndMinimum) {
    law_use mx(parse("MAX(X,2)"));
    EXPECT_EQ(mx->eval(3.0), 3.0);
    EXPECT_EQ(mx->eval(1.0), 2.0);
    law_use dmx(mx->derivative(0));
    // Each operand's slope is multiplied by a switch that is 1 only while that operand is strictly
    // ahead. At X = 3 this gives 1*1 + 0*0 = 1.
    EXPECT_EQ(text_of(dmx.get()), "SET(X-2)*1+SET(2-X)*0");
    EXPECT_EQ(dmx->eval(3.0), 1.0);
    EXPECT_EQ(dmx->eval(1.0), 0.0);
    law_use mn(parse("MIN(X,2)"));
    EXPECT_EQ(mn->eval(2.0), 2.0);
    law_use dmn(mn->derivative(0));
    // At the tie X = 2 both switches are 0, so the slope is 0 and not that of either operand.
    EXPECT_EQ(dmn->eval(2.0), 0.0);
    EXPECT_EQ(dmn->eval(1.0), 1.0);
    law_use three(parse("MAX(X,2*X,-X)"));
    law_use d3(three->derivative(0));
    // At 1 the operands are 1, 2 and -1, so 2*X leads with slope 2; at -1 they are -1, -2 and 1,
    // so -X leads with slope -1.
    EXPECT_EQ(d3->eval(1.0), 2.0);
    EXPECT_EQ(d3->eval(-1.0), -1.0);
    law_use one(parse("MAX(X^2)"));
    law_use d1(one->derivative(0));
    EXPECT_EQ(d1->eval(3.0), 6.0);
}

TEST_F(LawTest, VectorsAndTerms) {
    law_use v(parse("VEC(X,2*X,3)"));
    EXPECT_EQ(v->return_dim(), 3);
    EXPECT_EQ(values(v.get(), 1.0), (std::vector<double>{1, 2, 3}));
    law_use dv(v->derivative(0));
    EXPECT_EQ(values(dv.get(), 5.0), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(text_of(v.get(), 2), "[X,2*X,3]");
    law_use t(parse("TERM(VEC(X,Y,Z),2)"));
    double in[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(t->evaluateS(in), 2.0);
    EXPECT_EQ(t->take_dim(), 3);
    EXPECT_EQ(text_of(t.get(), 2), "[X,Y,Z][2]");
    // An index outside 1..return_dim reads nothing: 0.
    for (char const *text : {"TERM(VEC(X,Y,Z),4)", "TERM(VEC(X,Y,Z),0)"}) {
        law_use o(parse(text));
        EXPECT_EQ(o->evaluateS(in), 0.0) << text;
    }
    law_use xyz(parse("VEC(X,Y,Z)"));
    // Both indices are whole numbers that fit an int, so the law is built and simply reads 0; the
    // 1e300 below does not fit and is refused by the constructor.
    for (double k : {-7.0, 2e9}) {
        law_use index(new constant_law(k));
        law *parts[2] = {xyz.get(), index.get()};
        law_use o(new term_law(parts, 2));
        EXPECT_EQ(o->evaluateS(in), 0.0) << k;
    }
    law_use huge(new constant_law(1e300));
    law *bad[2] = {xyz.get(), huge.get()};
    EXPECT_EQ(trapped([&] { law_use o(new term_law(bad, 2)); }), LAW_TL_SYNTAX);
    // An index that is fractional or depends on an input gives the syntax code, while a wrong
    // number of arguments gives LAW_TL_NUM.
    EXPECT_EQ(trapped([] { parse("TERM(X,1.5)"); }), LAW_TL_SYNTAX);
    EXPECT_EQ(trapped([] { parse("TERM(X,X)"); }), LAW_TL_SYNTAX);
    EXPECT_EQ(trapped([] { parse("TERM(X)"); }), LAW_TL_NUM);
    EXPECT_EQ(trapped([] { parse("TERM(X,1,2)"); }), LAW_TL_NUM);
    EXPECT_EQ(trapped([] { parse("TERM(X,1E300)"); }), LAW_TL_SYNTAX);
    law_use vp(new vector_law(position(1, 2, 3)));
    EXPECT_EQ(values(vp.get(), 0.0), (std::vector<double>{1, 2, 3}));
    law_use vu(new vector_law(par_pos(4, 5)));
    EXPECT_EQ(values(vu.get(), 0.0), (std::vector<double>{4, 5}));
}

TEST_F(LawTest, DotCrossAndMatrix) {
    law_use d(parse("DOT(VEC(1,2,3),VEC(4,5,6))"));
    EXPECT_EQ(d->eval(0.0), 32.0);
    law_use ds(parse("DOT(2,VEC(4,5,6))"));
    // A scalar acts as a vector with only a first component: 2*4 + 0*5 + 0*6 = 8.
    EXPECT_EQ(ds->eval(0.0), 8.0);
    EXPECT_EQ(trapped([] { parse("DOT(X,Y,Z)"); }), LAW_DOT_NUM);
    EXPECT_EQ(trapped([] { parse("CROSS(X)"); }), LAW_CROSS_NUM);
    law_use c(parse("CROSS(VEC(1,0,0),VEC(0,1,0))"));
    EXPECT_EQ(values(c.get(), 0.0), (std::vector<double>{0, 0, 1}));
    law_use c2(parse("CROSS(VEC(X,1),VEC(1,X))"));
    // Two-component operands pass the parser; the error comes only when the product is evaluated.
    EXPECT_EQ(trapped([&] { values(c2.get(), 0.0); }), LAW_EVALVM);
    // d/dt (t a) . (t^2 b) = 3 t^2 (a . b)
    law_use dd(parse("DOT(VEC(X,2*X),VEC(X^2,X^2))"));
    law_use ddd(dd->derivative(0));
    EXPECT_DOUBLE_EQ(ddd->eval(2.0), 3 * 4.0 * 3.0);
    law_use cr(parse("CROSS(VEC(X,0,0),VEC(0,X^2,0))"));
    law_use dcr(cr->derivative(0));
    // The third component is X * X^2 = X^3, with slope 3 * 2^2 = 12 at X = 2.
    EXPECT_EQ(values(dcr.get(), 2.0), (std::vector<double>{0, 0, 12}));
    law_use m(parse("MATRIX(X,Y)"));
    // Filled with 7 so that the 0 checked below must have been written by evaluate.
    std::vector<double> out(1, 7.0);
    double in[2] = {1.0, 2.0};
    m->evaluate(in, out.data());
    EXPECT_EQ(out[0], 0.0);
    law_use dm(m->derivative(0));
    EXPECT_EQ(values(dm.get(), 1.0), (std::vector<double>{0}));
}

TEST_F(LawTest, Logarithms) {
    law_use l(parse("LOG(100)"));
    EXPECT_DOUBLE_EQ(l->eval(0.0), 2.0);
    law_use l2(parse("LOG(8,2)"));
    EXPECT_DOUBLE_EQ(l2->eval(0.0), 3.0);
    EXPECT_EQ(trapped([] { parse("LOG(X,0)"); }), LAW_BASE_P);
    EXPECT_EQ(trapped([] { parse("LOG(X,-2)"); }), LAW_BASE_P);
    // The base has to be a constant, and at most one may be given; without one it is 10.
    EXPECT_EQ(trapped([] { parse("LOG(X,Y)"); }), LAW_BASE_C);
    EXPECT_EQ(trapped([] { parse("LOG(X,2,3)"); }), LAW_BASE_C);
    law_use lx(parse("LOG(X)"));
    EXPECT_EQ(text_of(lx.get()), "LOG(X,10)");
    EXPECT_EQ(text_of(lx.get(), 2), "log[10]X");
    law_use dl(lx->derivative(0));
    EXPECT_DOUBLE_EQ(dl->eval(1.0), 1.0 / log(10.0));
    // Base 1: ln 1 is zero, divided with the quotient's guard.
    law_use one(parse("LOG(X,1)"));
    // The zero divisor is replaced by 1e-15, so the result is ln X times 1e15.
    EXPECT_DOUBLE_EQ(one->eval(exp(1.0)), log(exp(1.0)) * 1e15);
}

TEST_F(LawTest, DomainLaw) {
    law_use l(parse("DOMAIN(X*Y,0,1,2,3)"));
    law_domain *d = l->domain();
    // Repeated calls answer the same domain object.
    EXPECT_EQ(d, l->domain());
    EXPECT_EQ(d->greatest_lower_bound(0), 0.0);
    EXPECT_EQ(d->least_upper_bound(0), 1.0);
    EXPECT_EQ(d->greatest_lower_bound(1), 2.0);
    EXPECT_EQ(d->least_upper_bound(1), 3.0);
    interval r = unbounded_interval();
    l->term_domain(1, r);
    EXPECT_EQ(r.start_pt(), 2.0);
    EXPECT_EQ(r.end_pt(), 3.0);
    // Only inputs 0 and 1 have bounds, so asking for input 2 answers 0 and leaves the interval as
    // it was.
    interval left(5.0, 6.0);
    EXPECT_EQ(l->term_domain(2, left), 0);
    EXPECT_EQ(left.start_pt(), 5.0);
    EXPECT_EQ(left.end_pt(), 6.0);
    double in[2] = {7.0, 3.0};
    EXPECT_EQ(l->evaluateS(in), 21.0);  // evaluation does not check the bounds
    EXPECT_EQ(text_of(l.get(), 2), "(X*Y,0,1,2,3)");
    law_use dl(l->derivative(1));
    EXPECT_EQ(dl->evaluateS(in), 7.0);
    // Bounds that read inputs are evaluated on zeros.
    law_use b(parse("DOMAIN(X,Y+1,Y+2)"));
    EXPECT_EQ(b->domain()->greatest_lower_bound(0), 1.0);
}

TEST_F(LawTest, NumericalDerivativeLaw) {
    law_use d(parse("D(X^3,X)"));
    EXPECT_NEAR(d->eval(2.0), 12.0, 1e-6);
    law_use d2(parse("D(X^3,X,2)"));
    // The second derivative of X^3 is 6X, 12 at X = 2 just like the first. The tolerance is wider
    // because a second difference magnifies rounding more.
    EXPECT_NEAR(d2->eval(2.0), 12.0, 1e-4);
    law_use dd(d->derivative(0));
    // Differentiating by the same variable raises the order of the D law instead of nesting a
    // second one.
    EXPECT_EQ(text_of(dd.get()), "D(X^3,X,2)");
    // A variable of input 1: the law covers the input it moves.
    law_use dy(parse("D(X*Y^2,Y)"));
    EXPECT_EQ(dy->take_dim(), 2);
    EXPECT_EQ(text_of(dy.get()), "D(X*Y^2,X2,1)");
    double in[2] = {3.0, 2.0};
    // The slope of X*Y^2 by Y is 2*X*Y = 2*3*2 = 12; its own slope by X, checked below, is 2*Y =
    // 4.
    EXPECT_NEAR(dy->evaluateS(in), 12.0, 1e-6);
    law_use dx(parse("D(X,Y)"));
    EXPECT_EQ(dx->take_dim(), 2);
    EXPECT_NEAR(dx->eval(1.0), 0.0, 1e-12);
    // Across inputs: the D law differentiated numerically.
    law_use cross(dy->derivative(0));
    EXPECT_NEAR(cross->evaluateS(in), 4.0, 1e-4);
    EXPECT_EQ(trapped([] { parse("D(X)"); }), LAW_DL_NUM);
    EXPECT_EQ(trapped([] { parse("D(X,2)"); }), LAW_SYNTAX);
    EXPECT_EQ(trapped([] { parse("D(X,X,-1)"); }), LAW_SYNTAX);
    // Near the end of a bounded domain the difference looks back.
    law_use bounded(parse("D(DOMAIN(ABS(X-1),0,1),X)"));
    // ABS(X-1) has its corner at 1. A difference taken across it would mix slopes -1 and 1, so -1
    // shows that only points inside the domain were used.
    EXPECT_NEAR(bounded->eval(1.0), -1.0, 1e-9);
    law_use inside(parse("D(DOMAIN(ABS(X-1),0,2),X)"));
    EXPECT_NEAR(inside->eval(0.5), -1.0, 1e-9);
}
