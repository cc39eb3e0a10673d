// The monotonicity witness and the maximum search.

#include "kernel/numeric/cubic_function.h"

#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using MonotonicTest = NumericTest;

// The slope is zero at t = 0 and, for whole k, at pi up to rounding, which gives the tests flat
// ends.
eval_fn cosine(double k) {
    return [k](double t, double &f, double &d1, double &d2) {
        f = cos(k * t);
        d1 = -k * sin(k * t);
        d2 = -k * k * cos(k * t);
    };
}

// t + 2/3 (t - c)^3, rising everywhere with its inflection at c; no second derivative given.
eval_fn rising_cubic(double c) {
    // The slope is 1 + 2 x^2, at least 1 everywhere, so no falling point exists for the search to
    // find.
    return [c](double t, double &f, double &d1, double &d2) {
        double const x = t - c;
        f = t + 2.0 / 3.0 * x * x * x;
        d1 = 1 + 2 * x * x;
        d2 = null;
    };
}

TEST_F(MonotonicTest, FlatEndsWithDifferentValuesAskTheMidpointOnly) {
    // cos 3t on [0, pi]: from 1 down to -1; at pi/2 it rises (a witness).
    test_function fn(cosine(3));
    FVAL a = fn.at(0), b = fn.at(PI);
    // The result is a reference even when there is no witness; a null reference stands for that,
    // so is_null_ref must come before any use.
    FVAL &m = fn.monotonic(a, b);
    ASSERT_FALSE(is_null_ref(m));
    EXPECT_DOUBLE_EQ(m.t(), PI / 2);
    // At pi / 2 the slope is -3 sin(3 pi / 2) = 3, against the fall from 1 to -1 between the ends.
    // For cos t the slope there is -1, which agrees with the fall.
    EXPECT_GT(m.derivative(), 0);
    EXPECT_EQ(fn.calls(), 1);
    // cos t on [0, pi] falls all the way: no witness, one evaluation.
    test_function g(cosine(1));
    FVAL c = g.at(0), d = g.at(PI);
    EXPECT_TRUE(is_null_ref(g.monotonic(c, d)));
    EXPECT_EQ(g.calls(), 1);
}

TEST_F(MonotonicTest, AModelFractionAtAnEndGivesNoWitnessWithoutEvaluating) {
    test_function fn(rising_cubic(0));
    FVAL a = fn.at(0), b = fn.at(1);
    // The slope is least at the inflection, t = 0, which is the lower end itself, so there is no
    // interior point to try and the count stays at zero.
    EXPECT_TRUE(is_null_ref(fn.monotonic(a, b)));
    EXPECT_EQ(fn.calls(), 0);
}

TEST_F(MonotonicTest, WitnessesHaveTheOpposingSlope) {
    struct {
        char const *name;
        eval_fn f;
        double lo, hi;
        bool found;
    } const cases[] = {
        {"cubic with a dip", [](double t, double &f, double &d1, double &d2) {
             // The slope is 11 at both ends, -2 and 2, but negative for |t| below 1 / sqrt(3),
             // where the witness has to lie.
             f = t * t * t - t;
             d1 = 3 * t * t - 1;
             d2 = 6 * t;
         }, -2, 2, true},
        {"sine wave", sine(), -1, TWO_PI - 1, true},
        {"rising cubic", rising_cubic(0.3), 0, 1, false},
        {"line", line(0.2), 0, 1, false},
        {"exp", [](double t, double &f, double &d1, double &d2) { f = d1 = d2 = exp(t); }, 0, 2, false},
    };
    for (auto const &c : cases) {
        test_function fn(c.f);
        FVAL a = fn.at(c.lo), b = fn.at(c.hi);
        FVAL &m = fn.monotonic(a, b);
        EXPECT_EQ(!is_null_ref(m), c.found) << c.name;
        if (!is_null_ref(m)) {
            EXPECT_GT(m.t(), c.lo) << c.name;
            EXPECT_LT(m.t(), c.hi) << c.name;
            // The reference is the end slope of larger magnitude, with a tie going to the lower
            // end. A witness has the opposite sign, so the product must be negative.
            double const s_ref = fabs(b.derivative()) > fabs(a.derivative()) ? b.derivative() : a.derivative();
            EXPECT_LT(m.derivative() * s_ref, 0) << c.name;
        }
        // Rejected trials count too: the function may be undefined outside the interval, so no
        // evaluation may leave it.
        for (double t : fn.trials) {
            EXPECT_GE(t, c.lo);
            EXPECT_LE(t, c.hi);
        }
    }
}

// A step of height 5 near 0.045 on a cubic that falls and then rises steeply: the model puts
// its trial near 0.05, which is no witness, so the split moves to 0.1 from the nearer end.
TEST_F(MonotonicTest, ANearEndTrialMovesTheSplitToATenth) {
    test_function fn([](double t, double &f, double &d1, double &d2) {
        // tanh(z) takes the added term from 0 to 5 within a few hundredths around 0.045. At t = 0,
        // z is -9 and the step hardly shows, so the end slopes are about 1 and 10.
        double const z = (t - 0.045) / 0.005, s = 1 / cosh(z);
        f = t - 15.5 * t * t + 13.333 * t * t * t + 2.5 * (1 + tanh(z));
        d1 = 1 - 31 * t + 40 * t * t + 2.5 * s * s / 0.005;
        d2 = null;
    });
    FVAL a = fn.at(0), b = fn.at(1);
    FVAL &m = fn.monotonic(a, b);
    // The count is asserted first because trials[1] is read below.
    ASSERT_GE(fn.calls(), 2);
    EXPECT_GT(fn.trials[0], resnor);
    EXPECT_LT(fn.trials[0], 0.1);
    EXPECT_EQ(fn.trials[1], 0.1);
    ASSERT_FALSE(is_null_ref(m));
    EXPECT_EQ(m.t(), 0.1);
    // At 0.1 the step has died away and the slope is about 1 - 3.1 + 0.4 = -1.7, opposite to both
    // ends. Near 0.05 the step still adds about 200, which hides the fall.
    EXPECT_LT(m.derivative(), 0);
}

TEST_F(MonotonicTest, TheCubicFunctionUsesResabs) {
    // The coefficients run from the highest power down: t^3 - 2 t^2 + 3 t - 4, which at t = 2 has
    // value 2, slope 7 and second derivative 8.
    CUBIC_FUNCTION cf(1, -2, 3, -4);
    EXPECT_EQ(cf.epsilon(), resabs);
    FVAL &v = cf.fval(2, 'U');
    EXPECT_EQ(v.value(), 8 - 8 + 6 - 4);
    EXPECT_EQ(v.derivative(), 12 - 8 + 3);
    EXPECT_EQ(v.second_derivative(), -4 + 12);
    EXPECT_EQ(v.type(), FVAL_OTHER);
    EXPECT_FALSE(cf.aborted());
}

// Here at is a parameter where the maximum is reached and value is the maximum itself.
struct maximum_case {
    char const *name;
    eval_fn f;
    double lo, hi, at, value;
};

TEST_F(MonotonicTest, MaximaAgainstClosedForms) {
    // The maximum may sit at an end. The parabola gives 0.69 at -1 but -0.51 at 1, so the lower
    // end wins although the curve rises again after its minimum.
    maximum_case const cases[] = {
        {"interior maximum", sine(), 0, 3, PI / 2, 1},
        {"falling", [](double t, double &f, double &d1, double &d2) {
             f = -t;
             d1 = -1;
             d2 = 0;
         }, -1, -0.5, -1, 1},
        {"rising", line(0), 0.2, 0.7, 0.7, 0.7},
        {"minimum inside", parabola(1, 0.3), -1, 1, -1, 0.69},
        {"flat ends, higher middle", cosine(TWO_PI), 0.5, 1.5, 1, 1},
        {"two humps", sine(), 0, 4 * PI - 0.5, PI / 2, 1},
    };
    for (auto const &c : cases) {
        test_function fn(c.f);
        FVAL a = fn.at(c.lo), b = fn.at(c.hi);
        FVAL *m = fn.find_maximum(a, b);
        ASSERT_NE(m, nullptr) << c.name;
        // Only the value is compared, not the parameter: the two humps are equally high at pi / 2
        // and 5 pi / 2, and either is a right answer.
        EXPECT_NEAR(m->value(), c.value, resabs) << c.name;
        double const closed = fn.at(c.at).value();
        EXPECT_GE(m->value(), closed - resabs) << c.name;
        // find_maximum hands over a heap value that the caller has to delete.
        delete m;
    }
}

TEST_F(MonotonicTest, AnErrorInTheWitnessSearchReachesTheCaller) {
    eval_fn const dip = [](double t, double &f, double &d1, double &d2) {
        f = t * t * t - t;
        d1 = 3 * t * t - 1;
        d2 = 6 * t;
    };
    for (int after : {0, 1, 2}) {
        int n = 0;
        // The counter starts at 0, so after = 2 raises in the third evaluation. It is captured by
        // reference and must be reset before each search.
        auto raise = [&](double) {
            if (n++ == after)
                sys_error(MATH_DOMAIN);
        };
        // Flat ends (the midpoint search) and sloped ends (the model search).
        test_function flat(cosine(2 * TWO_PI));
        flat.before = raise;
        // at() calls the closure directly and skips the before hook, so preparing the end values
        // neither raises nor uses up the count.
        FVAL a = flat.at(0), b = flat.at(1);
        // The witness searches may finish after a single evaluation, in which case a later raise
        // would never happen; only the first evaluation is certain to be reached.
        if (after == 0) {
            EXPECT_EQ(trapped([&] { flat.monotonic(a, b); }), MATH_DOMAIN);
        }
        n = 0;
        test_function fn(dip);
        fn.before = raise;
        FVAL c = fn.at(-2), d = fn.at(2);
        if (after == 0) {
            EXPECT_EQ(trapped([&] { fn.monotonic(c, d); }), MATH_DOMAIN);
        }
        n = 0;
        test_function s(sine());
        s.before = raise;
        FVAL e = s.at(0), g = s.at(4 * PI - 0.5);
        // The delete runs only if the search returns, which would be a failure here; after an
        // error there is no result to free.
        EXPECT_EQ(trapped([&] { delete s.find_maximum(e, g); }), MATH_DOMAIN) << after;
    }
}

}  // namespace
