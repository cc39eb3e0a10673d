/*
 * Answers geometric questions about the plane conic q(x, y) = a x² + b y² + c x + d y + e, which
 * has no xy term, as seen from the origin of its parameters. Queries read the coefficients last
 * stored by overwrite and change none of them. A null coordinate means that no answer exists. The
 * nearest-point search only picks a direction; intersect_line_with_conic then finds the root along
 * it, and centre is the fallback.
 */
#include "kernel/numeric/two_param/conic.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tolerance.h"

// Taken once when the library loads (resnor is constant-initialised, so it is ready).
double const DEGENERATE_FLAT_EXTENT = exp(log(resnor) / 3.0);

namespace {
// Zero counts as positive, so in nearpoint c_ + s and d_ + s add terms of like sign and cannot
// cancel.
double sign_of(double x) { return x >= 0.0 ? 1.0 : -1.0; }
}  // namespace

CONIC::CONIC() : a_(null), b_(null), c_(null), d_(null), e_(null) {}

void CONIC::overwrite(double a, double b, double c, double d, double e) {
    a_ = a;
    b_ = b;
    c_ = c;
    d_ = d;
    e_ = e;
}

// a_ alone carries the unset state: reset leaves the other four coefficients as they were.
bool CONIC::unset() const { return a_ == null; }
void CONIC::reset() { a_ = null; }

bool CONIC::a_zero() const { return -resnor < a_ && a_ < resnor; }
bool CONIC::b_zero() const { return -resnor < b_ && b_ < resnor; }
bool CONIC::c_zero() const { return -resnor < c_ && c_ < resnor; }
bool CONIC::d_zero() const { return -resnor < d_ && d_ < resnor; }
bool CONIC::e_zero() const { return -resabs < e_ && e_ < resabs; }

bool CONIC::degenerate() const { return a_ * a_ + b_ * b_ < resabs * resabs; }
bool CONIC::parallel() const { return (a_zero() && c_zero()) || (b_zero() && d_zero()); }
bool CONIC::positive() const { return a_ > 0.0; }
// Tells the ellipse type only, not that real points exist: x² + y² + 1 is closed too.
bool CONIC::closed() const {
    return is_nonzero_relative(a_, b_) && is_nonzero_relative(b_, a_) && a_ * b_ > 0.0;
}

par_vec CONIC::main_axisdir() const { return fabs(a_) >= fabs(b_) ? par_vec(0.0, 1.0) : par_vec(1.0, 0.0); }

double CONIC::main_axisdist() const {
    if (fabs(a_) >= fabs(b_))
        return a_zero() ? null : -c_ / (2.0 * a_);
    return b_zero() ? null : -d_ / (2.0 * b_);
}

// Negated against the axis points below: b = 1, d = -6 gives -3 here but y = 3 in x_axispoint.
double CONIC::x_axisdist() const { return b_zero() ? null : d_ / (2.0 * b_); }
double CONIC::y_axisdist() const { return a_zero() ? null : c_ / (2.0 * a_); }

par_vec CONIC::x_axispoint() const { return par_vec(0.0, b_zero() ? null : -d_ / (2.0 * b_)); }
par_vec CONIC::y_axispoint() const { return par_vec(a_zero() ? null : -c_ / (2.0 * a_), 0.0); }
par_vec CONIC::main_axispoint() const { return fabs(b_) > fabs(a_) ? x_axispoint() : y_axispoint(); }

// Along s (x, y), q is g s² + 2 h s + e. Without a real root, the answer is the extremum of q on
// the line.
par_vec CONIC::intersect_line_with_conic(double x, double y) const {
    double g = a_ * x * x + b_ * y * y;
    double h = (c_ * x + d_ * y) / 2.0;
    double D = h * h - e_ * g;
    double s;
    if (D < 0.0) {
        // e g > h² >= 0, so g is not 0.
        s = -h / g;
    } else {
        double r = sqrt(D);
        // Both forms give the root nearer the origin without dividing by g, so g = 0 works too.
        // With g = 1, h = -2, e = 3: r = 1 and s = 3 / 3 = 1, the other root being 3.
        if (h > 0.0) {
            s = -e_ / (h + r);
        } else if (r - h > 0.0) {
            s = e_ / (r - h);
        } else {
            // q does not vary along the line: the origin is its only answer when it is a zero.
            if (e_ != 0.0)
                return par_vec(null, null);
            s = 0.0;
        }
    }
    return par_vec(s * x, s * y);
}

par_vec CONIC::centre() const {
    if (a_zero() && b_zero())
        return par_vec(null, null);
    if (!is_nonzero_relative(a_, b_))
        return par_vec(0.0, -d_ / (2.0 * b_));
    if (!is_nonzero_relative(b_, a_))
        return par_vec(-c_ / (2.0 * a_), 0.0);
    return par_vec(-c_ / (2.0 * a_), -d_ / (2.0 * b_));
}

par_vec CONIC::nearpoint() const {
    if (a_zero() && b_zero()) {
        if (c_zero() && d_zero())
            return par_vec(null, null);
        double s = -e_ / (c_ * c_ + d_ * d_);
        return par_vec(s * c_, s * d_);
    }
    bool one_sided = (a_zero() && c_zero()) || (b_zero() && d_zero());
    double Dv = 0.0, Du = 0.0;
    if (!one_sided) {
        Dv = d_ * d_ - 4.0 * b_ * e_;
        Du = c_ * c_ - 4.0 * a_ * e_;
    }
    // Du and Dv are the discriminants of q along the x and y axes.
    if (one_sided || (Du >= 0.0 && Dv >= 0.0)) {
        if (c_zero() && d_zero()) {
            // Squared distances of the crossings on each axis; -1 marks an axis without one.
            double tu = a_zero() ? -1.0 : -e_ / a_;
            double tv = b_zero() ? -1.0 : -e_ / b_;
            if (tu < 0.0 && tv < 0.0)
                return par_vec(0.0, 0.0);
            if (tv < 0.0 || (tu > 0.0 && tu < tv))
                return par_vec(sqrt(tu), 0.0);
            return par_vec(0.0, sqrt(tv));
        }
        // (c, d) is the gradient of q at the origin; for a circle this line runs through the
        // centre.
        return intersect_line_with_conic(c_, d_);
    }
    // Some cut along an axis has no real root: work on the one with the smaller discriminant,
    // which is negative, so its curvature coefficient is not 0.
    if (Dv < Du) {
        double k = Dv / b_;
        // The discriminant of q along the conic's own axis y = -d / (2b).
        double S = c_ * c_ + a_ * k;
        if (S < 0.0)
            return centre();
        double s = sign_of(c_) * sqrt(S);
        if (c_ + s == 0.0)
            return centre();
        // Aims at twice the centre of curvature of the vertex nearer the origin; only the
        // direction matters. For y² - 4x + 4: k = -16, s = -4, direction (6, 0), answer (1, 0).
        return intersect_line_with_conic(k / (c_ + s) - s / b_, -d_ / b_);
    }
    double k = Du / a_;
    double S = d_ * d_ + b_ * k;
    if (S < 0.0)
        return centre();
    double s = sign_of(d_) * sqrt(S);
    if (d_ + s == 0.0)
        return centre();
    return intersect_line_with_conic(-c_ / a_, k / (d_ + s) - s / a_);
}

par_vec CONIC::farpoint() const {
    if (c_zero() && d_zero())
        return par_vec(0.0, 0.0);
    double g = a_ * c_ * c_ + b_ * d_ * d_;
    double n = c_ * c_ + d_ * d_;
    if (is_nonzero_relative(g, n)) {
        // The sum of both roots along the gradient, hence the second crossing when e is 0.
        double s = -n / g;
        return par_vec(s * c_, s * d_);
    }
    return par_vec(null, null);
}

// For a hyperbola, the asymptote with a x² + b y² positive just to its right and negative to its
// left; the backward one has them swapped.
par_vec CONIC::crossing_line_forward_dir() const {
    if (a_zero())
        return par_vec(-sign_of(b_), 0.0);
    if (b_zero())
        return par_vec(0.0, 1.0);
    if (a_ > 0.0 && b_ < 0.0)
        return par_vec(sqrt(-b_), sqrt(a_));
    if (a_ < 0.0 && b_ > 0.0)
        return par_vec(-sqrt(b_), sqrt(-a_));
    if (fabs(a_) > fabs(b_))
        return par_vec(0.0, sign_of(a_));
    return par_vec(-sign_of(b_), 0.0);
}

par_vec CONIC::crossing_line_backward_dir() const {
    if (a_zero())
        return par_vec(sign_of(b_), 0.0);
    if (b_zero())
        return par_vec(0.0, 1.0);
    if (a_ > 0.0 && b_ < 0.0)
        return par_vec(-sqrt(-b_), sqrt(a_));
    if (a_ < 0.0 && b_ > 0.0)
        return par_vec(sqrt(b_), sqrt(-a_));
    if (fabs(a_) > fabs(b_))
        return par_vec(0.0, sign_of(a_));
    return par_vec(sign_of(b_), 0.0);
}

namespace {
// The capped flat extent along the axis of curvature k (not 0).
double flat_extent(double k, double e) {
    // Solves |k| m² = resabs + e, with e negated for negative k; a negative radicand gives 0.
    double radicand = k > 0.0 ? (e + resabs) / k : (e - resabs) / k;
    double m = radicand > 0.0 ? sqrt(radicand) : 0.0;
    return m < DEGENERATE_FLAT_EXTENT ? m : DEGENERATE_FLAT_EXTENT;
}
}  // namespace

double CONIC::minimum_flat_extent() const {
    if (degenerate())
        return DEGENERATE_FLAT_EXTENT;
    // Not being degenerate keeps the larger curvature off 0, as flat_extent needs.
    double k = fabs(b_) > fabs(a_) ? b_ : a_;
    return flat_extent(k, e_);
}

par_vec CONIC::minimum_flat_extent_step() const {
    if (degenerate())
        return par_vec(DEGENERATE_FLAT_EXTENT, DEGENERATE_FLAT_EXTENT);
    if (fabs(b_) > fabs(a_))
        return par_vec(0.0, flat_extent(b_, e_));
    return par_vec(flat_extent(a_, e_), 0.0);
}
