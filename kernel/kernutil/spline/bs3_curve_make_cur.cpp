#include "kernel/kernutil/spline/bs3_curve_make_cur.h"

#include "kernel/kerngeom/curve/curve.h"

namespace {

// The curve as nurbkit's fitting source.
class curve_fit_source : public bs3_curve_evaluator {
    curve const &c_;

public:
    explicit curve_fit_source(curve const &c) : c_(c) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        if (D2 != nullptr)
            c_.eval(t, P, D1, *D2);
        else
            c_.eval(t, P, D1);
    }
};

}  // namespace

bs3_curve bs3_curve_make_cur(curve const &c, double t0, double t1, double tol, double &achieved) {
    curve_fit_source const source(c);
    return bs3_curve_make_cur(static_cast<bs3_curve_evaluator const &>(source), t0, t1, tol, achieved);
}
