#pragma once
// integrate_law: the definite integral of a law of two inputs over its input 1, between two
// limit laws of input 0, evaluated numerically. Built by code only: no keyword, and its text
// cannot be read back.

#include "kernel/kernutil/law/law_class.h"

class integrate_law : public law {
    law *integrand_;  // input 0 is this law's input, input 1 the variable of integration
    law *lower_;
    law *upper_;
    int split_count_;
    law **splits_;  // kept in ascending order of value once evaluated
    double tolerance_;
    int min_level_;

protected:
    ~integrate_law() override;

public:
    // Takes a use of the three laws and of every split law; the split array is copied.
    integrate_law(law *integrand, law *lower, law *upper, int split_count, law **splits, double tolerance,
                  int min_level);

    law *integrand() const { return integrand_; }
    law *lower() const { return lower_; }
    law *upper() const { return upper_; }
    int split_count() const { return split_count_; }
    law *split(int i) const { return splits_[i]; }

    // Always with respect to input 0, whatever input is asked.
    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    int take_dim() override;
    char *string(int form) override;
};
