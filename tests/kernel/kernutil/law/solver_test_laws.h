#pragma once
// Laws made for testing the solvers of several variables: one that counts and records where it
// is evaluated, one that raises after a number of evaluations, and one positive only at a point;
// and the check that a search left the root tolerances at their defaults.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/root_tolerance.h"

namespace law_test {

// The root tolerances at their defaults (a search must not leave its own behind).
inline void expect_default_tolerances() {
    EXPECT_EQ(ROOT_TOL_X, 1e-14);
    EXPECT_EQ(ROOT_TOL_Y, 1e-7);
    EXPECT_EQ(ROOT_TOL_ABC, 1e-7);
    EXPECT_EQ(ROOT_TOL_INTERVAL, 0.05);
    EXPECT_EQ(ROOT_TOL_REACH, 0.1);
    EXPECT_EQ(ROOT_TOL_DOUBLE, 0.1);
    EXPECT_EQ(ROOT_TOL_MAX_NEWTON, 10);
    EXPECT_EQ(ROOT_TOL_MAX_DAC, 40);
    EXPECT_EQ(ROOT_TOL_MAX_LEVEL, 7);
    EXPECT_EQ(ROOT_TOL_MAX_SD, 10000);
    EXPECT_EQ(ROOT_TOL_SEP, 1e-4);
}

// Evaluates as its inner law and keeps the first two inputs of every evaluation.
class counting_law : public law {
    law *inner_;
    int dim_;

protected:
    ~counting_law() override { inner_->remove(); }

public:
    std::vector<complex_number> *seen;
    counting_law(law *inner, std::vector<complex_number> *where, int dim = 2)
        : inner_(inner), dim_(dim), seen(where) {
        inner_->add();
    }
    int take_dim() override { return dim_; }
    void evaluate(double *in, double *out) override {
        seen->push_back(complex_number(in[0], dim_ > 1 ? in[1] : 0.0));
        inner_->evaluate(in, out);
    }
};

// Evaluates as its inner law until its budget runs out, then raises LAW_EVAL.
class raising_law : public law {
    law *inner_;
    int budget_;

protected:
    ~raising_law() override { inner_->remove(); }

public:
    raising_law(law *inner, int budget) : inner_(inner), budget_(budget) { inner_->add(); }
    int take_dim() override { return 2; }
    void evaluate(double *in, double *out) override {
        if (budget_-- <= 0)
            sys_error(LAW_EVAL);
        inner_->evaluate(in, out);
    }
};

// 1 at one point of the plane, 0 everywhere else.
class point_law : public law {
    complex_number at_;

protected:
    ~point_law() override = default;

public:
    explicit point_law(complex_number at) : at_(at) {}
    int take_dim() override { return 2; }
    void evaluate(double *in, double *out) override { *out = in[0] == at_.re && in[1] == at_.im ? 1.0 : 0.0; }
};

}  // namespace law_test
