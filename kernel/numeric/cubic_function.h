#pragma once
// The cubic c3 s^3 + c2 s^2 + c1 s + c0 as a one-parameter function (band resabs), which the
// witness search uses to find an inflection of its quintic model.

#include "kernel/numeric/function.h"

class CUBIC_FUNCTION : public FUNCTION {
    double c3_, c2_, c1_, c0_;
    double c3x3_, c2x2_, c3x6_;
    FVAL value_;

public:
    CUBIC_FUNCTION(double c3, double c2, double c1, double c0);
    ~CUBIC_FUNCTION() override;
    // Never aborts.
    FVAL &fval(double s, char side) override;
};
