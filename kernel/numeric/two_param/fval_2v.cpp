/*
 * Holds a function's value and derivatives at one parameter point and answers local questions
 * about the zero set from them. Numbers enter through overwrite, which has the owning function
 * evaluate, or through set_values, and both discard the old conic. The first question about shape
 * makes conic() rotate the second derivatives into a frame without a mixed term; steps and
 * directions are found there and turned back into parameter space. isolated goes further: it
 * probes other points through the owning function and then restores this value.
 */
#include "kernel/numeric/two_param/fval_2v.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"

constinit par_box const unit_par_box(interval(0.0, 1.0), interval(0.0, 1.0));

template <>
FVAL_2V &null_ref_object<FVAL_2V>() {
    static FVAL_2V sentinel;
    return sentinel;
}

namespace {
// Coordinates this far from their target are not stepped by whole periods (a step of 1 would
// no longer move them, or take too long).
double const period_reach = 1e9;

// The cube root of x > 0, as exp(log(x) / 3); 0 for x <= 0.
double cube_root(double x) { return x > 0.0 ? exp(log(x) / 3.0) : 0.0; }
}  // namespace

FVAL_2V::FVAL_2V()
    : conic_(), axis_cos_(1.0), axis_sin_(0.0), fn_(nullptr), uv_(null, null), f_(null), fu_(null), fv_(null),
      fuu_(null), fuv_(null), fvv_(null), type_(FVAL_2V_GENERAL) {}

FVAL_2V::FVAL_2V(FUNC_2V *fn, FVAL_2V_TYPE type) : FVAL_2V() {
    fn_ = fn;
    type_ = type;
}

FVAL_2V::FVAL_2V(FVAL_2V const &other) : FVAL_2V() { FVAL_2V::operator=(other); }

FVAL_2V::~FVAL_2V() {}

void FVAL_2V::reset() {
    conic_.reset();
    type_ = FVAL_2V_GENERAL;
}

// The evaluator receives nothing but this object, so uv_ has to be stored before the call. Without
// a function the position still moves, but the result is 0.
int FVAL_2V::overwrite(par_pos const &uv, par_vec const &) {
    reset();
    uv_ = uv;
    if (fn_ == nullptr)
        return 0;
    return fn_->evaluate(*this);
}

FVAL_2V &FVAL_2V::operator=(FVAL_2V const &other) {
    if (&other == this)
        return *this;
    fn_ = other.fn_;
    f_ = other.f_;
    fu_ = other.fu_;
    fv_ = other.fv_;
    fuu_ = other.fuu_;
    fuv_ = other.fuv_;
    fvv_ = other.fvv_;
    uv_ = other.uv_;
    type_ = other.type_;
    conic_ = other.conic_;
    axis_cos_ = other.axis_cos_;
    axis_sin_ = other.axis_sin_;
    return *this;
}

FVAL_2V *FVAL_2V::copy() const { return new FVAL_2V(*this); }

// The derivatives are kept as they are, so uv has to lie whole periods away from the present
// point.
FVAL_2V *FVAL_2V::periodic_copy(par_pos const &uv) const {
    FVAL_2V *c = copy();
    c->uv_ = uv;
    return c;
}

void FVAL_2V::set_values(double f, double fu, double fv, double fuu, double fuv, double fvv, par_pos const &uv) {
    f_ = f;
    fu_ = fu;
    fv_ = fv;
    fuu_ = fuu;
    fuv_ = fuv;
    fvv_ = fvv;
    uv_ = uv;
    // Drops the conic built from the former numbers and makes the type general again, so a
    // caller's set_type has to come afterwards.
    reset();
}

void FVAL_2V::set_to_null() { f_ = fu_ = fv_ = fuu_ = fuv_ = fvv_ = null; }

double FVAL_2V::eps() const { return fn_ != nullptr ? fn_->epsilon() : resabs; }

void FVAL_2V::make_conic() {
    // The general formula would give a quarter turn here when fuu < fvv and swap the axes; this
    // branch keeps them unrotated.
    if (fuv_ == 0.0) {
        axis_cos_ = 1.0;
        axis_sin_ = 0.0;
        conic_.overwrite(fuu_ / 2.0, fvv_ / 2.0, fu_, fv_, f_);
        return;
    }
    double t = atan2(2.0 * fuv_, fuu_ - fvv_) / 2.0;
    double ct = cos(t), st = sin(t);
    axis_cos_ = ct;
    axis_sin_ = st;
    double p = ct * ct / 2.0, q = ct * st, r = st * st / 2.0;
    conic_.overwrite(fuu_ * p + fuv_ * q + fvv_ * r, fuu_ * r - fuv_ * q + fvv_ * p, fu_ * ct + fv_ * st,
                     fv_ * ct - fu_ * st, f_);
}

CONIC const &FVAL_2V::conic() {
    if (conic_.unset())
        make_conic();
    return conic_;
}

par_vec FVAL_2V::conic_to_pspace(par_vec const &x) const {
    if (x.u == null)
        return x;
    return par_vec(x.u * axis_cos_ - x.v * axis_sin_, x.u * axis_sin_ + x.v * axis_cos_);
}

par_vec FVAL_2V::pspace_to_conic(par_vec const &x) const {
    if (x.u == null)
        return x;
    return par_vec(x.u * axis_cos_ + x.v * axis_sin_, -x.u * axis_sin_ + x.v * axis_cos_);
}

double FVAL_2V::deriv(int i, int j) const {
    if (i == 0)
        return j == 0 ? f_ : j == 1 ? fv_ : fvv_;
    if (i == 1)
        return j == 0 ? fu_ : fuv_;
    return fuu_;
}

bool FVAL_2V::zero() const {
    double e = eps();
    return -e <= f_ && f_ < e;
}

bool FVAL_2V::flat() const { return fu_ * fu_ + fv_ * fv_ < resnor * resnor; }

bool FVAL_2V::incomplete() const {
    return f_ == null || fu_ == null || fv_ == null || fuu_ == null || fuv_ == null || fvv_ == null;
}

bool FVAL_2V::conic_closed() { return conic().closed(); }
bool FVAL_2V::conic_parallel() { return conic().parallel(); }
bool FVAL_2V::conic_positive() { return conic().positive(); }
bool FVAL_2V::degenerate() { return conic().degenerate(); }

// Signed curvature relative to tangent(), or null when the value is incomplete, not taken as a
// curve point or nearly without gradient. For f = u*u + v*v - 1 at (1, 0), fu = fuu = fvv = 2 and
// the rest is 0, giving -8 / (4 * 2) = -1.
double FVAL_2V::curvature() const {
    if (incomplete())
        return null;
    if (!(type_ == FVAL_2V_ROOT || (type_ == FVAL_2V_GENERAL && fabs(f_) <= resabs)))
        return null;
    double g = fu_ * fu_ + fv_ * fv_;
    if (!is_nonzero_relative(g, resnor))
        return null;
    return (2.0 * fu_ * fv_ * fuv_ - fuu_ * fv_ * fv_ - fvv_ * fu_ * fu_) / (g * sqrt(g));
}

bool FVAL_2V::close(par_pos const &p) const {
    double du = p.u - uv_.u, dv = p.v - uv_.v;
    // Periods are not considered: 0.95 against 0.05 is rejected unless the caller shifts one of
    // them first.
    if (fabs(du) > 0.5 || fabs(dv) > 0.5)
        return false;
    // f_ is left out, so the test measures the change from this point's value, not how near f is
    // to zero.
    double L = fu_ * du + fv_ * dv;
    if (fabs(L) > resabs)
        return false;
    // The second-order terms enter without the factor 1/2.
    return fabs(L + fuu_ * du * du + 2.0 * fuv_ * du * dv + fvv_ * dv * dv) <= resabs;
}

par_dir FVAL_2V::tangent() const { return par_dir(-fv_, fu_); }

par_dir FVAL_2V::forward_tangent() {
    if (incomplete())
        return par_dir();
    return par_dir(conic_to_pspace(conic().crossing_line_forward_dir()));
}

par_dir FVAL_2V::backward_tangent() {
    if (incomplete())
        return par_dir();
    return par_dir(conic_to_pspace(conic().crossing_line_backward_dir()));
}

par_vec FVAL_2V::step_to_centre() { return conic_to_pspace(conic().centre()); }
par_vec FVAL_2V::step_to_nearpoint() { return conic_to_pspace(conic().nearpoint()); }
par_vec FVAL_2V::step_to_farpoint() { return conic_to_pspace(conic().farpoint()); }
double FVAL_2V::minimum_flat_extent() { return conic().minimum_flat_extent(); }
par_vec FVAL_2V::minimum_flat_extent_step() { return conic_to_pspace(conic().minimum_flat_extent_step()); }

par_dir FVAL_2V::main_axis() {
    par_vec d = conic().main_axisdir();
    return par_dir(conic_to_pspace(d));
}

namespace {
// (du³ fuuu + 3 du² dv fuuv + 3 du dv² fuvv + dv³ fvvv) / 6 along the unit direction D, when
// the function supplies third derivatives.
bool third_order_term(FUNC_2V *fn, FVAL_2V &v, par_dir const &D, double &s3) {
    double fuuu = 0, fuuv = 0, fuvv = 0, fvvv = 0;
    if (fn == nullptr || !fn->evaluate_third(v, fuuu, fuuv, fuvv, fvvv))
        return false;
    double du = D.u, dv = D.v;
    s3 = (du * du * du * fuuu + 3.0 * du * du * dv * fuuv + 3.0 * du * dv * dv * fuvv + dv * dv * dv * fvvv) / 6.0;
    return true;
}
}  // namespace

// Estimates how far f stays within epsilon along the main axis, ignoring the first-order term.
// With f = 0, epsilon = 1e-6 and s2 = 1, r becomes sqrt(1e-6) = 0.001; a value already past the
// band in the direction it bends gives 0.
double FVAL_2V::maximum_flat_extent() {
    if (incomplete())
        return null;
    par_dir D = main_axis();
    double cap = 10.0 * DEGENERATE_FLAT_EXTENT;
    double r = cap;
    double e = eps();
    double du = D.u, dv = D.v;
    double s2 = (du * du * fuu_ + 2.0 * du * dv * fuv_ + dv * dv * fvv_) / 2.0;
    if (s2 > resnor || s2 < -resnor) {
        double x = s2 > resnor ? (e - f_) / s2 : (-e - f_) / s2;
        r = x > 0.0 ? sqrt(x) : 0.0;
    }
    if (r < cap)
        return r;
    // The quadratic term alone does not take f out of the band within the cap, so the cubic term
    // is tried.
    double s3 = 0.0;
    if (third_order_term(fn_, *this, D, s3)) {
        if (s3 > resnor || s3 < -resnor) {
            // A radicand that is not positive gives 0, as for the square root.
            r = cube_root(s3 > resnor ? (e - f_) / s3 : (-e - f_) / s3);
            if (r < cap)
                return r;
        }
    }
    return cap;
}

// A closed conic settles the answer at once, and one neither closed nor parallel rules isolation
// out. The parallel case needs the search along both senses of the main axis.
bool FVAL_2V::isolated() {
    if (incomplete() || degenerate())
        return false;
    if (conic_closed())
        return true;
    if (!conic_parallel())
        return false;
    if (fn_ == nullptr)
        return false;
    par_dir D = main_axis();
    double s3 = 0.0;
    if (third_order_term(fn_, *this, D, s3) && fabs(s3) > resabs)
        return false;

    // Everything the probes need is taken into locals first, because fval moves the function's
    // working value and would change uv_ if that is this object.
    FUNC_2V *fn = fn_;
    double e = eps();
    par_pos const centre = uv_;
    double du = D.u, dv = D.v;
    double s2x = dv * dv * fuu_ + 2.0 * du * dv * fuv_ + du * du * fvv_;
    par_box box(centre - par_vec(0.1, 0.1), centre + par_vec(0.1, 0.1));

    volatile int result = 1;
    FVAL_2V *const saved = copy();
    FVAL_2V *volatile found = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        int oob[2] = {0, 0};
        bool decided = false;
        for (int side = 0; side < 2 && !decided; ++side) {
            double s = side == 0 ? -1.0 : 1.0;
            delete found;
            found = nullptr;
            // Probes start 0.05 from the centre and halve, at most 16 times (the last near
            // 1.5e-6), until an axis point has a value below five epsilon. A failed probe keeps
            // the copy found before it.
            for (double h = 0.05; h > 1e-6; h /= 2.0) {
                FVAL_2V &w = fn->fval(centre + (s * h) * par_vec(D), NULL_REF);
                if (is_null_ref(w))
                    continue;
                FVAL_2V &a = fn->axispoint(w, D, box);
                if (is_null_ref(a))
                    continue;
                delete found;
                // Cleared before copying, so that if copy() fails the cleanup does not delete the
                // old value twice.
                found = nullptr;
                found = a.copy();
                if (fabs(found->value()) < 5.0 * e)
                    break;
            }
            // A side on which no axis point turned up counts as not out of bounds.
            oob[side] = found != nullptr ? fn->out_of_bounds(*found, null) : 0;
            if (found != nullptr && !oob[side] && (found->zero() || found->value() * s2x < 0.0)) {
                result = 0;
                decided = true;
            }
        }
        if (!decided)
            result = (oob[0] && oob[1]) ? 0 : 1;
    EXCEPTION_CATCH(true)
        // Evaluations went through the working value, which may be this value.
        *this = *saved;
        delete saved;
        delete found;
    EXCEPTION_END
    return result != 0;
}

par_dir FVAL_2V::conic_axisdir(par_dir const &d) {
    if (incomplete())
        return par_dir();
    // Called for its side effect: pspace_to_conic reads the axis cosine and sine, which are
    // current only once the conic has been built.
    conic();
    par_vec dc = pspace_to_conic(par_vec(d));
    par_vec axis = fabs(dc.v) >= fabs(dc.u) ? par_vec(0.0, 1.0) : par_vec(1.0, 0.0);
    par_dir r(conic_to_pspace(axis));
    if (par_vec(r) % par_vec(d) < 0.0)
        r = -r;
    return r;
}

double FVAL_2V::conic_axisdist(par_dir const &d) {
    if (incomplete())
        return null;
    CONIC const &c = conic();
    // A zero direction asks for the main axis; otherwise the conic axis nearer to d is used, and y
    // wins a tie.
    if (d.u == 0.0 && d.v == 0.0)
        return c.main_axisdist();
    par_vec dc = pspace_to_conic(par_vec(d));
    return fabs(dc.v) >= fabs(dc.u) ? c.y_axisdist() : c.x_axisdist();
}

par_vec FVAL_2V::step_to_axispoint(par_dir const &d) {
    if (incomplete())
        return par_vec(null, null);
    CONIC const &c = conic();
    par_vec p;
    if (d.u == 0.0 && d.v == 0.0) {
        p = c.main_axispoint();
    } else {
        par_vec dc = pspace_to_conic(par_vec(d));
        p = fabs(dc.v) >= fabs(dc.u) ? c.y_axispoint() : c.x_axispoint();
    }
    // Tested before rotating, because conic_to_pspace checks u alone and would mix a null v into
    // both coordinates.
    if (p.u == null || p.v == null)
        return par_vec(null, null);
    return conic_to_pspace(p);
}

namespace {
void into_base_period(double &x) {
    if (fabs(x) >= period_reach)
        return;
    while (x > 1.0)
        x -= 1.0;
    while (x < 0.0)
        x += 1.0;
    // The loops leave 1.0 as it is. It is the same seam point as 0, so it and values within resnor
    // below it become 0.
    if (x > 1.0 - resnor)
        x = 0.0;
}

// Leaves x at most half a period from o: 0.95 near 0.05 becomes -0.05, which may lie outside the
// base range.
void near_period_of(double &x, double o) {
    if (fabs(x - o) >= period_reach)
        return;
    while (x > o + 0.5)
        x -= 1.0;
    while (x < o - 0.5)
        x += 1.0;
}
}  // namespace

par_pos FVAL_2V::base_uv() const {
    par_pos p = uv_;
    if (fn_ != nullptr && fn_->periodic_in_u())
        into_base_period(p.u);
    if (fn_ != nullptr && fn_->periodic_in_v())
        into_base_period(p.v);
    return p;
}

void FVAL_2V::move_to_base_range() { uv_ = base_uv(); }

// Moves this value and leaves other alone. It belongs before close or mergeable, whose distances
// take no account of periods.
void FVAL_2V::adjust_period(FVAL_2V &other) {
    if (fn_ == nullptr)
        return;
    if (fn_->periodic_in_u())
        near_period_of(uv_.u, other.uv_.u);
    if (fn_->periodic_in_v())
        near_period_of(uv_.v, other.uv_.v);
}

int FVAL_2V::mergeable(FVAL_2V &other, double d) { return (uv_ - other.uv_).len() >= d ? -1 : 1; }
