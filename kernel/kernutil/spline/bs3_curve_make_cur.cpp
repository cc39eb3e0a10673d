#include "kernel/kernutil/spline/bs3_curve_make_cur.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The curve over [a, b] as nurbkit's fitting source: the ends are taken from inside, so that a
// piece between two discontinuities sees its own derivatives there.
class curve_fit_source : public bs3_curve_evaluator {
    curve const &c_;
    double a_, b_;
    // An ellipse's fourth derivative is its offset from the centre, of each coordinate at most
    // sqrt(major_i^2 + minor_i^2): the cubic's error over a span h is at most
    // sqrt(A^2 + B^2) h^4 / 384, and the rounding of both sides (the parameters' included) far
    // below a part in 1e12 of the ellipse's size. Zero for other curves (no bound known).
    double quartic_ = 0.0, rounding_ = 0.0;
    size_t most_;

public:
    curve_fit_source(curve const &c, double a, double b, size_t most) : c_(c), a_(a), b_(b), most_(most) {
        if (ellipse const *e = dynamic_cast<ellipse const *>(&c)) {
            double const A = e->major_axis.len(), B = e->minor_axis().len();
            quartic_ = sqrt(A * A + B * B) / 384.0;
            rounding_ = 1e-12 * ((e->centre - position(0.0, 0.0, 0.0)).len() + A + B);
        }
    }
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        vector d[2] = {null_vector, null_vector};
        vector *slots[2] = {&d[0], &d[1]};
        evaluate_curve_side const side =
            t <= a_ ? evaluate_curve_above : t >= b_ ? evaluate_curve_below : evaluate_curve_unknown;
        c_.evaluate(t, P, slots, D2 != nullptr ? 2 : 1, side);
        D1 = d[0];
        if (D2 != nullptr)
            *D2 = d[1];
    }
    double hermite_bound(double a, double b) const override {
        if (!(quartic_ > 0.0) || !(b > a))
            return HUGE_VAL;
        double const h = b - a, h4 = (h * h) * (h * h);
        double const bound = quartic_ * h4 + rounding_ * (1.0 + fabs(a) + fabs(b));
        return isfinite(bound) ? bound : HUGE_VAL;
    }
    size_t max_points() const override { return most_; }
};

// The curve's discontinuities of every order strictly inside (t0, t1), sorted, each once.
std::vector<double> inner_breaks(curve const &c, double t0, double t1) {
    std::vector<double> out;
    double const margin = 1e-9 * (t1 - t0 > 1.0 ? t1 - t0 : 1.0);
    double const period = c.periodic() ? c.param_period() : 0.0;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *d = c.discontinuities(n, order);
        for (int i = 0; d != nullptr && i < n; ++i) {
            double x = d[i];
            if (period > 0.0) {
                // Every image of a periodic discontinuity that falls inside the range.
                x -= period * ceil((x - t0) / period);
                for (; x < t1; x += period)
                    if (x > t0 + margin && x < t1 - margin)
                        out.push_back(x);
            } else if (x > t0 + margin && x < t1 - margin) {
                out.push_back(x);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(), [margin](double a, double b) { return b - a <= margin; }), out.end());
    return out;
}

// measure: the error is wanted (else spans the source bounds are not measured).
bs3_curve fit_piece(curve const &c, double a, double b, double tol, double &worst, bool measure, size_t most) {
    curve_fit_source const source(c, a, b, most);
    bs3_curve_evaluator const &src = source;
    double got = 0.0;
    bs3_curve piece = measure ? bs3_curve_make_cur(src, a, b, tol, got) : bs3_curve_make_cur(src, a, b, tol, NULL_REF);
    if (got > worst)
        worst = got;
    return piece;
}

}  // namespace

bs3_curve bs3_curve_make_cur(curve const &c, double t0, double t1, double tol, double &achieved, size_t most) {
    if (!(t1 > t0))
        return nullptr;
    // Pieces between the discontinuities, so that the fit has knots there.
    std::vector<double> ends = inner_breaks(c, t0, t1);
    ends.insert(ends.begin(), t0);
    ends.push_back(t1);
    double worst = 0.0;
    bool const measure = !is_null_ref(achieved);
    // Owned while later pieces are fitted: a fit can raise on a damaged curve.
    bs3_owner whole;
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
        bs3_owner piece(fit_piece(c, ends[i], ends[i + 1], tol, worst, measure, most));
        if (piece.get() == nullptr)
            return nullptr;
        if (whole.get() == nullptr) {
            whole.reset(piece.release());
            continue;
        }
        bs3_curve joined = bs3_curve_join(whole.get(), piece.get());
        if (joined == nullptr) {
            // Pieces that will not join: one fit over the whole range instead.
            whole.reset(nullptr);
            piece.reset(nullptr);
            worst = 0.0;
            whole.reset(fit_piece(c, t0, t1, tol, worst, measure, most));
            break;
        }
        // The join deleted both pieces.
        piece.release();
        whole.release();
        whole.reset(joined);
    }
    if (whole.get() != nullptr && ends.size() > 2 &&
        (bs3_curve_position(t0, whole.get()) - bs3_curve_position(t1, whole.get())).len() <= resabs)
        bs3_curve_set_closed(whole.get());
    if (!is_null_ref(achieved))
        achieved = worst;
    return whole.release();
}
