#pragma once
// pt_derivs: a point and up to five derivative vectors in one array, element 0 the point.

#include "kernel/kernutil/vector/vector.h"

class pt_derivs {
    vector d_[6];

public:
    pt_derivs() {
        for (vector &v : d_)
            v = vector(0.0, 0.0, 0.0);
    }
    pt_derivs(pt_derivs const &other) = default;
    pt_derivs &operator=(pt_derivs const &other) = default;

    // i is 0 to 5 (not tested).
    vector const &deriv(int i) const { return d_[i]; }
    vector &deriv(int i) { return d_[i]; }
};
