#include "outside/nurbkit/bs2_curve.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_ops.h"
#include "outside/nurbkit/nk_services.h"

namespace nk {

bs2_curve wrap2(curve_rec *r) {
    if (r == nullptr)
        return nullptr;
    bs2_curve c = new bs2_curve_def;
    c->rec = r;
    return c;
}

curve_rec *unwrap(bs2_curve c) {
    if (c == nullptr)
        return nullptr;
    curve_rec *r = c->rec;
    delete c;
    return r;
}

}  // namespace nk

using namespace nk;

namespace {

std::vector<double> flat(int n, par_pos const *pts) {
    std::vector<double> v((size_t)n * 2);
    for (int i = 0; i < n; ++i) {
        v[(size_t)i * 2] = pts[i].u;
        v[(size_t)i * 2 + 1] = pts[i].v;
    }
    return v;
}

}  // namespace

bs2_curve bs2_curve_copy(bs2_curve c) { return c == nullptr ? nullptr : wrap2(copy_rec(c->rec)); }

void bs2_curve_delete(bs2_curve &c) {
    if (c != nullptr)
        free_rec(unwrap(c));
    c = nullptr;
}

bs2_curve bs2_curve_from_ctrlpts(int degree, int rational, int closed, int periodic, int num_pts,
                                 position const *ctrlpts, double const *weights, double, int num_knots,
                                 double const *knots, double) {
    if (num_pts < 1 || ctrlpts == nullptr)
        return nullptr;
    std::vector<double> P((size_t)num_pts * 2);
    for (int i = 0; i < num_pts; ++i) {
        P[(size_t)i * 2] = ctrlpts[i].x();
        P[(size_t)i * 2 + 1] = ctrlpts[i].y();
    }
    return wrap2(from_ctrlpts(2, degree, rational, closed, periodic, num_pts, P.data(), weights, num_knots, knots));
}

void bs2_curve_to_array(bs2_curve c, int &degree, int &rational, int &form, int &num_pts,
                        position *&ctrlpts, double *&weights, int &num_knots, double *&knots) {
    degree = rational = form = num_pts = num_knots = 0;
    ctrlpts = nullptr;
    weights = knots = nullptr;
    if (c == nullptr)
        return;
    curve_rec const *r = c->rec;
    degree = r->degree;
    rational = r->w != nullptr;
    form = r->form;
    num_pts = r->ncp;
    num_knots = nknots(r);
    ctrlpts = new position[(size_t)r->ncp];
    for (int i = 0; i < r->ncp; ++i)
        ctrlpts[i] = position(r->cp[(size_t)i * 2], r->cp[(size_t)i * 2 + 1], 0.0);
    if (r->w != nullptr) {
        weights = new double[(size_t)r->ncp];
        memcpy(weights, r->w, sizeof(double) * (size_t)r->ncp);
    }
    knots = new double[(size_t)num_knots];
    memcpy(knots, r->knots, sizeof(double) * (size_t)num_knots);
}

bs2_curve bs2_curve_make_line(par_pos const &p0, par_pos const &p1, double, double &achieved) {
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
    std::vector<double> P = flat(n, pts);
    double d0[2], d1[2];
    bool h0 = !omitted(start_dir), h1 = !omitted(end_dir);
    if (h0) {
        double L = start_dir.len();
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
    if (n < 2 || ctrl == nullptr)
        return nullptr;
    int m = k == 2 ? 2 * n : 3 * n - 2;
    std::vector<double> P = flat(m, ctrl);
    return wrap2(construct(2, n, P.data(), params, k));
}

void bs2_curve_eval(double t, bs2_curve c, par_pos &P, par_vec &D1, par_vec &D2) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    bool want2 = !omitted(D2), want1 = !omitted(D1);
    double out[6];
    eval(c->rec, t, 0, want2 ? 2 : want1 ? 1 : 0, out);
    if (!omitted(P))
        P = par_pos(out[0], out[1]);
    if (want1)
        D1 = par_vec(out[2], out[3]);
    if (want2)
        D2 = par_vec(out[4], out[5]);
}

par_pos bs2_curve_position(double t, bs2_curve c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double out[2];
    eval(c->rec, t, 0, 0, out);
    return par_pos(out[0], out[1]);
}

int bs2_curve_evaluate(double t, bs2_curve c, par_pos &P, par_vec **derivs, int nd, int side) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    if (nd > max_deriv)
        nd = max_deriv;
    if (nd < 0)
        nd = 0;
    double out[2 * (max_deriv + 1)];
    int got = eval(c->rec, t, side, nd, out);
    if (!omitted(P))
        P = par_pos(out[0], out[1]);
    if (derivs != nullptr)
        for (int i = 0; i < got; ++i)
            if (derivs[i] != nullptr)
                *derivs[i] = par_vec(out[2 * (i + 1)], out[2 * (i + 1) + 1]);
    return got;
}

double bs2_curve_invert(par_pos const &P, bs2_curve c, double const &guess) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double x[2] = {P.u, P.v};
    bool g = !omitted(guess);
    return invert(c->rec, x, g, g ? guess : 0.0);
}

interval bs2_curve_range(bs2_curve c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    return interval(t_start(c->rec), t_end(c->rec));
}
int bs2_curve_periodic(bs2_curve c) { return c != nullptr && c->rec->form == form_periodic; }
int bs2_curve_closed(bs2_curve c) { return c != nullptr && c->rec->form != form_open; }
double bs2_curve_period(bs2_curve c) { return bs2_curve_periodic(c) ? t_end(c->rec) - t_start(c->rec) : 0.0; }
int bs2_curve_degree(bs2_curve c) { return c == nullptr ? 0 : c->rec->degree; }
int bs2_curve_rational(bs2_curve c) { return c != nullptr && c->rec->w != nullptr; }
int bs2_curve_nspans(bs2_curve c) { return c == nullptr ? 0 : nspans(c->rec); }
interval bs2_curve_span_range(int i, bs2_curve c) {
    double a = 0.0, b = 0.0;
    if (c == nullptr || !span(c->rec, i, a, b))
        return interval();
    return interval(a, b);
}
void bs2_curve_knots(bs2_curve c, int &num_knots, double *&knots) {
    num_knots = 0;
    knots = nullptr;
    if (c == nullptr)
        return;
    num_knots = nknots(c->rec);
    knots = new double[(size_t)num_knots];
    memcpy(knots, c->rec->knots, sizeof(double) * (size_t)num_knots);
}
double bs2_curve_knottol() { return knot_tol; }

par_box bs2_curve_box(bs2_curve c, double tol) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    double lo[2], hi[2];
    bound(c->rec, lo, hi);
    if (!(tol > 0.0))
        tol = 0.0;
    return par_box(par_pos(lo[0] - tol, lo[1] - tol), par_pos(hi[0] + tol, hi[1] + tol));
}

int bs2_curve_same(bs2_curve a, bs2_curve b, double tol) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return same(a->rec, b->rec, tol);
}

namespace {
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
    if (!omitted(value))
        value = 0.5 * (lo + hi);
    if (!omitted(flag))
        flag = hi == lo ? 1 : 0;
    return 1;
}
}  // namespace

int bs2_curve_constant_u(bs2_curve c, double &value, int &flag) { return constant_coord(c, 0, value, flag); }
int bs2_curve_constant_v(bs2_curve c, double &value, int &flag) { return constant_coord(c, 1, value, flag); }

void bs2_curve_shift(double d, bs2_curve c) {
    if (c != nullptr)
        shift(c->rec, d);
}
void bs2_curve_reparam(double a, double b, bs2_curve c) {
    if (c != nullptr && b > a)
        reparam(c->rec, a, b);
}
void bs2_curve_reverse(bs2_curve c) {
    if (c != nullptr)
        reverse(c->rec);
}
void bs2_curve_trans(bs2_curve, transf const &) {
    // (u, v) are the surface's own parameters, which a transform keeps.
}
void bs2_curve_set_periodic(bs2_curve c) {
    if (c != nullptr)
        c->rec->form = form_periodic;
}
void bs2_curve_set_closed(bs2_curve c) {
    if (c != nullptr)
        c->rec->form = form_closed;
}
void bs2_curve_set_open(bs2_curve c) {
    if (c != nullptr)
        c->rec->form = form_open;
}

bs2_curve bs2_curve_split(bs2_curve &c, double t, par_pos const &P, par_vec const &D) {
    if (c == nullptr)
        return nullptr;
    double p[2], d[2];
    bool hp = !omitted(P), hd = !omitted(D);
    if (hp) {
        p[0] = P.u;
        p[1] = P.v;
    }
    if (hd) {
        d[0] = D.u;
        d[1] = D.v;
    }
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
    curve_rec *lo = split_at(r, t, hp ? p : nullptr, hd ? d : nullptr);
    if (r == nullptr) {
        bs2_curve whole = c;
        c = nullptr;
        return whole;
    }
    c->rec = r;
    return wrap2(lo);
}

bs2_curve bs2_curve_subset(bs2_curve c, interval const &I, double, double &achieved) {
    if (c == nullptr || omitted(I) || !I.finite())
        return nullptr;
    if (!omitted(achieved))
        achieved = 0.0;
    return wrap2(subset(c->rec, I.start_pt(), I.end_pt()));
}

bs2_curve bs2_curve_join(bs2_curve a, bs2_curve b) {
    if (a == nullptr || b == nullptr)
        return nullptr;
    curve_rec *r = join(a->rec, b->rec, abs_tol());
    if (r == nullptr)
        return nullptr;
    bs2_curve_delete(a);
    bs2_curve_delete(b);
    return wrap2(r);
}

bs2_curve bs2_curve_connect(bs2_curve a, bs2_curve b) {
    if (a == nullptr || b == nullptr)
        return nullptr;
    curve_rec *r = connect(a->rec, b->rec);
    if (r == nullptr)
        return nullptr;
    bs2_curve_delete(a);
    bs2_curve_delete(b);
    return wrap2(r);
}

interval bs2_curve_extend(bs2_curve &c, interval const &R, double limit) {
    if (c == nullptr)
        return interval();
    if (!omitted(R) && R.finite()) {
        double lo = R.start_pt(), hi = R.end_pt();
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

void bs2_curve_save(bs2_curve c) { save(c == nullptr ? nullptr : c->rec, 2); }
bs2_curve bs2_curve_restore() { return wrap2(restore(2)); }
void bs2_curve_debug(bs2_curve c, char const *leader, FILE *fp) {
    debug(c == nullptr ? nullptr : c->rec, "bs2_curve", leader, fp);
}
