// How a marching step approaches terminators through safe points, and how it searches for
// and processes turning points within its reach.
#include <math.h>

#include <memory>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/step.h"

namespace {
int const safe_point_trials = 51;
// Compared with a sum of squares of the second derivatives, not with a single derivative.
double const weak_curvature = 5e-8;
// A fraction of the target length: for a target of 0.3, an axis point may lie at most 0.099 away.
double const axis_reach = 0.33;
int const bisection_limit = 50;
// Restarts of the turning-point search after shortening the target.
int const search_rounds = 60;

using owned = std::unique_ptr<FVAL_2V>;

// The caller has to rule out unset second derivatives first, as null would enter the sum like a
// number.
double hessian_measure(FVAL_2V const &v) { return v.fuu() * v.fuu() + v.fuv() * v.fuv() + v.fvv() * v.fvv(); }
bool complete2(FVAL_2V const &v) { return v.fuu() != null && v.fuv() != null && v.fvv() != null; }
bool unset(par_vec const &s) { return s.u == null || s.v == null; }
}  // namespace

// Looks for a curve point a short way from t whose marching tangent agrees with dir, by relaxing
// trial points and rescaling the trial vector v after each failure. A set B_ means the step
// arrives at t, otherwise it leaves from it. Returns a point owned by the caller, or null; on an
// ordinary terminator a copy is also kept at the matched end, so that a later call can reuse it if
// it lies in the target box.
FVAL_2V *STEP::safe_point(TERMINATOR &t, par_dir const &dir) {
    FUNC_2V *f = fn();
    bool arriving = B_ != nullptr;
    int e = -1;
    // d points away from the terminator in both cases: against the marching direction when
    // arriving, along it when leaving.
    par_vec d = arriving ? -par_vec(dir) : par_vec(dir);
    if (!t.black_hole() && !t.singular()) {
        int parity = forwards() ? 1 : 0;
        if (!arriving)
            parity = 1 - parity;
        e = t.match_tangent(d, parity);
        FVAL_2V *held = t.safe_point(e);
        if (held != nullptr) {
            par_pos p = held->uv();
            if (f->in_pbox(p, target_pbox_))
                return held->periodic_copy(p);
        }
    }
    bool to_A = t.black_hole() || t.singular() || !arriving;
    owned reset_value((to_A ? A_ : B_)->copy());
    par_pos base = arriving ? B_->uv() : A_->uv();

    double r = f->terminator_safe_distance(t);
    double L = target_.len();
    // The trial length lives between s_min and s_max. With r = 0.001 and L = 0.1, s_max is 0.01
    // and r stays. With L = 0.001, s_max is 0.0005, so r is cut to 0.0002.
    double s_max = 10.0 * r < 0.5 * L ? 10.0 * r : 0.5 * L;
    double s_min = 0.01 * s_max < 1e-6 ? 0.01 * s_max : 1e-6;
    if (r > s_max)
        r = 0.4 * s_max;
    // At a black hole a cosine of 0 accepts a tangent up to a right angle from dir.
    double c = t.black_hole() ? 0.0 : f->cos_control_angle();

    par_vec o(0.0, 0.0);
    FVAL_2V *tv = t.fval();
    if (!t.singular() && tv != nullptr && !tv->incomplete() && !t.black_hole() && t.n_branch() > 2) {
        o = tv->step_to_centre();
        if (!unset(o) && o.len() > s_max)
            o = tv->step_to_axispoint(par_dir());
        if (unset(o))
            o = par_vec(0.0, 0.0);
    }
    par_pos origin = base + o;
    // Trials start from the conic's centre or axis point instead of the terminator, so the lengths
    // grow to clear that offset. With an offset of 0.003, r = 0.001 and s_max = 0.01, they become
    // s_min = 0.003, r = 0.006 and s_max = 0.012.
    if (o.len() > s_min) {
        s_min = o.len();
        if (r < 2.0 * s_min)
            r = 2.0 * s_min;
        if (s_max < 2.0 * r)
            s_max = 2.0 * r;
    }
    par_box trial_box(origin - par_vec(s_max, s_max), origin + par_vec(s_max, s_max));
    par_vec v = r * d;
    owned found;
    for (int i = 0; i < safe_point_trials; ++i) {
        double vv = v % v;
        if (vv > s_max * s_max || vv < s_min * s_min)
            break;
        // Each trial starts from the same saved state, so a failed relaxation does not influence
        // the next one.
        f->reset_state(*reset_value);
        par_pos p = origin + v;
        if (!(trial_box >> p))
            p = par_box_nearpoint(trial_box, p);
        FVAL_2V *relaxed = nullptr;
        FVAL_2V &ev = f->fval(p, NULL_REF);
        if (!is_null_ref(ev)) {
            // step_nearpoint works within target_pbox_, so the trial box stands in for it during
            // the call and the step's own box is put back at once.
            par_box keep = target_pbox_;
            target_pbox_ = trial_box;
            FVAL_2V &rv = step_nearpoint(ev);
            target_pbox_ = keep;
            if (!is_null_ref(rv))
                relaxed = &rv;
        }
        if (relaxed == nullptr) {
            if (!arriving && t.boundary()) {
                FVAL_2V &again = f->fval(p, NULL_REF);
                if (!is_null_ref(again) && f->out_of_bounds(again, null))
                    break;
            }
            v *= 0.5;
            continue;
        }
        if (f->relax_termination() == FN2_RELAX_BLOCKED) {
            v *= 0.5;
            continue;
        }
        owned val(relaxed->copy());
        par_vec w = val->uv() - origin;
        double ww = w % w;
        if (ww > 1.1 * s_max * s_max) {
            v = w * (s_max / sqrt(ww));
            continue;
        }
        // The relaxed point has to keep some progress along d. One that fell back towards the
        // origin is retried with a vector half as long again.
        double ahead = resnor > s_min / 2.0 ? resnor : s_min / 2.0;
        if (w % d < ahead) {
            v *= 1.5;
            continue;
        }
        if (f->out_of_bounds(*val, null)) {
            type_ = EXP_STEP_OUTSIDE;
            if (t.boundary() || tv == nullptr)
                val.reset();
            else {
                // For a terminator that is not on the boundary, the point where the way to val
                // leaves the domain can serve instead. If none is found, a leaving step gives up,
                // while an arriving one tries closer in.
                FVAL_2V &bp = f->boundary_point(working_copy(*tv), *val);
                val.reset(is_null_ref(bp) ? nullptr : bp.copy());
            }
            if (!val) {
                if (!arriving)
                    break;
                v *= 0.5;
                continue;
            }
        }
        par_vec m(marching_tangent(*val));
        // A direction has length one or zero, so 0.5 separates a usable tangent from a missing
        // one.
        if (m % m < 0.5) {
            v = 1.5 * w;
            continue;
        }
        // A tangent against dir ends the search. One that agrees but turns more than the control
        // angle only changes the trial length.
        double dm = par_vec(dir) % m;
        if (dm < 0.0)
            break;
        if (dm >= c) {
            found = std::move(val);
            break;
        }
        par_vec s = w;
        if (FN2_turn_limited_step(s, dir, m, c))
            v = s;
        else
            v *= 1.5;
    }
    if (!found)
        return nullptr;
    if (e >= 0)
        t.set_safe_point(e, found->copy());
    return found.release();
}

// Tries to end the step at t. On success B_ is a point to march to, end_point_ is t and type_ is
// EXP_STEP_TERMINATOR; otherwise the target is usually shortened and B_ dropped, so that the step
// can be tried again without t.
void STEP::check_terminator(TERMINATOR &t) {
    FUNC_2V *f = fn();
    FVAL_2V *tv = t.fval();
    if (tv == nullptr || !set_target(*tv))
        return;
    if (start_point_ != nullptr && tangent()) {
        drop_B();
        double L = target_.len() / 2.0;
        adjust_target(L, L);
        return;
    }
    par_dir d;
    if (t.black_hole())
        d = par_dir(target_);
    else {
        // End tangents lead away from t, so the reversed target picks the end through which the
        // step arrives.
        int b = t.match_tangent(-target_, forwards() ? 1 : 0);
        end_terminator_branch_ = b;
        if (tangent()) {
            int a = t.antiparallel_branch(b);
            d = tv->conic_axisdir(par_dir(-par_vec(t.tangent(a)) - par_vec(t.tangent(b))));
        } else
            d = -t.tangent(b);
    }
    double ca = f->cos_control_angle();
    // With ca as the cosine of the control angle, 2 * ca * ca - 1 is the cosine of twice that
    // angle. For 30 degrees, ca * ca is 0.75 and the limit is 0.5, the cosine of 60 degrees.
    if (par_vec(d) % par_vec(A_tangent_) < 2.0 * ca * ca - 1.0) {
        if (!tangent()) {
            double L = 0.9 * target_.len();
            adjust_target(L, L);
            drop_B();
            return;
        }
        FVAL_2V &so = f->second_order_point(working_copy(*A_), target_pbox_);
        if (!is_null_ref(so)) {
            // The copy is needed because the calls that follow may overwrite the working value.
            owned sc(so.copy());
            drop_B();
            set_target(*sc);
            f->add_terminator(*sc, f->internal(*sc, null) ? null : 0.0, NULL_REF, 0, nullptr);
            d = par_dir(target_);
        }
        if (B_ == nullptr)
            return;
    }
    double g = 0.0;
    if (tangent()) {
        B_tangent_ = d;
        B_curvature_ = null;
    } else {
        owned sp(safe_point(t, d));
        bool too_close = false;
        // A safe point less than 10 * resnor ahead of A_ along its tangent would leave almost no
        // step, so the midpoint below is tried instead.
        if (sp && (sp->uv() - A_->uv()) % par_vec(A_tangent_) < 10.0 * resnor) {
            sp.reset();
            too_close = true;
        }
        if (!sp && (too_close || B_->minimum_flat_extent() > target_.len())) {
            FVAL_2V &mid = f->fval(interpolate(0.5, A_->uv(), B_->uv()), NULL_REF);
            if (!is_null_ref(mid)) {
                FVAL_2V &r = step_nearpoint(mid);
                if (!is_null_ref(r)) {
                    sp.reset(r.copy());
                    if (!t.black_hole() && end_terminator_branch_ >= 0)
                        t.set_safe_point(end_terminator_branch_, r.copy());
                }
            }
        }
        if (!sp) {
            drop_B();
            target_ *= 0.5;
            return;
        }
        // The distance from the terminator to its safe point must be taken before B_ is deleted
        // and replaced.
        g = (B_->uv() - sp->uv()).len();
        delete B_;
        B_ = sp.release();
        B_tangent_ = marching_tangent(*B_);
        if (par_vec(B_tangent_).len_sq() < 0.5)
            B_tangent_ = d;
        B_curvature_ = B_->curvature();
    }
    if (par_vec(B_tangent_) % par_vec(A_tangent_) >= ca) {
        target_ = B_->uv() - A_->uv();
        end_point_ = &t;
        type_ = EXP_STEP_TERMINATOR;
        return;
    }
    double L = target_.len();
    par_vec s = target_;
    if (!FN2_turn_limited_step(s, A_tangent_, B_tangent_, ca))
        s = target_ * 0.5;
    // The safe point lies g short of the terminator, so a step that would run past it is halved.
    // With L = 1, g = 0.3 and h = 0.8, the sum 1.1 exceeds L and h becomes 0.4.
    double h = s.len();
    if (h + g > L)
        h *= 0.5;
    adjust_target(h, h);
    drop_B();
}

// Each round searches from A_, then from the predicted end P, then between two axis points near
// them by bisection. A round that ends undecided shortens the target and starts again; a null
// reference means no turning point was found. A result can be the working value, so copy it before
// evaluating again.
FVAL_2V &STEP::seek_turning_point() {
    FUNC_2V *f = fn();
    par_pos const a = A_->uv();
    for (int round = 0; round < search_rounds; ++round) {
        par_box box = target_pbox_;
        if (f->current_region() != nullptr)
            box |= f->current_region()->pbox();
        if (f->do_boundaries())
            box &= f->safe_range();
        // Clipping to the safe range can cut off the start point, so it is put back.
        box |= par_box(a);
        par_pos P = par_box_nearpoint(box, a + target_);
        bool rejected = false;

        FVAL_2V &tp = f->turning_point(working_copy(*A_), box);
        if (!is_null_ref(tp)) {
            bool usable = (!tp.incomplete() && !tp.conic_closed()) || tp.zero();
            if (usable) {
                bool behind = (tp.uv() - a) % par_vec(A_tangent_) < 0.0;
                bool weak = complete2(tp) && (tp.conic_parallel() || hessian_measure(tp) < weak_curvature);
                // A result ahead of A_ with clear second derivatives is taken at once. One that is
                // behind or weak is kept as k while a search from P looks for something better,
                // and k is returned if that finds nothing.
                if (!behind && !weak)
                    return tp;
                owned k(tp.copy());
                FVAL_2V &e = f->fval(P, NULL_REF);
                if (!is_null_ref(e)) {
                    box |= par_box(e.uv());
                    FVAL_2V &tp2 = f->turning_point(e, box);
                    if (!is_null_ref(tp2)) {
                        if (!weak || !tp2.zero())
                            return tp2;
                        owned c2(tp2.copy());
                        // When both searches reach the same weak zero, the point is confirmed.
                        // When they differ, a second-order point near them is preferred.
                        if (!c2->isolated() && f->terminators_equal(*k, *c2, 0))
                            return working_copy(*c2);
                        FVAL_2V &so = f->second_order_point(working_copy(*c2), box);
                        if (!is_null_ref(so))
                            return so;
                    }
                }
                return working_copy(*k);
            }
            rejected = true;
        }
        // Read before the search from P, because giving up below requires both searches to end
        // blocked.
        bool was_blocked = f->relax_termination() == FN2_RELAX_BLOCKED;
        FVAL_2V &e = f->fval(P, NULL_REF);
        if (is_null_ref(e)) {
            f->reset_state(*A_);
            double h = target_.len() / 2.0;
            adjust_target(h, 1.9 * h);
            angular_control_ = 0;
            continue;
        }
        box |= par_box(e.uv());
        FVAL_2V &tp3 = f->turning_point(e, box);
        if (!is_null_ref(tp3))
            return tp3;
        if (was_blocked && f->relax_termination() == FN2_RELAX_BLOCKED)
            return NULL_REF;
        f->reset_state(*A_);
        if (rejected || A_->degenerate())
            return NULL_REF;
        double L = target_.len();
        double delta = A_->conic_axisdist(A_tangent_);
        if (delta == null || fabs(delta) > axis_reach * L)
            return NULL_REF;

        par_dir D(target_);
        f->reset_state(*A_);
        owned p1, p2;
        FVAL_2V &a1 = f->axispoint(working_copy(*A_), D, box);
        if (!is_null_ref(a1)) {
            p1.reset(a1.copy());
            par_vec cs = p1->step_to_centre();
            if (unset(cs) || cs.len() > 1.0)
                return NULL_REF;
            // The two axis points must bracket the conic's centre: from p1 it has to lie forward
            // along the target, from p2 (below) backward. Otherwise the search ends without a
            // result.
            bool s1 = cs % target_ > 0.0;
            FVAL_2V &t1 = f->turning_point(working_copy(*p1), box);
            if (!is_null_ref(t1))
                return t1;
            if (!s1) {
                f->reset_state(*A_);
                return NULL_REF;
            }
            if ((p1->uv() - a).len() > axis_reach * L)
                return NULL_REF;
        }
        f->reset_state(*A_);
        FVAL_2V &e2 = f->fval(P, NULL_REF);
        if (!is_null_ref(e2)) {
            FVAL_2V &a2 = f->axispoint(e2, D, box);
            if (!is_null_ref(a2)) {
                p2.reset(a2.copy());
                par_vec cs = p2->step_to_centre();
                if (unset(cs) || cs.len() > 1.0)
                    return NULL_REF;
                bool s2 = cs % target_ > 0.0;
                FVAL_2V &t2 = f->turning_point(working_copy(*p2), box);
                if (!is_null_ref(t2))
                    return t2;
                if (s2) {
                    f->reset_state(*A_);
                    return NULL_REF;
                }
                if (((p2->uv() - a) - target_).len() > axis_reach * L)
                    return NULL_REF;
            }
        }
        // Values of opposite sign at the two axis points end the search; a product of zero passes.
        if (!p1 || !p2 || p1->value() * p2->value() < 0.0)
            return NULL_REF;
        int k = 0;
        for (; k < bisection_limit && (p1->uv() - p2->uv()).len() > resnor; ++k) {
            FVAL_2V &em = f->fval(interpolate(0.5, p1->uv(), p2->uv()), NULL_REF);
            if (is_null_ref(em))
                break;
            FVAL_2V &am = f->axispoint(em, D, box);
            if (is_null_ref(am)) {
                f->reset_state(*A_);
                return NULL_REF;
            }
            owned pm(am.copy());
            par_vec cs = pm->step_to_centre();
            // The midpoint replaces p1 while the centre is still ahead of it, and p2 otherwise,
            // also when the centre cannot be computed. The interval thus keeps its two ends facing
            // each other.
            bool towards = !unset(cs) && cs % target_ > 0.0;
            FVAL_2V &tm = f->turning_point(working_copy(*pm), box);
            if (towards)
                p1 = std::move(pm);
            else
                p2 = std::move(pm);
            if (!is_null_ref(tm))
                return tm;
            if (((p2->uv() - a) - target_).len() > axis_reach * L)
                return NULL_REF;
        }
        if ((p1->uv() - p2->uv()).len() <= resnor)
            return NULL_REF;
        // Reached when bisection broke off or used up its steps. The next target is half the old
        // one or the distance to p1, whichever is smaller: with L = 0.2 and p1 at 0.03, h is 0.03.
        // The fallbacks keep h from vanishing when p1 coincides with A_.
        double h = L / 2.0;
        double d1 = (p1->uv() - a).len();
        if (d1 < h)
            h = d1;
        if (h < resnor)
            h = (p2->uv() - a).len();
        if (h < resnor)
            h = 10.0 * resnor;
        adjust_target(h, 1.9 * h);
        angular_control_ = 0;
    }
    return NULL_REF;
}

// Sorts a found point. A zero may become a terminator, which is returned only if newly made.
// Another turning point is registered, the far side of it is probed for separate curves, and the
// target length is fitted to it; those paths return a null reference.
TERMINATOR &STEP::process_turning_point(FVAL_2V &found) {
    FUNC_2V *f = fn();
    // The value is usually the working value, which the searches below overwrite.
    owned vc(found.copy());
    FVAL_2V &v = *vc;
    if (v.zero()) {
        int made = 0;
        TERMINATOR *T = nullptr;
        // An incomplete value gets 1.0, so that missing second derivatives are not mistaken for
        // weak ones.
        double s = v.incomplete() ? 1.0 : hessian_measure(v);
        bool closed = v.conic_closed();
        // A closed conic or weak second derivatives may hide a second-order point nearby, so that
        // is sought first. The type test keeps a value already marked FVAL_2V_SECOND_ORDER from
        // starting the same search again.
        if ((closed || s < weak_curvature) && !v.degenerate() && v.type() != FVAL_2V_SECOND_ORDER) {
            v.move_to_base_range();
            bool listed = false;
            for (TERMINATOR *t = f->terminators(); t != nullptr && !listed; t = t->next())
                listed = t->fval() != nullptr && f->terminators_equal(*t->fval(), v, 0);
            if ((unit_par_box >> v.uv()) && !listed) {
                owned keep(v.copy());
                FVAL_2V &so = f->second_order_point(working_copy(v), unit_par_box);
                bool same = false;
                TERMINATOR *ST = nullptr;
                if (!is_null_ref(so)) {
                    owned soc(so.copy());
                    if (soc->flat()) {
                        TERMINATOR &r = process_turning_point(*soc);
                        ST = is_null_ref(r) ? nullptr : &r;
                    }
                    same = f->terminators_equal(*soc, *keep, 0) != 0;
                }
                // The second-order search came back to the same point, so v is not recorded a
                // second time.
                if (same)
                    return ST != nullptr ? *ST : static_cast<TERMINATOR &>(NULL_REF);
                v = *keep;
                if (v.conic_closed()) {
                    par_pos p = v.uv();
                    if (f->in_pbox(p, target_pbox_)) {
                        // The target is cut to half the distance from A_, so the step stays short
                        // of the closed conic: at distance 0.08, a target of 0.1 becomes 0.04.
                        double h = (A_->uv() - v.uv()).len() / 2.0;
                        if (target_.len() > h)
                            adjust_target(h, 1.9 * h);
                    }
                }
            }
        }
        // A zero with a closed conic, or without second derivatives, gets no terminator unless it
        // is degenerate.
        if (v.degenerate() || (!v.incomplete() && !v.conic_closed())) {
            if (f->internal(v, null))
                T = f->add_terminator(v, null, made, 0, nullptr);
            else if ((v.degenerate() || !f->do_boundaries()) && !f->out_of_bounds(v, null))
                T = f->add_terminator(v, 0.0, made, 0, nullptr);
        }
        return (T != nullptr && made) ? *T : static_cast<TERMINATOR &>(NULL_REF);
    }
    if (v.degenerate())
        return NULL_REF;
    if (!v.incomplete() && v.conic_closed())
        return NULL_REF;
    if (f->add_turning_point(v) == nullptr) {
        check_turning_point(v);
        return NULL_REF;
    }
    if (!f->do_subdivision())
        return NULL_REF;
    par_vec d = v.uv() - A_->uv();
    par_vec n = v.step_to_nearpoint();
    if (unset(n))
        n = par_vec(0.0, 0.0);
    // n is turned to point on from A_, so that Q lies beyond the turning point.
    if (n % d < 0.0)
        n = -n;
    par_vec w = d + n;
    par_pos Q = A_->uv() + w;
    par_box box = f->safe_range();
    if (f->current_region() != nullptr)
        box &= f->current_region()->pbox() | par_box(A_->uv(), A_->uv() + 2.0 * w);
    if (box >> Q) {
        FVAL_2V &eq = f->fval(Q, NULL_REF);
        if (!is_null_ref(eq)) {
            owned zero_tp, relaxed;
            FVAL_2V &t1 = f->turning_point(eq, box);
            if (!is_null_ref(t1) && t1.zero())
                zero_tp.reset(t1.copy());
            else {
                // Q is evaluated again because the turning-point search has moved the working
                // value.
                FVAL_2V &e2 = f->fval(Q, NULL_REF);
                if (!is_null_ref(e2)) {
                    FVAL_2V &r = f->nearpoint(e2, box);
                    if (!is_null_ref(r)) {
                        relaxed.reset(r.copy());
                        FVAL_2V &t2 = f->turning_point(working_copy(*relaxed), box);
                        if (!is_null_ref(t2) && t2.zero())
                            zero_tp.reset(t2.copy());
                    }
                }
            }
            // A zero with a closed conic is recorded as an isolated point. Only when no zero was
            // found does the relaxed point become a help point.
            if (zero_tp) {
                if (!zero_tp->incomplete() && zero_tp->conic_closed() && f->internal(*zero_tp, null))
                    f->add_isolated_point(*zero_tp, null);
            } else if (relaxed && f->internal(*relaxed, null))
                f->add_help_point(*relaxed, null);
        }
    }
    double q2 = (d - n).len_sq();
    if (n.len_sq() > q2)
        q2 = d.len_sq();
    double L2 = target_ % target_;
    // For a target of length 1, a measured distance of 1.5 gives adjust_target(1, 1.5), one of 0.7
    // gives 0.7 for both arguments, and one of 2 changes nothing, since 4 exceeds 3.61.
    if (q2 >= L2 && 1.9 * 1.9 * L2 > q2)
        adjust_target(sqrt(L2), sqrt(q2));
    else if (q2 < L2)
        adjust_target(sqrt(q2), sqrt(q2));
    return NULL_REF;
}
