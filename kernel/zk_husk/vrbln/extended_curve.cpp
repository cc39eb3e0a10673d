/*
 * Evaluates and projects onto a curve as if straight lines continued it past its ends. Each end's
 * point and tangent are computed on first need and kept, and both eval and point_perp build on
 * them. The view does not refresh a kept end, so the curve's parameter range should stay the same
 * while the view is in use.
 */
#include "kernel/zk_husk/vrbln/extended_curve.h"

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
int const intcurve_type = 11;

// Puts a curve's subset range back exactly as it was, also when an error unwinds: a curve
// without a subset range stays without one.
class subset_keeper {
    curve *c_;
    int was_subsetted_;
    interval range_;

public:
    // Must be built before the caller lifts the limits, because it reads the range to put back.
    explicit subset_keeper(curve *c) : c_(c), was_subsetted_(c->subsetted()), range_(c->subset_range_of()) {}
    ~subset_keeper() {
        c_->unlimit();
        if (was_subsetted_)
            c_->limit(range_);
    }
    subset_keeper(subset_keeper const &) = delete;
    subset_keeper &operator=(subset_keeper const &) = delete;
};
}  // namespace

void extended_curve::set_start() {
    cur_->eval(cur_->param_range().start_pt(), start_pt_, start_tan_, NULL_REF, 0, 0);
    start_set_ = 1;
}

void extended_curve::set_end() {
    cur_->eval(cur_->param_range().end_pt(), end_pt_, end_tan_, NULL_REF, 0, 0);
    end_set_ = 1;
}

void extended_curve::eval(double t, int nd, position &P, vector **derivs) {
    interval const R = cur_->param_range();
    // Beyond the end the point moves linearly, so the first derivative stays T and higher ones
    // vanish. With range [0, 2], end point (4,0,0) and T = (2,0,0), t = 2.5 gives (5,0,0).
    if (cur_->type() == intcurve_type && !cur_->periodic() && !(t << R)) {
        bool const below = R > t;
        if (below && !start_set_)
            set_start();
        if (!below && !end_set_)
            set_end();
        double const te = below ? R.start_pt() : R.end_pt();
        position const &E = below ? start_pt_ : end_pt_;
        vector const &T = below ? start_tan_ : end_tan_;
        if (!is_null_ref(P))
            P = E + (t - te) * T;
        if (nd > 0 && derivs != nullptr) {
            if (derivs[0] != nullptr)
                *derivs[0] = T;
            for (int i = 1; i < nd; ++i)
                if (derivs[i] != nullptr)
                    *derivs[i] = vector(0, 0, 0);
        }
        return;
    }
    cur_->evaluate(t, P, derivs, nd, evaluate_curve_unknown);
}

void extended_curve::point_perp(position const &P, position &foot, unit_vector &tangent, double const &guess,
                                double &t) {
    interval const R = cur_->param_range();
    unit_vector tan;
    parameter param(0.0);
    {
        // The inner block restores the subset range before set_start or set_end runs. They read
        // param_range() and must see the same range as R.
        subset_keeper keep(cur_);
        cur_->unlimit();
        if (is_null_ref(guess))
            cur_->point_perp(P, foot, tan, NULL_REF, NULL_REF, param);
        else
            cur_->point_perp(P, foot, tan, NULL_REF, parameter(guess), param);
    }
    if (!is_null_ref(tangent))
        tangent = tan;
    if (!is_null_ref(t))
        t = (double)param;
    if (cur_->periodic())
        return;
    // At a true foot this is zero. What is left over means the foot stopped at an end, and its
    // sign tells which: positive lies past the end, negative before the start.
    double const d = (P - foot) % tan;
    if (d > -resabs && d < resabs)
        return;
    bool const above = d >= 0.0;
    if (above && !end_set_)
        set_end();
    if (!above && !start_set_)
        set_start();
    vector const &T = above ? end_tan_ : start_tan_;
    double const TT = T % T;
    // A vanishing end tangent gives no direction to continue in, so the foot stays where the curve
    // put it.
    if (TT < resnor)
        return;
    // Measured in parameter units, since T is not unit length. With end (4,0,0) at t = 2, T =
    // (2,0,0) and P = (7,1,0), a is 6/4 = 1.5, so t becomes 3.5 and the foot (7,0,0).
    double const a = (T % (P - foot)) / TT;
    if (!is_null_ref(t))
        t = (above ? R.end_pt() : R.start_pt()) + a;
    foot = (above ? end_pt_ : start_pt_) + a * T;
}

void extended_curve::point_perp(position const &P, position &foot, double const &guess, double &t) {
    point_perp(P, foot, NULL_REF, guess, t);
}
