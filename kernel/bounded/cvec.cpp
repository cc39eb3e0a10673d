/*
 * Evaluates a point on a bounded curve on demand and moves it along the curve by Newton steps.
 * overwrite sets a parameter and invalidates the stored data; the accessors then go through
 * prepare_data, which calls the curve when the wanted order is not held yet. nd_ tells how much of
 * derivs_ is valid, and the first evaluation at a parameter fills P_ whatever order was asked for.
 * The tangent methods build on those derivatives. The relax methods repeat overwrite, prepare_data
 * and a residual test, and leave the point at the parameter where they stop. Evaluation needs a
 * bounded curve to be set.
 */
#include "kernel/bounded/cvec.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

evaluate_curve_side side_of(int side) {
    if (side == 1)
        return evaluate_curve_above;
    if (side == -1)
        return evaluate_curve_below;
    return evaluate_curve_unknown;
}

// The test is exact, without a tolerance, because T uses it to recognise a zero result from
// normalise, not a merely short vector.
bool exactly_zero(vector const &v) { return v.x() == 0.0 && v.y() == 0.0 && v.z() == 0.0; }

}  // namespace

// ---- construction

void CVEC::initialize(BOUNDED_CURVE *bc, double t, int side) {
    bcu_ = bc;
    t_ = t;
    side_ = side;
    // -1 differs from 0, which means that the position is held without derivatives.
    nd_ = -1;
    n_accurate_ = -1;
    // The slots point into this object's own derivs_, so neither the copy constructor nor the
    // assignment copies them; a copied slot would write into the other object.
    for (int i = 0; i < 5; ++i)
        slots_[i] = &derivs_[i];
}

CVEC::CVEC() { initialize(nullptr, null, 0); }

CVEC::CVEC(BOUNDED_CURVE *bc, double t, int side) { initialize(bc, t, side); }

CVEC::CVEC(CVEC const &other) {
    initialize(other.bcu_, other.t_, other.side_);
    nd_ = other.nd_;
    n_accurate_ = other.n_accurate_;
    P_ = other.P_;
    // Entries from nd_ upwards are not valid and are left behind; with nd_ = -1 nothing is copied.
    for (int i = 0; i < nd_ && i < 5; ++i)
        derivs_[i] = other.derivs_[i];
}

CVEC &CVEC::operator=(CVEC const &other) {
    if (this == &other)
        return *this;
    bcu_ = other.bcu_;
    t_ = other.t_;
    nd_ = other.nd_;
    n_accurate_ = other.n_accurate_;
    side_ = other.side_;
    P_ = other.P_;
    for (int i = 0; i < nd_ && i < 5; ++i)
        derivs_[i] = other.derivs_[i];
    return *this;
}

// Nothing is evaluated here. Resetting nd_ makes the next accessor evaluate afresh, even if t is
// unchanged, because the side may differ.
CVEC &CVEC::overwrite(double t, int side) {
    t_ = t;
    side_ = side;
    nd_ = -1;
    n_accurate_ = -1;
    return *this;
}

curve const *CVEC::cu() const { return bcu_ ? bcu_->cu() : nullptr; }

bool CVEC::unset() const { return (double)t_ == null; }

// ---- evaluation

int CVEC::get_data(int n) {
    if (n > 5)
        n = 5;
    evaluate_curve_side side = side_of(side_);
    curve const *c = cu();
    int got;
    if (nd_ < 0) {
        got = c->evaluate(t_, P_, slots_, n, side);
    } else {
        // Only the missing orders are written.
        int kept = nd_ < 5 ? nd_ : 5;
        // A null slot makes the curve skip that order. With nd_ = 2 and n = 4, slots 0 and 1 are
        // nulled and just the third and fourth derivatives are written.
        for (int i = 0; i < kept; ++i)
            slots_[i] = nullptr;
        got = c->evaluate(t_, NULL_REF, slots_, n, side);
        // The slots must be restored, since the first evaluation after an overwrite writes through
        // them from order one again.
        for (int i = 0; i < kept; ++i)
            slots_[i] = &derivs_[i];
    }
    // The curve may deliver fewer orders than requested, so the count it answers is kept, not n.
    nd_ = got;
    int acc = bcu_->accurate_derivs();
    n_accurate_ = n < acc ? n : acc;
    return nd_;
}

int CVEC::prepare_data(int n) {
    if (n > nd_)
        return get_data(n);
    return n;
}

// The reference is to the stored member: after an overwrite and a new evaluation it shows the new
// point. Copy the value to keep the old one. The derivative accessors behave the same way.
position const &CVEC::P() {
    prepare_data(0);
    return P_;
}
vector const &CVEC::Pt() {
    prepare_data(1);
    return derivs_[0];
}
vector const &CVEC::Ptt() {
    prepare_data(2);
    return derivs_[1];
}
vector const &CVEC::Pttt() {
    prepare_data(3);
    return derivs_[2];
}
vector const &CVEC::Ptttt() {
    prepare_data(4);
    return derivs_[3];
}

vector const &CVEC::derivative(int n) {
    if (n < 1 || n > 5)
        return null_vector;
    prepare_data(n);
    return derivs_[n - 1];
}

// ---- tangents

unit_vector CVEC::T() {
    unit_vector u = normalise(Pt());
    if (!exactly_zero(u))
        return u;
    // A stationary parameter: the tangent follows the second derivative.
    vector const &p2 = Ptt();
    // Near a zero of P', P'(t + h) is about h P''(t), so the direction of travel is P'' just above
    // t and -P'' just below it. With no side given, the upper half of the range looks back and the
    // rest looks forward, which keeps an end point's tangent inside the curve.
    int s = side_;
    if (s == 0)
        s = (double)t_ > bcu_->range().mid_pt() ? -1 : 1;
    return s == -1 ? normalise(-p2) : normalise(p2);
}

vector CVEC::Tt() {
    prepare_data(2);
    vector const &P1 = derivs_[0];
    vector const &P2 = derivs_[1];
    double d = P1 % P1;
    double s = sqrt(d);
    // This is P'' without its part along P', divided by the speed. For P' = (2,0,0) and P'' =
    // (3,4,0), d is 4, the part removed is (3,0,0) and the result is (0,2,0).
    if (s > resnor)
        return (P2 - ((P1 % P2) / d) * P1) / s;
    vector v[2];
    if (tangents(v, 1) == 1)
        return v[1];
    return vector(0.0, 0.0, 0.0);
}

// Differentiates P' = s T repeatedly and solves for the highest derivative of T each time. Order m
// of the tangent thus needs m + 1 position derivatives, or m + 2 where s vanishes. out must have
// room for n + 1 vectors. When the curve delivers fewer derivatives, the answer is correspondingly
// lower.
int CVEC::tangents(vector *out, int n) {
    int k = prepare_data(n + 1);
    if (k > n + 1)
        k = n + 1;
    if (k < 1)
        return 0;
    vector const *P = derivs_;  // P[0] is the first derivative
    double s = P[0].len();
    if (s > resnor) {
        vector T0 = P[0] / s;
        out[0] = T0;
        if (k == 1)
            return 0;
        // a, b, c and e are the first to fourth derivatives of the speed s, each found by
        // differentiating T.P'' once more. The factors 2, 3, 4 and 6 below are the binomials of
        // the product rule.
        double a = T0 % P[1];
        vector T1 = (P[1] - a * T0) / s;
        out[1] = T1;
        if (k == 2)
            return 1;
        double b = T1 % P[1] + T0 % P[2];
        vector T2 = (P[2] - b * T0 - 2.0 * a * T1) / s;
        out[2] = T2;
        if (k == 3)
            return 2;
        double c = T2 % P[1] + 2.0 * (T1 % P[2]) + T0 % P[3];
        vector T3 = (P[3] - c * T0 - 3.0 * b * T1 - 3.0 * a * T2) / s;
        out[3] = T3;
        if (k == 4)
            return 3;
        double e = T3 % P[1] + 3.0 * (T2 % P[2]) + 3.0 * (T1 % P[3]) + T0 % P[4];
        out[4] = (P[4] - e * T0 - 4.0 * c * T1 - 6.0 * b * T2 - 4.0 * a * T3) / s;
        return 4;
    }
    // A cusp or stationary parameter: P' = sigma T with sigma = 0 here.
    int k2 = prepare_data(k + 1);
    if (k2 < 2)
        return 0;
    if (k2 < k + 1)
        k = k2 - 1;
    double l2 = P[1].len();
    if (l2 <= resnor)
        return 0;
    vector T0 = P[1] / l2;
    // P'' points forward along the curve only after the stationary point; in the upper half of the
    // range the curve arrives there, so the direction is reversed.
    if ((double)t_ > bcu_->range().mid_pt())
        T0 = -T0;
    out[0] = T0;
    if (k == 1)
        return 0;
    // a is sigma', and it carries the sign chosen for T0: -l2 after a reversal. It cannot be zero,
    // since l2 exceeds resnor.
    double a = T0 % P[1];
    vector T1 = (P[2] - (T0 % P[2]) * T0) / (2.0 * a);
    out[1] = T1;
    if (k == 2)
        return 1;
    vector T2 = (P[3] - 3.0 * (T0 % P[2] + T1 % P[1]) * T1 -
                 (T0 % P[3] + 2.0 * (T1 % P[2]) - a * (T1 % T1)) * T0) /
                (3.0 * a);
    out[2] = T2;
    if (k == 3)
        return 2;
    out[3] = (P[4] - 6.0 * (T1 % P[1] + T0 % P[2]) * T2 -
              4.0 * (T2 % P[1] + 2.0 * (T1 % P[2]) + T0 % P[3]) * T1 -
              (T0 % P[4] + 3.0 * (T1 % P[3]) + 3.0 * (T2 % P[2]) - 3.0 * a * (T1 % T2)) * T0) /
             (4.0 * a);
    return 3;
}

// Brings t into the base range of a periodic curve. For a range 0 to 6 with period 6, 14 becomes 2
// and -1 becomes 5. A t of 6 is returned as it is by the tolerance test, while 12 ends at 0.
double CVEC::base_t() const {
    curve const *c = cu();
    double t = t_;
    if (!c->periodic())
        return t;
    interval r = c->param_range();
    if (t >= r.start_pt() - resabs && t <= r.end_pt() + resabs)
        return t;
    double p = c->param_period();
    while (r.start_pt() > t)
        t += p;
    while (r.end_pt() <= t)
        t -= p;
    return t;
}

// ---- relaxation

int CVEC::relax(position const &X) {
    curve const *c = cu();
    interval r = c->param_range();
    // Without a finite range there is no length to scale the steps by, so the curve finds the foot
    // itself.
    if (r.empty() || !r.finite()) {
        position foot;
        c->point_perp(X, foot);
        double tf = c->param(foot);
        overwrite(tf, 0);
        return 1;
    }
    double L = r.length();
    double h = 0.1 * L;
    double t0 = t_;
    double step = null;
    double e = d3_large_value, ep = d3_large_value;
    int i = 0;
    for (;; ++i) {
        prepare_data(2);
        vector D = X - P_;
        double f = derivs_[0] % D;
        e = fabs(f);
        if (e == 0.0 || (i > 0 && fabs(step) <= resnor * L))
            break;
        if (i == 5 || (i > 0 && e > ep)) {
            overwrite(t0, side_);
            return fallback_relax(X, L);
        }
        double g = derivs_[1] % D - derivs_[0] % derivs_[0];
        // Limits the step to a tenth of the range, keeping the sign of -f / g. Comparing products
        // also keeps a zero g out of the division.
        if (fabs(f) > fabs(g) * h)
            step = f * g >= 0.0 ? -h : h;
        else
            step = -f / g;
        overwrite((double)t_ + step, side_);
        ep = e;
    }
    // The last, tiny step made the residual worse, so it is taken back.
    if (i > 0 && e > ep) {
        overwrite((double)t_ - step, side_);
        e = ep;
    }
    if (e < resabs)
        return 1;
    return fallback_relax(X, L);
}

// Newton on T.(X - P) with damping, for starts where the plain iteration wanders.
int CVEC::fallback_relax(position const &X, double L) {
    double h = 0.1 * L;
    double step = null;
    double e = d3_large_value, ep = d3_large_value;
    int i = 0;
    for (;; ++i) {
        prepare_data(2);
        unit_vector T0 = T();
        vector D = X - P_;
        double f = T0 % D;
        e = fabs(f);
        if (e == 0.0 || (i > 0 && fabs(step) <= resnor * L) || i == 100)
            break;
        if (i > 0 && e > ep) {
            double tb = (double)t_ - step;
            for (int k = 0; k < 10 && e > ep; ++k) {
                // The residual grew, so the step is retried from tb at less than half its size:
                // with ep = 1 and e = 3 a quarter remains.
                step *= ep / (ep + e);
                if (fabs(step) <= resnor) {
                    overwrite(tb, side_);
                    break;
                }
                overwrite(tb + step, side_);
                prepare_data(2);
                T0 = T();
                D = X - P_;
                f = T0 % D;
                e = fabs(f);
            }
            if (e > ep) {
                overwrite(tb, side_);
                e = ep;
                break;
            }
            if (e == 0.0 || fabs(step) <= resnor)
                break;
        }
        double g = Tt() % D - T0 % derivs_[0];
        if (fabs(f) > fabs(g) * h) {
            // With f already negligible and g nearly zero, a full step of h would only throw the
            // point away from the foot.
            if (fabs(f) <= resnor)
                break;
            step = f * g >= 0.0 ? -h : h;
        } else {
            step = -f / g;
        }
        overwrite((double)t_ + step, side_);
        ep = e;
    }
    // e stays the larger residual here, so an answer of 1 also holds for the point returned to.
    if (i > 0 && e > ep)
        overwrite((double)t_ - step, side_);
    return e < resabs ? 1 : 0;
}

int CVEC::estimate_and_relax(position const &X) {
    bool estimated = false;
    if (unset()) {
        overwrite(bcu_->root()->estimate_parm(X), 0);
        estimated = true;
    }
    int ok = relax(X);
    // A second try makes sense only if the first began at the caller's parameter; from the
    // estimate it would repeat the same search.
    if (ok || estimated)
        return ok;
    overwrite(bcu_->root()->estimate_parm(X), 0);
    return relax(X);
}

// Newton's method on the signed distance (P - R).N, with the same step limit and damping as
// fallback_relax. It needs just the first derivative.
int CVEC::relax_to_plane(position const &R, unit_vector const &N) {
    double L = cu()->param_range().length();
    double aL = fabs(L);
    double h = fabs(0.1 * L);
    double step = null;
    double e = d3_large_value, ep = d3_large_value;
    int i = 0;
    for (;; ++i) {
        prepare_data(1);
        double f = (P_ - R) % N;
        e = fabs(f);
        if (e == 0.0 || (i > 0 && fabs(step) <= resnor * aL) || i == 100)
            break;
        if (i > 0 && e > ep) {
            double tb = (double)t_ - step;
            for (int k = 0; k < 10 && e > ep; ++k) {
                step *= ep / (ep + e);
                overwrite(tb + step, side_);
                prepare_data(1);
                f = (P_ - R) % N;
                e = fabs(f);
            }
            if (e > ep) {
                overwrite(tb, side_);
                e = ep;
                break;
            }
            if (fabs(step) <= resnor * aL || e == 0.0)
                break;
        }
        double g = derivs_[0] % N;
        if (fabs(f) > fabs(g) * h)
            step = f * g >= 0.0 ? -h : h;
        else
            step = -f / g;
        overwrite((double)t_ + step, side_);
        ep = e;
    }
    if (i > 0 && e > ep)
        overwrite((double)t_ - step, side_);
    return e < resabs ? 1 : 0;
}

// ---- CVEC_ARRAY

CVEC_ARRAY::CVEC_ARRAY(int n) : n_(n > 0 ? n : 0), pts_(n_ > 0 ? new CVEC[n_] : nullptr) {}

CVEC_ARRAY &CVEC_ARRAY::operator=(CVEC_ARRAY const &other) {
    if (this == &other)
        return *this;
    // The new block is allocated before the old one is released, so a failed allocation leaves the
    // array intact. A longer target keeps its size and its remaining points.
    if (other.n_ > n_) {
        // Never write past the end: grow to hold the whole source.
        CVEC *grown = new CVEC[other.n_];
        delete[] pts_;
        pts_ = grown;
        n_ = other.n_;
    }
    for (int i = 0; i < other.n_; ++i)
        pts_[i] = other.pts_[i];
    return *this;
}

CVEC_ARRAY::~CVEC_ARRAY() { delete[] pts_; }
