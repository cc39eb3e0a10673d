#pragma once
// Support for the tests of the numerical functions: test functions with exact derivatives
// that record every evaluation, a fixture that runs inside error handling (floating-point
// traps on, as in production), and a local trap that answers the error number.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"
#include "tests/support/test_helpers.h"

class NumericTest : public ::testing::Test {
protected:
    void SetUp() override { error_begin(); }
    void TearDown() override {
        error_end();
        EXPECT_EQ(error_nesting(), 0);
    }
};

using obri_test::trapped;
using obri_test::written;

// f(t) and its first two derivatives (a derivative may be null).
using eval_fn = std::function<void(double t, double &f, double &d1, double &d2)>;

// A function given by a closure, recording each evaluation's parameter and side.
class test_function : public FUNCTION {
public:
    eval_fn eval;
    FVAL val{this};
    std::vector<double> trials;
    std::vector<char> sides;
    double per = null;
    // The abort code for an evaluation at t (0 for none).
    std::function<int(double)> abort_at;
    // Runs before each evaluation (to raise, or to start a nested search).
    std::function<void(double)> before;

    explicit test_function(eval_fn e, double eps = resabs) : FUNCTION(eps), eval(std::move(e)) {}
    test_function(test_function const &o)
        : FUNCTION(o), eval(o.eval), val(this), per(o.per), abort_at(o.abort_at), before(o.before) {}
    test_function &operator=(test_function const &o) {
        FUNCTION::operator=(o);
        eval = o.eval;
        per = o.per;
        abort_at = o.abort_at;
        before = o.before;
        return *this;
    }

    FVAL &fval(double t, char side) override {
        trials.push_back(t);
        sides.push_back(side);
        if (before)
            before(t);
        if (abort_at) {
            int const c = abort_at(t);
            if (c) {
                abort((FUN_ABORT_CODE)c);
                return val;
            }
        }
        double f = 0, d1 = null, d2 = null;
        eval(t, f, d1, d2);
        val.overwrite(f, d1, d2, t, FVAL_OTHER);
        return val;
    }
    double period() override { return per; }

    // A value at t, not counted as an evaluation.
    FVAL at(double t, FVAL_TYPE kind = FVAL_OTHER) {
        double f = 0, d1 = null, d2 = null;
        eval(t, f, d1, d2);
        FVAL v(this);
        v.overwrite(f, d1, d2, t, kind);
        return v;
    }
    int calls() const { return (int)trials.size(); }
    void clear_trials() {
        trials.clear();
        sides.clear();
    }
    int root_count() const {
        int n = 0;
        for (ROOT *r = first_root(); r; r = r->next())
            ++n;
        return n;
    }

    // Hands the root list over to the caller.
    ROOT *detach() {
        ROOT *r = first_root_;
        first_root_ = nullptr;
        return r;
    }

    // Access to the protected merging operations for the tests.
    using FUNCTION::merge_root_lists;
    using FUNCTION::order;
};

// The functions with exact derivatives that the tests search.
inline eval_fn line(double c) {
    return [c](double t, double &f, double &d1, double &d2) {
        f = t - c;
        d1 = 1;
        d2 = 0;
    };
}
inline eval_fn sine(double k = 1) {
    return [k](double t, double &f, double &d1, double &d2) {
        f = sin(k * t);
        d1 = k * cos(k * t);
        d2 = -k * k * sin(k * t);
    };
}
// t^2 - c
inline eval_fn parabola(double c, double centre = 0) {
    return [c, centre](double t, double &f, double &d1, double &d2) {
        double const x = t - centre;
        f = x * x - c;
        d1 = 2 * x;
        d2 = 2;
    };
}
// Zero on [p, q], (t - p)^3 below and (t - q)^3 above.
inline eval_fn band(double p, double q) {
    return [p, q](double t, double &f, double &d1, double &d2) {
        double x = t < p ? t - p : (t > q ? t - q : 0);
        f = x * x * x;
        d1 = 3 * x * x;
        d2 = 6 * x;
    };
}
