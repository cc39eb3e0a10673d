#include "intersct/zk_husk/utils/facet_curve.h"

#include <limits.h>
#include <math.h>

#include <vector>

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

// The distance of q from the segment a-b.
double from_chord(position const &q, position const &a, position const &b) {
    vector const ab = b - a;
    double const l2 = ab.len_sq();
    double s = l2 > 0.0 ? ((q - a) % ab) / l2 : 0.0;
    s = s < 0.0 ? 0.0 : s > 1.0 ? 1.0 : s;
    return (q - (a + s * ab)).len();
}

// The chord of [a, b] holds when the curve at a quarter, the middle and three quarters lies
// within tol of it.
bool chord_holds(curve const &c, double a, position const &A, double b, position const &B, double tol) {
    for (int k = 1; k <= 3; ++k)
        if (!(from_chord(c.eval_position(a + (b - a) * k * 0.25), A, B) <= tol))
            return false;
    return true;
}

// Halves chords depth first, so that points come in order from t0; answers the count, or 0
// when more than max points would be needed. The pending pieces are bounded by max, so a
// chord that never holds (a cusp, a curve that turns back on itself) ends the work there.
int halved_chords(curve const &c, double t0, double t1, double tol, int max, position *points, double *params) {
    struct piece {
        double b;
        position B;
    };
    std::vector<piece> pending;
    pending.reserve((size_t)max);
    write_point(c, t0, 0, points, params);
    int count = 1;
    double a = t0;
    position A = points[0];
    pending.push_back({t1, c.eval_position(t1)});
    // Up to four even pieces to begin with, so that a first chord does not hold by chance.
    int const first = max - 1 < 4 ? max - 1 : 4;
    for (int k = first - 1; k >= 1; --k) {
        double const t = t0 + (t1 - t0) * k / first;
        pending.push_back({t, c.eval_position(t)});
    }
    while (!pending.empty()) {
        piece const p = pending.back();
        double const mid = 0.5 * (a + p.b);
        bool const tiny = mid == a || mid == p.b;
        if (tiny || chord_holds(c, a, A, p.b, p.B, tol)) {
            pending.pop_back();
            points[count] = p.B;
            params[count] = p.b;
            ++count;
            a = p.b;
            A = p.B;
            continue;
        }
        if (count + (int)pending.size() + 1 > max)
            return 0;
        pending.push_back({mid, c.eval_position(mid)});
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
    } else {
        n = halved_chords(c, t0, t1, tol, max, points, params);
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
