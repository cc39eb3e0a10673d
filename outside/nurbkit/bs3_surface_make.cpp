// The makers of B-spline surfaces: Hermite and tensor interpolation, ruled, lofted, sum and
// revolved surfaces (exact), and fits to an evaluator (approximations, offsets).
#include <math.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_ops.h"
#include "outside/nurbkit/bs_surf_def.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

double const pi = 3.14159265358979323846;

struct rec_free {
    void operator()(curve_rec *c) const { free_rec(c); }
    void operator()(surf_rec *s) const { free_surf(s); }
};
using crec_ptr = std::unique_ptr<curve_rec, rec_free>;
using srec_ptr = std::unique_ptr<surf_rec, rec_free>;

// Hermite control index a of n nodes: its node and the factor of the node's derivative.
void hermite_index(int a, int n, double const *t, int &node, double &c) {
    node = a / 2;
    if (a == 0 || a == 2 * n - 1) {
        node = a == 0 ? 0 : n - 1;
        c = 0.0;
    } else if (a % 2 == 0) {
        c = -(t[node] - t[node - 1]) / 3.0;
    } else {
        c = (t[node + 1] - t[node]) / 3.0;
    }
}

// Knots of the C1 Hermite cubic through n nodes: ends four times, inner nodes twice.
void hermite_knots(int n, double const *t, double *K) {
    int k = 0;
    for (int q = 0; q < 4; ++q)
        K[k++] = t[0];
    for (int i = 1; i + 1 < n; ++i) {
        K[k++] = t[i];
        K[k++] = t[i];
    }
    for (int q = 0; q < 4; ++q)
        K[k++] = t[n - 1];
}

bool increasing(int n, double const *t) {
    if (t == nullptr)
        return false;
    for (int i = 0; i < n; ++i)
        if (!isfinite(t[i]))
            return false;
    for (int i = 0; i + 1 < n; ++i)
        if (!(t[i + 1] - t[i] > knot_tol))
            return false;
    return true;
}

// Two curves as homogeneous polynomial records of one degree and knot vector over a's range.
bool compatible(curve_rec const *a, curve_rec const *b, crec_ptr &x, crec_ptr &y) {
    auto hom = [](curve_rec const *c) {
        if (c->dim == 4)
            return copy_rec(c);  // already homogeneous
        curve_rec *h = make_rec(4, c->degree, c->ncp, false);
        h->form = c->form;
        memcpy(h->knots, c->knots, sizeof(double) * (size_t)nknots(c));
        for (int i = 0; i < c->ncp; ++i) {
            double w = weight(c, i);
            for (int d = 0; d < 3; ++d)
                h->cp[i * 4 + d] = c->cp[i * 3 + d] * w;
            h->cp[i * 4 + 3] = w;
        }
        return h;
    };
    curve_rec *p = hom(a), *q = hom(b);
    reparam(q, t_start(p), t_end(p));
    while (p->degree < q->degree) {
        curve_rec *e = elevate(p);
        free_rec(p);
        p = e;
    }
    while (q->degree < p->degree) {
        curve_rec *e = elevate(q);
        free_rec(q);
        q = e;
    }
    for (int pass = 0; pass < 2; ++pass) {
        curve_rec *&m = pass == 0 ? p : q;
        curve_rec *o = pass == 0 ? q : p;
        for (int i = o->degree + 1; i < o->ncp;) {
            double t = o->knots[i];
            int k = 1;
            while (i + k < o->ncp && o->knots[i + k] == t)
                ++k;
            insert_knot(m, t, k);
            i += k;
        }
    }
    x.reset(p);
    y.reset(q);
    if (p->ncp != q->ncp)
        return false;
    memcpy(q->knots, p->knots, sizeof(double) * (size_t)nknots(p));
    return true;
}

// A surface from homogeneous rows: rows[r] is a compatible homogeneous curve (4 per point),
// the v direction given by its degree and knots.
surf_rec *from_rows(std::vector<curve_rec *> const &rows, int pv, double const *kv) {
    curve_rec const *c0 = rows[0];
    int nu = c0->ncp, nv = (int)rows.size();
    bool rational = false;
    for (curve_rec const *c : rows)
        for (int i = 0; i < nu; ++i)
            if (c->cp[i * 4 + 3] != c0->cp[3])
                rational = true;
    srec_ptr s(make_surf(c0->degree, pv, nu, nv, rational));
    memcpy(s->ku, c0->knots, sizeof(double) * (size_t)nknots(c0));
    memcpy(s->kv, kv, sizeof(double) * (size_t)(nv + pv + 1));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double const *H = rows[(size_t)j]->cp + (size_t)i * 4;
            if (!(H[3] > 0.0))
                return nullptr;
            for (int d = 0; d < 3; ++d)
                s->cp[(size_t)(i * nv + j) * 3 + d] = H[d] / H[3];
            if (rational)
                s->w[i * nv + j] = H[3];
        }
    s->form_u = c0->form == form_periodic ? form_periodic : c0->form;
    if (validate_surf(s.get()) != nullptr)
        return nullptr;
    tidy_surf_weights(s.get());
    return s.release();
}

// Each control point of the Hermite surface is the node's point plus its derivatives scaled by
// the span steps. Apart from its caller, which owns the record: a loop in a function with
// something to free on a fault is compiled with every instruction that may fault ending a block.
__attribute__((noinline)) void hermite_points(int nu, int nv, position const *P, vector const *Pu,
                                              vector const *Pv, vector const *Puv, double const *u_values,
                                              double const *v_values, double *cp) {
    int const mu = 2 * nu, mv = 2 * nv;
    for (int a = 0; a < mu; ++a) {
        int i;
        double cu;
        hermite_index(a, nu, u_values, i, cu);
        for (int b = 0; b < mv; ++b) {
            int j;
            double cv;
            hermite_index(b, nv, v_values, j, cv);
            int n = i * nv + j;
            vector Q = vector(P[n].x(), P[n].y(), P[n].z()) + Pu[n] * cu + Pv[n] * cv + Puv[n] * (cu * cv);
            for (int d = 0; d < 3; ++d)
                cp[(size_t)(a * mv + b) * 3 + d] = Q.component(d);
        }
    }
}

}  // namespace

bs3_surface bs3_surface_hermite_intp(int nu, int nv, position const *P, vector const *Pu, vector const *Pv,
                                     vector const *Puv, double const *u_values, double const *v_values) {
    if (nu < 2 || nv < 2 || P == nullptr || Pu == nullptr || Pv == nullptr || Puv == nullptr ||
        !increasing(nu, u_values) || !increasing(nv, v_values))
        return nullptr;
    int mu = 2 * nu, mv = 2 * nv;
    srec_ptr s(make_surf(3, 3, mu, mv, false));
    hermite_knots(nu, u_values, s->ku);
    hermite_knots(nv, v_values, s->kv);
    hermite_points(nu, nv, P, Pu, Pv, Puv, u_values, v_values, s->cp);
    if (validate_surf(s.get()) != nullptr)
        return nullptr;
    return wrap_s(s.release());
}

bs3_surface bs3_surface_hermite(position const P[4], vector const Ps[4], vector const Pt[4], vector const Pst[4]) {
    if (P == nullptr || Ps == nullptr || Pt == nullptr || Pst == nullptr)
        return nullptr;
    // Corners 00, 10, 01, 11 to nodes (i, j) at i * 2 + j.
    int const node_of[4] = {0, 2, 1, 3};
    position Q[4];
    vector Qs[4], Qt[4], Qst[4];
    for (int k = 0; k < 4; ++k) {
        Q[node_of[k]] = P[k];
        Qs[node_of[k]] = Ps[k];
        Qt[node_of[k]] = Pt[k];
        Qst[node_of[k]] = Pst[k];
    }
    double t[2] = {0.0, 1.0};
    return bs3_surface_hermite_intp(2, 2, Q, Qs, Qt, Qst, t, t);
}

bs3_surface bs3_surface_interp_knots(int nu, int nv, position const *pts, double const *knots_u,
                                     double const *knots_v, vector const *du, vector const *dv,
                                     vector const *twists) {
    if (nu < 2 || nv < 2 || pts == nullptr || knots_u == nullptr || knots_v == nullptr || du == nullptr ||
        dv == nullptr || twists == nullptr)
        return nullptr;
    auto flat = [](vector const &x, double *o) {
        o[0] = x.x();
        o[1] = x.y();
        o[2] = x.z();
    };
    int mu = nu + 2, mv = nv + 2;
    // Rows: for each v node the u interpolant of its points; then the u interpolants of the
    // v derivatives at both v ends (their end derivatives the twists); then every column.
    std::vector<double> R((size_t)mu * nv * 3), E0((size_t)mu * 3), E1((size_t)mu * 3);
    std::vector<double> row((size_t)nu * 3);
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i)
            for (int d = 0; d < 3; ++d)
                row[(size_t)i * 3 + d] = pts[j * nu + i].coordinate(d);
        double a[3], b[3];
        flat(du[j], a);
        flat(du[nv + j], b);
        crec_ptr c(interp_knots(3, nu, row.data(), knots_u, a, b));
        if (!c)
            return nullptr;
        for (int i = 0; i < mu; ++i)
            for (int d = 0; d < 3; ++d)
                R[((size_t)i * nv + j) * 3 + d] = c->cp[i * 3 + d];
    }
    for (int end = 0; end < 2; ++end) {
        for (int i = 0; i < nu; ++i)
            flat(dv[end * nu + i], &row[(size_t)i * 3]);
        double a[3], b[3];
        flat(twists[end * 2], a);
        flat(twists[end * 2 + 1], b);
        crec_ptr c(interp_knots(3, nu, row.data(), knots_u, a, b));
        if (!c)
            return nullptr;
        memcpy((end == 0 ? E0 : E1).data(), c->cp, sizeof(double) * (size_t)mu * 3);
    }
    srec_ptr s(make_surf(3, 3, mu, mv, false));
    std::vector<double> col((size_t)nv * 3);
    for (int a = 0; a < mu; ++a) {
        memcpy(col.data(), &R[(size_t)a * nv * 3], sizeof(double) * (size_t)nv * 3);
        crec_ptr c(interp_knots(3, nv, col.data(), knots_v, &E0[(size_t)a * 3], &E1[(size_t)a * 3]));
        if (!c)
            return nullptr;
        if (a == 0) {
            memcpy(s->kv, c->knots, sizeof(double) * (size_t)(mv + 4));
        }
        memcpy(s->cp + (size_t)a * mv * 3, c->cp, sizeof(double) * (size_t)mv * 3);
    }
    s->ku[0] = knots_u[0];
    memcpy(s->ku + 1, knots_u, sizeof(double) * (size_t)(nu + 4));
    s->ku[nu + 5] = knots_u[nu + 3];
    if (validate_surf(s.get()) != nullptr)
        return nullptr;
    return wrap_s(s.release());
}

bs3_surface bs3_surface_ruled(bs3_curve c0, bs3_curve c1) {
    if (c0 == nullptr || c1 == nullptr)
        return nullptr;
    crec_ptr a, b;
    if (!compatible(c0->rec, c1->rec, a, b))
        return nullptr;
    double kv[4] = {0.0, 0.0, 1.0, 1.0};
    std::vector<curve_rec *> rows = {a.get(), b.get()};
    surf_rec *s = from_rows(rows, 1, kv);
    if (s != nullptr && c0->rec->form != form_periodic)
        s->form_u = form_open;
    return wrap_s(s);
}

namespace {
bs3_surface fit(bs3_surface_evaluator const &source, par_pos lo, par_pos hi, double tol, double *achieved);

// The cubic Hermite strip in v between u curves with v derivative curves, point by point;
// the other curves are taken over c0's range.
class loft_source : public bs3_surface_evaluator {
    curve_rec const *c_[4];  // c0, c1, d0, d1
    double v0_, v1_;

    // Curve k at c0's parameter t: point and u derivative.
    void curve_at(int k, double t, vector &X, vector &Xu) const {
        curve_rec const *c = c_[k], *a = c_[0];
        double f = (t_end(c) - t_start(c)) / (t_end(a) - t_start(a));
        double out[6];
        nk::eval(c, t_start(c) + (t - t_start(a)) * f, 0, 1, out);
        X = vector(out[0], out[1], out[2]);
        Xu = vector(out[3], out[4], out[5]) * f;
    }

public:
    loft_source(curve_rec const *c0, curve_rec const *c1, curve_rec const *d0, curve_rec const *d1, double v0,
                double v1)
        : c_{c0, c1, d0, d1}, v0_(v0), v1_(v1) {}
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        double h = v1_ - v0_, s = (uv.v - v0_) / h, s2 = s * s, s3 = s2 * s;
        // Hermite basis and its derivative in v.
        double H[4] = {2 * s3 - 3 * s2 + 1, -2 * s3 + 3 * s2, (s3 - 2 * s2 + s) * h, (s3 - s2) * h};
        double D[4] = {(6 * s2 - 6 * s) / h, (-6 * s2 + 6 * s) / h, 3 * s2 - 4 * s + 1, 3 * s2 - 2 * s};
        vector X(0, 0, 0), Xu(0, 0, 0), Xv(0, 0, 0), Xuv(0, 0, 0);
        for (int k = 0; k < 4; ++k) {
            vector A, Au;
            curve_at(k, uv.u, A, Au);
            X += A * H[k];
            Xu += Au * H[k];
            Xv += A * D[k];
            Xuv += Au * D[k];
        }
        P = position(X.x(), X.y(), X.z());
        Pu = Xu;
        Pv = Xv;
        if (Puv != nullptr)
            *Puv = Xuv;
    }
    par_box param_range(box const &) const override { return par_box(); }
};

bs3_surface loft_fit(bs3_curve c0, bs3_curve c1, bs3_curve d0, bs3_curve d1, double v0, double v1) {
    loft_source src(c0->rec, c1->rec, d0->rec, d1->rec, v0, v1);
    curve_rec const *a = c0->rec;
    return fit(src, par_pos(t_start(a), v0), par_pos(t_end(a), v1), 0.0, nullptr);
}
}  // namespace

bs3_surface bs3_surface_loft_u_curves(bs3_curve c0, bs3_curve c1, bs3_curve d0, bs3_curve d1, double v0, double v1) {
    if (c0 == nullptr || c1 == nullptr || d0 == nullptr || d1 == nullptr || !(v1 - v0 > knot_tol))
        return nullptr;
    // Cubic in v: rows c0, c0 + h/3 d0, c1 - h/3 d1, c1 on one knot vector. Rational u curves
    // would need the weights' own v derivatives: those strips are fitted to the same Hermite
    // form instead (within resabs, the error kept as the surface's fit tolerance).
    if (c0->rec->w != nullptr || c1->rec->w != nullptr || d0->rec->w != nullptr || d1->rec->w != nullptr)
        return loft_fit(c0, c1, d0, d1, v0, v1);
    crec_ptr a, b, da, db, t1, t2;
    if (!compatible(c0->rec, c1->rec, a, b) || !compatible(a.get(), d0->rec, t1, da) ||
        !compatible(t1.get(), d1->rec, t2, db))
        return nullptr;
    // t2 now carries every knot: bring the others to it.
    crec_ptr x, y;
    auto bring = [&](crec_ptr &c) {
        crec_ptr p, q;
        if (!compatible(t2.get(), c.get(), p, q))
            return false;
        c.reset(q.release());
        return true;
    };
    if (!bring(a) || !bring(b) || !bring(da))
        return nullptr;
    double h = v1 - v0;
    int n = t2->ncp;
    crec_ptr r1(copy_rec(a.get())), r2(copy_rec(b.get()));
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) {
            r1->cp[i * 4 + d] = a->cp[i * 4 + d] + da->cp[i * 4 + d] * h / 3.0;
            r2->cp[i * 4 + d] = b->cp[i * 4 + d] - db->cp[i * 4 + d] * h / 3.0;
        }
    double kv[8] = {v0, v0, v0, v0, v1, v1, v1, v1};
    std::vector<curve_rec *> rows = {a.get(), r1.get(), r2.get(), b.get()};
    return wrap_s(from_rows(rows, 3, kv));
}

bs3_surface bs3_surface_sum_curves(bs3_curve a, bs3_curve b, double, double &err) {
    if (a == nullptr || b == nullptr)
        return nullptr;
    curve_rec const *A = a->rec, *B = b->rec;
    bool rational = A->w != nullptr || B->w != nullptr;
    srec_ptr s(make_surf(A->degree, B->degree, A->ncp, B->ncp, rational));
    memcpy(s->ku, A->knots, sizeof(double) * (size_t)nknots(A));
    memcpy(s->kv, B->knots, sizeof(double) * (size_t)nknots(B));
    // Weights multiply and the points add: the product of the two rational forms.
    for (int i = 0; i < A->ncp; ++i)
        for (int j = 0; j < B->ncp; ++j) {
            for (int d = 0; d < 3; ++d)
                s->cp[(size_t)(i * B->ncp + j) * 3 + d] = A->cp[i * 3 + d] + B->cp[j * 3 + d] - B->cp[d];
            if (rational)
                s->w[i * B->ncp + j] = weight(A, i) * weight(B, j);
        }
    s->form_u = A->form;
    s->form_v = B->form;
    if (!omitted(err))
        err = 0.0;
    return wrap_s(s.release());
}

bs3_surface bs3_surface_revolve_curve(bs3_curve profile, position const &root, unit_vector const &dir, double v0,
                                      double v1, double, double &err) {
    if (profile == nullptr || !(v1 > v0) || v1 - v0 > 2.0 * pi + 1e-9)
        return nullptr;
    curve_rec const *C = profile->rec;
    vector ax(dir.x(), dir.y(), dir.z());
    if (!(ax.len() > 0.0))
        return nullptr;
    ax = ax / ax.len();
    // Arcs of at most a quarter turn, as the ellipse maker cuts them.
    int m = (int)ceil((v1 - v0) / (0.5 * pi) - 1e-9);
    m = m < 1 ? 1 : m;
    double delta = (v1 - v0) / m, wm = cos(0.5 * delta);
    int nv = 2 * m + 1;
    srec_ptr s(make_surf(C->degree, 2, C->ncp, nv, true));
    memcpy(s->ku, C->knots, sizeof(double) * (size_t)nknots(C));
    int k = 0;
    for (int q = 0; q < 3; ++q)
        s->kv[k++] = v0;
    for (int q = 1; q < m; ++q) {
        s->kv[k++] = v0 + q * delta;
        s->kv[k++] = v0 + q * delta;
    }
    for (int q = 0; q < 3; ++q)
        s->kv[k++] = v1;
    vector o(root.x(), root.y(), root.z());
    for (int i = 0; i < C->ncp; ++i) {
        vector X(C->cp[i * 3], C->cp[i * 3 + 1], C->cp[i * 3 + 2]);
        vector q = X - o;
        vector c = o + ax * (q % ax);
        vector x = X - c;
        vector y = ax * x;
        for (int j = 0; j < nv; ++j) {
            double a = v0 + 0.5 * delta * j;
            double f = j % 2 == 1 ? 1.0 / wm : 1.0;
            vector P = c + (x * cos(a) + y * sin(a)) * f;
            for (int d = 0; d < 3; ++d)
                s->cp[(size_t)(i * nv + j) * 3 + d] = P.component(d);
            s->w[i * nv + j] = weight(C, i) * (j % 2 == 1 ? wm : 1.0);
        }
    }
    s->form_u = C->form;
    if (v1 - v0 >= 2.0 * pi - 1e-9) {
        for (int i = 0; i < C->ncp; ++i)
            for (int d = 0; d < 3; ++d)
                s->cp[(size_t)(i * nv + nv - 1) * 3 + d] = s->cp[(size_t)(i * nv) * 3 + d];
        s->form_v = form_periodic;
    }
    tidy_surf_weights(s.get());
    if (!omitted(err))
        err = 0.0;
    return wrap_s(s.release());
}

// ---- fits

namespace {

struct node {
    position P;
    vector Pu, Pv, Puv;
};

// Beyond this a coordinate's square, or the difference of two, could leave the doubles.
constexpr double too_far = 1e150;

bool measurable(double x) { return std::isfinite(x) && fabs(x) <= too_far; }

// Largest distance between the source and the fit at 4 x 4 inner points of every cell; infinite
// when a point is not finite or too far out to be measured.
double fit_error(bs3_surface_evaluator const &src, surf_rec const *s, std::vector<double> const &us,
                 std::vector<double> const &vs) {
    double worst = 0.0;
    for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j)
            for (int a = 1; a <= 4; ++a)
                for (int b = 1; b <= 4; ++b) {
                    double u = us[i] + (us[i + 1] - us[i]) * a / 5.0;
                    double v = vs[j] + (vs[j + 1] - vs[j]) * b / 5.0;
                    position P;
                    vector Pu, Pv;
                    src.eval(par_pos(u, v), P, Pu, Pv, nullptr);
                    double out[3];
                    eval_surf(s, u, v, 0, 0, 0, out);
                    for (int d = 0; d < 3; ++d)
                        if (!measurable(out[d]) || !measurable(P.coordinate(d)))
                            return std::numeric_limits<double>::infinity();
                    double e = (P - position(out[0], out[1], out[2])).len();
                    worst = e > worst ? e : worst;
                }
    return worst;
}

}  // namespace

namespace {

// The source's max_nodes, when it has one, bounds every grid before it is evaluated: a finer
// grid than it allows is not tried, and the last fit is given back with the error it has.
bs3_surface fit(bs3_surface_evaluator const &source, par_pos lo, par_pos hi, double tol, double *achieved) {
    size_t const max_nodes = source.max_nodes();
    if (!(hi.u - lo.u > knot_tol) || !(hi.v - lo.v > knot_tol))
        return nullptr;
    double want = tol > 0.0 ? tol : abs_tol();
    // Fit on a grid refined in both directions until the measured error, with a margin for
    // the points between the samples, is within the tolerance.
    int nu = 3, nv = 3;
    for (int pass = 0; pass < 12; ++pass) {
        std::vector<double> us((size_t)nu), vs((size_t)nv);
        for (int i = 0; i < nu; ++i)
            us[(size_t)i] = i == nu - 1 ? hi.u : lo.u + (hi.u - lo.u) * i / (nu - 1);
        for (int j = 0; j < nv; ++j)
            vs[(size_t)j] = j == nv - 1 ? hi.v : lo.v + (hi.v - lo.v) * j / (nv - 1);
        std::vector<position> P((size_t)nu * nv);
        std::vector<vector> Pu(P.size()), Pv(P.size()), Puv(P.size());
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                size_t n = (size_t)(i * nv + j);
                source.eval(par_pos(us[(size_t)i], vs[(size_t)j]), P[n], Pu[n], Pv[n], &Puv[n]);
            }
        bs3_surface s =
            bs3_surface_hermite_intp(nu, nv, P.data(), Pu.data(), Pv.data(), Puv.data(), us.data(), vs.data());
        if (s == nullptr)
            return nullptr;
        double e = fit_error(source, s->rec, us, vs) * 1.5;
        // A measure beyond the doubles (a source too large to fit) or NaN: no fit.
        if (!std::isfinite(e)) {
            bs3_surface_delete(s);
            return nullptr;
        }
        if (e <= want || pass == 11 || (size_t)nu * nv > 40000) {
            s->rec->fitol = e;
            if (achieved != nullptr)
                *achieved = e;
            return s;
        }
        // Hermite bicubics converge as h^4: aim at the tolerance with a little room.
        // Bounded before it becomes an integer: an error far beyond the tolerance grows most.
        double const ratio = e / 1e300 < want ? e / want : 1e300;
        double const f = pow(ratio, 0.25) * 1.2;
        int grow = f >= 4.0 ? 4 : f <= 2.0 ? 2 : (int)ceil(f);
        if (max_nodes != 0) {
            while (grow >= 2 && (size_t)((nu - 1) * grow + 1) * (size_t)((nv - 1) * grow + 1) > max_nodes)
                --grow;
            if (grow < 2) {
                s->rec->fitol = e;
                if (achieved != nullptr)
                    *achieved = e;
                return s;
            }
        }
        bs3_surface_delete(s);
        nu = (nu - 1) * grow + 1;
        nv = (nv - 1) * grow + 1;
    }
    return nullptr;
}

}  // namespace

bs3_surface bs3_surface_make_sur(bs3_surface_evaluator const &source, box const &region, double tol,
                                 double &achieved) {
    par_box pb = source.param_range(region);
    return fit(source, pb.low(), pb.high(), tol, omitted(achieved) ? nullptr : &achieved);
}

namespace {

// The offset S + d n of a B-spline surface, n the unit of Su x Sv.
class offset_source : public bs3_surface_evaluator {
    surf_rec const *s_;
    double d_;

    // The offset point and first derivatives (Weingarten: n' from the derivative of Su x Sv).
    void first(double u, double v, vector &O, vector &Ou, vector &Ov) const {
        double out[18];
        eval_surf(s_, u, v, 0, 0, 2, out);
        vector P(out[0], out[1], out[2]), Su(out[3], out[4], out[5]), Sv(out[6], out[7], out[8]);
        vector Suu(out[9], out[10], out[11]), Suv(out[12], out[13], out[14]), Svv(out[15], out[16], out[17]);
        vector m = Su * Sv;
        double L = m.len();
        if (!(L > 1e-10 * (Su % Su + Sv % Sv))) {
            // A side collapsed to a point (a pole): the normal is the limit from inside.
            double u0 = u_start(s_), u1 = u_end(s_), v0 = v_start(s_), v1 = v_end(s_);
            double uu = u + (2.0 * u < u0 + u1 ? 1e-6 : -1e-6) * (u1 - u0);
            double vv = v + (2.0 * v < v0 + v1 ? 1e-6 : -1e-6) * (v1 - v0);
            double near[9];
            eval_surf(s_, uu, vv, 0, 0, 1, near);
            vector m2 = vector(near[3], near[4], near[5]) * vector(near[6], near[7], near[8]);
            double L2 = m2.len();
            O = L2 > 0.0 ? P + m2 * (d_ / L2) : P;
            Ou = Su;
            Ov = Sv;
            return;
        }
        vector n = m / L;
        vector mu = Suu * Sv + Su * Suv, mv = Suv * Sv + Su * Svv;
        vector nu = (mu - n * (n % mu)) / L, nv = (mv - n * (n % mv)) / L;
        O = P + n * d_;
        Ou = Su + nu * d_;
        Ov = Sv + nv * d_;
    }

public:
    offset_source(surf_rec const *s, double d) : s_(s), d_(d) {}
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        vector O;
        first(uv.u, uv.v, O, Pu, Pv);
        P = position(O.x(), O.y(), O.z());
        if (Puv != nullptr) {
            // The twist by a central difference of the analytic Ou in v.
            double h = 1e-5 * (v_end(s_) - v_start(s_));
            vector a, b, au, av, bu, bv;
            first(uv.u, uv.v + h, a, au, av);
            first(uv.u, uv.v - h, b, bu, bv);
            *Puv = (au - bu) / (2.0 * h);
        }
    }
    par_box param_range(box const &) const override { return par_box(); }
};

}  // namespace

bs3_surface bs3_surface_offset(bs3_surface s, double d, double tol) {
    if (s == nullptr)
        return nullptr;
    if (d == 0.0)
        return bs3_surface_copy(s);
    offset_source src(s->rec, d);
    surf_rec const *q = s->rec;
    bs3_surface r = fit(src, par_pos(u_start(q), v_start(q)), par_pos(u_end(q), v_end(q)), tol, nullptr);
    if (r != nullptr) {
        r->rec->form_u = s->rec->form_u == form_periodic ? form_closed : s->rec->form_u;
        r->rec->form_v = s->rec->form_v == form_periodic ? form_closed : s->rec->form_v;
    }
    return r;
}

namespace {

// A pipe about a spine B-spline with its zero-u direction towards a guide B-spline (and, between
// boundaries, u the fraction of the turn towards the second). Derivatives by central
// differences of the closed form.
class pipe_source : public bs3_surface_evaluator {
    double r_;
    bs3_curve spine_, guide_, other_;

    // The unit direction from the spine at v to the nearest point of curve c, normal to T.
    static vector towards(curve_rec const *spine, curve_rec const *c, double v, vector const &C, vector const &T) {
        double g0 = t_start(c), g1 = t_end(c);
        double s0 = t_start(spine), s1 = t_end(spine);
        double guess = g0 + (g1 - g0) * (v - s0) / (s1 - s0);
        double P[3] = {C.x(), C.y(), C.z()};
        double t = invert(c, P, true, guess);
        double g[3];
        nk::eval(c, t, 0, 0, g);
        vector d = vector(g[0], g[1], g[2]) - C;
        d = d - T * (d % T);
        return d.len() > 0.0 ? d / d.len() : vector(0, 0, 0);
    }

    // The frame at v: the spine point, the directions of u = 0 and a quarter turn, and the
    // turn from guide to other. It depends on v alone, and a fit asks it at few values of v for
    // many of u: each is worked out once (every point of it inverts on the guides).
    struct frame {
        vector C, e1, e2;
        double turn = 1.0;
    };
    mutable std::unordered_map<double, frame> frames_;

    frame const &frame_at(double v) const {
        auto found = frames_.find(v);
        if (found != frames_.end())
            return found->second;
        double c[6];
        nk::eval(spine_->rec, v, 0, 1, c);
        frame f;
        f.C = vector(c[0], c[1], c[2]);
        vector T(c[3], c[4], c[5]);
        double L = T.len();
        if (L > 0.0)
            T = T / L;
        f.e1 = towards(spine_->rec, guide_->rec, v, f.C, T);
        f.e2 = T * f.e1;
        if (other_ != nullptr) {
            vector g = towards(spine_->rec, other_->rec, v, f.C, T);
            f.turn = atan2(g % f.e2, g % f.e1);
        }
        return frames_.emplace(v, f).first->second;
    }

    // The point at angle u (other_ given: at the fraction u of the turn from guide to other).
    vector at(double u, double v) const {
        frame const &f = frame_at(v);
        double const a = other_ != nullptr ? u * f.turn : u;
        return f.C + (f.e1 * cos(a) + f.e2 * sin(a)) * r_;
    }

public:
    pipe_source(double r, bs3_curve spine, bs3_curve guide, bs3_curve other = nullptr)
        : r_(r), spine_(spine), guide_(guide), other_(other) {}
    // The finest grid a refit may evaluate: each point inverts on the guides, whose work grows
    // with their control points, so large curves get a coarser grid (and the fit reports the
    // error it reached) rather than a refit without end.
    size_t max_nodes() const override {
        size_t const work = (size_t)spine_->rec->ncp + (size_t)guide_->rec->ncp +
                            (other_ != nullptr ? (size_t)other_->rec->ncp : 0);
        size_t const budget = (size_t)1 << 21, most = 40000;
        size_t const n = budget / (work > 0 ? work : 1);
        return n < 9 ? 9 : n > most ? most : n;
    }
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        double hu = 1e-5, hv = 1e-5 * (t_end(spine_->rec) - t_start(spine_->rec));
        vector X = at(uv.u, uv.v);
        P = position(X.x(), X.y(), X.z());
        Pu = (at(uv.u + hu, uv.v) - at(uv.u - hu, uv.v)) / (2.0 * hu);
        Pv = (at(uv.u, uv.v + hv) - at(uv.u, uv.v - hv)) / (2.0 * hv);
        if (Puv != nullptr)
            *Puv = ((at(uv.u + hu, uv.v + hv) - at(uv.u + hu, uv.v - hv)) -
                    (at(uv.u - hu, uv.v + hv) - at(uv.u - hu, uv.v - hv))) /
                   (4.0 * hu * hv);
    }
    par_box param_range(box const &) const override { return par_box(); }
};

}  // namespace

bs3_surface bs3_surface_make_pipe(double r, bs3_curve spine, bs3_curve guide, interval const &u_range, double tol,
                                  double &err) {
    // u is the angle about the spine: more than a full turn would lay the pipe over itself.
    if (spine == nullptr || guide == nullptr || !(r > 0.0) || omitted(u_range) || !u_range.finite() ||
        !(u_range.end_pt() - u_range.start_pt() > knot_tol) ||
        u_range.end_pt() - u_range.start_pt() > 2.0 * pi + 1e-9)
        return nullptr;
    pipe_source src(r, spine, guide);
    double got = 0.0;
    bs3_surface s = fit(src, par_pos(u_range.start_pt(), t_start(spine->rec)),
                        par_pos(u_range.end_pt(), t_end(spine->rec)), tol, &got);
    if (!omitted(err))
        err = got;
    return s;
}

bs3_surface bs3_surface_make_pipe_boundary(double r, bs3_curve spine, bs3_curve b1, bs3_curve b2, double tol,
                                           double &err, bs2_curve &pc1, bs2_curve &pc2) {
    pc1 = nullptr;
    pc2 = nullptr;
    if (spine == nullptr || b1 == nullptr || b2 == nullptr || !(r > 0.0))
        return nullptr;
    pipe_source src(r, spine, b1, b2);
    double got = 0.0, v0 = t_start(spine->rec), v1 = t_end(spine->rec);
    bs3_surface s = fit(src, par_pos(0.0, v0), par_pos(1.0, v1), tol, &got);
    if (!omitted(err))
        err = got;
    if (s != nullptr) {
        pc1 = bs2_curve_v_param_line(s, 0.0);
        pc2 = bs2_curve_v_param_line(s, 1.0);
    }
    return s;
}
