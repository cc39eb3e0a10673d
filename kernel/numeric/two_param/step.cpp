/*
 * Plans, finds and corrects one step of a march along a zero curve. initialise_target picks a
 * length and a box from the state at A; the check_* methods may then put B on a known point or
 * shorten the target. complete_step takes that B or has evaluate_B relax the target onto the
 * curve, and shortens and retries until judge_step accepts. prepare_next then hands B over as the
 * new A. The function's working value and current region are shared state that the point finders
 * overwrite, so a value that must last is copied into the step.
 */
#include "kernel/numeric/two_param/step.h"

#include <math.h>

#include <memory>

#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"

option_header angular_control_option("angular_control", 1);

namespace {
double const box_factor = 1.9;
// Floor for the box planned with a step: a length of 0.005 gives 1.9 * 0.005 = 0.0095, so the box
// is planned at 0.02 instead.
double const smallest_planned_box = 0.02;
double const smallest_box = 0.001;
double const shortest_end = 0.01;
int const candidate_limit = 100;

// An error raised inside a constructor skips the destructor: until the body is done this
// frees the values the step copied.
struct step_copies_guard {
    // Null once the constructor body is done, which turns the guard's destructor into a no-op.
    STEP *step;
    ~step_copies_guard() {
        if (step)
            step->free_copies();
    }
};

// A second derivative equal to null is not known, so sums of the three mean something only when
// this holds.
bool complete2(FVAL_2V const &v) { return v.fuu() != null && v.fuv() != null && v.fvv() != null; }
}  // namespace

STEP::STEP(HELP_POINT &start, int from_terminator, par_dir const &dir, int code)
    : A_(start.fval()->copy()), B_(nullptr), start_point_(&start), end_point_(nullptr), type_(EXP_STEP_CONTINUE),
      end_terminator_branch_(-1), target_pbox_(), target_(0.0, 0.0), A_tangent_(dir), B_tangent_(),
      A_curvature_(null), B_curvature_(null), direction_(code), angular_control_(0) {
    step_copies_guard guard{this};
    // An ordinary curve cannot be marched from the terminator itself, so A is moved to a safe
    // point a little way along dir. Without a safe point distinct from A the step is abandoned: A
    // stays owned by the step, but no target is planned from it.
    if (from_terminator && !tangent()) {
        target_ = 0.1 * par_vec(dir);
        set_target_pbox(0.1);
        TERMINATOR *t = dynamic_cast<TERMINATOR *>(&start);
        FVAL_2V *sp = t != nullptr ? safe_point(*t, dir) : nullptr;
        if (sp == nullptr || fn()->help_points_equal(*sp, *A_)) {
            delete sp;
            type_ = EXP_STEP_ABANDONED;
            guard.step = nullptr;
            return;
        }
        delete A_;
        A_ = sp;
        par_dir m = marching_tangent(*A_);
        // A unit tangent has squared length 1 and a missing one 0, so 0.5 separates them; without
        // a tangent the march keeps dir.
        if (par_vec(m).len_sq() >= 0.5)
            A_tangent_ = m;
    }
    // Read after A may have been replaced by the safe point, since the curvature must belong to
    // the A that the target is planned from.
    if (!tangent())
        A_curvature_ = A_->curvature();
    initialise_target();
    guard.step = nullptr;
}

// Used by judge_step for its half steps. The target is simply the chord from A to B, and no step
// length is planned.
STEP::STEP(FVAL_2V const &a, FVAL_2V const &b, int code)
    : A_(a.copy()), B_(b.copy()), start_point_(nullptr), end_point_(nullptr), type_(EXP_STEP_NORMAL),
      end_terminator_branch_(-1), target_pbox_(), target_(0.0, 0.0), A_tangent_(), B_tangent_(),
      A_curvature_(null), B_curvature_(null), direction_(code), angular_control_(0) {
    step_copies_guard guard{this};
    par_vec d = B_->uv() - A_->uv();
    if (tangent()) {
        // The axis at a tangent zero has no sense of its own, so the chord is passed as the
        // reference direction for both ends.
        par_dir u(d);
        A_tangent_ = A_->conic_axisdir(u);
        B_tangent_ = B_->conic_axisdir(u);
    } else {
        A_tangent_ = marching_tangent(*A_);
        B_tangent_ = marching_tangent(*B_);
    }
    A_curvature_ = A_->curvature();
    B_curvature_ = B_->curvature();
    target_ = d;
    set_target_pbox(d.len());
    // The box follows the cone about the tangent at A, and a given B need not lie in that cone, so
    // the box is widened to hold it.
    if (!(target_pbox_ >> B_->uv()))
        target_pbox_ |= par_box(B_->uv());
    guard.step = nullptr;
}

STEP::~STEP() {
    delete A_;
    delete B_;
}

void STEP::free_copies() {
    delete A_;
    delete B_;
    A_ = B_ = nullptr;
}

FUNC_2V *STEP::fn() const { return A_->fn(); }

// Reversed for a backwards march, so that a positive dot product with A_tangent_ means "ahead" in
// both senses.
par_dir STEP::marching_tangent(FVAL_2V const &v) const {
    par_dir t = v.tangent();
    return backwards() ? -t : t;
}

// Overwrites the function's current value, so anything still needed from that value must be copied
// beforehand.
FVAL_2V &STEP::working_copy(FVAL_2V const &v) {
    FVAL_2V *w = fn()->current_fval();
    *w = v;
    return *w;
}

void STEP::drop_B() {
    delete B_;
    B_ = nullptr;
}

void STEP::restart(FVAL_2V const &v, par_dir const &dir) {
    // Copied before the deletes, because v may be this step's own A or B.
    FVAL_2V *a = v.copy();
    delete A_;
    delete B_;
    A_ = a;
    B_ = nullptr;
    start_point_ = nullptr;
    end_point_ = nullptr;
    end_terminator_branch_ = -1;
    // Both codes are odd, hence backwards; tangent() still reads the old code here, so a tangent
    // march remains one.
    direction_ = tangent() ? 3 : 1;
    type_ = EXP_STEP_CONTINUE;
    A_tangent_ = dir;
    A_curvature_ = A_->curvature();
    initialise_target();
}

void STEP::prepare_next() {
    if (B_ == nullptr) {
        // Nothing was reached: plan again from A.
        type_ = EXP_STEP_CONTINUE;
        initialise_target();
        return;
    }
    delete A_;
    // Ownership passes from B_ to A_; clearing B_ keeps the destructor from deleting the value
    // twice.
    A_ = B_;
    B_ = nullptr;
    A_tangent_ = B_tangent_;
    A_curvature_ = B_curvature_;
    // A is no longer the help point where the march began, so check_isol_point may now end a step
    // on an isolated point.
    start_point_ = nullptr;
    end_terminator_branch_ = -1;
    type_ = EXP_STEP_CONTINUE;
    initialise_target();
}

void STEP::initialise_target() {
    FUNC_2V *f = fn();
    // The region must be set before steplength is called, because steplength limits the length by
    // the box of the current region.
    f->set_current_region(*A_);
    f->reset_state(*A_);
    double h = f->steplength(*this, angular_control_);
    double w = box_factor * h;
    adjust_target(h, w > smallest_planned_box ? w : smallest_planned_box);
}

// Aims along the tangent, bends the target by the curvature's sideways offset k * h * h / 2, then
// scales it back to length h. With h = 0.2 and a curvature of 1 the offset is 0.02, the raw length
// about 0.201, and the result 0.2 again.
void STEP::adjust_target(double h, double w) {
    set_target_pbox(w);
    par_vec t(A_tangent_);
    target_ = h * t;
    if (A_curvature_ != null) {
        double k = A_curvature_ * h * h / 2.0;
        // The curvature is signed for the curve's own sense, while A_tangent_ is already reversed
        // on a backwards march.
        if (backwards())
            k = -k;
        target_ += k * par_vec(t.v, -t.u);
    }
    double L = target_.len();
    // The resnor floor avoids a division by zero when h is 0.
    target_ *= h / (L > resnor ? L : resnor);
}

void STEP::set_target_pbox(double w) {
    if (w < smallest_box)
        w = smallest_box;
    FUNC_2V *f = fn();
    double ca = f->cos_control_angle(), sa = f->sin_control_angle();
    double tu = A_tangent_.u, tv = A_tangent_.v;
    double ulo = 0.0, uhi = 0.0, vlo = 0.0, vhi = 0.0;
    auto extend = [](double &lo, double &hi, double x) {
        if (x < lo)
            lo = x;
        if (x > hi)
            hi = x;
    };
    // The u axis then lies inside the cone, where the arc of radius w reaches its full extent in
    // u, further than either edge. The ranges start at 0, so A itself is in the box.
    if (sa > fabs(tv))
        extend(ulo, uhi, tu > 0.0 ? 1.0 : -1.0);
    if (ca > fabs(tu))
        extend(vlo, vhi, tv > 0.0 ? 1.0 : -1.0);
    // The two edges of the cone of directions within the control angle of the tangent.
    extend(ulo, uhi, tu * ca - tv * sa);
    extend(vlo, vhi, tv * ca + tu * sa);
    extend(ulo, uhi, tu * ca + tv * sa);
    extend(vlo, vhi, tv * ca - tu * sa);
    par_pos a = A_->uv();
    target_pbox_ = par_box(par_pos(a.u + w * ulo, a.v + w * vlo), par_pos(a.u + w * uhi, a.v + w * vhi));
}

// Accepts v only if it is in the target box, nearer than a B already found, and inside the control
// cone. A near point outside the cone is not ignored: the target is cut to at most its distance.
// For a 15 degree cone about (1, 0), d = (0.03, 0.01) lies at about 18 degrees, so it is refused
// and a longer target shrinks to about 0.032.
int STEP::set_target(FVAL_2V const &v) {
    FUNC_2V *f = fn();
    par_pos p = v.uv();
    if (!f->in_pbox(p, target_pbox_))
        return 0;
    par_vec d = p - A_->uv();
    double m = d % d;
    if (B_ != nullptr && m >= target_ % target_)
        return 0;
    double ca = f->cos_control_angle();
    double ahead = d % par_vec(A_tangent_);
    // Within the control cone ahead of A: (d · t) / cos α > 0 and its square exceeds m.
    bool ok = (ahead > 0.0 && ca > 0.0 && ahead * ahead > m * ca * ca) || m < resnor * resnor;
    // The length is now set by a known point and not by curvature, so complete_step must not go
    // looking for the curvature-limited point.
    angular_control_ = 0;
    if (ok) {
        // Copied before B_ is deleted, in case v is B_ itself.
        FVAL_2V *nb = v.periodic_copy(p);
        delete B_;
        B_ = nb;
        target_ = d;
        set_target_pbox(d.len());
        return 1;
    }
    drop_B();
    double t2 = target_ % target_;
    double L = sqrt(t2 < m ? t2 : m);
    adjust_target(L, L);
    return 0;
}

// May drop B, so callers must test B_ again afterwards.
void STEP::evaluate_B_tangent() {
    if (B_ == nullptr)
        return;
    par_vec ab = B_->uv() - A_->uv();
    if (tangent()) {
        TERMINATOR *t = dynamic_cast<TERMINATOR *>(end_point_);
        // The tangent at B is taken as A's tangent mirrored in the chord, approximately: a chord
        // turned by 0.1 radian from A's tangent gives a B tangent turned by about 0.2.
        if (t != nullptr && t->black_hole())
            B_tangent_ = par_dir(2.0 * par_vec(par_dir(ab)) - par_vec(A_tangent_));
        else
            B_tangent_ = B_->conic_axisdir(par_dir(ab));
        B_curvature_ = null;
    } else {
        B_tangent_ = marching_tangent(*B_);
        B_curvature_ = B_->curvature();
    }
    // A zero tangent gives the march no direction. Outside the bounds the chord serves instead,
    // because that B is there to locate the exit; inside, B is useless and is dropped.
    if (B_tangent_.u == 0.0 && B_tangent_.v == 0.0) {
        if (fn()->out_of_bounds(*B_, null))
            B_tangent_ = par_dir(ab);
        else
            drop_B();
        B_curvature_ = null;
    }
}

// Reports through B_ and type_ together. A null B_ with EXP_STEP_NORMAL asks complete_step for a
// shorter try, while FAILED, CONTINUE, or OUTSIDE with a null B_ ends its loop.
void STEP::evaluate_B() {
    FUNC_2V *f = fn();
    type_ = EXP_STEP_NORMAL;
    double L = target_.len();
    // This is what finally stops the repeated halving in complete_step.
    if (L <= resnor) {
        if (tangent())
            type_ = EXP_STEP_FAILED;
        else {
            f->increment_error();
            type_ = EXP_STEP_CONTINUE;
        }
        return;
    }
    FVAL_2V &e = f->fval(A_->uv() + target_, NULL_REF);
    if (is_null_ref(e))
        return;
    FVAL_2V &r = step_nearpoint(e);
    if (is_null_ref(r))
        return;
    drop_B();
    // The relaxed value belongs to the function, and later searches may overwrite it.
    B_ = r.copy();
    double ca = f->cos_control_angle();
    if (tangent()) {
        evaluate_B_tangent();
        if (B_ == nullptr)
            return;
        // The absolute value is compared because an axis direction may come back in either sense.
        if (fabs(par_vec(B_tangent_) % par_vec(A_tangent_)) < ca) {
            drop_B();
            return;
        }
        if (!B_->zero() || (B_->uv() - A_->uv()).len() < resnor) {
            drop_B();
            type_ = EXP_STEP_FAILED;
            return;
        }
    } else {
        double D = (B_->uv() - A_->uv()).len();
        // Relaxation may slide far off or fall back to A. With L = 0.1, an end between 0.001 and
        // 0.19 away is kept; otherwise a shorter target is tried.
        if (D > box_factor * L || D < shortest_end * L) {
            drop_B();
            return;
        }
        evaluate_B_tangent();
        if (B_ == nullptr)
            return;
    }
    if (!f->out_of_bounds(*B_, null))
        return;
    type_ = EXP_STEP_OUTSIDE;
    if (tangent()) {
        // Before the march is said to have left, the point is relaxed again without the axis
        // condition. If that point or the far point reached from it is within bounds, the curve
        // has not plainly left, and the step counts as failed.
        FVAL_2V &n = f->nearpoint(working_copy(*B_), target_pbox_);
        if (!is_null_ref(n)) {
            if (!f->out_of_bounds(n, null))
                type_ = EXP_STEP_FAILED;
            else {
                FVAL_2V &fp = f->farpoint(n, target_pbox_);
                if (!is_null_ref(fp) && !f->out_of_bounds(fp, null))
                    type_ = EXP_STEP_FAILED;
            }
        }
        drop_B();
    } else if (f->do_boundaries()) {
        double D = (A_->uv() - B_->uv()).len();
        // Still far from the edge: B is dropped below and the step retried at half length, so the
        // march closes in on the boundary before deciding that it has left.
        if (D > 0.01)
            type_ = EXP_STEP_NORMAL;
        else {
            // A backwards march leaves through an entry point. One nearer to A than the outside
            // point means a shorter step may still reach it.
            HELP_POINT *list = backwards() ? f->entry_points() : f->exit_points();
            for (HELP_POINT *h = list; h != nullptr; h = h->next())
                if ((h->uv() - A_->uv()).len() < D) {
                    type_ = EXP_STEP_NORMAL;
                    break;
                }
        }
        if (type_ == EXP_STEP_OUTSIDE) {
            FVAL_2V &tp = seek_turning_point();
            if (!is_null_ref(tp)) {
                process_turning_point(tp);
                // Handling the turning point cut the target short of the outside point, so it is
                // worth trying again.
                if (target_.len() < D - resnor)
                    type_ = EXP_STEP_NORMAL;
            }
        }
        drop_B();
    } else {
        FVAL_2V &bp = f->boundary_point(*A_, *B_);
        FVAL_2V *nb = nullptr;
        if (!is_null_ref(bp)) {
            par_pos p = bp.uv();
            // Copied before drop_B, as the boundary point was computed from B and may not outlive
            // it.
            if (f->in_pbox(p, target_pbox_))
                nb = bp.copy();
        }
        drop_B();
        B_ = nb;
        if (B_ == nullptr)
            type_ = EXP_STEP_NORMAL;
        else if ((B_->uv() - A_->uv()).len() > resnor)
            evaluate_B_tangent();
        else
            drop_B();
    }
}

// The result refers to a value of the function, so the caller must copy it before the next search.
FVAL_2V &STEP::step_nearpoint(FVAL_2V &v) {
    FUNC_2V *f = fn();
    par_vec at(A_tangent_);
    if (!tangent()) {
        FVAL_2V *r = &f->nearpoint(v, target_pbox_);
        if (is_null_ref(*r) || f->relax_termination() == FN2_RELAX_BLOCKED)
            return NULL_REF;
        // Compares the raw tangent, not the marching one, so the sign that means "wrong way" flips
        // with the direction of the march.
        auto against = [&](FVAL_2V const &x) {
            double s = par_vec(x.tangent()) % at;
            return forwards() ? s < 0.0 : s > 0.0;
        };
        // A reversed tangent suggests a neighbouring branch was hit; the far point is tried once,
        // and must run the right way itself.
        if (against(*r)) {
            r = &f->farpoint(*r, target_pbox_);
            if (is_null_ref(*r) || against(*r))
                return NULL_REF;
        }
        if ((r->uv() - A_->uv()) % at < 0.0)
            return NULL_REF;
        return *r;
    }
    double ca = f->cos_control_angle();
    if (par_vec(v.conic_axisdir(A_tangent_)) % at < ca)
        return NULL_REF;
    // The axis search runs from v first; if that fails, it starts again from v relaxed onto the
    // curve.
    par_dir D(target_);
    FVAL_2V *a = &f->axispoint(v, D, target_pbox_);
    if (is_null_ref(*a)) {
        FVAL_2V &n = f->nearpoint(v, target_pbox_);
        if (is_null_ref(n))
            return NULL_REF;
        a = &f->axispoint(n, D, target_pbox_);
        if (is_null_ref(*a))
            return NULL_REF;
    }
    // Near a tangent zero f behaves like plus or minus (a u + b v)^2 / 2, so this sum is plus or
    // minus (a^2 + ab + b^2), whose sign does not depend on the direction of the curve. Opposite
    // signs mean that f touches zero from the other side, so the point is on a different curve.
    if (complete2(*A_) && complete2(*a)) {
        double sa = A_->fuu() + A_->fuv() + A_->fvv();
        double sb = a->fuu() + a->fuv() + a->fvv();
        if (sa * sb < 0.0)
            return NULL_REF;
    }
    if (par_vec(par_dir(a->uv() - A_->uv())) % at < ca)
        return NULL_REF;
    return *a;
}

bool FN2_turn_limited_step(par_vec &d, par_vec const &a, par_vec const &b, double c) {
    double k = a % b;
    double s2 = 1.0 - k * k;
    if (s2 < resnor)
        return false;
    double da = d % a, db = d % b;
    // Writes d as lam * a + mu * b, the two legs of the arc's control polygon. The turn along the
    // arc reaches the limit at t = num / den, where e is the sine of the full turn minus the
    // limit. With a = (1, 0), b = (0, 1), d = (0.1, 0.1) and a 30 degree limit, t is 0.366.
    double lam = (da - k * db) / s2, mu = (db - k * da) / s2;
    double L = d.len();
    // A leg longer than the whole step would make the arc bulge, so the caller's plain halving is
    // used instead.
    if (lam < 0.0 || mu < 0.0 || lam > L || mu > L)
        return false;
    double c2 = 1.0 - c * c;
    double sa = sqrt(c2 > 0.0 ? c2 : 0.0);
    double e = c * sqrt(s2) - sa * k;
    double num = sa * lam, den = sa * lam + mu * e;
    double t;
    // A vanishing divisor means the turn limit lies far out: take the clamped end.
    if (fabs(den) > fabs(num) * 1e-3)
        t = num / den;
    else
        t = (num >= 0.0) == (den >= 0.0) ? 0.9 : 0.1;
    // Stays slightly inside the limit. The clamps then keep the step from vanishing or from
    // staying almost as long as the one just refused; t = 0.366 becomes 0.359 and d about (0.059,
    // 0.013).
    t *= 0.98;
    if (t > 0.9)
        t = 0.9;
    if (t < 0.1)
        t = 0.1;
    d = (t * t) * d + (2.0 * t * (1.0 - t) * lam) * a;
    return true;
}

int STEP::complete_step() {
    FUNC_2V *f = fn();
    // Read before type_ is altered below: it records that one of the checks had already chosen the
    // end.
    bool changed = type_ != EXP_STEP_CONTINUE;
    double ca = f->cos_control_angle();
    // The curvature limited the length, so the point where the curve has turned by the control
    // angle is sought directly instead of being approached by trial.
    if (angular_control_ && angular_control_option.on() && !tangent()) {
        FVAL_2V &e = f->fval(A_->uv() + target_, NULL_REF);
        if (!is_null_ref(e)) {
            type_ = EXP_STEP_NORMAL;
            // Undoes the reversal of a backwards march, giving the curve's own sense.
            par_dir d = backwards() ? -A_tangent_ : A_tangent_;
            FVAL_2V &r = f->steppoint(e, d, ca, target_pbox_);
            if (f->relax_termination() == FN2_RELAX_BLOCKED) {
                // The search stopped short, so the step aims for 90 percent of the distance it
                // covered, then shrinks until the target is in the box.
                double reach = 0.9 * (f->current_fval()->uv() - A_->uv()).len();
                double L = target_.len();
                if (L < reach)
                    target_ = L > resnor ? target_ * (reach / L) : reach * par_vec(A_tangent_);
                for (int k = 0; k < 200 && !(target_pbox_ >> (A_->uv() + target_)); ++k)
                    target_ *= 0.9;
                drop_B();
            } else if (!is_null_ref(r) && f->relax_termination() == FN2_RELAX_DONE && !f->out_of_bounds(r, null)) {
                drop_B();
                B_ = r.copy();
                evaluate_B_tangent();
            }
        }
    }
    for (int i = 0;;) {
        if (B_ == nullptr) {
            evaluate_B();
            if (type_ != EXP_STEP_NORMAL && type_ != EXP_STEP_OUTSIDE)
                return 0;
            // The march already stands on the boundary, so there is nothing left to step over.
            if (type_ == EXP_STEP_OUTSIDE && B_ != nullptr && (B_->uv() - A_->uv()).len() < resnor)
                return 0;
            if (B_ == nullptr) {
                if (type_ == EXP_STEP_OUTSIDE)
                    return 0;
                if (tangent()) {
                    // With no ordinary end in reach, the tangent curve may stop at a second-order
                    // point; if one is found, it is recorded as a terminator and becomes the end.
                    FVAL_2V &so = f->second_order_point(working_copy(*A_), target_pbox_);
                    if (!is_null_ref(so) && f->internal(so, null)) {
                        std::unique_ptr<FVAL_2V> sc(so.copy());
                        set_target(*sc);
                        TERMINATOR *T = f->add_terminator(*sc, null, NULL_REF, 0, nullptr);
                        drop_B();
                        if (T != nullptr) {
                            type_ = EXP_STEP_TERMINATOR;
                            // Set before evaluate_B_tangent, which looks at end_point_ to
                            // recognise a black hole.
                            end_point_ = T;
                            B_ = T->fval()->copy();
                            B_->adjust_period(*A_);
                            evaluate_B_tangent();
                        }
                    }
                }
                if (B_ == nullptr) {
                    f->reset_state(*A_);
                    target_ *= 0.5;
                    // Skips ++i, so these halvings do not use up the candidate limit; they end
                    // when evaluate_B finds the target no longer than resnor.
                    continue;
                }
            }
        }
        par_vec d = B_->uv() - A_->uv();
        double c = par_vec(A_tangent_) % par_vec(B_tangent_);
        // Turning too far is corrected geometrically before the judge is asked. Chords up to 1e-6
        // long skip this and go straight to the judge.
        if (c < ca - resnor && d % d > 1e-12) {
            par_vec s = d;
            if (FN2_turn_limited_step(s, A_tangent_, B_tangent_, ca))
                target_ = s;
            else
                target_ *= 0.5;
        } else {
            double j = f->judge_step(*this);
            if (j <= 1.0 + resnor)
                return 1;
            // A result below 2 means the chord is usable, so scaling starts from where B really
            // landed; at 2 or more the old target is kept.
            if (j < 2.0)
                target_ = d;
            if (changed) {
                changed = false;
                target_ *= 0.5;
            } else {
                // Scales by the excess turn: j = 1.25 gives 0.792, and j = 3 gives 0.33, raised to
                // 0.5. Each fifth pass halves outright, so slow convergence cannot drag on.
                double s = i % 5 == 4 ? 0.5 : 0.99 / j;
                if (s < 0.5)
                    s = 0.5;
                if (s > 2.0)
                    s = 2.0;
                target_ *= s;
            }
        }
        // Gives up refining but keeps the last B, which is why this comes before drop_B.
        if (i == candidate_limit) {
            f->increment_error();
            return 1;
        }
        drop_B();
        end_point_ = nullptr;
        ++i;
    }
}

void STEP::check_exit(HELP_POINT &h) {
    if (!set_target(*h.fval()))
        return;
    FUNC_2V *f = fn();
    par_dir t = marching_tangent(*h.fval());
    if (par_vec(t) % par_vec(A_tangent_) >= f->cos_control_angle()) {
        end_point_ = &h;
        type_ = EXP_STEP_EXIT;
        B_tangent_ = t;
        B_curvature_ = B_->curvature();
        return;
    }
    // How far along the A tangent the exit's tangent line lies.
    double cross = par_vec(A_tangent_) * par_vec(t);
    if (fabs(cross) > 1e-12) {
        // With A at the origin, its tangent (1, 0), the exit at (0.1, 0.02) and t = (0.8, 0.6), c
        // is 0.044 / 0.6, about 0.073, so a target of 0.102 is cut to that. B_ is read here and so
        // is dropped afterwards.
        double c = ((B_->uv() - A_->uv()) * par_vec(t)) / cross;
        if (c > resnor && target_.len() > c)
            adjust_target(c, c);
    }
    drop_B();
}

void STEP::check_isol_point(HELP_POINT &h) {
    if (!set_target(*h.fval()))
        return;
    // The first step of a march from a help point does not end on an isolated point; it is halved
    // to look closer.
    if (start_point_ != nullptr) {
        drop_B();
        double L = target_.len() / 2.0;
        adjust_target(L, L);
        return;
    }
    B_tangent_ = par_dir(target_);
    // Tested again because set_target also takes a point within resnor of A, whatever its
    // direction.
    if (par_vec(B_tangent_) % par_vec(A_tangent_) < fn()->cos_control_angle()) {
        double L = 0.9 * target_.len();
        adjust_target(L, L);
        drop_B();
        return;
    }
    B_curvature_ = null;
    end_point_ = &h;
    type_ = EXP_STEP_ISOLATED;
}

void STEP::check_start(FVAL_2V &v) {
    par_dir t = v.tangent();
    // Tested before set_target, which would otherwise replace B and the target for a start that is
    // passed in the wrong direction.
    if (par_vec(t) % par_vec(A_tangent_) < fn()->cos_control_angle())
        return;
    if (!set_target(v))
        return;
    type_ = EXP_STEP_START;
    B_tangent_ = t;
    B_curvature_ = B_->curvature();
}

void STEP::check_turning_point(FVAL_2V &v) {
    par_vec d = v.uv() - A_->uv();
    par_vec n = v.step_to_nearpoint();
    if (n.u == null || n.v == null)
        n = par_vec(0.0, 0.0);
    // The step to the curve is turned to point away from A, so d - n ends on the near side of the
    // turning point.
    if (n % d < 0.0)
        n = -n;
    double a = (d - n).len();
    // With d = (0.1, 0) and n = (0.03, 0) the limit is 0.07. With n = (0.06, 0) the remaining 0.04
    // is shorter than n, so the full distance 0.1 is used.
    if (n.len() > a)
        a = d.len();
    if (target_.len() > a)
        adjust_target(a, d.len());
}

void STEP::check_danger_point(FVAL_2V &v) {
    // Stops short of the point: at distance 0.05 the target is held to 0.045.
    double x = 0.9 * (v.uv() - A_->uv()).len();
    if (target_.len() > x)
        adjust_target(x, x);
}
