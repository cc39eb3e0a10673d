#pragma once
// Support for the bounded-geometry tests: test curves with closed-form derivatives (a helix
// and a cusp) that count their evaluator calls, on the curve tests' error-handling fixture.

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

namespace bounded_test {

using curve_test::expect_near;

// P(t) = (r cos t, r sin t, c t) over a finite natural range.
class helix_curve : public curve_test::plain_test_curve {
public:
    double r, c;
    interval natural;
    mutable int calls = 0;
    helix_curve(double radius, double pitch, interval range) : r(radius), c(pitch), natural(range) {}
    curve *make_copy() const override { return new helix_curve(*this); }
    int periodic() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return natural; }
    position point(double t) const { return position(r * cos(t), r * sin(t), c * t); }
    vector deriv(double t, int k) const {
        double const ang = t + k * HALF_PI_FULL;
        return vector(r * cos(ang), r * sin(ang), k == 1 ? c : 0.0);
    }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        ++calls;
        if (!is_null_ref(P))
            P = point(t);
        for (int i = 0; i < nd && i < 5; ++i)
            if (derivs && derivs[i])
                *derivs[i] = deriv(t, i + 1);
        return nd < 5 ? nd : 5;
    }
    // The k-th derivative of the unit tangent, in closed form.
    vector unit_tangent_deriv(double t, int k) const {
        double const s = sqrt(r * r + c * c);
        double const ang = t + (k + 1) * HALF_PI_FULL;
        return vector(r * cos(ang) / s, r * sin(ang) / s, k == 0 ? c / s : 0.0);
    }
};

// P(t) = (t², t³, 0): stationary at t = 0, where P'' = (2, 0, 0).
class cusp_curve : public curve_test::plain_test_curve {
public:
    curve *make_copy() const override { return new cusp_curve(*this); }
    int periodic() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return interval(-1.0, 1.0); }
    int evaluate(double t, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        if (!is_null_ref(P))
            P = position(t * t, t * t * t, 0.0);
        vector const v[5] = {vector(2 * t, 3 * t * t, 0), vector(2, 6 * t, 0), vector(0, 6, 0), vector(0, 0, 0),
                             vector(0, 0, 0)};
        for (int i = 0; i < nd && i < 5; ++i)
            if (d && d[i])
                *d[i] = v[i];
        return nd < 5 ? nd : 5;
    }
};

using BoundedTest = curve_test::CurveTest;

}  // namespace bounded_test
