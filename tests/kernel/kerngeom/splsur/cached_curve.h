#pragma once
// An ellipse that keeps an evaluation cache, to see what a surface hands its curves' caches:
// each evaluation through a cache records the tolerance it was asked for and reports the
// residue given at construction.

#include "kernel/kerngeom/curve/ellipse.h"

namespace splsur_test {

class cached_ellipse : public ellipse {
public:
    double residue = 0.0;
    mutable double asked_tol = -1.0;
    mutable int cached_calls = 0;

    cached_ellipse(ellipse const &e, double r) : ellipse(e), residue(r) {}
    curve *make_copy() const override { return new cached_ellipse(*this); }
    curve_evaldata *make_evaldata() const override { return new curve_evaldata; }
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs, int nd,
                      evaluate_curve_side side) const override {
        if (data != nullptr) {
            asked_tol = data->requested_tol;
            data->residue = residue;
            ++cached_calls;
        }
        return ellipse::evaluate(t, P, derivs, nd, side);
    }
};

}  // namespace splsur_test
