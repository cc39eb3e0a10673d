// The elliptical radius: the corner distances and conic weight of a rotated ellipse.
#include <math.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

namespace {
// A value with its first three t-derivatives; the relations are differentiated by Leibniz.
struct jet {
    // d[k] is the k-th derivative itself, not divided by k!, which is why products need the
    // binomial factors below. Orders nobody computes stay 0.
    double d[4] = {0.0, 0.0, 0.0, 0.0};
};

double const binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};

// Fills orders 0 to n and leaves the rest 0. Order 2, for one, comes out as x0 y2 + 2 x1 y1 + x2
// y0.
jet mul(jet const &x, jet const &y, int n) {
    jet r;
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            r.d[k] += binom[k][i] * x.d[i] * y.d[k - i];
    return r;
}

// f scales y, so -1 subtracts. There is no order argument: slots above the order in use are
// carried along and dropped when the cache is filled.
jet add(jet const &x, jet const &y, double f = 1.0) {
    jet r;
    for (int k = 0; k < 4; ++k)
        r.d[k] = x.d[k] + f * y.d[k];
    return r;
}

// q from y q = x; y.d[0] must not vanish.
jet quot(jet const &x, jet const &y, int n) {
    jet q;
    // In order k of x = y q the unknown q.d[k] appears only in the term y.d[0] q.d[k], so the
    // other terms are taken off and the rest divided by y.d[0]. The loop must go upwards because
    // later orders use earlier ones.
    for (int k = 0; k <= n; ++k) {
        double s = x.d[k];
        for (int i = 1; i <= k; ++i)
            s -= binom[k][i] * y.d[i] * q.d[k - i];
        q.d[k] = s / y.d[0];
    }
    return q;
}

// r from r² = x, r ≥ 0; 0 with no derivatives where x vanishes.
jet root(jet const &x, int n) {
    jet r;
    if (x.d[0] <= 0.0)
        return r;
    r.d[0] = sqrt(x.d[0]);
    // In order k of r² = x the unknown appears twice, at both ends of the sum, giving 2 r.d[0]
    // r.d[k]; the middle terms are subtracted first. With x = 4 and x' = 4, r is 2 and r' is 4 /
    // (2 * 2) = 1.
    for (int k = 1; k <= n; ++k) {
        double s = x.d[k];
        for (int i = 1; i < k; ++i)
            s -= binom[k][i] * r.d[i] * r.d[k - i];
        r.d[k] = s / (2.0 * r.d[0]);
    }
    return r;
}

bool vanishes(double x) { return fabs(x) <= resmch; }
}  // namespace

double var_rad_rot_ellipse::fraction(double t, double *de) const {
    interval const R = param_range();
    double const t0 = R.start_pt(), t1 = R.end_pt();
    *de = 0.0;
    // The fraction is not clamped: on [0, 10], t = 5 gives 0.5 and t = 12 gives 1.2, both with de
    // = 0.1. A range no longer than resnor gives 0, the start values, instead of being divided by.
    if (calibrated_) {
        if (t1 - t0 > resnor) {
            *de = 1.0 / (t1 - t0);
            return (t - t0) / (t1 - t0);
        }
        return 0.0;
    }
    // Without calibration the values step at the middle with derivative 0. On the unset range [0,
    // 1] the start values hold up to and including 0.5, the end values beyond it.
    return t <= (t0 + t1) / 2.0 ? 0.0 : 1.0;
}

// Both distances and the weight are computed together and kept, so further calls at the same t
// read the cache. Non-null arrays need n + 1 entries, with n capped at 3; a negative n writes
// nothing.
void var_rad_rot_ellipse::eval_all(double t, int n, double *left, double *right, double *left_thumb,
                                   double *right_thumb) const {
    if (n < 0)
        return;
    if (n > 3)
        n = 3;
    // A higher cached order also serves a lower one. The test knows only t and the order, so
    // whatever changes the axes, angles, range or calibration must call empty_cache, or old values
    // come back.
    if (!(cache_order_ >= n && fabs(t - cache_t_) <= resmch)) {
        cache_order_ = -1;
        cache_t_ = t;
        double de = 0.0;
        double const e = fraction(t, &de);
        jet a, b, th;
        a.d[0] = start_maj_ + e * (end_maj_ - start_maj_);
        a.d[1] = (end_maj_ - start_maj_) * de;
        b.d[0] = start_min_ + e * (end_min_ - start_min_);
        b.d[1] = (end_min_ - start_min_) * de;
        th.d[0] = start_rot_ + e * (end_rot_ - start_rot_);
        double const w = (end_rot_ - start_rot_) * de;
        // theta is linear in t: the derivatives of sin and cos are rotations by w.
        jet s, c;
        double const sn = sin(th.d[0]), cs = cos(th.d[0]);
        s.d[0] = sn, s.d[1] = cs * w, s.d[2] = -sn * w * w, s.d[3] = -cs * w * w * w;
        c.d[0] = cs, c.d[1] = -sn * w, c.d[2] = -cs * w * w, c.d[3] = sn * w * w * w;
        // P and Q are the half extents of the rotated ellipse towards the two walls, so its centre
        // lies Q from one and P from the other. With K as the cross term, the touching points lie
        // N / Q and N / P from the corner, where N = P Q - K. A circle of radius 2 has P = Q = 2,
        // K = 0 and N = 4, so both distances are 2.
        jet const a2 = mul(a, a, n), b2 = mul(b, b, n), s2 = mul(s, s, n), c2 = mul(c, c, n);
        jet const SP = add(mul(a2, s2, n), mul(b2, c2, n));
        jet const SQ = add(mul(a2, c2, n), mul(b2, s2, n));
        jet const K = mul(add(a2, b2, -1.0), mul(s, c, n), n);
        jet const P = root(SP, n), Q = root(SQ, n);
        jet const N = add(mul(P, Q, n), K, -1.0);
        // A side whose wall distance divisor vanishes (degenerate axes) has radius 0.
        jet RQ, RP;
        // An unrotated ellipse with a = 2 and b = 1 has P = 1, Q = 2 and N = 2, hence RQ = 1 and
        // RP = 2.
        if (!vanishes(Q.d[0]))
            RQ = quot(N, Q, n);
        if (!vanishes(P.d[0]))
            RP = quot(N, P, n);
        // Where the weight's divisors vanish the thumbweight is 1 (a weight of √0.5).
        jet W;
        W.d[0] = sqrt(0.5);
        if (!vanishes(P.d[0]) && !vanishes(N.d[0])) {
            // Measured from the centre towards the Q wall, M is the midpoint of the chord between
            // the touching points, and T is where the line from centre to corner crosses the
            // ellipse. The conic weight is (T - M) / (Q - T). For the circle of radius 2, M = 1
            // and T = 1.414, so W = 0.414 / 0.586 = 0.707.
            jet const G = quot(K, P, n);
            jet M = add(Q, G);
            for (double &x : M.d)
                x *= 0.5;
            jet const X = quot(Q, P, n);
            jet twoN = N;
            for (double &x : twoN.d)
                x *= 2.0;
            jet const Y = quot(X, twoN, n);
            jet const Z = root(Y, n);
            jet const T = mul(mul(a, b, n), Z, n);
            jet const QT = add(Q, T, -1.0);
            if (!vanishes(QT.d[0]))
                W = quot(add(T, M, -1.0), QT, n);
        }
        for (int k = 0; k < 4; ++k) {
            cache_[0][k] = k <= n ? RQ.d[k] : 0.0;
            cache_[1][k] = k <= n ? RP.d[k] : 0.0;
            cache_[2][k] = k <= n ? W.d[k] : 0.0;
        }
        // Set last, so the cache counts as filled only once all three rows are written.
        cache_order_ = n;
    }
    // The rows do not depend on the side: the reference side reads RQ and the other RP.
    double const *lv = ref_is_left_ ? cache_[0] : cache_[1];
    double const *rv = ref_is_left_ ? cache_[1] : cache_[0];
    for (int k = 0; k <= n; ++k) {
        if (left)
            left[k] = lv[k];
        if (right)
            right[k] = rv[k];
        // Dividing by √0.5 makes the weight of a circle 1. Both sides share the one weight.
        double const tw = cache_[2][k] / sqrt(0.5);
        if (left_thumb)
            left_thumb[k] = tw;
        if (right_thumb)
            right_thumb[k] = tw;
    }
}

void var_rad_rot_ellipse::eval(double t, int left, double *r, double *r1, double *r2, double *r3) const {
    // The highest output asked for sets the order: r2 alone still computes orders 0 to 2, and four
    // nulls compute nothing.
    int const n = r3 ? 3 : r2 ? 2 : r1 ? 1 : r ? 0 : -1;
    if (n < 0)
        return;
    double lv[4], rv[4];
    eval_all(t, n, lv, rv, nullptr, nullptr);
    double const *v = left ? lv : rv;
    double *outs[4] = {r, r1, r2, r3};
    for (int k = 0; k <= n; ++k)
        if (outs[k])
            *outs[k] = v[k];
}

void var_rad_rot_ellipse::eval(double t, double *r, double *r1, double *r2, double *r3) const {
    eval(t, 1, r, r1, r2, r3);
}

double var_rad_rot_ellipse::start_deriv1() const {
    interval const R = param_range();
    double const len = R.end_pt() - R.start_pt();
    // The slope of the major axis, the value start_radius and end_radius report. It is 0 without
    // calibration, where fraction steps instead of rising.
    return calibrated_ && len > resnor ? (end_maj_ - start_maj_) / len : 0.0;
}

int var_rad_rot_ellipse::operator==(var_radius const &o) const {
    auto const *x = dynamic_cast<var_rad_rot_ellipse const *>(&o);
    // The null test must come first, since the later terms read through x. Angles are compared as
    // plain numbers, so two that differ by a full turn are unequal.
    return x != nullptr && var_radius::operator==(o) && fabs(start_maj_ - x->start_maj_) < resabs &&
           fabs(end_maj_ - x->end_maj_) < resabs && fabs(start_min_ - x->start_min_) < resabs &&
           fabs(end_min_ - x->end_min_) < resabs && fabs(start_rot_ - x->start_rot_) < resabs &&
           fabs(end_rot_ - x->end_rot_) < resabs && ref_is_left_ == x->ref_is_left_;
}

void var_rad_rot_ellipse::operator*=(transf const &t) {
    double const s = t.scaling();
    if (s > 1.0 - resnor && s < 1.0 + resnor)
        return;
    // Only the axes are lengths. Scaling by 2 turns axes of 3 and 1 into 6 and 2; angles and
    // parameter range stay.
    start_maj_ *= s, end_maj_ *= s, start_min_ *= s, end_min_ *= s;
    empty_cache();
}

// The cache is keyed by t, and after a shift the same t means another fraction: moving [0, 1] by 5
// puts the old values of 0.5 at 5.5.
void var_rad_rot_ellipse::shift(double d) {
    var_radius::shift(d);
    empty_cache();
}

void var_rad_rot_ellipse::reparam(double a, double b) {
    var_radius::reparam(a, b);
    empty_cache();
}

void var_rad_rot_ellipse::calibrate_radius(double a, double b) {
    var_radius::calibrate_radius(a, b);
    empty_cache();
}

void var_rad_rot_ellipse::trim_to_range(interval const &i) {
    interval const R = param_range();
    double const t0 = R.start_pt(), len = R.end_pt() - R.start_pt();
    // The end values are recomputed at the new limits while the old range is still in place, so
    // this must precede the base call. With a major axis from 1 to 3 on [0, 10], trimming to [5,
    // 10] leaves 2 to 3. An uncalibrated radius keeps its values and only takes the range.
    if (calibrated_ && len > resabs) {
        double const e0 = (i.start_pt() - t0) / len, e1 = (i.end_pt() - t0) / len;
        for (double *p : {&start_maj_, &start_min_, &start_rot_}) {
            double *q = p == &start_maj_ ? &end_maj_ : p == &start_min_ ? &end_min_ : &end_rot_;
            double const s = *p, d = *q - *p;
            *p = s + e0 * d;
            *q = s + e1 * d;
        }
    }
    var_radius::trim_to_range(i);
    empty_cache();
}

void var_rad_rot_ellipse::split(double t, var_radius *out[2]) {
    interval const R = param_range();
    double const t0 = R.start_pt(), t1 = R.end_pt();
    if (split_at_end(t, t0, t1, out))
        return;
    // split_at_end has turned away any t within resnor of an end, so the divisor is not 0.
    double const e = (t - t0) / (t1 - t0);
    auto *above = new var_rad_rot_ellipse(*this);
    double const maj = (1 - e) * start_maj_ + e * end_maj_, mn = (1 - e) * start_min_ + e * end_min_,
                 rot = (1 - e) * start_rot_ + e * end_rot_;
    end_maj_ = above->start_maj_ = maj;
    end_min_ = above->start_min_ = mn;
    end_rot_ = above->start_rot_ = rot;
    set_end_param(t);
    above->set_start_param(t);
    // The range setters leave the cache alone, and the copy took over this object's cache, so both
    // halves must be emptied.
    empty_cache();
    above->empty_cache();
    out[0] = this;
    out[1] = above;
}

void var_rad_rot_ellipse::append(var_radius &o) {
    auto *x = dynamic_cast<var_rad_rot_ellipse *>(&o);
    // The result has one linear run, so the end values must meet and the major axis slopes agree;
    // otherwise the call returns with nothing changed and no signal to the caller.
    if (x == nullptr || fabs(end_maj_ - x->start_maj_) >= resabs || fabs(end_min_ - x->start_min_) >= resabs ||
        fabs(end_rot_ - x->start_rot_) >= resabs || fabs(end_deriv1() - x->start_deriv1()) >= resabs)
        return;
    end_maj_ = x->end_maj_, end_min_ = x->end_min_, end_rot_ = x->end_rot_;
    var_radius::append(o);
    empty_cache();
}

// Reversing the direction swaps start with end and left with right. A calibrated major axis from 1
// to 3 on [2, 5] becomes 3 to 1 on [-5, -2], so the value once at 2 is found at -2.
void var_rad_rot_ellipse::negate() {
    double x = start_maj_;
    start_maj_ = end_maj_, end_maj_ = x;
    x = start_min_, start_min_ = end_min_, end_min_ = x;
    x = start_rot_, start_rot_ = end_rot_, end_rot_ = x;
    ref_is_left_ = ref_is_left_ ? 0 : 1;
    var_radius::negate();
    empty_cache();
}

int var_rad_rot_ellipse::is_zero(double tol) const {
    return fabs(start_maj_) < tol && fabs(end_maj_) < tol && fabs(start_min_) < tol && fabs(end_min_) < tol;
}

int var_rad_rot_ellipse::is_constant(double *value) const {
    if (value)
        *value = -1.0;
    // With equal axes the ellipse is a circle, for which the angle has no effect, so the rotation
    // is not compared. A null value is allowed; a varying radius stores -1 there.
    if (fabs(end_maj_ - start_maj_) < resabs && fabs(start_min_ - start_maj_) < resabs &&
        fabs(end_min_ - start_maj_) < resabs) {
        if (value)
            *value = start_maj_;
        return 1;
    }
    return 0;
}

void var_rad_rot_ellipse::save_form() const {
    // restore_form reads these in the same order, so the two must change together.
    for (double v : {start_maj_, end_maj_, start_min_, end_min_, start_rot_, end_rot_})
        write_real(v);
    write_logical(ref_is_left_, 200, "right", "left");
}

void var_rad_rot_ellipse::restore_form() {
    start_maj_ = read_real();
    end_maj_ = read_real();
    start_min_ = read_real();
    end_min_ = read_real();
    start_rot_ = read_real();
    end_rot_ = read_real();
    ref_is_left_ = read_logical("right", "left");
    empty_cache();
}

void var_rad_rot_ellipse::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    var_radius::debug(leader, fp);
    debug_string("\tForm", "Rotated Elliptical", fp);
    debug_real("\tStart Major Axis", start_maj_, fp);
    debug_real("\tEnd Major Axis", end_maj_, fp);
    debug_real("\tStart Minor Axis", start_min_, fp);
    debug_real("\tEnd Minor Axis", end_min_, fp);
    debug_real("\tStart Rotation Angle", start_rot_, fp);
    debug_real("\tEnd Rotation Angle", end_rot_, fp);
    obri_fprintf(fp, ref_is_left_ ? "\tLeft face is the reference face\n" : "\tRight face is the reference face\n");
}
