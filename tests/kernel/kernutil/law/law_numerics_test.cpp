// Roots, extremes and integrals of laws of one variable, against closed forms.

#include <math.h>
#include <stdlib.h>

#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law_extremes.h"
#include "kernel/kernutil/law/law_integrate.h"
#include "kernel/kernutil/law/nroot.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/kernel/kernutil/law/solver_test_laws.h"

using law_test::expect_default_tolerances;
using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {

// A law that evaluates as its inner law until its budget runs out, then raises.
class failing_law : public law {
    law *inner_;
    int budget_;

public:
    int used = 0;

protected:
    ~failing_law() override { inner_->remove(); }

public:
    failing_law(law *inner, int budget) : inner_(inner), budget_(budget) { inner_->add(); }
    void evaluate(double *in, double *out) override {
        if (budget_-- <= 0)
            sys_error(LAW_EVAL);
        ++used;
        inner_->evaluate(in, out);
    }
    law *derivative(int which) override { return inner_->derivative(which); }
};

}  // namespace

TEST_F(LawTest, RatioToleranceChangesAtTheFirstSearch) {
    // Only a fresh process shows the value at load: the check runs in a re-executed child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool const at_load = ROOT_TOL_DOUBLE == 1.0;
            law_use l(parse("X^2-2"));
            int n = 0;
            delete[] Nroot(l.get(), 0.0, 2.0, &n);
            exit(at_load && ROOT_TOL_DOUBLE == 0.1 && n == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LawTest, RootsOfLaws) {
    struct {
        char const *law;
        double a, b;
        std::vector<double> roots;
    } const cases[] = {
        {"X^2-2", 0.0, 2.0, {sqrt(2.0)}},
        {"X^2-2", 2.0, 0.0, {sqrt(2.0)}},
        {"(X-1)*(X-2)*(X-3)", 0.0, 4.0, {1.0, 2.0, 3.0}},
        {"SIN(X)", 0.5, 10.0, {acos(-1.0), 2 * acos(-1.0), 3 * acos(-1.0)}},
        {"X^2+1", -3.0, 3.0, {}},
        {"EXP(X)-2", -1.0, 3.0, {log(2.0)}},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.law));
        int n = -1;
        double *r = Nroot(l.get(), c.a, c.b, &n);
        ASSERT_NE(r, nullptr) << c.law;
        ASSERT_EQ(n, (int)c.roots.size()) << c.law;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(r[i], c.roots[i], 1e-7) << c.law;
        delete[] r;
        expect_default_tolerances();
    }
}

TEST_F(LawTest, RootsOfConstantLaws) {
    ROOT_TOL_INTERVAL = 0.2;  // an application's value, kept by the constant test
    law_use nearly(new constant_law(1e-9));
    int n = -1;
    double *r = Nroot(nearly.get(), 1.0, 3.0, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(r[0], 1.0);
    delete[] r;
    law_use two(new constant_law(2.0));
    r = Nroot(two.get(), 1.0, 3.0, &n);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ROOT_TOL_INTERVAL, 0.2);
    ROOT_TOL_INTERVAL = 0.05;
}

TEST_F(LawTest, RootSearchThatRaisesCleansUp) {
    // A floating-point fault (LN of a negative number at the end a) and an error raised by
    // the law's own evaluation, each after the constant test: the tolerances go back to their
    // defaults and nothing is left behind.
    // Laws keep their derivatives in caches: count laws only once the searched law is gone.
    int n = 0;
    int const laws = law::how_many_laws;
    {
        law_use ln(parse("LN(X-0.1)"));
        EXPECT_EQ(trapped([&] { Nroot(ln.get(), 0.0, 2.0, &n); }), SIGFPE_FAULT);
        expect_default_tolerances();
    }
    EXPECT_EQ(law::how_many_laws, laws);
    int total = 0;
    {
        law_use sq(parse("X^3-2*X"));
        law_use f(new failing_law(sq.get(), 1 << 30));
        delete[] Nroot(f.get(), -2.0, 2.0, &n);
        total = static_cast<failing_law *>(f.get())->used;
        EXPECT_EQ(n, 3);
    }
    ASSERT_GT(total, 20);
    for (int budget : {12, total / 2, total - 1}) {
        {
            law_use sq(parse("X^3-2*X"));
            law_use f(new failing_law(sq.get(), budget));
            EXPECT_EQ(trapped([&] { Nroot(f.get(), -2.0, 2.0, &n); }), LAW_EVAL) << budget;
            expect_default_tolerances();
        }
        EXPECT_EQ(law::how_many_laws, laws);
    }
}

TEST_F(LawTest, SolveMinAndMax) {
    law_use s(parse("SIN(X)")), half(parse("0.5"));
    int n = 0;
    double *r = Nsolve(s.get(), half.get(), 3.0, 0.0, &n);
    ASSERT_EQ(n, 2);
    double const pi = acos(-1.0);
    EXPECT_NEAR(r[0], pi / 6.0, 1e-7);
    EXPECT_NEAR(r[1], 5.0 * pi / 6.0, 1e-7);
    delete[] r;
    law_use sq(parse("X^2")), x(parse("X"));
    EXPECT_NEAR(Nmin(sq.get(), -1.0, 2.0), 0.0, 1e-7);
    EXPECT_EQ(Nmin(x.get(), 3.0, 1.0), 1.0);
    EXPECT_EQ(Nmax(sq.get(), -1.0, 1.0), -1.0);
    law_use bump(parse("X*EXP(0-X)"));
    EXPECT_NEAR(Nmax(bump.get(), 0.0, 5.0), 1.0, 1e-7);
}

TEST_F(LawTest, RombergLevels) {
    struct {
        char const *law;
        double a, b, tol;
        int min_rows, level;
        double integral;
    } const cases[] = {
        {"X^2", 1.0, 1.0, 1e-9, 0, 3, 0.0},
        {"2*X+1", 0.0, 2.0, 1e-9, 0, 3, 6.0},
        {"X^2", 0.0, 3.0, 1e-9, 0, 4, 9.0},
        {"X^3", 0.0, 2.0, 1e-9, 0, 4, 4.0},
        {"X^3", 2.0, 0.0, 1e-9, 0, 4, -4.0},
        {"SIN(X)", 0.0, acos(-1.0), -1.0, 0, 0, 2.0},
        {"SIN(X)", 0.0, acos(-1.0), 1.0, 12, 13, 2.0},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.law));
        double v = 99.0;
        EXPECT_EQ(Nintegrate(l.get(), c.a, c.b, &v, c.tol, c.min_rows), c.level) << c.law;
        EXPECT_NEAR(v, c.integral, 1e-9) << c.law;
    }
}

TEST_F(LawTest, IntegralsAlongOneInput) {
    law_use l(parse("X*Y^2"));
    double point[2] = {3.0, 0.0};
    double v = 0.0;
    Nintegrate_wrt(l.get(), 0.0, 1.0, 1, point, &v, 1e-12, 0);
    EXPECT_NEAR(v, 1.0, 1e-12);  // 3 * 1/3
    EXPECT_EQ(point[0], 3.0);
    // Without split points the single piece is [a + 1e-14, b - 1e-14].
    law_use one(parse("1+0*X"));
    double p1[1] = {0.0};
    Nintegrate_wrt_and_split(one.get(), 0.0, 1.0, 0, p1, &v, 0, nullptr, 1e-9, 0);
    EXPECT_EQ(v, (1.0 - 1e-14) - (0.0 + 1e-14));
    law_use ab(parse("ABS(X)"));
    double splits[1] = {0.0};
    int const level = Nintegrate_wrt_and_split(ab.get(), -1.0, 2.0, 0, p1, &v, 1, splits, 1e-9, 0);
    EXPECT_NEAR(v, 2.5, 1e-12);
    EXPECT_EQ(level, 3);
}

TEST_F(LawTest, SymbolicIntegrals) {
    law_use sq(parse("X^2"));
    law_use i1(law_integrate(sq.get()));
    EXPECT_EQ(text_of(i1.get()), "0.33333333333333*X^3");
    law_use chain(parse("(X^2+1)^3*X"));
    law_use i2(law_integrate(chain.get()));
    for (double x : {0.0, 0.7, 1.9})
        EXPECT_NEAR(i2->eval(x), pow(x * x + 1.0, 4) / 8.0, 1e-12);
    law_use s(parse("SIN(X)"));
    law_use i3(law_integrate(s.get()));
    EXPECT_EQ(i3.get(), s.get());
    // The exponent -1 asks for a logarithm: the law comes back unintegrated.
    law_use inv(parse("X^(-1)"));
    law_use i4(law_integrate(inv.get()));
    EXPECT_EQ(text_of(i4.get()), "X^-1");
}

TEST_F(LawTest, RootSearchEndsOnShortIntervalsAndOddTolerances) {
    // On an interval a few times ROOT_TOL_SEP wide a hole cannot be split by a point; and an
    // application may set the closing fraction to 0. Both searches must still end.
    law_use l(parse("(X-0.001)*(X-0.0015)*1000000"));
    int n = 0;
    double *r = Nroot(l.get(), 0.0, 0.002, &n);
    ASSERT_NE(r, nullptr);
    EXPECT_GE(n, 1);
    for (int i = 0; i < n; ++i)
        EXPECT_LT(fabs(l->eval(r[i])), 1e-7) << r[i];
    delete[] r;
    ROOT_TOL_INTERVAL = 0.0;
    law_use s(parse("SIN(X)"));
    r = Nroot(s.get(), 1.0, 4.0, &n);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(r[0], acos(-1.0), 1e-7);
    delete[] r;
    expect_default_tolerances();
}
