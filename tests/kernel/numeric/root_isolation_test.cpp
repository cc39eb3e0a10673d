// The bracketing solvers for a zero of f and a zero of f'.

#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using RootIsolationTest = NumericTest;

// log(cosh(k (t - c))) / k: a steep minimum at c, f' = tanh(k (t - c)).
eval_fn steep_valley(double k, double c) {
    return [k, c](double t, double &f, double &d1, double &d2) {
        double const x = k * (t - c);
        // Equal to log(cosh(x)) / k, but without forming cosh(x), which overflows a double for |x|
        // beyond about 710. The exponential here never exceeds 1.
        f = (fabs(x) + log1p(exp(-2 * fabs(x))) - log(2.0)) / k;
        d1 = tanh(x);
        double const s = 1 / cosh(x);
        d2 = k * s * s;
    };
}

// tanh(k (t - c)): a steep crossing at c.
eval_fn steep_step(double k, double c) {
    return [k, c](double t, double &f, double &d1, double &d2) {
        double const x = k * (t - c);
        f = tanh(x);
        double const s = 1 / cosh(x);
        // Away from c the slope all but vanishes: with k = 200 and c = 0.123 it is about 1e-149 at
        // t = 1. A plain Newton step from there would leave the interval, so the solver has to
        // hold on to its bracket.
        d1 = k * s * s;
        d2 = -2 * k * k * s * s * tanh(x);
    };
}

void expect_inside(test_function const &fn, double lo, double hi) {
    for (double t : fn.trials) {
        EXPECT_GE(t, lo);
        EXPECT_LE(t, hi);
    }
}

TEST_F(RootIsolationTest, OneNewtonStepOnALine) {
    test_function fn(line(0.3));
    FVAL a = fn.at(0), b = fn.at(1);
    FVAL &r = fn.get_root(a, b);
    // Failure is reported through a null reference, so this must be tested before r is used.
    ASSERT_FALSE(is_null_ref(r));
    EXPECT_EQ(r.t(), 0.3);
    EXPECT_TRUE(r.is_root());
    // The end values made by at() are not counted. On a line the first Newton step lands on the
    // zero, and one evaluation confirms it.
    EXPECT_EQ(fn.calls(), 1);
}

TEST_F(RootIsolationTest, AZeroEndIsReturnedWithoutEvaluating) {
    test_function fn(line(0));
    FVAL a = fn.at(0), b = fn.at(1);
    FVAL &r = fn.get_root(a, b);
    // The addresses are compared: the result is the caller's own end value, not a copy.
    EXPECT_EQ(&r, &a);
    EXPECT_TRUE(a.is_root());
    EXPECT_EQ(fn.calls(), 0);
}

struct root_case {
    char const *name;
    eval_fn f;
    double lo, hi, root;
};

TEST_F(RootIsolationTest, RootsAgainstClosedFormsAndNoTrialOutside) {
    // In each row f has opposite signs at lo and hi, as a bracketing solver needs. The parabola
    // and the cubic have zero slope at lo = 0, where a Newton step is undefined.
    root_case const cases[] = {
        {"line", line(0.7), 0, 1, 0.7},
        {"sine", sine(), 2, 4, PI},
        {"parabola", parabola(0.25), 0, 3, 0.5},
        {"steep", steep_step(200, 0.123), 0, 1, 0.123},
        {"steep far end", steep_step(50, 0.97), -2, 1, 0.97},
        {"cubic", [](double t, double &f, double &d1, double &d2) {
             f = t * t * t - 2;
             d1 = 3 * t * t;
             d2 = 6 * t;
         }, 0, 3, cbrt(2.0)},
    };
    for (auto const &c : cases) {
        test_function fn(c.f);
        FVAL a = fn.at(c.lo), b = fn.at(c.hi);
        FVAL &r = fn.get_root(a, b);
        ASSERT_FALSE(is_null_ref(r)) << c.name;
        EXPECT_NEAR(r.t(), c.root, 1e-9) << c.name;
        EXPECT_TRUE(r.is_root()) << c.name;
        EXPECT_LE(fn.calls(), 100) << c.name;
        expect_inside(fn, c.lo, c.hi);
    }
}

TEST_F(RootIsolationTest, TrialsNearAnEndAskForTheInnerSide) {
    {
        test_function fn(line(5e-11));
        FVAL a = fn.at(0), b = fn.at(1);
        fn.get_root(a, b);
        ASSERT_GE(fn.calls(), 1);
        // The first trial falls at the zero, 5e-11 from the low end, so the value is asked for
        // from the right, inside the interval. Near the high end the inner side is the left, and
        // in the middle no side is named.
        EXPECT_EQ(fn.sides[0], 'R');
    }
    {
        test_function fn(line(1 - 5e-11));
        FVAL a = fn.at(0), b = fn.at(1);
        fn.get_root(a, b);
        ASSERT_GE(fn.calls(), 1);
        EXPECT_EQ(fn.sides[0], 'L');
    }
    {
        test_function fn(line(0.5));
        FVAL a = fn.at(0), b = fn.at(1);
        fn.get_root(a, b);
        EXPECT_EQ(fn.sides[0], 'U');
    }
}

TEST_F(RootIsolationTest, AnAbortGivesTheNullValue) {
    test_function fn(sine());
    fn.abort_at = [](double) { return 1; };
    FVAL a = fn.at(2), b = fn.at(4);
    EXPECT_TRUE(is_null_ref(fn.get_root(a, b)));
    EXPECT_TRUE(fn.aborted());
    // Without this the second null result could come from the abort already pending instead of
    // from extreme() itself. The slopes at 1 and 2 differ in sign, so there is an extreme to look
    // for.
    fn.reset_abort();
    FVAL c = fn.at(1), d = fn.at(2);
    EXPECT_TRUE(is_null_ref(fn.extreme(c, d)));
    EXPECT_EQ(fn.abort_code(), FUN_ABORT_STOP);
}

struct extreme_case {
    char const *name;
    eval_fn f;
    double lo, hi, at;
};

TEST_F(RootIsolationTest, ExtremesAgainstClosedForms) {
    // The slope changes sign between lo and hi in each row; for the sine on [3, 6] it goes from
    // cos 3 = -0.99 to cos 6 = 0.96.
    extreme_case const cases[] = {
        {"sine max", sine(), 0, 3, PI / 2},
        {"sine min", sine(), 3, 6, 3 * PI / 2},
        {"parabola", parabola(1, 0.3), -1, 1, 0.3},
        {"steep valley", steep_valley(50, 0.3), 0, 1, 0.3},
        {"steep valley near end", steep_valley(30, 0.9), 0, 1, 0.9},
    };
    for (auto const &c : cases) {
        test_function fn(c.f);
        FVAL a = fn.at(c.lo), b = fn.at(c.hi);
        FVAL &e = fn.extreme(a, b);
        ASSERT_FALSE(is_null_ref(e)) << c.name;
        EXPECT_NEAR(e.t(), c.at, 1e-8) << c.name;
        EXPECT_TRUE(e.is_tangent()) << c.name;
        expect_inside(fn, c.lo, c.hi);
    }
}

TEST_F(RootIsolationTest, AZeroSlopeEndIsTheExtreme) {
    // The slope is 0 at t = 0, so the low end is already the extreme and comes back without a
    // trial.
    test_function fn(parabola(1));
    FVAL a = fn.at(0), b = fn.at(1);
    FVAL &e = fn.extreme(a, b);
    EXPECT_EQ(&e, &a);
    EXPECT_TRUE(a.is_tangent());
    EXPECT_EQ(fn.calls(), 0);
}

// Every fifth trial halves the bracket of the two best points, whose slopes differ in sign.
TEST_F(RootIsolationTest, EveryFifthExtremeTrialIsAMidpoint) {
    test_function fn(steep_valley(400, 0.3));
    FVAL a = fn.at(0), b = fn.at(1);
    fn.extreme(a, b);
    // With fewer than five trials the loop below would check nothing; the steep valley is there to
    // make the search long enough.
    ASSERT_GE(fn.calls(), 5);
    std::vector<double> known = {0.0, 1.0};
    for (int i = 0; i < fn.calls(); ++i) {
        if (i % 5 == 4) {
            bool midpoint = false;
            // The solver's two best points are not visible here, so each pair of earlier points on
            // either side of the minimum at 0.3 is tried.
            for (size_t p = 0; p < known.size(); ++p)
                for (size_t q = 0; q < known.size(); ++q) {
                    double const tp = known[p], tq = known[q];
                    if (tp < 0.3 && tq > 0.3 && fabs(fn.trials[i] - (tp + tq) / 2) <= 1e-15)
                        midpoint = true;
                }
            EXPECT_TRUE(midpoint) << "trial " << i << " at " << fn.trials[i];
        }
        // Added after the check, so that a trial is compared with points known before it.
        known.push_back(fn.trials[i]);
    }
}

}  // namespace
