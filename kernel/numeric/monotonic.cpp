// The monotonicity witness (a point where f' opposes the slope the ends suggest) and the
// maximum search built on it.

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/cubic_function.h"
#include "kernel/numeric/function.h"

namespace {

// Calls of monotonic_at at depth 0 to 4 may search a part of their interval; the one at depth 5
// only samples.
constexpr int depth_limit = 5;

bool in_unit(double s) { return 0 <= s && s <= 1; }

// The zeros of alpha s^2 + 2 beta s + gamma in [0, 1]; p and q pick between two.
double quadratic_rule(double alpha, double beta, double gamma, double p, double q) {
    // Without a quadratic term the linear equation is left, and its zero may lie outside [0, 1];
    // the caller checks the range.
    if (fabs(alpha) <= resnor)
        return fabs(beta) > resnor ? -gamma / (2 * beta) : null;
    double const disc = beta * beta - alpha * gamma;
    // A double zero is refused too, because the quadratic does not change sign there.
    if (disc <= 0)
        return null;
    double r = sqrt(disc);
    // r takes the sign opposite to beta so that r - beta adds magnitudes instead of cancelling.
    // For 2s^2 - 3s + 1, beta is -1.5, r is 0.5 and qq is 2, giving s1 = 1 and s2 = 1 / 2.
    if (beta >= 0)
        r = -r;
    double const qq = r - beta;
    double const s1 = qq / alpha;
    // The 2 stands for "no zero", being outside [0, 1].
    double const s2 = fabs(qq) <= resnor ? 2 : gamma / qq;
    if (!in_unit(s1))
        return s2;
    if (!in_unit(s2))
        return s1;
    return p * q < 0 ? fmin(s1, s2) : fmax(s1, s2);
}

// The inflection of the cubic matching value and slope at both ends.
double cubic_estimate(FVAL &a, FVAL &b) {
    double const h = b.t() - a.t();
    // Slopes are scaled by h because the cubic is taken over s in [0, 1]. With values 0 and 1 and
    // scaled slopes 1 and 0, w is -6 and the inflection is 1 / -6 + 0.5 = 1/3.
    double const d0 = a.derivative() * h, d1 = b.derivative() * h;
    double const w = 12 * (a.value() - b.value()) + 6 * (d0 + d1);
    double const scale = fmax(fmax(fabs(a.value()), fabs(b.value())), 1.0);
    // With w near zero the cubic's second derivative is constant, so there is no inflection to
    // divide out.
    if (fabs(w) > scale * resnor)
        return (d0 - d1) / w + 0.5;
    return null;
}

// An inflection of the quintic matching value, slope and curvature at both ends.
double quintic_estimate(FVAL &a, FVAL &b) {
    double const h = b.t() - a.t();
    double const d0 = a.derivative() * h, d1 = b.derivative() * h;
    double const e0 = a.second_derivative() * h * h, e1 = b.second_derivative() * h * h;
    double const A = b.value() - a.value(), B = d1 + d0, D = d1 - d0, K = e1 - e0, E = e1 + e0;
    double scale = 1;
    for (double v : {a.value(), b.value(), d0, d1, e0, e1})
        scale = fmax(scale, fabs(v));
    // The quintic's second derivative over s in [0, 1] is c3 s^3 + c2 s^2 + c1 s + e0; it equals
    // e0 at 0 and e1 at 1.
    double const c3 = 120 * A - 60 * B + 10 * K;
    double const c2 = -180 * A + 90 * B - 6 * D - 15 * K + 3 * E;
    double const c1 = 60 * A - 30 * B + 6 * D + 6 * K - 3 * E;
    // Both ends are already zeros of that cubic. Dividing out s and s - 1 leaves a linear factor
    // whose zero is D / Z + 0.5.
    if (fabs(e0) <= resnor && fabs(e1) <= resnor) {
        double const Z = 20 * A - 10 * B;
        return fabs(Z) > resnor ? D / Z + 0.5 : null;
    }
    // The zero at s = 0 is divided out, leaving c3 s^2 + c2 s + c1; the second argument is half of
    // c2, as quadratic_rule expects.
    if (fabs(e0) <= resnor)
        return quadratic_rule(c3, -90 * A + 45 * B - 3 * D - 7.5 * K + 1.5 * E, c1, B, e1);
    // Here the zero at s = 1 is divided out instead, with e1 taken as 0 in the coefficients.
    if (fabs(b.second_derivative()) <= scale * resnor)
        return quadratic_rule(120 * A - 60 * B - 10 * e0, -30 * A + 15 * B - 3 * D + 4 * e0, -e0, B, e0);

    CUBIC_FUNCTION cf(c3, c2, c1, e0);
    // v0 and v1 are copies, since cf returns the same object from each evaluation.
    FVAL v0 = cf.fval(0, 'U');
    FVAL v1 = cf.fval(1, 'U');
    double const P0 = v0.value(), P1 = v1.value();
    if (P0 * P1 < 0)
        return cf.get_root(v0, v1).t();
    // With no sign change between the ends, a crossing needs an extreme inside. L and disc belong
    // to the cubic's derivative 3 c3 s^2 + 2 c2 s + c1; if disc is not positive the cubic is
    // monotonic and cannot cross twice.
    double const L = 3 * c3;
    double const disc = c2 * c2 - L * c1;
    if (disc <= 0)
        return null;
    double s1, s2;
    if (fabs(L) > resnor) {
        double r = sqrt(disc);
        if (c2 >= 0)
            r = -r;
        double const q = r - c2;
        s1 = q / L;
        s2 = fabs(q) <= resnor ? 2 : c1 / q;
    } else {
        // The derivative is linear here, so it has one zero at most; -1 fails the range tests
        // below.
        s1 = fabs(c2) > resnor ? -0.5 * c1 / c2 : -1;
        s2 = -1;
    }
    bool crossing = false;
    double fallback = null;
    FVAL cross(nullptr);
    if (0 < s1 && s1 < 1) {
        FVAL &v = cf.fval(s1, 'U');
        // An extreme on the other side of zero from the ends has a crossing on each side of it.
        if (v.value() * P0 < 0) {
            cross = v;
            // A minimum above zero or a maximum below it is where the curvature comes nearest to
            // zero locally; it serves when no crossing exists.
            crossing = true;
        } else if (v.value() * v.second_derivative() > 0) {
            fallback = s1;
        }
    }
    if (!crossing && 0 < s2 && s2 < 1) {
        FVAL &v = cf.fval(s2, 'U');
        if (v.value() * P1 < 0) {
            cross = v;
            crossing = true;
        } else if (v.value() * v.second_derivative() > 0) {
            fallback = s2;
        }
    }
    if (!crossing)
        return fallback;
    // Of the two crossings, the left one is taken when the larger end slope and the larger end
    // curvature differ in sign: 3 and -2 select [0, cross].
    double const d_ref = fabs(d0) > fabs(d1) ? d0 : d1;
    double const e_ref = fabs(e0) > fabs(e1) ? e0 : e1;
    if (d_ref * e_ref < 0)
        return cf.get_root(v0, cross).t();
    return cf.get_root(cross, v1).t();
}

// f'' at m of the quintic matching value and slope at a, m and b (Hermite divided
// differences on the nodes m, m, a, a, b, b, in the variable u = t - m).
double three_point_curvature(FVAL &a, FVAL &m, FVAL &b) {
    // Equal nodes must be adjacent, so that their zero spacing is met in the first pass, where the
    // slope replaces the quotient. The caller has already ruled out a or b coinciding with m.
    double const z[6] = {0, 0, a.t() - m.t(), a.t() - m.t(), b.t() - m.t(), b.t() - m.t()};
    double const f[6] = {m.value(), m.value(), a.value(), a.value(), b.value(), b.value()};
    double const df[6] = {m.derivative(), m.derivative(), a.derivative(), a.derivative(), b.derivative(),
                          b.derivative()};
    double dd[6], c[6];
    for (int i = 0; i < 6; ++i)
        dd[i] = f[i];
    c[0] = dd[0];
    for (int k = 1; k < 6; ++k) {
        // i must ascend: dd[i + 1] still holds the previous order when dd[i] is overwritten.
        for (int i = 0; i + k < 6; ++i) {
            double const dz = z[i + k] - z[i];
            dd[i] = dz == 0 ? df[i] : (dd[i + 1] - dd[i]) / dz;
        }
        c[k] = dd[0];
    }
    double const ua = z[2], ub = z[4];
    // The Newton terms from c[2] on share the factor u^2, so at u = 0 the second derivative is
    // twice the sum of their remaining factors.
    return 2 * (c[2] - ua * c[3] + ua * ua * c[4] - ua * ua * ub * c[5]);
}

// f' opposes the reference slope.
bool opposes(double d, double s_ref) { return (d < 0 && s_ref > 0) || (d >= 0 && s_ref < 0); }

}  // namespace

FVAL &FUNCTION::monotonic(FVAL &a, FVAL &b) { return monotonic_at(a, b, 0); }

// The depth belongs to the running search, so a search started inside fval starts afresh.
FVAL &FUNCTION::monotonic_at(FVAL &a, FVAL &b, int depth) {
    if (a.derivative() == null || b.derivative() == null)
        return NULL_REF;
    // Two flat ends give no usable reference slope, so the values decide instead.
    if (flat(a) && flat(b))
        return flat_ends(a, b, b.value() - a.value(), depth);
    double const x = (a.second_derivative() != null && b.second_derivative() != null) ? quintic_estimate(a, b)
                                                                                       : cubic_estimate(a, b);
    if (x == null || x < resnor || x > 1 - resnor)
        return NULL_REF;
    FVAL &m = fval(a.t() + x * (b.t() - a.t()), 'U');
    if (aborted() || m.derivative() == null)
        return NULL_REF;
    // A tangent end has no meaningful slope, so the other end supplies the reference; otherwise
    // the steeper end does. Slopes 0.2 and -3 give -3.
    double const s_ref = a.is_tangent()   ? b.derivative()
                         : b.is_tangent() ? a.derivative()
                         : fabs(b.derivative()) > fabs(a.derivative()) ? b.derivative()
                                                                        : a.derivative();
    // A slope of exactly zero opposes a negative reference but not a positive one.
    if (opposes(m.derivative(), s_ref))
        return m;
    if (fvals_equal(a, m) || fvals_equal(m, b))
        return NULL_REF;
    double dir;
    // A value above both ends must come down again. With a = 0, m = 5, b = 2 and a rising
    // reference, the fall lies right of m, so dir is positive; a falling reference points left.
    // Below both ends the sides swap.
    if (m.value() > a.value() + resnor && m.value() > b.value() + resnor) {
        dir = s_ref;
    } else if (m.value() < a.value() - resnor && m.value() < b.value() - resnor) {
        dir = -s_ref;
    } else {
        // Otherwise dir is the Newton step towards a zero of f', and a step that leaves the
        // interval ends the search without a witness.
        double const k = m.second_derivative() != null ? m.second_derivative() : three_point_curvature(a, m, b);
        if (fabs(k) <= resnor)
            return NULL_REF;
        // A Newton step longer than the interval passes an end whichever way it goes.
        if (fabs(m.derivative()) >= fabs(k) * (b.t() - a.t()))
            return NULL_REF;
        dir = -m.derivative() / k;
        if ((dir < 0 && a.t() - m.t() > dir) || (dir >= 0 && b.t() - m.t() < dir))
            return NULL_REF;
    }

    FVAL *volatile c = nullptr;
    FVAL *volatile found = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        double g = (depth + 1) * 0.1;
        // Keep m: the next evaluation may overwrite the value it refers to.
        c = m.copy();
        // The margin grows by 0.1 with each depth. At depth 0 an estimate of 0.03 is too near a,
        // so the sample moves to 0.1 and the search goes on in [a, c], which still holds the
        // estimate. From depth 4 on no estimate passes this test.
        if (!(g < x && x < 1 - g)) {
            if (x > 0.5)
                g = 1 - g;
            FVAL &m2 = fval(a.t() + g * (b.t() - a.t()), 'U');
            if (!aborted() && m2.derivative() != null) {
                if (opposes(m2.derivative(), s_ref)) {
                    // found may refer to the evaluator's own object, because the search below is
                    // then skipped and nothing overwrites it.
                    found = &m2;
                } else {
                    FVAL *c2 = m2.copy();
                    delete c;
                    c = c2;
                }
            }
            dir = x > 0.5 ? 1 : -1;
        }
        if (!found && depth < depth_limit) {
            if (dir < 0) {
                // A flat end whose curvature makes the slope agree with s_ref just inside the
                // interval offers no witness nearby, so that side is skipped; an unknown curvature
                // counts the same. At b the sign is reversed, as the slope is approached from the
                // left.
                if (!(flat(a) && (a.second_derivative() == null || a.second_derivative() * s_ref >= 0))) {
                    FVAL &r = monotonic_at(a, *c, depth + 1);
                    if (!is_null_ref(r))
                        found = &r;
                }
            } else if (dir > 0) {
                if (!(flat(b) && (b.second_derivative() == null || b.second_derivative() * s_ref <= 0))) {
                    FVAL &r = monotonic_at(*c, b, depth + 1);
                    if (!is_null_ref(r))
                        found = &r;
                }
            }
        }
    // This part runs on success as well as on an error. Deleting c leaves found intact, since the
    // recursion returns an evaluated value and not one of its ends.
    EXCEPTION_CATCH(true)
        delete c;
    EXCEPTION_END
    return found ? *found : null_ref_object<FVAL>();
}

// Looks for a witness between two flat ends by sampling the midpoint; df is the reference
// direction, and depth is handed through unchanged because the shrinking interval bounds this
// recursion.
FVAL &FUNCTION::flat_ends(FVAL &a, FVAL &b, double df, int depth) {
    // Halving further cannot place a witness strictly between two ends closer than resnor.
    if (fvals_equal(a, b))
        return NULL_REF;
    FVAL &m = fval((a.t() + b.t()) / 2, 'U');
    if (aborted())
        return NULL_REF;
    double const md = m.derivative();
    // When the reference is clear the midpoint alone decides: df = 2 with a midpoint slope of -0.5
    // is a witness, while 0.5 ends the search.
    if (!zero_within_resabs(df))
        return (md != null && md * df < 0) ? m : null_ref_object<FVAL>();
    bool const all_equal = equal_within_resabs(a.value(), m.value()) && equal_within_resabs(m.value(), b.value());
    // A flat midpoint level with both ends is taken as a constant stretch.
    if (md == null || flat(m)) {
        if (all_equal)
            return NULL_REF;
    } else {
        // With df exactly 0 the product is 0, so any midpoint that is not flat is a witness.
        if (md * df <= 0 || (a.derivative() * md <= 0 && b.derivative() * md <= 0))
            return m;
        if (all_equal)
            return NULL_REF;
    }
    // The copy keeps the midpoint while the searches below evaluate further.
    FVAL *const c = m.copy();
    FVAL *volatile found = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (md == null || flat(*c)) {
            // Both halves get the same reference. For values 0, 1, 0 at a, midpoint and b, d is
            // -1, so a rising point in the left half counts as a witness.
            double const d = a.value() - c->value();
            FVAL &r = flat_ends(a, *c, d, depth);
            if (!is_null_ref(r)) {
                found = &r;
            } else {
                FVAL &r2 = flat_ends(*c, b, d, depth);
                if (!is_null_ref(r2))
                    found = &r2;
            }
        } else {
            // The half whose change in value runs against df is searched: with df > 0 and a above
            // the midpoint, that is the left one.
            FVAL &r = ((a.value() > c->value()) == (df > 0)) ? monotonic_at(a, *c, depth) : monotonic_at(*c, b, depth);
            if (!is_null_ref(r))
                found = &r;
        }
    EXCEPTION_CATCH(true)
        delete c;
    EXCEPTION_END
    return found ? *found : null_ref_object<FVAL>();
}

FVAL *FUNCTION::find_maximum(FVAL &a, FVAL &b) {
    prepare_interval(a, b, 0);
    FVAL *volatile r = nullptr;
    FVAL *volatile c = nullptr;
    bool const slopes = a.derivative() != null && b.derivative() != null;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (flat(a) && flat(b) && fabs(a.value() - b.value()) < epsilon_) {
            FVAL &m = fval((a.t() + b.t()) * 0.5, 'U');
            if (!aborted() && m.derivative() != null) {
                if (m.value() > fmax(a.value(), b.value()) + resnor) {
                    c = m.copy();
                    // A falling midpoint has the maximum on its left, otherwise it is sought on
                    // the right. The far end's slope then decides between a bracketed and a
                    // monotonic search.
                    if (c->derivative() < 0)
                        r = a.derivative() < 0 ? process_mono_maximum(a, *c) : process_maximum(a, *c);
                    else
                        r = b.derivative() > 0 ? process_mono_maximum(*c, b) : process_maximum(*c, b);
                    if (r && r->value() >= c->value()) {
                        delete c;
                    } else {
                        delete r;
                        r = c;
                    }
                    // c is now either deleted or held by r, so clearing it keeps the cleanup from
                    // deleting it twice.
                    c = nullptr;
                } else if (!flat(m)) {
                    c = m.copy();
                    r = c->derivative() < 0 ? process_mono_maximum(a, *c) : process_mono_maximum(*c, b);
                    delete c;
                    c = nullptr;
                }
            }
        } else if (slopes) {
            // Rising at a and falling at b brackets a maximum. Falling at a and rising at b
            // matches neither branch, and the higher end is returned.
            if (a.derivative() > 0 && b.derivative() < 0)
                r = process_maximum(a, b);
            else if (a.derivative() * b.derivative() >= 0)
                r = process_mono_maximum(a, b);
        }
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete c;
            delete r;
        }
    EXCEPTION_END
    if (!r)
        r = b.value() >= a.value() ? b.copy() : a.copy();
    return r;
}

FVAL *FUNCTION::process_maximum(FVAL &a, FVAL &b) {
    FVAL &e = extreme(a, b);
    if (aborted() || is_null_ref(e))
        return nullptr;
    FVAL *const c = e.copy();
    // A slope that is not flat at the extreme means a break in the slope, and that value is
    // returned as it is. A flat one may be only a local maximum, so both sides are searched for a
    // higher value.
    if (!flat(*c))
        return c;
    // best starts as an alias of c, which is why each delete of best is guarded by best != c.
    FVAL *volatile best = c;
    FVAL *volatile other = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        other = process_mono_maximum(a, *c);
        if (other && other->value() > c->value()) {
            best = other;
        } else {
            delete other;
        }
        // The value is deleted or held by best by now; if the next call fails, the cleanup must
        // not delete it again.
        other = nullptr;
        other = process_mono_maximum(*c, b);
        if (other) {
            if (best->value() >= other->value()) {
                delete other;
            } else {
                if (best != c)
                    delete best;
                best = other;
            }
        }
        other = nullptr;
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete other;
            if (best != c)
                delete best;
            delete c;
        }
    EXCEPTION_END
    if (best != c)
        delete c;
    return best;
}

// Returns null when the ends coincide or no witness is found, leaving the caller to use its own
// candidates. It recurses with process_maximum on ever smaller parts.
FVAL *FUNCTION::process_mono_maximum(FVAL &a, FVAL &b) {
    if (fvals_equal(a, b))
        return nullptr;
    FVAL *volatile c = nullptr;
    FVAL *volatile r = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        FVAL &m = monotonic(a, b);
        if (!aborted() && !is_null_ref(m)) {
            c = m.copy();
            // A rising witness in a falling interval brackets a maximum with b, a falling one in a
            // rising interval brackets it with a.
            r = c->derivative() >= 0 ? process_maximum(*c, b) : process_maximum(a, *c);
            if (!r) {
                r = a.value() >= b.value() ? a.copy() : b.copy();
            } else {
                // The result must not be lower than either end: with a = 3, r = 5 and b = 7, r is
                // replaced by a copy of b.
                if (a.value() > r->value()) {
                    delete r;
                    r = a.copy();
                }
                if (b.value() > r->value()) {
                    delete r;
                    r = b.copy();
                }
            }
        }
    EXCEPTION_CATCH(true)
        delete c;
        c = nullptr;
        if (error_no != 0) {
            delete r;
            r = nullptr;
        }
    EXCEPTION_END
    return r;
}
