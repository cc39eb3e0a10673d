#pragma once
// shift_law: a value law reduced into one period [0, p) of a period law read as a constant.
// Built by code only: no keyword, printed as "<null>".

#include "kernel/kernutil/law/law_class.h"

class shift_law : public law {
    law *value_;
    law *period_;

protected:
    ~shift_law() override;

public:
    // Takes a use of both.
    shift_law(law *value, law *period);
    law *value_law() const { return value_; }
    law *period_law() const { return period_; }

    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    int take_dim() override;
};
