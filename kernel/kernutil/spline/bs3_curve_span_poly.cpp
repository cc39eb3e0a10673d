/*
 * Extracts one span of a B-spline curve as Bezier points, as a rational polynomial or as a
 * bounding box. The three public functions share span_points, which copies the curve's arrays and
 * computes the homogeneous points (w x, w y, w z, w); each then converts these to its own form. A
 * bad span comes back from it as -1, which each caller handles before or by skipping its loop.
 */
#include "kernel/kernutil/spline/bs3_curve_span_poly.h"

#include <vector>

namespace {

struct hpoint {
    double x, y, z, w;
};

hpoint mix(hpoint const &a, hpoint const &b, double t) {
    double const u = 1.0 - t;
    return {u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w};
}

// The curve's arrays, freed on every path.
struct curve_arrays {
    int degree = 0, rational = 0, form = 0, num_pts = 0, num_knots = 0;
    position *pts = nullptr;
    double *weights = nullptr;
    double *knots = nullptr;
    explicit curve_arrays(bs3_curve c) {
        bs3_curve_to_array(c, degree, rational, form, num_pts, pts, weights, num_knots, knots);
    }
    ~curve_arrays() {
        delete[] pts;
        delete[] weights;
        delete[] knots;
    }
    curve_arrays(curve_arrays const &) = delete;
    curve_arrays &operator=(curve_arrays const &) = delete;
};

// The homogeneous Bezier points of span [a, b]: blossom values (a, ..., a, b, ..., b) by
// de Boor's scheme with one argument per level.
int span_points(bs3_curve c, int span, std::vector<hpoint> &out) {
    if (c == nullptr || span < 0 || span >= bs3_curve_nspans(c))
        return -1;
    curve_arrays A(c);
    int const p = A.degree;
    // The indexing below relies on this knot count and on at least p + 1 points, so other layouts
    // are refused.
    if (p < 0 || A.num_knots != A.num_pts + p + 1 || A.num_pts < p + 1)
        return -1;
    interval const r = bs3_curve_span_range(span, c);
    double const a = r.start_pt(), b = r.end_pt(), mid = 0.5 * (a + b);
    // Finds k with knots[k] <= mid < knots[k + 1]. The middle of the span avoids the tie at a
    // shared or repeated knot: for degree 2 and knots 0 0 0 1 2 2 2, span [1, 2] has mid 1.5,
    // giving k = 3 and control points 1 to 3.
    int k = p;
    while (k + 1 < A.num_pts && A.knots[k + 1] <= mid)
        ++k;
    out.assign((size_t)p + 1, hpoint{0, 0, 0, 0});
    std::vector<hpoint> d((size_t)p + 1);
    for (int j = 0; j <= p; ++j) {
        for (int i = 0; i <= p; ++i) {
            position const &P = A.pts[k - p + i];
            double const w = A.rational && A.weights ? A.weights[k - p + i] : 1.0;
            // Weighted before blending, because a rational curve is linear in its control points
            // only in homogeneous form.
            d[(size_t)i] = {w * P.x(), w * P.y(), w * P.z(), w};
        }
        // j arguments b, the rest a.
        for (int lev = 1; lev <= p; ++lev) {
            // For degree 2 the arguments are (a, a), (a, b) and (b, b) for j = 0, 1 and 2, which
            // give the three Bezier points.
            double const u = lev <= j ? b : a;
            // Runs downwards so that d[i - 1] still holds the previous level's value when d[i] is
            // overwritten.
            for (int i = p; i >= lev; --i) {
                int const gi = k - p + i;
                double const lo = A.knots[gi], hi = A.knots[gi + p + 1 - lev];
                double const t = hi > lo ? (u - lo) / (hi - lo) : 0.0;
                d[(size_t)i] = mix(d[(size_t)i - 1], d[(size_t)i], t);
            }
        }
        out[(size_t)j] = d[(size_t)p];
    }
    return p;
}

}  // namespace

int bs3_curve_span_bezier(bs3_curve c, int span, position *points, double *weights) {
    std::vector<hpoint> h;
    int const p = span_points(c, span, h);
    // With p = -1 this does not run, so the caller's arrays stay untouched.
    for (int j = 0; j <= p; ++j) {
        hpoint const &q = h[(size_t)j];
        // A zero weight can't be divided out: the point then keeps its homogeneous coordinates,
        // and the weight is still reported as 0.
        double const w = q.w != 0.0 ? q.w : 1.0;
        points[j] = position(q.x / w, q.y / w, q.z / w);
        weights[j] = q.w;
    }
    return p;
}

rat_poly_vec bs3_curve_span_rat_poly(bs3_curve c, int span) {
    std::vector<hpoint> h;
    int const p = span_points(c, span, h);
    if (p < 0)
        return rat_poly_vec(poly_vec(vector(0, 0, 0)));
    // Bernstein to power basis: s^k takes sum over j <= k of B_j C(p, j) C(p - j, k - j) (-1)^(k - j).
    std::vector<double> cx((size_t)p + 1, 0.0), cy(cx), cz(cx), cw(cx);
    std::vector<double> binom((size_t)p + 1, 1.0);
    // Builds C(p, j) from its predecessor: 1, 3, 3, 1 for p = 3.
    for (int j = 1; j <= p; ++j)
        binom[(size_t)j] = binom[(size_t)j - 1] * (p - j + 1) / j;
    for (int j = 0; j <= p; ++j) {
        double c2 = 1.0;  // C(p - j, k - j)
        for (int k = j; k <= p; ++k) {
            // For p = 2 and j = 0, c2 runs 1, 2, 1 and f is 1, -2, 1, the coefficients of (1 -
            // s)^2 in rising powers.
            double const f = binom[(size_t)j] * c2 * ((k - j) % 2 ? -1.0 : 1.0);
            hpoint const &q = h[(size_t)j];
            cx[(size_t)k] += f * q.x;
            cy[(size_t)k] += f * q.y;
            cz[(size_t)k] += f * q.z;
            cw[(size_t)k] += f * q.w;
            c2 = c2 * (p - k) / (k - j + 1);
        }
    }
    int const n = p + 1;
    return rat_poly_vec(poly_vec(polynomial(n, cx.data()), polynomial(n, cy.data()), polynomial(n, cz.data())),
                        polynomial(n, cw.data()));
}

box bs3_curve_span_box(bs3_curve c, int span) {
    std::vector<hpoint> h;
    int const p = span_points(c, span, h);
    if (p < 0)
        return box();
    box out;
    for (int j = 0; j <= p; ++j) {
        hpoint const &q = h[(size_t)j];
        double const w = q.w != 0.0 ? q.w : 1.0;
        position const P(q.x / w, q.y / w, q.z / w);
        box const one(P, P);
        // The first point's box replaces the empty one instead of being united with it. The result
        // encloses the span by the convex hull property, which rests on positive weights.
        out = j == 0 ? one : out | one;
    }
    return out;
}
