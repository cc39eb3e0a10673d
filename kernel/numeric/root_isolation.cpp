// get_root and extreme: bracketing solvers for a zero of f and a zero of f'.

#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"

namespace {

enum method { QUADRATIC, NEWTON, SECANT, ACCELERATE, BISECTION };

// The side that points into [lo, hi] at a trial within resnor of an end.
char side_for(double t, double lo, double hi) {
    if (t < lo + resnor)
        return 'R';
    if (t > hi - resnor)
        return 'L';
    return 'U';
}

// num / den for a step inside a bracket of the given width: a quotient too large to stay
// inside (or a zero divisor) answers a step of twice the width, which leaves any bracket,
// so that no division can overflow.
double bracket_step(double num, double den, double width) {
    if (num == 0)
        return 0;
    double const cap = 2 * width;
    // With num 1, den 0.1 and width 2 the cap is 4, and 1 >= 0.4 answers 4 instead of 10. A zero
    // den counts as positive, so the sign then follows num.
    if (den == 0 || fabs(num) >= fabs(den) * cap)
        return ((num > 0) == (den >= 0)) ? cap : -cap;
    return num / den;
}

bool inside(double t, double lo, double hi) { return lo < t && t < hi; }

// num / den clamped to [0, 1]; 0.5 for 0 / 0. The exact quotient lies in [0, 1]: only
// rounding takes it out.
double unit_fraction(double num, double den) {
    if (den == 0)
        return num == 0 ? 0.5 : (num > 0 ? 1.0 : 0.0);
    if (fabs(num) >= fabs(den))
        return ((num > 0) == (den > 0)) ? 1.0 : 0.0;
    double x = num / den;
    return x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
}

}  // namespace

// Requires a.t() < b.t() and values of opposite sign. Each pass picks a trial by the method in m,
// which may fall through to another in the same pass, then shrinks [lo, hi] around the sign
// change. An aborted evaluation can end it with a null reference.
FVAL &FUNCTION::get_root(FVAL &a, FVAL &b) {
    double const a_end = a.t(), b_end = b.t();
    double lo = a.t(), f_lo = a.value(), hi = b.t(), f_hi = b.value();
    FVAL *cur = fabs(b.value()) < fabs(a.value()) ? &b : &a;
    double t = cur->t(), f = cur->value();
    double const fbig = fmax(fabs(a.value()), fabs(b.value()));
    // When both ends are almost equally far from zero, neither is a good start for a local model.
    // Values -1 and 0.95 give 0.95 > 0.9 and SECANT; -1 and 0.5 give QUADRATIC.
    method m = fabs(f) > 0.9 * fbig ? SECANT : QUADRATIC;
    int same_side = 0;
    double step = 0;

    for (int iter = 0; iter < 100; ++iter) {
        if (f == 0)
            break;
        double const t_prev = t;
        double const d1 = cur->derivative();
        double const width = hi - lo;
        double D = 0;
        if (m == QUADRATIC) {
            double const d2 = cur->second_derivative();
            if (d2 == null || d2 == 0 || d1 == null) {
                m = NEWTON;
            } else {
                // With t = t_prev - s the model is f - d1 * s + d2 * s * s / 2. Where it does not
                // cross zero, the step d1 / d2 goes to its turning point.
                D = d1 * d1 - 2 * f * d2;
                if (D <= 0) {
                    if (fabs(d1) > fabs(d2) * resnor)
                        step = bracket_step(d1, d2, width);
                    else
                        m = BISECTION;
                } else if (D > resnor || fabs(d1) > fabs(d2) * resnor) {
                    // The nearer zero of the model, written so that d1 and the square root add and
                    // do not cancel. For f 2, d1 3 and d2 2, D is 1 and the step is 4 / (3 + 1) =
                    // 1; the other zero is at (3 + 1) / 2 = 2.
                    step = d1 > 0 ? bracket_step(2 * f, d1 + sqrt(D), width)
                                  : bracket_step(2 * f, d1 - sqrt(D), width);
                } else {
                    step = d1 < 0 ? bracket_step(d1 + sqrt(D), d2, width)
                                  : bracket_step(d1 - sqrt(D), d2, width);
                }
                if (m == QUADRATIC) {
                    t = t_prev - step;
                    if (!inside(t, lo, hi) && t != t_prev) {
                        if (D <= 0) {
                            m = NEWTON;
                        } else {
                            // The other root of the model.
                            step = d1 > 0 ? bracket_step(d1 + sqrt(D), d2, width)
                                          : bracket_step(d1 - sqrt(D), d2, width);
                            t = t_prev - step;
                            if (!inside(t, lo, hi))
                                m = NEWTON;
                        }
                    }
                }
            }
        }
        if (m == NEWTON) {
            if (d1 == null) {
                m = SECANT;
            } else if (d1 == 0) {
                m = BISECTION;
            } else {
                step = bracket_step(f, d1, width);
                t = t_prev - step;
                // A slope that opposes the overall change from lo to hi makes the point a poor
                // guide, so the bracket is halved.
                if (!inside(t, lo, hi))
                    m = (f_hi - f_lo) * d1 < 0 ? BISECTION : SECANT;
            }
        }
        if (m == SECANT) {
            // Regula falsi on the bracket; f_lo and f_hi have opposite signs.
            if (t_prev == lo) {
                // With f_lo -1, f_hi 3 and width 4 the step is -1, so t is lo + 1, where the chord
                // crosses zero. The other branch measures back from hi: 4 * 3 / 4 = 3, the same
                // point.
                step = width * f_lo / (f_hi - f_lo);
                t = lo - step;
                if (t >= hi)
                    m = BISECTION;
            } else {
                step = width * f_hi / (f_hi - f_lo);
                t = hi - step;
                if (t <= lo)
                    m = BISECTION;
            }
        }
        if (m == ACCELERATE) {
            // The first accelerated trial repeats the last step; later ones go 2, 4, 8 times as
            // far until the side changes or the bracket ends.
            t = t_prev - step;
            step *= 2;
            if (t < lo || t > hi)
                m = BISECTION;
        }
        if (m == BISECTION) {
            step = (lo - hi) / 2;
            t = lo - step;
        }
        if (t < lo || t > hi) {
            // Rounding only: the trial never leaves the bracket.
            m = BISECTION;
            step = (lo - hi) / 2;
            t = lo - step;
        }
        if (t == t_prev)
            break;

        // The side is judged against the original ends, since lo and hi move inwards and an
        // interior point needs no one-sided evaluation.
        FVAL *nv = &fval(t, side_for(t, a_end, b_end));
        if (aborted())
            return NULL_REF;
        // Converged. If the last trial was worse than the point before it, that point is evaluated
        // again and returned; should this abort, the abort is cleared and the trial is used.
        if (fabs(step) <= resnor) {
            if (fabs(nv->value()) > fabs(f)) {
                nv = &fval(t_prev, side_for(t_prev, a_end, b_end));
                if (aborted()) {
                    reset_abort();
                    nv = &fval(t, side_for(t, a_end, b_end));
                    if (aborted())
                        return NULL_REF;
                }
            }
            cur = nv;
            break;
        }
        double const nvv = nv->value(), nd = nv->derivative();
        bool const same = nvv * f > 0 && (d1 == null || nd == null || nd * d1 > 0);
        same_side = same ? same_side + 1 : 0;
        if (same_side >= 6 && m != BISECTION)
            m = ACCELERATE;
        switch (m) {
        case NEWTON:
            // Slow progress changes the method: going from 1 to 0.8 on the same side is above 0.75
            // and selects SECANT, while 0.7 selects QUADRATIC.
            m = (same && fabs(nvv) > 0.75 * fabs(f)) ? SECANT : QUADRATIC;
            break;
        case SECANT:
            m = (same && fabs(nvv) > 0.3 * fabs(f)) ? BISECTION : QUADRATIC;
            break;
        case BISECTION:
            m = QUADRATIC;
            break;
        case QUADRATIC:
            break;
        case ACCELERATE:
            if (!same)
                m = nvv * f < 0 ? SECANT : BISECTION;
            break;
        }
        cur = nv;
        f = nvv;
        t = nv->t();
        // Replacing the end of equal sign keeps f_lo and f_hi opposite, which the chord above
        // relies on. A value of exactly 0 lands in hi and stops the next pass.
        if (f_lo * f > 0) {
            lo = t;
            f_lo = f;
        } else {
            hi = t;
            f_hi = f;
        }
    }
    cur->set_type(FVAL_ROOT);
    return *cur;
}

// Finds a zero of the slope by fitting cubics. Point 0 is kept as the one with the smaller slope,
// so h may be negative; the pair brackets the zero when the end slopes differ in sign.
FVAL &FUNCTION::extreme(FVAL &a, FVAL &b) {
    double const a_end = a.t(), b_end = b.t();
    bool const a_first = fabs(a.derivative()) <= fabs(b.derivative());
    FVAL &p0 = a_first ? a : b;
    FVAL &p1 = a_first ? b : a;
    double t0 = p0.t(), f0 = p0.value(), u = p0.derivative();
    double t1 = p1.t(), f1 = p1.value(), v = p1.derivative();
    FVAL *cand = fabs(b.derivative()) <= fabs(a.derivative()) ? &b : &a;

    for (int i = 0; i < 100; ++i) {
        if (u == 0)
            break;
        double const h = t1 - t0;
        double x;
        // Passes 4, 9, 14 and so on take the midpoint, so that a run of poor cubic fits cannot
        // stall the search.
        if (i % 5 == 4) {
            x = 0.5;
        } else {
            // The slope of the cubic through both points, in s from 0 at point 0 to 1.
            double const d0 = u * h, d1 = v * h;
            double const c = 6 * (f0 - f1) + 3 * (d0 + d1);
            // Here the slope is nearly a straight line from u to v: -1 and 3 give x = -1 / -4 =
            // 0.25.
            if (fabs(c) <= resnor) {
                x = u == v ? 0.5 : unit_fraction(u, u - v);
            } else {
                // Solves c * x * x - k * x + d0 = 0, with r signed so that the slope turns towards
                // d1. Values 0 and 0 with d0 -1 and d1 2 give c 3, k 0, D 12 and x = -2 / -3.46 =
                // 0.58. The two forms below give the same zero; the one taken avoids cancellation.
                double const k = c + d0 - d1;
                double const g = c - d0 - d1;
                double const D = g * g - 4 * d0 * d1;
                double r = D > 0 ? sqrt(D) : 0;
                if (d1 < 0)
                    r = -r;
                x = k * r > 0 ? unit_fraction(k + r, 2 * c) : unit_fraction(2 * d0, k - r);
            }
        }
        double tn = t0 + x * h;
        double const lo = a_end < b_end ? a_end : b_end, hi = a_end < b_end ? b_end : a_end;
        if (tn < lo)
            tn = lo;
        if (tn > hi)
            tn = hi;
        if (tn == cand->t())
            break;
        FVAL &n = fval(tn, side_for(tn, a_end, b_end));
        if (aborted())
            return NULL_REF;
        cand = &n;
        if (n.derivative() == null)
            return n;
        double const un = n.derivative();
        if (fabs(x * h) <= resnor) {
            if (fabs(u) < fabs(un)) {
                cand = &fval(t0, side_for(t0, a_end, b_end));
                if (aborted()) {
                    reset_abort();
                    cand = &fval(tn, side_for(tn, a_end, b_end));
                    if (aborted())
                        return NULL_REF;
                }
            }
            break;
        }
        double const tnn = n.t(), fn = n.value();
        // On a sign change the zero lies between point 0 and the new point, so point 1 is dropped;
        // otherwise the new point replaces point 0. Each branch then puts the smaller slope first,
        // copying an old point before overwriting it.
        if (un * u < 0) {
            if (fabs(u) > fabs(un)) {
                t1 = t0, f1 = f0, v = u;
                t0 = tnn, f0 = fn, u = un;
            } else {
                t1 = tnn, f1 = fn, v = un;
            }
        } else {
            if (fabs(v) < fabs(un)) {
                t0 = t1, f0 = f1, u = v;
                t1 = tnn, f1 = fn, v = un;
            } else {
                t0 = tnn, f0 = fn, u = un;
            }
        }
    }
    if (cand->derivative() != null)
        cand->set_type(FVAL_TANGENT);
    return *cand;
}
