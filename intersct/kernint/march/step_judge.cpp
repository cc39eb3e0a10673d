// Judgement of the steps of a surface function by the Hermite fit of each step.

#include <math.h>

#include "intersct/kernint/march/step_fit.h"
#include "intersct/kernint/march/surf_func.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/step.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {
// Only x is examined, so a missing vector has to be marked with null in x, as the constructor and
// curve_point do by filling all three components with null.
bool unset(vector const &v) { return v.x() == null; }
}  // namespace

// work refers into the copy held by work_value, so work_value has to be declared before work in
// the class: members are initialised in declaration order.
STEP_FIT::STEP_FIT(SURF_FUNC *f, STEP &s, int base_pc, int other_pc, int equal, int angle_check)
    : fn(f),
      step(&s),
      curvature_missing(0),
      end_cosine(0.999999999),
      base_pcurve(base_pc),
      other_pcurve(other_pc),
      work_value(s.A()->copy()),
      work(*static_cast<SURF_FVAL *>(work_value.get())) {
    SURF_FVAL &A = *static_cast<SURF_FVAL *>(s.A());
    SURF_FVAL &B = *static_cast<SURF_FVAL *>(s.B());
    // Without a second surface point at both ends there is nothing to blend between, so the second
    // parameter curve is given up for this fit.
    if (other_pcurve && (is_null_ref(A.other()) || is_null_ref(B.other()) || A.other().uv_unset() ||
                         B.other().uv_unset()))
        other_pcurve = 0;
    base_dir0 = f->map_norm_to_surf(par_vec(s.A_tangent().u, s.A_tangent().v));
    base_dir1 = f->map_norm_to_surf(par_vec(s.B_tangent().u, s.B_tangent().v));
    unit_vector T0 = A.T(base_dir0), T1 = B.T(base_dir1);
    if (angle_check) {
        end_cosine = T0 % T1;
        // The turn is already too sharp, and the fit is left unbuilt. Callers must test cosine()
        // before they use anything else of it.
        if (f->cos_control_angle() - resnor > end_cosine)
            return;
    }
    vector K0(null, null, null), K1(null, null, null);
    // At a tangent step the curvatures stay null, which sets curvature_missing below and leads to
    // the numeric estimate.
    if (!s.tangent()) {
        K0 = A.K(base_dir0);
        K1 = B.K(-base_dir1);
    }
    overwrite(A.P(), T0, K0, B.P(), T1, K1, f->fitol(), equal);
    curvature_missing = unset(K0) || unset(K1);
    double D = chord.len();
    // Parameter distance per unit of chord length. Ends 0.5 apart in parameters on a chord of 2
    // give 0.25, so a lambda of 2 in curve_point makes a parameter tangent of 0.5. A zero chord
    // gives 0, and the directions then drop out of the blend.
    double scale_len = D > 0 ? (B.base().uv() - A.base().uv()).len() / D : 0;
    auto rescale = [scale_len](par_vec const &v) {
        double l = v.len();
        return l > 0 ? (scale_len / l) * v : v;
    };
    base_dir0 = rescale(base_dir0);
    base_dir1 = rescale(base_dir1);
    if (other_pcurve) {
        SVEC &oa = A.other(), &ob = B.other();
        double od = D > 0 ? (ob.uv() - oa.uv()).len() / D : 0;
        auto orescale = [od](par_vec const &v) {
            double l = v.len();
            return l > 0 ? (od / l) * v : v;
        };
        other_dir0 = orescale(A.other_direction(T0));
        other_dir1 = orescale(B.other_direction(T1));
    }
    // The estimate samples curve_point, which needs the Hermite curve and the rescaled directions,
    // so it can only come after the first overwrite. The second overwrite puts in the estimated
    // curvatures. curvature_missing stays set, which keeps curve_point on its search branch.
    if (curvature_missing) {
        if (unset(K0))
            K0 = numeric_curvature(A.P(), T0, 0);
        if (unset(K1))
            K1 = numeric_curvature(B.P(), T1, 1);
        overwrite(A.P(), T0, K0, B.P(), T1, K1, f->fitol(), equal);
    }
}

// Estimates curvature as the change of the tangent over the distance to a nearby point of the true
// curve.
vector STEP_FIT::numeric_curvature(position const &p, unit_vector const &T, double t) {
    // Sampling goes towards the farther end, so for t in 0 to 1 even the fiftieth sample stays
    // inside the step: from 0.4 it reaches 0.9, from 0.5 it goes back to 0.
    double const h = t >= 0.5 ? -0.01 : 0.01;
    position q;
    unit_vector Tq;
    double dist = 0;
    for (int i = 1; i <= 50; ++i) {
        // The null K is essential: asking for a curvature here could call this method again
        // without end.
        curve_point(q, Tq, NULL_REF, t + i * h);
        dist = (q - p).len();
        if (dist > resnor)
            break;
    }
    vector K(0, 0, 0);
    if (dist > resnor)
        K = (Tq - T) / dist;
    // For a backward sample the tangent difference has the opposite sign.
    if (h < 0)
        K = -K;
    // A curvature vector is perpendicular to the tangent, but the difference quotient is slightly
    // tilted. The part along T is removed and the former length restored: with T = (1, 0, 0),
    // (-0.3, 0.4, 0) becomes (0, 0.5, 0).
    double before = K.len();
    vector rem = K - (K % T) * T;
    double rl = rem.len();
    if (exceeds_resnor(rl))
        K = (before / rl) * rem;
    return K;
}

// Blends the end parameters into a first guess, relaxes it towards the Hermite point Q, then moves
// it onto the function's zero set. Pass a null reference for K when no curvature is wanted.
void STEP_FIT::curve_point(position &p, unit_vector &T, vector &K, double t) {
    STEP &s = *step;
    SURF_FVAL &A = *static_cast<SURF_FVAL *>(s.A());
    SURF_FVAL &B = *static_cast<SURF_FVAL *>(s.B());
    position const Q = H(t);
    double t2 = t * t, t3 = t2 * t;
    // The weight of the start point is 1 - h01, hence the form uvA + h01 * (uvB - uvA) below. At t
    // = 0.5 the weights are h01 = 0.5, h10 = 0.125 and h11 = -0.125.
    double h01 = 3 * t2 - 2 * t3, h10 = t3 - 2 * t2 + t, h11 = t3 - t2;
    par_pos uvA = A.base().uv(), uvB = B.base().uv();
    par_pos uv = uvA + h01 * (uvB - uvA) + (h10 * lambda0()) * base_dir0 + (h11 * lambda1()) * base_dir1;
    work = A;
    work.base().overwrite(uv, A.base().uside(), A.base().vside());
    work.base().relax(Q);
    uv = work.base().uv();
    if (other_pcurve) {
        SVEC &o = work.other();
        par_pos ouv = A.other().uv() + h01 * (B.other().uv() - A.other().uv()) + (h10 * lambda0()) * other_dir0 +
                      (h11 * lambda1()) * other_dir1;
        o.overwrite(ouv);
        o.relax(Q);
    } else if (!is_null_ref(work.other())) {
        // work began as a copy of A, so A's second parameters must not pass for those of the new
        // point.
        work.other().overwrite(null, null);
    }
    par_dir dir;
    if (!curvature_missing) {
        work.overwrite_svec(uv);
        // If relaxing fails, the result is A's own point and tangent, not a half-moved value.
        if (!work.relax(Q, normalise(Ht(t))))
            work = A;
        dir = work.tangent();
    } else {
        work.overwrite_svec(uv);
        FVAL_2V *found = nullptr;
        if (s.tangent()) {
            FVAL_2V &ax = fn->axispoint(work, A.tangent(), s.target_pbox());
            if (!is_null_ref(ax)) {
                found = &ax;
                dir = ax.conic_axisdir(par_dir(B.uv() - A.uv()));
            }
        } else {
            FVAL_2V &np = fn->nearpoint(work, s.target_pbox());
            if (!is_null_ref(np)) {
                found = &np;
                dir = np.tangent();
            }
        }
        if (found)
            work = *found;
        else
            work.overwrite_svec(uv);
    }
    if (s.backwards())
        dir = -dir;
    par_vec sd = fn->map_norm_to_surf(par_vec(dir.u, dir.v));
    p = work.P();
    T = work.T(sd);
    if (!is_null_ref(K)) {
        vector k(null, null, null);
        if (!s.tangent())
            k = work.K(sd);
        if (unset(k))
            k = numeric_curvature(p, T, t);
        K = k;
        // The searches may slide along the curve. Taking out the part along T puts p in the plane
        // through Q across the tangent, so that its offset from Q is purely sideways.
        if (curvature_missing)
            p = p - ((p - Q) % T) * T;
    }
}

// ---- the surface function's judgement

double SURF_FUNC::judge_step(STEP &s) {
    SURF_FVAL &A = *static_cast<SURF_FVAL *>(s.A());
    SURF_FVAL &B = *static_cast<SURF_FVAL *>(s.B());
    // Coincident ends have no chord to fit. The step passes with their tiny distance as both
    // magnitudes.
    if (VEC_equal(A.P(), B.P())) {
        lambda0_ = lambda1_ = (A.P() - B.P()).len();
        advance_march(lambda0_);
        return 1;
    }
    // The result is a ratio of error to what is allowed: up to 1 the step passes. A step the base
    // class already rejects needs no fit.
    double r = FUNC_2V::judge_step(s);
    if (r > 1 + resnor)
        return r;
    // The fit blends parameter differences, so both ends must lie in the same period. With period
    // 1, going from 0.95 to 0.05 would otherwise run back by 0.9 instead of on by 0.1.
    B.adjust_period(A);
    bool black_hole = false;
    if (s.type() == EXP_STEP_TERMINATOR)
        if (TERMINATOR *t = dynamic_cast<TERMINATOR *>(s.end_point()))
            black_hole = t->black_hole();
    STEP_FIT fit(this, s, base_pcurve(), other_pcurve(), terminating_param != null, !black_hole);
    // The ratio is the turn over the exploration angle: 0.6 against 0.3 gives 2. The clamp keeps a
    // cosine rounded below -1 within the domain of acos.
    if (cos_control_angle() - resnor > fit.cosine())
        return acos(fit.cosine() < -1 ? -1 : fit.cosine()) / exploration_control_angle();
    if (fit_tol < 0 || fit_tol == 1000) {
        lambda0_ = lambda1_ = (A.P() - B.P()).len();
        fit_error() = 1000;
        advance_march(lambda0_);
        return 1;
    }
    fit.interpolate_curvature();
    double e = fit.jiggle();
    // A zero tolerance would divide by zero: resabs is the floor of every tolerance.
    double const tol = fit_tol > resabs ? fit_tol : resabs;
    if (e / tol > r)
        r = e / tol;
    // Magnitudes, fit error and march advance are recorded for a passing step only. The fit error
    // keeps the largest value seen so far.
    if (r < 1 + resnor) {
        lambda0_ = fit.lambda0();
        lambda1_ = fit.lambda1();
        if (e > fit_error())
            fit_error() = e;
        advance_march(lambda0_);
    }
    return r;
}

// Measures the step with the given end magnitudes instead of choosing them. The march and the
// stored lambdas stay untouched; a passing step may still raise the fit error.
double SURF_FUNC::check_step(STEP &s, double l0, double l1) {
    STEP_FIT fit(this, s, base_pcurve(), other_pcurve(), terminating_param != null, 1);
    if (cos_control_angle() - resnor > fit.cosine())
        return acos(fit.cosine() < -1 ? -1 : fit.cosine()) / exploration_control_angle();
    fit.set_magnitudes(l0, l1);
    double e = fit.error();
    double const tol = fit_tol > resabs ? fit_tol : resabs;
    double ratio = e / tol;
    if (ratio < 1 + resnor && e > fit_error())
        fit_error() = e;
    return ratio;
}

// Lengthens the base class's step where the curvature at A allows it, and never shortens it.
double SURF_FUNC::steplength(STEP &s, int &limited) {
    double L = FUNC_2V::steplength(s, limited);
    if (s.tangent())
        return L;
    SURF_FVAL &A = *static_cast<SURF_FVAL *>(s.A());
    par_vec d = map_norm_to_surf(par_vec(s.A_tangent().u, s.A_tangent().v));
    vector k = A.K(d);
    if (k.x() == null)
        return L;
    double L2 = 2 * L;
    double kl = k.len();
    if (exceeds_resnor(kl)) {
        // Radius times the sine of the control angle is a length in space: a sine of 0.25 and
        // curvature 0.5 give 0.5. Multiplying by the normalised parameter change per unit length
        // turns it into a parameter step. Without a usable direction, or on a nearly straight
        // curve, the step is doubled.
        L2 = sin_control_angle() / kl;
        par_vec pv = A.base_direction(A.T(d));
        if (pv.u != null && (exceeds_resnor(pv.u) || exceeds_resnor(pv.v)))
            L2 = map_surf_to_norm(pv).len() * L2;
        else
            L2 = 2 * L;
    }
    if (L < L2)
        return L;
    limited = 0;
    return L2;
}
