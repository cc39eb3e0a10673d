// The orthogonal projection of a bounded curve onto a plane: straights and ellipses in closed
// form, intcurves through their control nets.
#include <math.h>

#include <memory>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Splits on the angle between the ellipse's plane and the target: parallel keeps the shape,
// perpendicular gives a line, and oblique gives a new ellipse whose axes must be worked out.
bounded_curve *project_ellipse(ellipse const &el, double s, double e, position const &root, unit_vector const &N) {
    auto proj = [&](position const &p) { return proj_pt_to_plane(p, root, N); };
    auto projv = [&](vector const &v) { return v - (v % N) * N; };
    unit_vector n = el.normal;
    position c = proj(el.centre);
    // The ellipse's own normal is kept even when opposite to N, so s and e still mark the same
    // points.
    if (biparallel(n, N, resnor))
        return new_ellipse(c, n, el.major_axis, el.radius_ratio, s, e);
    if (fabs(n % N) <= resnor) {
        // Standing on the plane: the projection is the segment between the extremes across.
        unit_vector r = normalise(N * n);
        position lo = proj(el.eval_position(s));
        double lo_d = (lo - c) % r;
        position hi = lo;
        double hi_d = lo_d;
        // Here d is the signed distance from the centre along r. A unit half circle with both ends
        // at d = 0 and its top at d = 1 must give the segment from 0 to 1, which the ends alone
        // would miss.
        auto consider = [&](position const &q) {
            double d = (q - c) % r;
            if (d < lo_d) {
                lo = q;
                lo_d = d;
            }
            if (d > hi_d) {
                hi = q;
                hi_d = d;
            }
        };
        consider(proj(el.eval_position(e)));
        double period = el.param_period();
        curve_extremum *list = el.find_extrema(r);
        for (curve_extremum *x = list; x; x = x->next) {
            double t = x->param;
            // Extrema outside the piece must not widen the segment: with s = 0 and e = 3.14, a
            // parameter of 4.71 is passed over.
            if (fold_into_range(t, s, e, period))
                consider(proj(el.eval_position(t)));
        }
        delete_curve_extrema(list);
        return new_line(lo, hi);
    }
    // The projected curve is c + cos t M + sin t m, but M and m need not be perpendicular, so they
    // are not yet its axes.
    vector M = projv(el.major_axis);
    vector m = projv(el.radius_ratio * (n * el.major_axis));
    double g11 = m % m, g12 = m % M, g22 = M % M;
    // The eigenvalues of this matrix of dot products are the squared half axes. With g22 = 1, g11
    // = 0.25 and g12 = 0, mean is 0.625, disc 0.140625 and sq 0.375, so lambda1 = 1, lambda2 =
    // 0.25 and the ratio is 0.5.
    double det = g11 * g22 - g12 * g12;
    double mean = (g11 + g22) / 2.0;
    double disc = mean * mean - det;
    if (disc < -1e-6)
        return nullptr;
    double sq = disc > 0.0 ? sqrt(disc) : 0.0;
    // The larger eigenvalue directly, the smaller from the determinant: no 0 / 0 for a
    // nearly flat projection.
    double lambda1 = mean + sq;
    // Written as a negation so that a NaN is turned away too, ahead of the division.
    if (!(lambda1 > 0.0))
        return nullptr;
    double lambda2 = det / lambda1;
    if (lambda1 < -1e-6 || lambda2 < -1e-6)
        return nullptr;
    double a = lambda1 > 0.0 ? sqrt(lambda1) : 1.0;
    double b = lambda2 > 0.0 ? sqrt(lambda2) : 1.0;
    vector major = M;
    double ratio = 1.0;
    if (fabs(a - b) > resabs) {
        double k = 1.0 / lambda1;
        vector dir = (g12 * k) * m + (1.0 - g11 * k) * M;
        // Both forms give the same eigenvector, but the first vanishes when g12 is 0 and the
        // longer axis lies along m; the one with the larger coefficient is used.
        if (fabs(1.0 - g11 * k) < fabs(1.0 - g22 * k))
            dir = (1.0 - g22 * k) * m + (g12 * k) * M;
        major = normalise(dir) * a;
        ratio = b / a;
    }
    unit_vector normal = n % N < 0.0 ? -N : N;
    ellipse flat(c, normal, major, ratio);
    // The axes may have turned, so s and e no longer fit; the ends go in as points, and coinciding
    // ends give the whole ellipse.
    return new bounded_curve(&flat, proj(el.eval_position(s)), proj(el.eval_position(e)));
}

// Orthogonal projection maps a B-spline exactly when its control points are moved and its weights
// and knots kept, so nothing is sampled.
bounded_curve *project_intcurve(intcurve const &ic, position const &root, unit_vector const &N) {
    bs3_curve b = ic.cur();
    if (b == nullptr)
        return nullptr;
    int degree = 0, rational = 0, form = 0, num_pts = 0, num_knots = 0;
    position *pts_raw = nullptr;
    double *weights_raw = nullptr, *knots_raw = nullptr;
    bs3_curve_to_array(b, degree, rational, form, num_pts, pts_raw, weights_raw, num_knots, knots_raw);
    std::unique_ptr<position[]> pts(pts_raw);
    std::unique_ptr<double[]> weights(weights_raw);
    std::unique_ptr<double[]> knots(knots_raw);
    for (int i = 0; i < num_pts; ++i)
        pts[i] = proj_pt_to_plane(pts[i], root, N);
    // Tested after the move: one turn of a helix about N is open but projects to a closed curve.
    int closed = num_pts > 0 && same_point(pts[0], pts[num_pts - 1], resabs);
    bs3_curve flat = bs3_curve_from_ctrlpts(degree, rational, closed, 0, num_pts, pts.get(), weights.get(), resabs,
                                            num_knots, knots.get(), resmch);
    if (flat == nullptr)
        flat = bs3_curve_copy(b);
    std::unique_ptr<intcurve> made(new intcurve(flat, 0.0));
    // The net is the definition's; a reversed intcurve runs it backwards too.
    if (ic.reversed())
        made->negate();
    // Read after the negation, which turns a range of 0 to 2 into -2 to 0.
    interval r = made->param_range();
    return new bounded_curve(made.get(), r.start_pt(), r.end_pt());
}

}  // namespace

bounded_curve *bounded_curve::project_to_plane(plane const &pl) const {
    curve const *c = get_obri_curve();
    double s = get_start_param(), e = get_end_param();
    position const &root = pl.root_point;
    unit_vector const &N = pl.normal;
    // Projection keeps a line straight, so its two ends are enough.
    if (is_straight(c))
        return new_line(proj_pt_to_plane(c->eval_position(s), root, N), proj_pt_to_plane(c->eval_position(e), root, N));
    if (is_ellipse(c))
        return project_ellipse(*static_cast<ellipse const *>(c), s, e, root, N);
    if (is_intcurve(c))
        return project_intcurve(*static_cast<intcurve const *>(c), root, N);
    return nullptr;
}
