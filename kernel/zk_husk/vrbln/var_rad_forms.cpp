// The four radius forms and their registration, in one ordered list so that the form numbers
// do not depend on the order in which files are initialised.
#include <math.h>

#include <memory>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs2_curve.h"

// These four are constant-initialised, so the -1 is in place before the registration objects below
// are constructed.
int VAR_RAD_TWO_ENDS = -1;
int VAR_RAD_FUNCTIONAL = -1;
int VAR_RAD_ELLIPTICAL = -1;
int VAR_RAD_FIXED_WIDTH = -1;

namespace {
// Default-constructs the form R and lets it read its own data; R therefore needs an accessible
// default constructor. An exception while reading frees the object.
template <class R>
var_radius *restore_form_of() {
    std::unique_ptr<R> made(new R);
    made->restore_data();
    return made.release();
}

// Objects in one source file are constructed from top to bottom, so moving one of these four lines
// changes the order in which the forms are registered.
var_radius_restore_def const two_ends_def("two_ends", restore_form_of<var_rad_two_ends>, VAR_RAD_TWO_ENDS);
var_radius_restore_def const functional_def("functional", restore_form_of<var_rad_functional>, VAR_RAD_FUNCTIONAL);
var_radius_restore_def const elliptical_def("elliptical", restore_form_of<var_rad_rot_ellipse>, VAR_RAD_ELLIPTICAL);
var_radius_restore_def const fixed_width_def("fixed_width", restore_form_of<var_rad_fixed_width>, VAR_RAD_FIXED_WIDTH);

// A scaling factor within resnor of 1 counts as none. Rotations and translations then leave radii
// exactly as they were, without rounding drift or a needless rebuild of a curve.
bool scales(transf const &t) {
    double const s = t.scaling();
    return s <= 1.0 - resnor || s >= 1.0 + resnor;
}

// A B-spline curve's arrays: copies, freed with this.
struct bs2_arrays {
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    std::unique_ptr<position[]> pts;
    std::unique_ptr<double[]> weights, knots;
    explicit bs2_arrays(bs2_curve c) {
        // The library call hands its arrays back through raw pointers; they go straight into the
        // smart pointers, so the users below can return early without freeing anything.
        position *p = nullptr;
        double *w = nullptr, *k = nullptr;
        bs2_curve_to_array(c, degree, rational, form, n, p, w, nk, k);
        pts.reset(p);
        weights.reset(w);
        knots.reset(k);
    }
};
}  // namespace

// ---- two ends

double var_rad_two_ends::slope() const {
    // The slope is 0 for an uncalibrated radius, or for a range too short to divide by. With radii
    // 1 and 3 over [0, 10] it is 0.2.
    interval const r = param_range();
    double const len = r.end_pt() - r.start_pt();
    return calibrated_ && len > resnor ? (end_rad_ - start_rad_) / len : 0.0;
}

void var_rad_two_ends::eval(double t, double *r, double *r1, double *r2, double *r3) const {
    interval const R = param_range();
    double const t0 = R.start_pt(), t1 = R.end_pt();
    if (r) {
        // A calibrated radius is linear and is not clamped to its range: radii 1 and 3 over [0,
        // 10] give 2 at t = 5 and 3.4 at t = 12. A range of almost no length gives the mean of the
        // two ends, which avoids dividing by zero.
        if (calibrated_) {
            if (t1 - t0 > resnor)
                *r = start_rad_ + (t - t0) / (t1 - t0) * (end_rad_ - start_rad_);
            else
                *r = (start_rad_ + end_rad_) / 2.0;
        } else {
            // A step from start to end value at the middle; the middle gives the start value.
            *r = t <= (t0 + t1) / 2.0 ? start_rad_ : end_rad_;
        }
    }
    if (r1)
        *r1 = slope();
    if (r2)
        *r2 = 0.0;
    if (r3)
        *r3 = 0.0;
}

int var_rad_two_ends::operator==(var_radius const &o) const {
    auto const *x = dynamic_cast<var_rad_two_ends const *>(&o);
    return x != nullptr && var_radius::operator==(o) && fabs(start_rad_ - x->start_rad_) < resabs &&
           fabs(end_rad_ - x->end_rad_) < resabs;
}

void var_rad_two_ends::operator*=(transf const &t) {
    if (scales(t)) {
        start_rad_ *= t.scaling();
        end_rad_ *= t.scaling();
    }
}

// The new end radii are read off the old line, so the radius at a given parameter stays the same.
// Radii 1 and 3 over [0, 10] trimmed to [5, 10] have e0 = 0.5 and e1 = 1, hence 2 and 3. The old
// start and difference are saved first because start_rad_ is overwritten before end_rad_ is
// computed. An uncalibrated radius keeps both values.
void var_rad_two_ends::trim_to_range(interval const &i) {
    interval const R = param_range();
    double const t0 = R.start_pt(), len = R.end_pt() - R.start_pt();
    if (calibrated_ && len > resabs) {
        double const e0 = (i.start_pt() - t0) / len, e1 = (i.end_pt() - t0) / len;
        double const s = start_rad_, d = end_rad_ - start_rad_;
        start_rad_ = s + e0 * d;
        end_rad_ = s + e1 * d;
    }
    // The base trim comes last, since the fractions above need the range as it was before
    // trimming.
    var_radius::trim_to_range(i);
}

void var_rad_two_ends::split(double t, var_radius *out[2]) {
    interval const R = param_range();
    // A non-zero answer means the cut at an end has been dealt with and nothing is left to divide.
    if (split_at_end(t, R.start_pt(), R.end_pt(), out))
        return;
    double rt = 0.0;
    eval(t, &rt);
    // The copy has to be taken while this object still has its old end radius, which becomes the
    // end of the upper piece. Radii 1 and 3 over [0, 10] cut at 5 give 1 to 2 below and 2 to 3
    // above. This object itself becomes the lower piece; the upper one is newly allocated.
    auto *above = new var_rad_two_ends(*this);
    above->start_rad_ = rt;
    above->set_start_param(t);
    end_rad_ = rt;
    set_end_param(t);
    out[0] = this;
    out[1] = above;
}

void var_rad_two_ends::append(var_radius &o) {
    auto *x = dynamic_cast<var_rad_two_ends *>(&o);
    // Two end values can describe only one straight line, so the other radius must start at the
    // same value and with the same slope. 1 to 2 over [0, 5] followed by 2 to 3 over [5, 10]
    // becomes 1 to 3. Anything else is refused silently, with both radii unchanged.
    if (x == nullptr || fabs(end_rad_ - x->start_rad_) >= resabs || fabs(end_deriv1() - x->start_deriv1()) >= resabs)
        return;
    end_rad_ = x->end_rad_;
    var_radius::append(o);
}

// Reversing the parameter direction exchanges the end values; the base class is told of the
// reversal as well.
void var_rad_two_ends::negate() {
    double const s = start_rad_;
    start_rad_ = end_rad_;
    end_rad_ = s;
    var_radius::negate();
}

bs2_curve var_rad_two_ends::make_bs2() const {
    interval const R = param_range();
    // An uncalibrated radius has no range of its own to offer, so its curve runs over [0, 1]. For
    // a calibrated one with radii 1 and 3 over [0, 10], the control points are (1, 0) and (3, 10).
    double const knots[2] = {calibrated_ ? R.start_pt() : 0.0, calibrated_ ? R.end_pt() : 1.0};
    // The second coordinate is the parameter itself, so that radii meeting at a common
    // parameter meet as curves and can be connected.
    position const pts[2] = {position(start_rad_, knots[0], 0.0), position(end_rad_, knots[1], 0.0)};
    return bs2_curve_from_ctrlpts(1, 0, 0, 0, 2, pts, nullptr, 0.0, 2, knots, 0.0);
}

// Testing the ends is enough, because the values between them never lie outside the two.
int var_rad_two_ends::is_zero(double tol) const { return fabs(start_rad_) < tol && fabs(end_rad_) < tol; }

// The value handed out is the start radius, or -1 when the ends differ by resabs or more.
int var_rad_two_ends::is_constant(double *value) const {
    int const c = fabs(end_rad_ - start_rad_) < resabs;
    if (value)
        *value = c ? start_rad_ : -1.0;
    return c;
}

void var_rad_two_ends::save_form() const {
    write_real(start_rad_);
    write_real(end_rad_);
}

void var_rad_two_ends::restore_form() {
    start_rad_ = read_real();
    end_rad_ = read_real();
}

void var_rad_two_ends::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    var_radius::debug(leader, fp);
    debug_string("\tForm", "Two Ends", fp);
    debug_real("\tStart Radius", start_rad_, fp);
    debug_real("\tEnd Radius", end_rad_, fp);
}

// ---- functional

var_rad_functional::var_rad_functional(bs2_curve curve) : curve_(curve) {
    if (curve_ != nullptr) {
        interval const r = bs2_curve_range(curve_);
        calibrate_radius(r.start_pt(), r.end_pt());
    }
}

var_rad_functional::var_rad_functional(var_rad_functional const &o) : var_radius(o), curve_(bs2_curve_copy(o.curve_)) {}

var_rad_functional &var_rad_functional::operator=(var_rad_functional const &o) {
    if (this != &o) {
        // The copy is made before the old curve is deleted, so an exception while copying leaves
        // this radius with its curve.
        bs2_curve c = bs2_curve_copy(o.curve_);
        bs2_curve_delete(curve_);
        curve_ = c;
        var_radius::operator=(o);
    }
    return *this;
}

var_rad_functional::~var_rad_functional() { bs2_curve_delete(curve_); }

void var_rad_functional::eval(double t, double *r, double *r1, double *r2, double *r3) const {
    // The highest output asked for sets how many derivatives are evaluated. Asking for r2 alone
    // gives n = 2; the lower orders are computed too but stored only where an output exists. With
    // no output there is nothing to do.
    int const n = r3 ? 3 : r2 ? 2 : r1 ? 1 : r ? 0 : -1;
    if (n < 0)
        return;
    double *outs[4] = {r, r1, r2, r3};
    if (curve_ == nullptr) {
        var_radius::eval(t, r, r1, r2, r3);
        return;
    }
    par_pos P;
    par_vec d[3];
    par_vec *dp[3] = {&d[0], &d[1], &d[2]};
    bs2_curve_evaluate(t, curve_, P, dp, n, 0);
    // The first coordinate of the curve is the radius, so its derivatives are the u parts of the
    // derivative vectors.
    if (r)
        *r = P.u;
    for (int k = 1; k <= n; ++k)
        if (outs[k])
            *outs[k] = d[k - 1].u;
}

double var_rad_functional::start_radius() const {
    double r = -1.0;
    eval(param_range().start_pt(), &r);
    return r;
}

double var_rad_functional::end_radius() const {
    double r = -1.0;
    eval(param_range().end_pt(), &r);
    return r;
}

double var_rad_functional::start_deriv1() const {
    double r = 0.0, r1 = 0.0;
    eval(param_range().start_pt(), &r, &r1);
    return r1;
}

double var_rad_functional::end_deriv1() const {
    double r = 0.0, r1 = 0.0;
    eval(param_range().end_pt(), &r, &r1);
    return r1;
}

int var_rad_functional::operator==(var_radius const &o) const {
    auto const *x = dynamic_cast<var_rad_functional const *>(&o);
    if (x == nullptr || !var_radius::operator==(o))
        return 0;
    // At least one curve is missing here, so the radii are equal only if both are.
    if (curve_ == nullptr || x->curve_ == nullptr)
        return curve_ == x->curve_;
    return bs2_curve_same(curve_, x->curve_, 0.0);
}

void var_rad_functional::operator*=(transf const &t) {
    if (!scales(t) || curve_ == nullptr)
        return;
    bs2_arrays a(curve_);
    position *const pts = a.pts.get();
    // Only the first coordinate, the radius, is scaled. The second coordinate and the knots belong
    // to the parameter, which a transform does not change.
    for (int i = 0; i < a.n; ++i)
        pts[i] = position(pts[i].x() * t.scaling(), pts[i].y(), pts[i].z());
    bs2_curve made = bs2_curve_from_ctrlpts(a.degree, a.rational, 0, 0, a.n, pts, a.weights.get(), resabs, a.nk,
                                            a.knots.get(), resnor);
    // A refused rebuild keeps the old curve.
    if (made != nullptr) {
        bs2_curve_delete(curve_);
        curve_ = made;
    }
}

// The curve and the base class's range move by the same amount, so that a parameter in the range
// still finds the same radius.
void var_rad_functional::shift(double d) {
    bs2_curve_shift(d, curve_);
    var_radius::shift(d);
}

void var_rad_functional::reparam(double a, double b) {
    if (curve_ != nullptr) {
        if (calibrated_) {
            interval const R = param_range();
            double const len = R.end_pt() - R.start_pt();
            if (len > 0.0) {
                // The linear map t * k + c takes the radius's range to [a, b] and is applied to
                // the curve's ends, which may lie outside that range. With range [0, 2], curve
                // [-1, 3] and target [10, 14], k = 2 and c = 10, so the curve becomes [8, 16]. The
                // old range is needed here, hence the base reparam comes last.
                double const k = (b - a) / len, c = a - R.start_pt() * k;
                interval const s = bs2_curve_range(curve_);
                bs2_curve_reparam(s.start_pt() * k + c, s.end_pt() * k + c, curve_);
            }
        } else {
            // Without calibration there is no range to map from, so the curve's whole range is
            // fitted to [a, b].
            bs2_curve_reparam(a, b, curve_);
        }
    }
    var_radius::reparam(a, b);
}

void var_rad_functional::split(double t, var_radius *out[2]) {
    interval const R = param_range();
    if (split_at_end(t, R.start_pt(), R.end_pt(), out))
        return;
    out[0] = this;
    // A null second piece tells the caller that no cut was made, either for want of a curve or
    // because the curve could not be split.
    out[1] = nullptr;
    if (curve_ == nullptr)
        return;
    bs2_curve below = bs2_curve_split(curve_, t);
    if (below == nullptr)
        return;
    // The split returns the lower part and leaves the upper part in the handle passed in, so the
    // two are exchanged: this object keeps the lower part, and a new radius takes over the upper
    // one and calibrates itself to it.
    bs2_curve above = curve_;
    curve_ = below;
    set_end_param(t);
    out[1] = new var_rad_functional(above);
}

void var_rad_functional::append(var_radius &o) {
    auto *x = dynamic_cast<var_rad_functional *>(&o);
    if (x == nullptr || curve_ == nullptr || x->curve_ == nullptr)
        return;
    bs2_curve joined = bs2_curve_join(curve_, x->curve_);
    // A failed join changes neither radius.
    if (joined == nullptr)
        return;
    curve_ = joined;
    // The joined curve now stands for both, so the other radius has to give up its handle;
    // otherwise its destructor would delete a curve it no longer owns.
    x->curve_ = nullptr;
    var_radius::append(o);
}

void var_rad_functional::negate() {
    if (curve_ != nullptr)
        bs2_curve_reverse(curve_);
    var_radius::negate();
}

// Hands out a copy, so the caller can change or delete it without touching this radius.
bs2_curve var_rad_functional::make_bs2() const { return bs2_curve_copy(curve_); }

int var_rad_functional::is_zero(double tol) const { return curve_ != nullptr && bs2_radius_is_zero(curve_, tol); }

int var_rad_functional::is_constant(double *value) const {
    if (value)
        *value = -1.0;
    if (curve_ == nullptr)
        return 0;
    bs2_arrays const a(curve_);
    if (a.n < 1)
        return 0;
    // Compares the control points, not sampled values: if all radii agree with the first within
    // resabs, the curve between them does too. Measuring against the first point rather than the
    // neighbour keeps a slow drift from passing as constant.
    for (int i = 1; i < a.n; ++i)
        if (fabs(a.pts[i].x() - a.pts[0].x()) >= resabs)
            return 0;
    if (value)
        *value = a.pts[0].x();
    return 1;
}

void var_rad_functional::save_form() const { bs2_curve_save(curve_); }

void var_rad_functional::restore_form() {
    // The new curve is read before the old one is deleted, so an exception while reading leaves
    // the old curve in place.
    bs2_curve c = bs2_curve_restore();
    bs2_curve_delete(curve_);
    curve_ = c;
}

void var_rad_functional::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    var_radius::debug(leader, fp);
    debug_string("\tForm", "Functional\n", fp);
    bs2_curve_debug(curve_, leader, fp);
    debug_newline(fp);
}

int bs2_radius_is_zero(bs2_curve curve, double tol) {
    if (curve == nullptr)
        return 0;
    bs2_arrays const a(curve);
    // As in is_constant, the control points' first coordinates decide. A value of exactly tol
    // still counts as zero.
    for (int i = 0; i < a.n; ++i)
        if (fabs(a.pts[i].x()) > tol)
            return 0;
    return 1;
}

var_radius *var_radius_connect(var_radius const *r1, var_radius const *r2) {
    if (r1 == nullptr || r2 == nullptr)
        return nullptr;
    // Each radius gives a curve of its own, so the inputs stay untouched whatever their form, and
    // the result is always a functional radius.
    bs2_curve b1 = r1->make_bs2();
    if (b1 == nullptr)
        return nullptr;
    bs2_curve b2 = r2->make_bs2();
    if (b2 != nullptr) {
        bs2_curve b3 = bs2_curve_connect(b1, b2);
        // On success the new radius owns the connected curve and neither b1 nor b2 is deleted
        // here; on failure both are deleted below and null is returned.
        if (b3 != nullptr)
            return new var_rad_functional(b3);
    }
    bs2_curve_delete(b1);
    bs2_curve_delete(b2);
    return nullptr;
}

// ---- fixed width

int var_rad_fixed_width::operator==(var_radius const &o) const {
    auto const *x = dynamic_cast<var_rad_fixed_width const *>(&o);
    return x != nullptr && var_radius::operator==(o) && fabs(width_ - x->width_) < resabs;
}

// The width is a length and follows the scaling factor: a width of 2 under a scaling of 3 becomes
// 6.
void var_rad_fixed_width::operator*=(transf const &t) {
    if (scales(t))
        width_ *= t.scaling();
}

int var_rad_fixed_width::is_zero(double tol) const { return fabs(width_) < tol; }

void var_rad_fixed_width::save_form() const { write_real(width_); }
void var_rad_fixed_width::restore_form() { width_ = read_real(); }

void var_rad_fixed_width::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    var_radius::debug(leader, fp);
    debug_string("\tForm", "Fixed Width", fp);
    debug_real("\tWidth", width_, fp);
}
