#pragma once
// constant_law: a number, a leaf of every expression. Its derivatives are the constant 0.

#include "kernel/kernutil/law/law_class.h"

class constant_law : public law {
    double value_;

protected:
    ~constant_law() override;

public:
    explicit constant_law(double value);
    double value() const { return value_; }

    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    int take_dim() override;
    int same(law *a, law *b) override;
    char *string(int form) override;
    law_polynomial *polynomial(law *var) override;

    // A new law of the receiver's class; null for plain constants (the parser builds those
    // from numbers), a new constant for the named ones.
    virtual law *make_one();
};

// The text of a value as laws print it: "%14.14lf" with trailing zeros (and a bare point)
// stripped; new text.
char *law_number_text(double value);
