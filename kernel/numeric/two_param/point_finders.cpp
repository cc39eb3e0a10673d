// The point finders of FUNC_2V: local relaxation onto the zero set, an axis point, a turning
// point, a second-order point, a far zero or the box boundary.
#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/turning_step.h"

namespace {

// Running out of these steps leaves FN2_RELAX_DONE in place, so the callers of simple_relax judge
// the returned value itself, by zero() or by its axis distance.
int const simple_iterations = 100;
// These steps only bring extreme_point nearer to a turning point; turning_point then does the
// converging.
int const extreme_iterations = 3;
int const guarded_iterations = 100;
// Recursion depth of boundary_point while its result is still out of bounds.
int const boundary_depth_limit = 8;

// One null component is enough to make a step unusable. Test this before adding a step to a
// position, since null is an ordinary double and would enter the sum.
bool unset(par_vec const &s) { return s.u == null || s.v == null; }

// The four bounds of a relaxation box; null where the box is open.
struct bounds {
    double ulo, uhi, vlo, vhi;

    // A null box reference leaves all four bounds null, so clamp never cuts and both widths fall
    // back to 1.
    explicit bounds(par_box const &box) : ulo(null), uhi(null), vlo(null), vhi(null) {
        if (is_null_ref(box))
            return;
        interval ur = box.u_range(), vr = box.v_range();
        if (ur.bounded_below())
            ulo = ur.start_pt();
        if (ur.bounded_above())
            uhi = ur.end_pt();
        if (vr.bounded_below())
            vlo = vr.start_pt();
        if (vr.bounded_above())
            vhi = vr.end_pt();
    }
    // Clamps p into the box; true when a coordinate was cut.
    bool clamp(par_pos &p) const {
        // Each bound acts alone, so a half-open box still cuts on its closed side. In a box of 0
        // to 1 both ways, (1.2, 0.4) becomes (1, 0.4) and the result is true, which tells the
        // relaxation to recompute its step.
        bool cut = false;
        if (ulo != null && p.u < ulo) {
            p.u = ulo;
            cut = true;
        }
        if (uhi != null && p.u > uhi) {
            p.u = uhi;
            cut = true;
        }
        if (vlo != null && p.v < vlo) {
            p.v = vlo;
            cut = true;
        }
        if (vhi != null && p.v > vhi) {
            p.v = vhi;
            cut = true;
        }
        return cut;
    }
    // A direction missing a bound is measured by the unit square's width, 1: the width of
    // 1e37 that the missing bound would give makes every step negligible.
    double u_width() const { return (ulo != null && uhi != null) ? uhi - ulo : 1.0; }
    double v_width() const { return (vlo != null && vhi != null) ? vhi - vlo : 1.0; }
    // Both components must be small, each against its own width: a direction 2 wide accepts up to
    // 2 * resnor.
    bool negligible(par_vec const &s) const {
        return fabs(s.u) <= fabs(u_width()) * resnor && fabs(s.v) <= fabs(v_width()) * resnor;
    }
};

// A step rule of the simple relaxation: false for an unset step.
class step_rule {
public:
    virtual ~step_rule() {}
    // A rule only proposes a step from the value it is given. Clamping, evaluation and retries
    // belong to simple_relax.
    virtual bool step(FVAL_2V &v, par_vec &s) = 0;
};

class axis_rule : public step_rule {
    par_dir d_;

public:
    explicit axis_rule(par_dir const &d) : d_(d) {}
    bool step(FVAL_2V &v, par_vec &s) override {
        s = v.step_to_axispoint(d_);
        return !unset(s);
    }
};

class near_rule : public step_rule {
public:
    bool step(FVAL_2V &v, par_vec &s) override {
        s = v.step_to_nearpoint();
        return !unset(s);
    }
};

// Newton for f = 0 and (the tangent's component along d) = target.
class turn_rule : public step_rule {
    par_dir d_;
    double target_;

public:
    turn_rule(par_dir const &d, double target) : d_(d), target_(target) {}
    bool step(FVAL_2V &v, par_vec &s) override {
        double fu = v.fu(), fv = v.fv();
        double g = sqrt(fu * fu + fv * fv);
        // g divides everything below, so a vanishing (fu, fv) has to leave here as no step.
        if (g < resnor)
            return false;
        // w is the component along d_ of the unit vector (-fv, fu) / g. With d_ = (1, 0), fu = 0
        // and fv = -1 it is 1, fully aligned.
        double w = (d_.v * fu - d_.u * fv) / g;
        // (eu, ev) is d_ without its part along that unit vector. It carries the change of g into
        // the derivatives wu and wv of w.
        double eu = d_.u + (w / g) * fv, ev = d_.v - (w / g) * fu;
        double wu = (ev * v.fuu() - eu * v.fuv()) / g;
        double wv = (ev * v.fuv() - eu * v.fvv()) / g;
        // The step solves fu * su + fv * sv = -f together with wu * su + wv * sv = target_ - w.
        // With a determinant near zero the two conditions don't fix a single step.
        double det = fu * wv - fv * wu;
        if (fabs(det) <= resnor)
            return false;
        double f = v.value(), r = target_ - w;
        s = par_vec((-f * wv - fv * r) / det, (fu * r + wu * f) / det);
        return true;
    }
};

class extreme_rule : public step_rule {
public:
    bool step(FVAL_2V &v, par_vec &s) override {
        double fu = v.fu(), fv = v.fv();
        // A zero step counts as success: simple_relax then finds it negligible and stops with
        // FN2_RELAX_DONE. Returning false would set FN2_RELAX_NO_STEP, which extreme_point
        // rejects.
        if (fu == 0.0 && fv == 0.0) {
            s = par_vec(0.0, 0.0);
            return true;
        }
        // The step goes along (fu, fv) to where the quadratic model is stationary. With fu = 2, fv
        // = 0 and fuu = 2, k is 8, lambda is -0.5 and the step is (-1, 0).
        double k = fu * fu * v.fuu() + 2.0 * fu * fv * v.fuv() + fv * fv * v.fvv();
        if (k == 0.0)
            return false;
        double lambda = -(fu * fu + fv * fv) / k;
        s = par_vec(lambda * fu, lambda * fv);
        // A small k gives a huge lambda, so a step longer than 1 in either direction is refused.
        return fabs(s.u) <= 1.0 && fabs(s.v) <= 1.0;
    }
};

// Newton along the normal to one side of the unit square: 0 v = 0, 1 u = 0, 2 v = 1, 3 u = 1.
class boundary_rule : public step_rule {
    int side_;

public:
    explicit boundary_rule(int side) : side_(side) {}
    bool step(FVAL_2V &v, par_vec &s) override {
        double f = v.value();
        par_pos p = v.uv();
        if (side_ == 0 || side_ == 2) {
            if (fabs(v.fu()) <= resnor)
                return false;
            // One component lands exactly on the side while the other is a one-variable Newton
            // step for the value. From v = 0.75 with side 2 the v part is 0.25; once on the side
            // it is 0 and only u keeps moving.
            s = par_vec(-f / v.fu(), side_ == 0 ? -p.v : 1.0 - p.v);
        } else {
            if (fabs(v.fv()) <= resnor)
                return false;
            s = par_vec(side_ == 1 ? -p.u : 1.0 - p.u, -f / v.fv());
        }
        return true;
    }
};

// The simple relaxation: the result, or the null reference.
FVAL_2V &simple_relax(FUNC_2V &fn, FVAL_2V &v, step_rule &rule, par_box const &box, int n) {
    fn.set_termination(FN2_RELAX_DONE);
    bounds const B(box);
    FVAL_2V *cur = &v;
    par_vec prev(0.0, 0.0);
    bool prev_cut_first = false;
    for (int it = 0; it < n; ++it) {
        // Saved before each step so that a failed evaluation can be undone before the retry.
        fn.save_state();
        par_vec step;
        if (!rule.step(*cur, step)) {
            // The current value is returned, not the null reference, so a caller may still accept
            // it if it passes the caller's own test.
            fn.set_termination(FN2_RELAX_NO_STEP);
            return *cur;
        }
        // The position is copied now because the evaluation below may overwrite the value cur
        // refers to.
        par_pos here = cur->uv();
        par_pos trial = here + step;
        bool cut = B.clamp(trial);
        par_vec dir(0.0, 0.0);
        bool use_dir = false;
        if (cut) {
            // After a cut the step must be the move really made, since the size and oscillation
            // tests below use it.
            step = trial - here;
            // A second cut in a row means the rule keeps pushing against the bounds, so the
            // relaxation gives up at the last value.
            if (prev_cut_first) {
                fn.set_termination(FN2_RELAX_BLOCKED);
                return *cur;
            }
            // The evaluation gets the direction from the clamped point back to the current
            // position.
            dir = -step;
            use_dir = true;
        }
        FVAL_2V *r = &fn.fval(trial, use_dir ? dir : static_cast<par_vec const &>(NULL_REF));
        bool first = !is_null_ref(*r);
        // Failed evaluations retry nearer the current position, halving the move each time.
        while (is_null_ref(*r)) {
            fn.restore_state();
            step *= 0.5;
            r = &fn.fval(here + step, NULL_REF);
            if (B.negligible(step)) {
                fn.set_termination(FN2_RELAX_EVAL_FAILED);
                return *r;
            }
        }
        // A cut counts only if the clamped point itself could be evaluated. After halving, the
        // value lies short of that point, so the next step may be cut again.
        prev_cut_first = cut && first;
        cur = r;
        if (B.negligible(step))
            return *cur;
        // Two successive steps that cancel, such as (0.1, 0) and then (-0.1, 0), would repeat
        // until the iteration limit.
        if (it > 0 && fabs(step.u + prev.u) <= resnor && fabs(step.v + prev.v) <= resnor) {
            fn.set_termination(FN2_RELAX_OSCILLATING);
            return *cur;
        }
        prev = step;
    }
    return *cur;
}

// The rules of the guarded relaxation.
class guarded_rules {
public:
    virtual ~guarded_rules() {}
    virtual bool primary(FVAL_2V &v, par_vec &s) = 0;
    virtual bool secondary(FVAL_2V &v, par_vec &s) = 0;
    // The guarded relaxation lowers this non-negative number; zero means the sought point is
    // reached exactly.
    virtual double measure(FVAL_2V const &v) = 0;
};

bool within_unit_step(par_vec const &s) { return !unset(s) && fabs(s.u) <= 1.0 && fabs(s.v) <= 1.0; }

class turning_rules : public guarded_rules {
public:
    bool primary(FVAL_2V &v, par_vec &s) override {
        s = FN2_turning_step(v);
        return !unset(s);
    }
    // Newton for fu = fv = 0, or the step to the conic's centre.
    bool secondary(FVAL_2V &v, par_vec &s) override {
        double fu = v.fu(), fv = v.fv(), fuu = v.fuu(), fuv = v.fuv(), fvv = v.fvv();
        double D = fuu * fvv - fuv * fuv;
        // D is compared with the second derivatives because its size scales with them. With fu =
        // 2, fv = 0, fuu = fvv = 2 and fuv = 0, D is 4 and the step is (-1, 0).
        if (is_nonzero_relative(D, fuu) || is_nonzero_relative(D, fuv) || is_nonzero_relative(D, fvv))
            s = par_vec((fv * fuv - fu * fvv) / D, (fu * fuv - fv * fuu) / D);
        else
            s = v.step_to_centre();
        return within_unit_step(s);
    }
    double measure(FVAL_2V const &v) override { return fabs(v.fu()) + fabs(v.fv()); }
};

class second_order_rules : public guarded_rules {
public:
    bool primary(FVAL_2V &v, par_vec &s) override {
        double fuuu = 0, fuuv = 0, fuvv = 0, fvvv = 0;
        FUNC_2V *fn = v.fn();
        if (fn != nullptr && fn->evaluate_third(v, fuuu, fuuv, fuvv, fvvv)) {
            // Three equations in two unknowns, one row for the change of each second derivative.
            // LNS_3x2 leaves the solution in b[0] and b[1].
            double A[6] = {fuuu, fuuv, fuuv, fuvv, fuvv, fvvv};
            double b[3] = {-v.fuu(), -v.fuv(), -v.fvv()};
            if (LNS_3x2(A, b)) {
                s = par_vec(b[0], b[1]);
                return true;
            }
        }
        // Used when third derivatives are unavailable or the system can't be solved.
        s = v.step_to_centre();
        return !unset(s);
    }
    // With no secondary step, guarded_relax ends with FN2_RELAX_NO_STEP as soon as it leaves the
    // primary rule, and falls back on its best value.
    bool secondary(FVAL_2V &, par_vec &) override { return false; }
    double measure(FVAL_2V const &v) override { return fabs(v.fuu()) + fabs(v.fuv()) + fabs(v.fvv()); }
};

// The guarded relaxation: never worse than the best value met.
FVAL_2V &guarded_relax(FUNC_2V &fn, FVAL_2V &v, guarded_rules &rules, par_box const &box) {
    // The start is the first saved state, so restore_state has a valid target before any
    // improvement is found.
    fn.save_state();
    fn.set_termination(FN2_RELAX_DONE);
    bounds const B(box);
    // best is an owned copy, because later evaluations may overwrite the value it was taken from.
    // It is deleted in the catch block below.
    FVAL_2V *volatile best = nullptr;
    FVAL_2V *volatile result = &v;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        best = v.copy();
        double m_best = rules.measure(v);
        double m = m_best;
        // Mode 0 takes the primary step from the current value. Modes 1 and 2 take the secondary
        // step from the best value, 2 after a failure or a stall. Mode 3 repeats the previous
        // step, shortened, from the same base.
        int stall = 0, mode = 0;
        FVAL_2V *cur = &v;
        par_pos base = v.uv();
        par_vec step(0.0, 0.0), prev_step(0.0, 0.0);
        bool prev_cut = false, use_dir = false;
        par_vec dir(0.0, 0.0);
        int it = 0;
        bool ended = false;
        for (; it < guarded_iterations && !ended; ++it) {
            bool ok = true;
            if (mode == 0) {
                base = cur->uv();
                ok = rules.primary(*cur, step);
            } else if (mode == 1 || mode == 2) {
                base = best->uv();
                ok = rules.secondary(*best, step);
                fn.restore_state();
            } else {
                // The worse the last result, the shorter the retry, within 0.05 to 0.5. An m_best
                // of 0.2 against m = 1 gives 0.2; a failed evaluation sets m to 10 * m_best and so
                // gives 0.1.
                double k = m > 0.0 ? m_best / m : 0.5;
                if (k < 0.05)
                    k = 0.05;
                if (k > 0.5)
                    k = 0.5;
                step = prev_step * k;
            }
            if (!ok) {
                if (mode == 0) {
                    // The switch to the secondary rule uses up one iteration. If that rule has no
                    // step either, the relaxation ends.
                    mode = 1;
                    continue;
                }
                fn.set_termination(FN2_RELAX_NO_STEP);
                break;
            }
            par_pos trial = base + step;
            bool cut = B.clamp(trial);
            if (cut) {
                step = trial - base;
                if (prev_cut) {
                    fn.set_termination(FN2_RELAX_BLOCKED);
                    break;
                }
                dir = -step;
                use_dir = true;
            } else {
                use_dir = false;
            }
            prev_cut = cut;
            prev_step = step;
            FVAL_2V &r = fn.fval(trial, use_dir ? dir : static_cast<par_vec const &>(NULL_REF));
            bool failed = is_null_ref(r);
            if (!failed) {
                cur = &r;
                m = rules.measure(r);
                ++stall;
                if (m < m_best) {
                    // In modes 0 and 1 progress counts only when the measure drops below half; in
                    // the recovery modes 2 and 3 any improvement clears the stall and leads back
                    // to mode 0 or 1.
                    if (m < 0.5 * m_best || mode == 2 || mode == 3)
                        stall = 0;
                    // The saved state moves together with best, so restore_state returns to the
                    // best value met.
                    fn.save_state();
                    FVAL_2V *old = best;
                    best = r.copy();
                    delete old;
                    m_best = m;
                } else if (m < resnor || mode == 1) {
                    // A secondary step chosen in mode 1 that brings no improvement is final, as is
                    // a measure already below resnor.
                    ended = true;
                    continue;
                }
            } else {
                // The invented measure steers the shortening in mode 3 and makes the final
                // comparison choose best.
                m = 10.0 * m_best;
            }
            if (m == 0.0 || (fabs(step.u) <= resnor && fabs(step.v) <= resnor)) {
                // The primary rule has stopped moving while both measures are still too large, so
                // the secondary rule gets a try from the best value.
                if (mode == 0 && m > resnor && m_best > resnor)
                    mode = 1;
                else
                    ended = true;
            } else if (failed || stall > 6) {
                mode = mode == 0 ? 2 : 3;
                use_dir = false;
                // At 6, one more evaluation without progress exceeds the limit again and leads on
                // to mode 3, while an improvement resets the count.
                stall = 6;
            } else {
                // From the fifty-first iteration on the primary rule is no longer chosen.
                mode = it + 1 > 50 ? 1 : 0;
            }
        }
        if (it >= guarded_iterations && !ended && fn.relax_termination() == FN2_RELAX_DONE)
            fn.set_termination(FN2_RELAX_ITERATION_LIMIT);
        if (m_best < m) {
            // The best value is copied into the working value because best itself is deleted below
            // and the returned reference has to outlive it.
            FVAL_2V *w = fn.current_fval();
            *w = *best;
            result = w;
        } else {
            result = cur;
        }
    EXCEPTION_CATCH(true)
        delete best;
        best = nullptr;
    EXCEPTION_END
    return *result;
}

}  // namespace

FVAL_2V &FUNC_2V::nearpoint(FVAL_2V &v, par_box const &box) {
    if (v.value() == 0.0) {
        set_termination(FN2_RELAX_DONE);
        v.set_type(FVAL_2V_ROOT);
        return v;
    }
    near_rule rule;
    FVAL_2V &r = simple_relax(*this, v, rule, box, simple_iterations);
    // A relaxation may stop for several reasons, so only a value that passes zero() is marked as a
    // root.
    if (is_null_ref(r) || !r.zero())
        return NULL_REF;
    r.set_type(FVAL_2V_ROOT);
    return r;
}

FVAL_2V &FUNC_2V::axispoint(FVAL_2V &v, par_dir const &d, par_box const &box) {
    axis_rule rule(d);
    FVAL_2V &r = simple_relax(*this, v, rule, box, simple_iterations);
    if (is_null_ref(r))
        return NULL_REF;
    double dist = r.conic_axisdist(d);
    // With a distance available it must be within resabs. A null distance is accepted only for an
    // incomplete or degenerate value.
    bool ok = dist != null ? fabs(dist) <= resabs : (r.incomplete() || r.degenerate());
    if (!ok)
        return NULL_REF;
    r.set_type(FVAL_2V_AXIS);
    return r;
}

FVAL_2V &FUNC_2V::steppoint(FVAL_2V &v, par_dir const &d, double s, par_box const &box) {
    if (v.value() == 0.0) {
        set_termination(FN2_RELAX_DONE);
        v.set_type(FVAL_2V_ROOT);
        return v;
    }
    turn_rule rule(d, s);
    FVAL_2V &r = simple_relax(*this, v, rule, box, simple_iterations);
    if (is_null_ref(r) || !r.zero())
        return NULL_REF;
    r.set_type(FVAL_2V_ROOT);
    return r;
}

FVAL_2V &FUNC_2V::extreme_point(FVAL_2V &v, par_box const &box) {
    // A zero gradient alone is not enough here: conic_closed() must hold too, otherwise the search
    // runs.
    if (v.fu() == 0.0 && v.fv() == 0.0 && v.conic_closed()) {
        set_termination(FN2_RELAX_DONE);
        v.set_type(FVAL_2V_TANGENT);
        return v;
    }
    extreme_rule rule;
    FVAL_2V &r = simple_relax(*this, v, rule, box, extreme_iterations);
    if (relax_termination() == FN2_RELAX_NO_STEP || is_null_ref(r))
        return NULL_REF;
    // The search continues from the working value that the relaxation left behind.
    FVAL_2V &t = turning_point(*current_fval_, box);
    if (is_null_ref(t) || !t.flat())
        return NULL_REF;
    t.set_type(FVAL_2V_TANGENT);
    return t;
}

FVAL_2V &FUNC_2V::turning_point(FVAL_2V &v, par_box const &box) {
    if (v.fu() == 0.0 && v.fv() == 0.0) {
        set_termination(FN2_RELAX_DONE);
        v.set_type(FVAL_2V_TANGENT);
        return v;
    }
    turning_rules rules;
    FVAL_2V &r = guarded_relax(*this, v, rules, box);
    if (is_null_ref(r) || !r.flat())
        return NULL_REF;
    r.set_type(FVAL_2V_TANGENT);
    return r;
}

FVAL_2V &FUNC_2V::second_order_point(FVAL_2V &v, par_box const &box) {
    if (v.fuu() == 0.0 && v.fuv() == 0.0 && v.fvv() == 0.0) {
        set_termination(FN2_RELAX_DONE);
        v.set_type(FVAL_2V_SECOND_ORDER);
        return v;
    }
    second_order_rules rules;
    FVAL_2V &r = guarded_relax(*this, v, rules, box);
    // Each second derivative is tested separately, since the relaxation may return its best value
    // without having converged.
    if (is_null_ref(r) || fabs(r.fuu()) > resnor || fabs(r.fuv()) > resnor || fabs(r.fvv()) > resnor)
        return NULL_REF;
    r.set_type(FVAL_2V_SECOND_ORDER);
    return r;
}

FVAL_2V &FUNC_2V::farpoint(FVAL_2V &v, par_box const &box) {
    FVAL_2V &start = v.is_root() ? v : nearpoint(v, box);
    if (is_null_ref(start))
        return NULL_REF;
    // Taken before the evaluation below, which may overwrite start.
    par_vec step = start.step_to_farpoint();
    if (unset(step))
        return NULL_REF;
    // A far step may leave the box, so the guess is brought back into it before nearpoint relaxes
    // it onto the zero set.
    par_pos p = par_box_nearpoint(box, start.uv() + step);
    FVAL_2V &w = fval(p, NULL_REF);
    if (is_null_ref(w))
        return NULL_REF;
    return nearpoint(w, box);
}

FVAL_2V &FUNC_2V::boundary_point(FVAL_2V &inside, FVAL_2V &outside) {
    return boundary_point_at_depth(inside, outside, 0);
}

FVAL_2V &FUNC_2V::boundary_point_at_depth(FVAL_2V &inside, FVAL_2V &outside, int depth) {
    if (depth > boundary_depth_limit)
        return NULL_REF;
    // Both may be the working value, which the evaluations below overwrite.
    par_pos const in = inside.uv(), out = outside.uv();
    // Gives the fraction of the way from i to o at which 0 or 1 is crossed; 2.0 means no crossing.
    // From 0.6 to -0.2 it is 0.6 / 0.8 = 0.75, from 0.5 to 1.5 it is 0.5.
    auto fraction = [](double i, double o) {
        if (o < 0.0)
            return i - o > 0.0 ? i / (i - o) : 0.0;
        if (o > 1.0)
            return o - i > 0.0 ? (1.0 - i) / (o - i) : 0.0;
        return 2.0;
    };
    double tu = fraction(in.u, out.u), tv = fraction(in.v, out.v);
    // The outside point lies within the unit square in both directions, so there is no side to
    // find.
    if (tu == 2.0 && tv == 2.0)
        return NULL_REF;
    double t;
    int side;
    // The smaller fraction is the side met first on the way out. A tie, as through a corner, goes
    // to the v side.
    if (tu < tv) {
        t = tu;
        side = out.u < 0.0 ? 1 : 3;
    } else {
        t = tv;
        side = out.v < 0.0 ? 0 : 2;
    }
    FVAL_2V *w = &fval(interpolate(t, in, out), NULL_REF);
    while (is_null_ref(*w)) {
        // Halving t moves the start toward the inside point, up to the limit of resnor.
        reset_state(inside);
        t *= 0.5;
        if (t < resnor)
            return NULL_REF;
        w = &fval(interpolate(t, in, out), NULL_REF);
    }
    boundary_rule rule(side);
    FVAL_2V &r = simple_relax(*this, *w, rule, unit_par_box, simple_iterations);
    if (is_null_ref(r))
        return NULL_REF;
    // A result still out of bounds becomes the new outside point, which may select another side.
    // The depth limit ends this after nine attempts, depths 0 to 8.
    if (out_of_bounds(r, null))
        return boundary_point_at_depth(inside, r, depth + 1);
    if (!r.zero())
        return NULL_REF;
    r.set_type(FVAL_2V_ROOT);
    return r;
}
