// Law polynomials, law multiples and the small integer utilities beside them.

#include <math.h>

#include <memory>

#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/integer_factors.h"
#include "kernel/kernutil/law/law_multiple.h"
#include "kernel/kernutil/law/law_polynomial.h"
#include "kernel/kernutil/law/linear_solve.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;

namespace {
// The parsed law is released when this returns, so the polynomial handed back must keep alive by
// itself the law it uses as its variable; the tests read that through in() afterwards.
std::unique_ptr<law_polynomial> poly_of(char const *text) {
    law_use l(parse(text));
    return std::unique_ptr<law_polynomial>(l->polynomial(nullptr));
}
}  // namespace

TEST_F(LawTest, PolynomialArithmetic) {
    auto cancel = poly_of("(X+1)+(-X-1)");
    // A sum that cancels fully leaves no terms yet reports degree 0, the same degree as a plain
    // constant, so only the term count tells the zero polynomial apart.
    EXPECT_EQ(cancel->term_count(), 0);
    EXPECT_EQ(cancel->degree(), 0);
    auto diff = poly_of("(X^2+X)-X^2");
    EXPECT_EQ(diff->term_count(), 1);
    EXPECT_EQ(diff->coefficent(1), 1.0);
    EXPECT_EQ(diff->degree(), 1);
    auto prod = poly_of("(X+1)*(X-1)");
    EXPECT_EQ(prod->degree(), 2);
    // The +X and -X cancel, leaving X^2-1. Asking for the coefficient of the missing middle term
    // gives 0, not an error.
    EXPECT_EQ(prod->term_count(), 2);
    EXPECT_EQ(prod->coefficent(0), -1.0);
    EXPECT_EQ(prod->coefficent(2), 1.0);
    EXPECT_EQ(prod->coefficent(1), 0.0);
    // In X and in SIN(X): no common variable, so the product is its own variable.
    auto mixed = poly_of("X*SIN(X)");
    EXPECT_EQ(mixed->degree(), 1);
    law_use var(mixed->in());
    EXPECT_EQ(text_of(var.get()), "X*SIN(X)");
    law_use x(parse("X")), s(parse("SIN(X)"));
    // A null variable makes a constant polynomial, which combines with a polynomial in any
    // variable and takes that one over.
    law_polynomial px(x.get(), 1.0, 1), ps(s.get(), 1.0, 1), c(nullptr, 3.0, 0);
    // Degree -1 is the answer for "no polynomial": X and SIN(X) are different variables, so
    // neither sum nor product exists. It must not be mixed up with degree 0.
    EXPECT_EQ((px + ps).degree(), -1);
    EXPECT_EQ((px * ps).degree(), -1);
    EXPECT_EQ((px + c).degree(), 1);
    EXPECT_EQ((ps * c).coefficent(1), 3.0);
}

TEST_F(LawTest, PolynomialPowersBySquaring) {
    law_use x(parse("X"));
    law_polynomial p = law_polynomial(x.get(), 1.0, 1) + law_polynomial(nullptr, 1.0, 0);  // X + 1
    // The power operator accepts exponents from 1 up; 0 gives the degree -1 answer too, not the
    // constant 1.
    EXPECT_EQ((p ^ 0).degree(), -1);
    EXPECT_EQ((p ^ -1).degree(), -1);
    EXPECT_EQ((p ^ 1).coefficent(1), 1.0);
    law_polynomial p5 = p ^ 5;
    double const binomial[6] = {1, 5, 10, 10, 5, 1};
    EXPECT_EQ(p5.degree(), 5);
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(p5.coefficent(k), binomial[k]) << k;
    // A power too large to expand stays its own variable instead of growing without bound.
    auto huge = poly_of("(X+1)^1000000");
    EXPECT_EQ(huge->degree(), 1);
    auto cube = poly_of("(X-2)^3");
    // (X-2)^3 = X^3-6*X^2+12*X-8, so the signs of the constant and the square term show that
    // negative coefficients survive the repeated products.
    EXPECT_EQ(cube->coefficent(0), -8.0);
    EXPECT_EQ(cube->coefficent(2), -6.0);
}

TEST_F(LawTest, PolynomialMultiples) {
    struct {
        char const *p, *q;
        // m is the factor that turns p into q: 0.5*(2*X+4) = X+2. With no such factor it is 0, as
        // for 2*X+5, where doubling X+2 gives a constant of 4 instead of 5.
        double m;
    } const cases[] = {{"2*X+4", "X+2", 0.5}, {"X+2", "2*X+4", 2.0}, {"X+2", "2*X+5", 0.0}, {"X", "X^2", 0.0}};
    for (auto const &c : cases) {
        auto p = poly_of(c.p), q = poly_of(c.q);
        EXPECT_EQ(law_polynomial_multiple(p.get(), q.get()), c.m) << c.p << " " << c.q;
        // The same pairs go through the general law function, which has to agree with the
        // polynomial one.
        law_use lp(parse(c.p)), lq(parse(c.q));
        EXPECT_EQ(law_multiple(lp.get(), lq.get()), c.m) << c.p << " " << c.q;
    }
}

TEST_F(LawTest, LawMultiplesAndZeroLaws) {
    law_use a(parse("SIN(X)*X"));
    EXPECT_EQ(law_multiple(a.get(), a.get()), 1.0);
    law_use zero(new constant_law(0.0));
    // Two zero laws count as equal, with ratio 1, though a quotient of their values is undefined.
    // Zero against a nonzero law gives 0 in both orders, so a caller may read 0 as "not a
    // multiple".
    EXPECT_EQ(law_multiple(zero.get(), zero.get()), 1.0);
    EXPECT_EQ(law_multiple(zero.get(), a.get()), 0.0);
    EXPECT_EQ(law_multiple(a.get(), zero.get()), 0.0);
    law_use tiny(new constant_law(1e-300));
    // The zero test is exact, with no tolerance: 1e-300 is still not zero.
    EXPECT_FALSE(law_is_zero(tiny.get()));
    law_use v0(parse("VEC(0,0,0)"));
    EXPECT_TRUE(law_is_zero(v0.get()));
    law_use v1(parse("VEC(0,1,0)"));
    EXPECT_FALSE(law_is_zero(v1.get()));
    law_use x(parse("X-X"));
    EXPECT_FALSE(law_is_zero(x.get()));  // it takes an input
}

TEST_F(LawTest, PolynomialPrints) {
    auto p = poly_of("3*X^2+1");
    printed.clear();
    p->print();
    EXPECT_EQ(printed, "Polynomial in X\nOf degree 2\nTerm 0 = 1.000000\nTerm 2 = 3.000000\n");
}

TEST_F(LawTest, PolynomialLawFromCoefficients) {
    double c[3] = {1.0, 0.0, 3.0};
    // The second argument is the degree, not the length: degree 2 reads three coefficients, lowest
    // power first. A zero coefficient is still written, as 0*X.
    law_use l(make_polynomial_law(c, 2));
    EXPECT_EQ(text_of(l.get()), "1+0*X+3*X^2");
    EXPECT_EQ(l->eval(2.0), 13.0);
    double k[1] = {4.5};
    law_use single(make_polynomial_law(k, 0));
    EXPECT_EQ(text_of(single.get()), "4.5");
}

TEST_F(LawTest, IntegerFactorsAndDivisors) {
    struct {
        // 360 = 2^3*3^2*5, with primes in rising order. 1, 0 and negative numbers yield no factors
        // at all.
        int x;
        std::vector<int> primes, powers;
    } const cases[] = {{360, {2, 3, 5}, {3, 2, 1}}, {7, {7}, {1}}, {9, {3}, {2}}, {1, {}, {}}, {0, {}, {}}, {-12, {}, {}}};
    for (auto const &c : cases) {
        // The caller owns both arrays. Starting from null keeps the deletes below harmless when
        // nothing is allocated.
        int *pr = nullptr, *pw = nullptr;
        int const n = factor_int(c.x, &pr, &pw);
        ASSERT_EQ(n, (int)c.primes.size()) << c.x;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(pr[i], c.primes[i]);
            EXPECT_EQ(pw[i], c.powers[i]);
        }
        delete[] pr;
        delete[] pw;
    }
    struct {
        std::vector<int> v;
        // A zero in the list makes the answer 1: {0, 5} gives 1, not 5.
        int gcd;
    } const gcds[] = {{{12, 18}, 6}, {{10, 15}, 5}, {{7, 9}, 1}, {{24, 36, 60}, 12}, {{0, 5}, 1}};
    for (auto const &g : gcds) {
        std::vector<int> v = g.v;
        EXPECT_EQ(GCD_int(v.data(), (int)v.size()), g.gcd);
    }
    EXPECT_EQ(pow_int(3, 4), 81);
    EXPECT_EQ(pow_int(2, 0), 1);
}

TEST_F(LawTest, LinearSystems) {
    // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: x = 2, y = 3, z = -1.
    double r0[4] = {2, 1, -1, 8}, r1[4] = {-3, -1, 2, -11}, r2[4] = {-2, 1, 2, -3};
    // Each row holds three coefficients and then the right-hand side. The solution replaces that
    // last column in place, and it is read through rows, not r0 to r2, so unknown i is found in
    // rows[i] even if the pointers have been reordered.
    double *rows[3] = {r0, r1, r2};
    solve_linear(rows, 3);
    EXPECT_NEAR(rows[0][3], 2.0, 1e-12);
    EXPECT_NEAR(rows[1][3], 3.0, 1e-12);
    EXPECT_NEAR(rows[2][3], -1.0, 1e-12);
}
