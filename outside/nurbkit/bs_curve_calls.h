/*
 * Turns calls on bs2_curve and bs3_curve handles into calls on the curve_rec inside them.
 * curve_kind<H> supplies the dimension, the value types and the conversions, so the templates in
 * curve_calls flatten points to doubles, run the operation on the record and turn the result back
 * into the caller's types. Evaluation, inversion, range and bounds raise NK_NULL_CURVE on a null
 * handle, while the other enquiries answer zero, empty or null. A handle owns its record: a call
 * that consumes a curve frees both, and one that makes a curve wraps a new record.
 */
#pragma once
// The curve calls that are the same in parameter space and in space, written once over the
// handle (nurbkit's own files only): the bs2_curve_ and bs3_curve_ calls forward here and keep
// only what is their own (the types they take, the rules that differ by dimension).

#include <string.h>

#include <vector>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_ops.h"
#include "outside/nurbkit/nk_services.h"

namespace nk {

// A new handle owning r (null for null).
template <class D>
D *wrap_as(curve_rec *r) {
    if (r == nullptr)
        return nullptr;
    // From here the handle owns r, so the caller must not free the record itself.
    D *c = new D;
    c->rec = r;
    return c;
}

// Frees the handle and gives back its record.
template <class D>
curve_rec *unwrap_from(D *c) {
    if (c == nullptr)
        return nullptr;
    curve_rec *r = c->rec;
    delete c;
    return r;
}

// What differs between the two handles: the dimension and the value types.
template <class H>
struct curve_kind;

// Parameter-space traits: two doubles per point, taken in the order u, v. The dimension is also
// the stride of cp, so it must match the record's own dim.
template <>
struct curve_kind<bs2_curve> {
    static constexpr int dim = 2;
    typedef par_pos point;
    typedef par_vec vec;
    static constexpr char const *family = "bs2_curve";
    static bs2_curve wrap(curve_rec *r) { return wrap2(r); }
    static point point_of(double const *x) { return par_pos(x[0], x[1]); }
    static vec vec_of(double const *x) { return par_vec(x[0], x[1]); }
    static void coords(par_pos const &p, double *x) {
        x[0] = p.u;
        x[1] = p.v;
    }
    static void coords(par_vec const &d, double *x) {
        x[0] = d.u;
        x[1] = d.v;
    }
    static par_box box_of(double const *lo, double const *hi) {
        return par_box(par_pos(lo[0], lo[1]), par_pos(hi[0], hi[1]));
    }
};

// Space traits: the same members with three doubles, so x, lo and hi must each have room for
// three.
template <>
struct curve_kind<bs3_curve> {
    static constexpr int dim = 3;
    typedef position point;
    typedef vector vec;
    static constexpr char const *family = "bs3_curve";
    static bs3_curve wrap(curve_rec *r) { return wrap3(r); }
    static point point_of(double const *x) { return position(x[0], x[1], x[2]); }
    static vec vec_of(double const *x) { return vector(x[0], x[1], x[2]); }
    static void coords(position const &p, double *x) {
        for (int i = 0; i < 3; ++i)
            x[i] = p.coordinate(i);
    }
    static void coords(vector const &d, double *x) {
        for (int i = 0; i < 3; ++i)
            x[i] = d.component(i);
    }
    static box box_of(double const *lo, double const *hi) {
        return box(position(lo[0], lo[1], lo[2]), position(hi[0], hi[1], hi[2]));
    }
};

namespace curve_calls {

// Points flattened to dim doubles each.
template <class H, class P>
std::vector<double> flat(int n, P const *pts) {
    int const dim = curve_kind<H>::dim;
    std::vector<double> v((size_t)n * dim);
    for (int i = 0; i < n; ++i)
        curve_kind<H>::coords(pts[i], v.data() + (size_t)i * dim);
    return v;
}

template <class H>
H copy(H c) {
    return c == nullptr ? nullptr : curve_kind<H>::wrap(copy_rec(c->rec));
}

// Takes the handle by reference so that the caller's variable is null afterwards; deleting it a
// second time then does nothing.
template <class H>
void del(H &c) {
    if (c != nullptr)
        free_rec(unwrap(c));
    c = nullptr;
}

// Control points as positions, the coordinates past dim 0.
template <class H>
void to_array(H c, int &degree, int &rational, int &form, int &num_pts, position *&ctrlpts, double *&weights,
              int &num_knots, double *&knots) {
    // Every output is set before the null test, so a null curve gives zero counts and null arrays.
    degree = rational = form = num_pts = num_knots = 0;
    ctrlpts = nullptr;
    weights = knots = nullptr;
    if (c == nullptr)
        return;
    int const dim = curve_kind<H>::dim;
    curve_rec const *r = c->rec;
    degree = r->degree;
    rational = r->w != nullptr;
    form = r->form;
    num_pts = r->ncp;
    num_knots = nknots(r);
    // The arrays are new copies owned by the caller and released with delete[]; weights stays null
    // for a polynomial curve.
    ctrlpts = new position[(size_t)r->ncp];
    for (int i = 0; i < r->ncp; ++i) {
        double const *x = r->cp + (size_t)i * dim;
        ctrlpts[i] = position(x[0], x[1], dim == 3 ? x[2] : 0.0);
    }
    if (r->w != nullptr) {
        weights = new double[(size_t)r->ncp];
        memcpy(weights, r->w, sizeof(double) * (size_t)r->ncp);
    }
    knots = new double[(size_t)num_knots];
    memcpy(knots, r->knots, sizeof(double) * (size_t)num_knots);
}

template <class H, class P>
H construct_from(int n, P const *ctrl, double const *params, int k) {
    if (n < 2 || ctrl == nullptr)
        return nullptr;
    // The number of points read from ctrl depends on k: for n = 3 it is 6 with k = 2 and 7
    // otherwise. The caller's array must hold that many, because they are copied before construct
    // checks k and params.
    int m = k == 2 ? 2 * n : 3 * n - 2;
    std::vector<double> P_ = flat<H>(m, ctrl);
    return curve_kind<H>::wrap(construct(curve_kind<H>::dim, n, P_.data(), params, k));
}

// ---- evaluation

template <class H>
void eval_to(double t, H c, typename curve_kind<H>::point &P, typename curve_kind<H>::vec &D1,
             typename curve_kind<H>::vec &D2) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    int const dim = curve_kind<H>::dim;
    // Asking for D2 alone still evaluates to level 2; the first derivative is computed and simply
    // not stored.
    bool want2 = !omitted(D2), want1 = !omitted(D1);
    // Three results of up to three doubles, packed dim apart: in parameter space the point is at
    // 0, D1 at 2 and D2 at 4.
    double out[9];
    eval(c->rec, t, 0, want2 ? 2 : want1 ? 1 : 0, out);
    if (!omitted(P))
        P = curve_kind<H>::point_of(out);
    if (want1)
        D1 = curve_kind<H>::vec_of(out + dim);
    if (want2)
        D2 = curve_kind<H>::vec_of(out + 2 * dim);
}

template <class H>
typename curve_kind<H>::point position_at(double t, H c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double out[3];
    eval(c->rec, t, 0, 0, out);
    return curve_kind<H>::point_of(out);
}

template <class H>
int evaluate(double t, H c, typename curve_kind<H>::point &P, typename curve_kind<H>::vec **derivs, int nd,
             int side) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    int const dim = curve_kind<H>::dim;
    // nd is held to 0..max_deriv because out below has room for the point and max_deriv
    // derivatives only.
    if (nd > max_deriv)
        nd = max_deriv;
    if (nd < 0)
        nd = 0;
    double out[3 * (max_deriv + 1)];
    int got = eval(c->rec, t, side, nd, out);
    if (!omitted(P))
        P = curve_kind<H>::point_of(out);
    // derivs[i] receives derivative i + 1, since the point itself fills the first dim doubles.
    // Null entries are skipped, and entries from got onwards are left as they were.
    if (derivs != nullptr)
        for (int i = 0; i < got; ++i)
            if (derivs[i] != nullptr)
                *derivs[i] = curve_kind<H>::vec_of(out + dim * (i + 1));
    return got;
}

template <class H>
double invert_at(typename curve_kind<H>::point const &P, H c, double const &guess) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double x[3];
    curve_kind<H>::coords(P, x);
    // The guess is read only when it was given; otherwise invert gets a false flag and a filler
    // 0.0.
    bool g = !omitted(guess);
    return invert(c->rec, x, g, g ? guess : 0.0);
}

// ---- enquiries

template <class H>
interval range(H c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    return interval(t_start(c->rec), t_end(c->rec));
}
template <class H>
int periodic(H c) {
    return c != nullptr && c->rec->form == form_periodic;
}
template <class H>
int closed(H c) {
    // A periodic curve counts as closed here, since the test is only that the form is not open.
    return c != nullptr && c->rec->form != form_open;
}
template <class H>
double period(H c) {
    // A curve that is merely closed has period 0, as has a null one.
    return periodic(c) ? t_end(c->rec) - t_start(c->rec) : 0.0;
}
template <class H>
int degree(H c) {
    return c == nullptr ? 0 : c->rec->degree;
}
template <class H>
int rational(H c) {
    return c != nullptr && c->rec->w != nullptr;
}
template <class H>
int span_count(H c) {
    return c == nullptr ? 0 : nspans(c->rec);
}
template <class H>
interval span_range(int i, H c) {
    double a = 0.0, b = 0.0;
    if (c == nullptr || !span(c->rec, i, a, b))
        return interval();
    return interval(a, b);
}
template <class H>
void knots(H c, int &num_knots, double *&out) {
    num_knots = 0;
    out = nullptr;
    if (c == nullptr)
        return;
    num_knots = nknots(c->rec);
    // The copy belongs to the caller, who releases it with delete[].
    out = new double[(size_t)num_knots];
    memcpy(out, c->rec->knots, sizeof(double) * (size_t)num_knots);
}

// The bounding box grown by tol (none when tol is not above 0).
template <class H>
auto bounds(H c, double tol) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    int const dim = curve_kind<H>::dim;
    double lo[3], hi[3];
    bound(c->rec, lo, hi);
    // Written as a negated test so that a NaN tolerance also becomes 0.
    if (!(tol > 0.0))
        tol = 0.0;
    for (int i = 0; i < dim; ++i) {
        lo[i] -= tol;
        hi[i] += tol;
    }
    return curve_kind<H>::box_of(lo, hi);
}

template <class H>
int same_as(H a, H b, double tol) {
    // Two null handles are the same curve; one null and one real are not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return same(a->rec, b->rec, tol);
}

// ---- editing

template <class H>
void shift_by(double d, H c) {
    if (c != nullptr)
        shift(c->rec, d);
}
template <class H>
void reparam_to(double a, double b, H c) {
    // An empty or backward range is ignored and the curve keeps its old one.
    if (c != nullptr && b > a)
        reparam(c->rec, a, b);
}
template <class H>
void reverse_dir(H c) {
    if (c != nullptr)
        reverse(c->rec);
}
template <class H>
void set_form(H c, int form) {
    if (c != nullptr)
        c->rec->form = form;
}

// Splits c at t: the piece below t is returned, c keeps the rest (null when all of it lies
// below t, which is then returned whole).
template <class H>
H split(H &c, double t, typename curve_kind<H>::point const &P, typename curve_kind<H>::vec const &D) {
    double p[3], d[3];
    bool hp = !omitted(P), hd = !omitted(D);
    if (hp)
        curve_kind<H>::coords(P, p);
    if (hd)
        curve_kind<H>::coords(D, d);
    curve_rec *r = c->rec;
    // split_at may replace r. An open curve on [0, 10] cut at 4 returns [0, 4] and leaves [4, 10]
    // in c; cut at 0 it returns null and c is unchanged.
    curve_rec *lo = split_at(r, t, hp ? p : nullptr, hd ? d : nullptr);
    // All of the curve lies below t, so the original handle changes hands and no new one is made.
    if (r == nullptr) {
        H whole = c;
        c = nullptr;
        return whole;
    }
    c->rec = r;
    return curve_kind<H>::wrap(lo);
}

template <class H>
H subset_of(H c, interval const &I, double &achieved) {
    if (c == nullptr || omitted(I) || !I.finite())
        return nullptr;
    // Written only once the checks have passed; after an early null the caller's value stands.
    if (!omitted(achieved))
        achieved = 0.0;
    return curve_kind<H>::wrap(subset(c->rec, I.start_pt(), I.end_pt()));
}

// a then b as one new curve (joined smoothly, or connected end to start); a and b are deleted
// when it is made.
template <class H>
H joined(H a, H b, bool smooth) {
    if (a == nullptr || b == nullptr)
        return nullptr;
    curve_rec *r = smooth ? join(a->rec, b->rec, abs_tol()) : connect(a->rec, b->rec);
    if (r == nullptr)
        return nullptr;
    // a and b are by-value copies of the handles, so the caller's own variables still hold the
    // deleted pointers and must not be used again. When null is returned, both curves still belong
    // to the caller.
    del(a);
    del(b);
    return curve_kind<H>::wrap(r);
}

template <class H>
void save_to(H c) {
    // A null curve is saved too, as a record of its own, so that restore_from reads back a null in
    // the same place.
    save(c == nullptr ? nullptr : c->rec, curve_kind<H>::dim);
}
template <class H>
H restore_from() {
    return curve_kind<H>::wrap(restore(curve_kind<H>::dim));
}
template <class H>
void debug_to(H c, char const *leader, FILE *fp) {
    debug(c == nullptr ? nullptr : c->rec, curve_kind<H>::family, leader, fp);
}

}  // namespace curve_calls
}  // namespace nk
