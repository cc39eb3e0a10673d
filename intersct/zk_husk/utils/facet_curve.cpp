#include "intersct/zk_husk/utils/facet_curve.h"

#include <limits.h>
#include <math.h>

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

void write_point(curve const &c, double t, int i, position *points, double *params) {
    points[i] = c.eval_position(t);
    params[i] = t;
}

// n even steps, n + 1 points, the last at t1 exactly.
int even_steps(curve const &c, double t0, double t1, int n, position *points, double *params) {
    for (int i = 0; i < n; ++i)
        write_point(c, t0 + (t1 - t0) * i / n, i, points, params);
    write_point(c, t1, n, points, params);
    return n + 1;
}

// The gap between an ellipse and the chord of a parameter step d is at most
// r (1 - cos(d / 2)), r the major radius: its points are an affine image of a circle's.
double ellipse_gap(double r, double span, int n) { return r * (1.0 - cos(0.5 * span / n)); }

int ellipse_steps(ellipse const &e, double span, double tol, int most) {
    double const r = e.major_axis.len();
    if (r <= 0.0 || span <= 0.0)
        return 1;
    double a = 1.0 - tol / r;
    a = a < -1.0 ? -1.0 : a > 1.0 ? 1.0 : a;
    double const step = 2.0 * acos(a);
    if (!(step > 0.0) || span / step >= most)
        return most;
    int n = (int)ceil(span / step);
    if (n < 1)
        n = 1;
    while (n > 1 && ellipse_gap(r, span, n - 1) <= tol)
        --n;
    while (n < most && ellipse_gap(r, span, n) > tol)
        ++n;
    return n;
}

// The widest gap between the curve over [a, b] and its chord, from the cubic through the
// ends with the curve's derivatives there (A, DA; B, DB), sampled at eighths, and the miss
// of that cubic at the middle, where the curve is evaluated (M): the miss vanishes to second
// order at both ends, so it is widest there. With h = b - a, H(s) - chord(s) is
// s (1 - s) [(1 - 2s)(A - B) + (1 - s) h DA - s h DB]; across the chord only the derivative
// terms count, along it a point beyond an end adds its overshoot.
double chord_gap(position const &A, vector const &DA, position const &B, vector const &DB, double h,
                 position const &M) {
    vector const AB = B - A, dA = h * DA, dB = h * DB;
    double const L = AB.len();
    position const Hmid = A + 0.5 * AB + 0.125 * (dA - dB);
    double const miss = (M - Hmid).len();
    double worst = 0.0;
    if (!(L > 0.0)) {
        // A closed chord: the gap is the distance from its one point.
        for (int k = 1; k < 16; ++k) {
            double const t = k / 16.0;
            double const d = ((t * (1.0 - t)) * ((1.0 - t) * dA - t * dB)).len_sq();
            worst = d > worst ? d : worst;
        }
        return sqrt(worst) + miss;
    }
    vector const u = AB / L;
    double const alpha = dA % u, beta = dB % u;
    vector const pa = dA - alpha * u, pb = dB - beta * u;
    for (int k = 1; k < 8; ++k) {
        double const t = k / 8.0, w = t * (1.0 - t);
        double const along = t * L + w * ((2.0 * t - 1.0) * L + (1.0 - t) * alpha - t * beta);
        double const over = along < 0.0 ? -along : along > L ? along - L : 0.0;
        double const d = (w * ((1.0 - t) * pa - t * pb)).len_sq() + over * over;
        if (!(d <= worst))
            worst = d;  // a NaN stays, and fails every test after
    }
    return sqrt(worst) + miss;
}

// The parameter step whose chord the curvature at a point would keep within tol: the gap of
// a short chord is |C''⊥| h² / 8. Unlimited (0) where the curve runs straight.
double curvature_step(vector const &D1, vector const &D2, double tol) {
    double const l2 = D1.len_sq();
    if (!(l2 > 0.0))
        return 0.0;
    double const bend = (D1 * D2).len() / sqrt(l2);
    return bend > 0.0 ? sqrt(8.0 * tol / bend) : 0.0;
}

// Chords marched from t0 to t1, each step foreseen from the curvature and the last gap,
// shortened and tried again while its gap exceeds tol; answers the count, or 0 when more than
// max points would be needed. Eighths miss the peak of an S-shaped gap by under three per
// cent, so a chord must keep within 0.97 tol.
// Every try shortens the step by a tenth at least, so a chord that never holds (a cusp) ends
// in a step too short to part its ends, which is taken as it is.
int marched_chords(curve const &c, double t0, double t1, double tol, int max, position *points, double *params) {
    double const span = t1 - t0, dir = span < 0.0 ? -1.0 : 1.0, whole = fabs(span);
    double const accept = 0.97 * tol;
    position A;
    vector D1, D2;
    c.eval(t0, A, D1, D2);
    points[0] = A;
    params[0] = t0;
    int count = 1;
    double a = t0;
    double h = curvature_step(D1, D2, accept);
    // At most a quarter of the range at a time, so that a first chord does not hold by chance.
    double const longest = 0.25 * whole;
    while (dir * (t1 - a) > 0.0) {
        if (!(h > 0.0) || h > longest)
            h = longest;
        bool const last = h >= dir * (t1 - a);
        double const b = last ? t1 : a + dir * h;
        position B;
        vector E1, E2;
        c.eval(b, B, E1, E2);
        double const gap = b == a ? 0.0 : chord_gap(A, D1, B, E1, b - a, c.eval_position(a + 0.5 * (b - a)));
        if (!(gap <= accept) && (a + 0.5 * (b - a) != a && a + 0.5 * (b - a) != b)) {
            double f = gap > 0.0 ? 0.9 * sqrt(accept / gap) : 0.5;
            if (!(f >= 0.05))
                f = 0.05;  // also for a NaN gap
            h = fabs(b - a) * f;
            continue;
        }
        if (count >= max)
            return 0;
        points[count] = B;
        params[count] = b;
        ++count;
        // The next step: by the curvature at the new point, no more than twice this one and
        // no more than the gap found allows.
        double grow = gap > 0.0 ? 0.9 * sqrt(accept / gap) : 2.0;
        grow = grow > 2.0 ? 2.0 : grow;
        double next = fabs(b - a) * grow;
        double const by_bend = curvature_step(E1, E2, accept);
        if (by_bend > 0.0 && by_bend < next)
            next = by_bend;
        h = next;
        a = b;
        A = B;
        D1 = E1;
    }
    return count;
}

}  // namespace

void zk_facet_curve(curve const &c, double t0, double t1, double tol, int max, int &count, position *points,
                    double *params) {
    count = 0;
    if (max < 2 || is_null_ref(c))
        return;
    if (tol < resabs)
        tol = resabs;
    int n = 0;
    if (c.type() == 1) {
        n = even_steps(c, t0, t1, 1, points, params);
    } else if (c.type() == 2) {
        n = even_steps(c, t0, t1, ellipse_steps(static_cast<ellipse const &>(c), fabs(t1 - t0), tol, max - 1), points,
                       params);
    } else if (t0 == t1) {
        n = even_steps(c, t0, t1, 1, points, params);
    } else {
        n = marched_chords(c, t0, t1, tol, max, points, params);
        if (n == 0)
            n = even_steps(c, t0, t1, max - 1, points, params);
    }
    count = n;
}

outcome api_facet_curve(curve const &c, double t0, double t1, double tol, int max, int &count, position *points,
                        double *params) {
    API_NOP_BEGIN
        if (api_check_on())
            check_range(2, INT_MAX, max, "max");
        zk_facet_curve(c, t0, t1, tol, max, count, points, params);
    API_NOP_END
    return result;
}
