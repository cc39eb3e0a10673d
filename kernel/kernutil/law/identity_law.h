#pragma once
// identity_law: one input variable; the letter is kept only for printing.

#include "kernel/kernutil/law/law_class.h"

class identity_law : public law {
    int index_;
    char letter_;

protected:
    ~identity_law() override;

public:
    identity_law(int index, char letter);
    int index() const { return index_; }
    char letter() const { return letter_; }

    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    int take_dim() override;
    int same(law *a, law *b) override;
    char *string(int form) override;
};
