/*
 * Gives (u, v) curves their public calls, many of which hand their arguments straight to the
 * routines shared with the 3D curves, here with two coordinates per control point. What differs in
 * parameter space is worked out in this layer: testing for a constant u or v, splitting a periodic
 * curve at its ends, connecting in one order only, and limiting an extension. Optional outputs may
 * arrive as null references, so they are tested with omitted before being written here. The
 * tolerance arguments left unnamed have no effect.
 */
#include "outside/nurbkit/bs2_curve.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "outside/nurbkit/bs_curve_calls.h"

namespace nk {

bs2_curve wrap2(curve_rec *r) { return wrap_as<bs2_curve_def>(r); }
curve_rec *unwrap(bs2_curve c) { return unwrap_from(c); }

}  // namespace nk

using namespace nk;
using namespace nk::curve_calls;

bs2_curve bs2_curve_copy(bs2_curve c) { return copy(c); }
void bs2_curve_delete(bs2_curve &c) { del(c); }

bs2_curve bs2_curve_from_ctrlpts(int degree, int rational, int closed, int periodic, int num_pts,
                                 position const *ctrlpts, double const *weights, double, int num_knots,
                                 double const *knots, double) {
    if (num_pts < 1 || ctrlpts == nullptr)
        return nullptr;
    // Packed as u0, v0, u1, v1 and so on, so point 3 starts at index 6.
    std::vector<double> P((size_t)num_pts * 2);
    for (int i = 0; i < num_pts; ++i) {
        P[(size_t)i * 2] = ctrlpts[i].x();
        P[(size_t)i * 2 + 1] = ctrlpts[i].y();
    }
    return wrap2(from_ctrlpts(2, degree, rational, closed, periodic, num_pts, P.data(), weights, num_knots, knots));
}

void bs2_curve_to_array(bs2_curve c, int &degree, int &rational, int &form, int &num_pts,
                        position *&ctrlpts, double *&weights, int &num_knots, double *&knots) {
    to_array(c, degree, rational, form, num_pts, ctrlpts, weights, num_knots, knots);
}

bs2_curve bs2_curve_make_line(par_pos const &p0, par_pos const &p1, double, double &achieved) {
    // Two coordinates, degree 1, two control points and no weights, which takes 2 + 1 + 1 = 4
    // knots. The doubled end knots make the line start at p0 and finish at p1: from (0, 0) to (4,
    // 2), t = 0.25 gives (1, 0.5).
    curve_rec *r = make_rec(2, 1, 2, false);
    r->knots[0] = r->knots[1] = 0.0;
    r->knots[2] = r->knots[3] = 1.0;
    r->cp[0] = p0.u;
    r->cp[1] = p0.v;
    r->cp[2] = p1.u;
    r->cp[3] = p1.v;
    if (!omitted(achieved))
        achieved = 0.0;
    return wrap2(r);
}

bs2_curve bs2_curve_interp(int n, par_pos const *pts, par_vec const &start_dir, par_vec const &end_dir,
                           double, double &achieved) {
    if (n < 2 || pts == nullptr)
        return nullptr;
    std::vector<double> P = flat<bs2_curve>(n, pts);
    double d0[2], d1[2];
    bool h0 = !omitted(start_dir), h1 = !omitted(end_dir);
    if (h0) {
        double L = start_dir.len();
        // A zero vector has no direction, so it counts as not given. Otherwise only the direction
        // is kept: (3, 4) has length 5 and becomes (0.6, 0.8).
        h0 = L > 0.0;
        if (h0) {
            d0[0] = start_dir.u / L;
            d0[1] = start_dir.v / L;
        }
    }
    if (h1) {
        double L = end_dir.len();
        h1 = L > 0.0;
        if (h1) {
            d1[0] = end_dir.u / L;
            d1[1] = end_dir.v / L;
        }
    }
    if (!omitted(achieved))
        achieved = 0.0;
    return wrap2(interp(2, n, P.data(), h0 ? d0 : nullptr, h1 ? d1 : nullptr));
}

bs2_curve bs2_curve_construct(int n, par_pos const *ctrl, double const *params, int k) {
    return construct_from<bs2_curve>(n, ctrl, params, k);
}

void bs2_curve_eval(double t, bs2_curve c, par_pos &P, par_vec &D1, par_vec &D2) { eval_to(t, c, P, D1, D2); }
par_pos bs2_curve_position(double t, bs2_curve c) { return position_at(t, c); }
int bs2_curve_evaluate(double t, bs2_curve c, par_pos &P, par_vec **derivs, int nd, int side) {
    return evaluate(t, c, P, derivs, nd, side);
}

double bs2_curve_invert(par_pos const &P, bs2_curve c, double const &guess) { return invert_at(P, c, guess); }

interval bs2_curve_range(bs2_curve c) { return range(c); }
int bs2_curve_periodic(bs2_curve c) { return periodic(c); }
int bs2_curve_closed(bs2_curve c) { return closed(c); }
double bs2_curve_period(bs2_curve c) { return period(c); }
int bs2_curve_degree(bs2_curve c) { return degree(c); }
int bs2_curve_rational(bs2_curve c) { return rational(c); }
int bs2_curve_nspans(bs2_curve c) { return span_count(c); }
interval bs2_curve_span_range(int i, bs2_curve c) { return span_range(i, c); }
// The namespace is spelled out because the parameter knots hides the function of that name.
void bs2_curve_knots(bs2_curve c, int &num_knots, double *&knots) { curve_calls::knots(c, num_knots, knots); }
double bs2_curve_knottol() { return knot_tol; }
par_box bs2_curve_box(bs2_curve c, double tol) { return bounds(c, tol); }
int bs2_curve_same(bs2_curve a, bs2_curve b, double tol) { return same_as(a, b, tol); }

namespace {
// Coordinate d is 0 for u and 1 for v. Judges by the control points alone, which is enough because
// a B-spline curve with positive weights stays within their hull. Null gives 0, and value and flag
// are written only when the result is 1.
int constant_coord(bs2_curve c, int d, double &value, int &flag) {
    if (c == nullptr)
        return 0;
    curve_rec const *r = c->rec;
    double v0 = r->cp[d], lo = v0, hi = v0;
    for (int i = 1; i < r->ncp; ++i) {
        double v = r->cp[(size_t)i * 2 + d];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    if (hi - lo > abs_tol())
        return 0;
    // The middle of the spread, so that no control point is off by more than half of it. For 3, 3,
    // 3 the value is 3 and the flag 1.
    if (!omitted(value))
        value = 0.5 * (lo + hi);
    if (!omitted(flag))
        flag = hi == lo ? 1 : 0;
    return 1;
}
}  // namespace

int bs2_curve_constant_u(bs2_curve c, double &value, int &flag) { return constant_coord(c, 0, value, flag); }
int bs2_curve_constant_v(bs2_curve c, double &value, int &flag) { return constant_coord(c, 1, value, flag); }

void bs2_curve_shift(double d, bs2_curve c) { shift_by(d, c); }
void bs2_curve_reparam(double a, double b, bs2_curve c) { reparam_to(a, b, c); }
void bs2_curve_reverse(bs2_curve c) { reverse_dir(c); }
void bs2_curve_trans(bs2_curve, transf const &) {
    // (u, v) are the surface's own parameters, which a transform keeps.
}
void bs2_curve_set_periodic(bs2_curve c) { set_form(c, form_periodic); }
void bs2_curve_set_closed(bs2_curve c) { set_form(c, form_closed); }
void bs2_curve_set_open(bs2_curve c) { set_form(c, form_open); }

// In the periodic case handled here the result is the part below t, and c keeps the part above.
// For a periodic curve over [0, 6], t = 0 returns null and leaves c alone, while t = 6 returns the
// whole curve and makes c null, so that only one handle refers to it.
bs2_curve bs2_curve_split(bs2_curve &c, double t, par_pos const &P, par_vec const &D) {
    if (c == nullptr)
        return nullptr;
    curve_rec *r = c->rec;
    if (r->form == form_periodic) {
        // A periodic curve in (u, v) keeps its period when split at an end: its ends may lie a
        // surface period apart, so it does not open there. At the high end all of it lies below.
        if (fabs(t - t_start(r)) <= knot_tol)
            return nullptr;
        if (fabs(t - t_end(r)) <= knot_tol) {
            bs2_curve whole = c;
            c = nullptr;
            return whole;
        }
    }
    return split(c, t, P, D);
}

bs2_curve bs2_curve_subset(bs2_curve c, interval const &I, double, double &achieved) {
    return subset_of(c, I, achieved);
}
bs2_curve bs2_curve_join(bs2_curve a, bs2_curve b) { return joined(a, b, true); }
bs2_curve bs2_curve_connect(bs2_curve a, bs2_curve b) {
    // The second after the first: a curve in (u, v) carries the parameters of the curve it
    // images, so meeting the other way round is no connection.
    if (a == nullptr || b == nullptr)
        return nullptr;
    // With a from (0, 0) to (1, 0) and b from (2, 0) to (0, 0), the gap is 1 and the answer null,
    // even though b ends where a starts.
    par_pos end = bs2_curve_position(t_end(a->rec), a);
    par_pos start = bs2_curve_position(t_start(b->rec), b);
    if ((end - start).len() > abs_tol())
        return nullptr;
    return joined(a, b, false);
}

interval bs2_curve_extend(bs2_curve &c, interval const &R, double limit) {
    if (c == nullptr)
        return interval();
    if (!omitted(R) && R.finite()) {
        double lo = R.start_pt(), hi = R.end_pt();
        // On [0, 10] with limit 0.5 each end may move by 5, so a request for [-8, 12] becomes [-5,
        // 12]. A limit of 0 or less puts no bound on it.
        if (limit > 0.0) {
            double a = t_start(c->rec), b = t_end(c->rec), most = limit * (b - a);
            if (lo < a - most)
                lo = a - most;
            if (hi > b + most)
                hi = b + most;
        }
        extend(c->rec, lo, hi);
    }
    return bs2_curve_range(c);
}

void bs2_curve_save(bs2_curve c) { save_to(c); }
bs2_curve bs2_curve_restore() { return restore_from<bs2_curve>(); }
void bs2_curve_debug(bs2_curve c, char const *leader, FILE *fp) { debug_to(c, leader, fp); }
