/*
 * Gives 3D curves their public calls. Points and vectors are flattened to three doubles each for
 * the shared record routines, and the records that come back are wrapped as handles. The
 * foot-point and point-test calls both invert first, then evaluate at the parameter found. Null
 * curves are met in two ways: the tangents, the lengths and the parameter estimate raise
 * NK_NULL_CURVE, while the point test and the knot edits return 0.
 */
#include "outside/nurbkit/bs3_curve.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "outside/nurbkit/bs_curve_calls.h"
#include "outside/nurbkit/nk_geom.h"

namespace nk {

bs3_curve wrap3(curve_rec *r) { return wrap_as<bs3_curve_def>(r); }
curve_rec *unwrap(bs3_curve c) { return unwrap_from(c); }

}  // namespace nk

using namespace nk;
using namespace nk::curve_calls;

namespace {

position pos_of(double const *x) { return curve_kind<bs3_curve>::point_of(x); }

}  // namespace

bs3_curve_evaluator::~bs3_curve_evaluator() = default;
// An infinite default, which can never pass as being below a finite tolerance.
double bs3_curve_evaluator::hermite_bound(double, double) const { return HUGE_VAL; }
size_t bs3_curve_evaluator::max_points() const { return 0; }

bs3_curve bs3_curve_copy(bs3_curve c) { return copy(c); }
void bs3_curve_delete(bs3_curve &c) { del(c); }

// The tolerances and the last argument have no effect. Only the point count and array are tested
// here; degree, weights and knots go on as given.
bs3_curve bs3_curve_from_ctrlpts(int degree, int rational, int closed, int periodic, int num_pts,
                                 position const *ctrlpts, double const *weights, double, int num_knots,
                                 double const *knots, double, int const &) {
    if (num_pts < 1 || ctrlpts == nullptr)
        return nullptr;
    std::vector<double> P = flat<bs3_curve>(num_pts, ctrlpts);
    return wrap3(from_ctrlpts(3, degree, rational, closed, periodic, num_pts, P.data(), weights, num_knots, knots));
}

void bs3_curve_to_array(bs3_curve c, int &degree, int &rational, int &form, int &num_pts,
                        position *&ctrlpts, double *&weights, int &num_knots, double *&knots) {
    to_array(c, degree, rational, form, num_pts, ctrlpts, weights, num_knots, knots);
}

bs3_curve bs3_curve_interp(int n, position const *pts, unit_vector const &start_dir,
                           unit_vector const &end_dir, double, double &achieved) {
    if (n < 2 || pts == nullptr)
        return nullptr;
    std::vector<double> P = flat<bs3_curve>(n, pts);
    double d0[3], d1[3];
    bool h0 = !omitted(start_dir) && start_dir.len_sq() > 0.0, h1 = !omitted(end_dir) && end_dir.len_sq() > 0.0;
    for (int d = 0; d < 3; ++d) {
        d0[d] = start_dir.component(d);
        d1[d] = end_dir.component(d);
    }
    curve_rec *r = interp(3, n, P.data(), h0 ? d0 : nullptr, h1 ? d1 : nullptr);
    if (!omitted(achieved))
        achieved = 0.0;  // through every point
    return wrap3(r);
}

bs3_curve bs3_curve_interp_knots(int n, position const *pts, double const *knots, vector const &d0,
                                 vector const &d1) {
    if (n < 2 || pts == nullptr)
        return nullptr;
    std::vector<double> P = flat<bs3_curve>(n, pts);
    // Both end vectors are passed on with their length, not only as directions as in
    // bs3_curve_interp. There is no test for omission, so the caller has to supply both.
    double a[3] = {d0.x(), d0.y(), d0.z()}, b[3] = {d1.x(), d1.y(), d1.z()};
    return wrap3(interp_knots(3, n, P.data(), knots, a, b));
}

bs3_curve bs3_curve_hermite_interp(int n, position const *pts, vector const *derivs, double const *params) {
    if (n < 2 || pts == nullptr || derivs == nullptr)
        return nullptr;
    // Derivatives go in with their full length, packed like the points: the y of entry 2 is at 2 *
    // 3 + 1 = 7.
    std::vector<double> P = flat<bs3_curve>(n, pts), D((size_t)n * 3);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d)
            D[(size_t)i * 3 + d] = derivs[i].component(d);
    return wrap3(hermite(3, n, P.data(), D.data(), params));
}

bs3_curve bs3_curve_construct(int n, position const *ctrl, double const *params, int k) {
    return construct_from<bs3_curve>(n, ctrl, params, k);
}

// Lifts a (u, v) curve into the plane z = 0 as a new record, leaving c untouched. Degree, knots,
// weights and form are carried over, so a parameter gives the same place on both curves: (0.5, 2)
// on c is (0.5, 2, 0) on the result.
bs3_curve bs3_curve_from_bs2(bs2_curve c) {
    if (c == nullptr)
        return nullptr;
    curve_rec const *s = c->rec;
    curve_rec *r = make_rec(3, s->degree, s->ncp, s->w != nullptr);
    // make_rec is given only sizes, so the form has to be copied separately.
    r->form = s->form;
    memcpy(r->knots, s->knots, sizeof(double) * (size_t)nknots(s));
    for (int i = 0; i < s->ncp; ++i) {
        r->cp[(size_t)i * 3] = s->cp[(size_t)i * 2];
        r->cp[(size_t)i * 3 + 1] = s->cp[(size_t)i * 2 + 1];
        r->cp[(size_t)i * 3 + 2] = 0.0;
    }
    if (s->w != nullptr)
        memcpy(r->w, s->w, sizeof(double) * (size_t)s->ncp);
    return wrap3(r);
}

// ---- evaluation

void bs3_curve_eval(double t, bs3_curve c, position &P, vector &D1, vector &D2) { eval_to(t, c, P, D1, D2); }

position bs3_curve_position(double t, bs3_curve c) { return position_at(t, c); }

int bs3_curve_evaluate(double t, bs3_curve c, position &P, vector **derivs, int nd, int side) {
    return evaluate(t, c, P, derivs, nd, side);
}

int bs3_curve_accurate_derivs(bs3_curve c) { return c == nullptr ? 0 : max_deriv; }

position bs3_curve_start(bs3_curve c) { return bs3_curve_position(bs3_curve_range(c).start_pt(), c); }
position bs3_curve_end(bs3_curve c) { return bs3_curve_position(bs3_curve_range(c).end_pt(), c); }

unit_vector bs3_curve_start_tangent(bs3_curve c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    // Position in the first three doubles, first derivative in the next three.
    double out[6];
    // Side 1 takes the derivative from within the range at its low end; the end tangent passes -1
    // for the same reason.
    eval(c->rec, t_start(c->rec), 1, 1, out);
    return unit_of(out[3], out[4], out[5]);
}

unit_vector bs3_curve_end_tangent(bs3_curve c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double out[6];
    eval(c->rec, t_end(c->rec), -1, 1, out);
    return unit_of(out[3], out[4], out[5]);
}

// ---- nearest points

double bs3_curve_invert(position const &P, double, bs3_curve c, double const &guess) {
    return invert_at(P, c, guess);
}

void bs3_curve_perp(position const &P, bs3_curve c, position &foot, unit_vector &tangent,
                    double const &guess, double &t) {
    // The guess is used up before t is written, so one variable may serve as both. The 0.0 is a
    // tolerance that the inversion ignores.
    double u = bs3_curve_invert(P, 0.0, c, guess);
    double out[6];
    eval(c->rec, u, 0, 1, out);
    if (!omitted(foot))
        foot = pos_of(out);
    if (!omitted(tangent))
        tangent = unit_of(out[3], out[4], out[5]);
    if (!omitted(t))
        t = u;
}

int bs3_curve_testpt(position const &P, double tol, bs3_curve c, double const &guess, double &t) {
    if (c == nullptr)
        return 0;
    double u = bs3_curve_invert(P, tol, c, guess);
    position F = bs3_curve_position(u, c);
    vector d = F - P;
    // Compares squares to spare a root: a distance of 3 against a tol of 5 is 9 <= 25. The negated
    // form also turns down a NaN distance, and t is left as it was on failure.
    if (!(d.len_sq() <= tol * tol))
        return 0;
    if (!omitted(t))
        t = u;
    return 1;
}

double bs3_curve_estimate_param(bs3_curve c, position const &P) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double x[3] = {P.x(), P.y(), P.z()};
    // There is no guess to offer, so false and 0.0 stand in for one.
    return invert(c->rec, x, false, 0.0);
}

// ---- enquiries

interval bs3_curve_range(bs3_curve c) { return range(c); }
int bs3_curve_periodic(bs3_curve c) { return periodic(c); }
int bs3_curve_closed(bs3_curve c) { return closed(c); }
double bs3_curve_period(bs3_curve c) { return period(c); }
int bs3_curve_degree(bs3_curve c) { return degree(c); }
int bs3_curve_rational(bs3_curve c) { return rational(c); }
int bs3_curve_nspans(bs3_curve c) { return span_count(c); }
interval bs3_curve_span_range(int i, bs3_curve c) { return span_range(i, c); }
void bs3_curve_knots(bs3_curve c, int &num_knots, double *&knots) { curve_calls::knots(c, num_knots, knots); }
double bs3_curve_knottol() { return knot_tol; }

double bs3_curve_param_length(bs3_curve c, double t0, double t1) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    return length(c->rec, t0, t1);
}

double bs3_curve_length_param(bs3_curve c, double t0, double len) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    return length_param(c->rec, t0, len);
}

box bs3_curve_box(bs3_curve c, double tol) { return bounds(c, tol); }

int bs3_curve_same(bs3_curve a, bs3_curve b, double tol) { return same_as(a, b, tol); }

// ---- editing

void bs3_curve_shift(double d, bs3_curve c) { shift_by(d, c); }
void bs3_curve_reparam(double a, double b, bs3_curve c) { reparam_to(a, b, c); }
void bs3_curve_reverse(bs3_curve c) { reverse_dir(c); }
void bs3_curve_trans(bs3_curve c, transf const &T) {
    // Omission is tested first, since identity() would read through the null reference.
    if (c == nullptr || omitted(T) || T.identity())
        return;
    transform_points(c->rec, T);
}
void bs3_curve_set_periodic(bs3_curve c) { set_form(c, form_periodic); }
void bs3_curve_set_closed(bs3_curve c) { set_form(c, form_closed); }
void bs3_curve_set_open(bs3_curve c) { set_form(c, form_open); }

// No periodic-end rule here: that one is for curves in (u, v), whose ends may lie a surface
// period apart.
bs3_curve bs3_curve_split(bs3_curve &c, double t, position const &P, vector const &D) {
    return c == nullptr ? nullptr : split(c, t, P, D);
}

bs3_curve bs3_curve_subset(bs3_curve c, interval const &I, double, double &achieved) {
    return subset_of(c, I, achieved);
}
bs3_curve bs3_curve_join(bs3_curve a, bs3_curve b) { return joined(a, b, true); }
// Unlike the (u, v) version, this makes no gap or order test of its own before handing over.
bs3_curve bs3_curve_connect(bs3_curve a, bs3_curve b) { return joined(a, b, false); }

interval bs3_curve_extend(bs3_curve &c, interval const &R, interval const &) {
    if (c == nullptr)
        return interval();
    // The second interval plays no part, and R is not limited as it can be for (u, v) curves.
    if (!omitted(R) && R.finite())
        extend(c->rec, R.start_pt(), R.end_pt());
    return bs3_curve_range(c);
}

int bs3_curve_add_knot(bs3_curve c, double t, int times) {
    if (c == nullptr)
        return 0;
    return insert_knot(c->rec, t, times);
}

int bs3_curve_remove_knot(bs3_curve c, double t, double tol) {
    if (c == nullptr)
        return 0;
    // Indices degree + 1 to ncp - 1 leave out the degree + 1 knots at each end: a cubic with 7
    // control points has 11 knots, of which those at 4, 5 and 6 are tried. The first match decides
    // the result, so remove_knot runs at most once per call, and its refusal is final even if an
    // equal knot follows.
    for (int k = c->rec->degree + 1; k < c->rec->ncp; ++k)
        if (fabs(c->rec->knots[k] - t) <= knot_tol)
            return remove_knot(c->rec, k, tol) ? 1 : 0;
    return 0;
}

void bs3_curve_save(bs3_curve c) { save_to(c); }
bs3_curve bs3_curve_restore() { return restore_from<bs3_curve>(); }
void bs3_curve_debug(bs3_curve c, char const *leader, FILE *fp) { debug_to(c, leader, fp); }
