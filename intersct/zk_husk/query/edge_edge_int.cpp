#include "intersct/zk_husk/query/edge_edge_int.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// One edge's curve, its range on that curve and the curve limited to the range (a little
// more, by the distance tolerance) for the intersector.
struct edge_span {
    curve const *c = nullptr;
    interval range;
    double period = 0.0;
    std::unique_ptr<curve> limited;

    bool load(EDGE *e, double dist_tol) {
        if (e == nullptr || e->geometry() == nullptr)
            return false;
        c = &e->geometry()->equation();
        if (is_null_ref(*c))
            return false;
        range = static_cast<EDGE const *>(e)->param_range();
        if (e->sense())
            range = -range;
        if (!range.finite())
            return false;
        period = c->periodic() ? c->param_period() : 0.0;
        double const s = range.start_pt(), f = range.end_pt();
        interval grown(s - param_tol(s, dist_tol), f + param_tol(f, dist_tol));
        // A periodic curve is limited to at most one period: the edge's own range when growing
        // would pass it, and not at all for an edge longer than a period.
        bool limit = true;
        if (period > 0.0 && !(grown.length() < period)) {
            limit = range.length() < period + resnor;
            grown = range;
        }
        limited.reset(limit ? c->subset(grown) : c->make_copy());
        return true;
    }

    // The distance tolerance as a parameter step at t.
    double param_tol(double t, double dist_tol) const {
        double const speed = c->eval_deriv_len(t);
        return speed > resnor ? dist_tol / speed : 0.0;
    }

    // Moves u by whole periods to its place in the range (within tol); false when it lies
    // outside the range by more than tol.
    bool place(double &u, double dist_tol) const {
        double const s = range.start_pt(), f = range.end_pt();
        if (period > 0.0) {
            double const k = floor((s - u) / period);
            if (k > 0.0)
                u += k * period;
            while (u < s - param_tol(s, dist_tol))
                u += period;
            while (u > f + param_tol(f, dist_tol) && u - period >= s - param_tol(s, dist_tol))
                u -= period;
        }
        return u >= s - param_tol(s, dist_tol) && u <= f + param_tol(f, dist_tol);
    }

    // u and v name one point of the curve: equal within tol, or a whole number of periods apart.
    bool same_param(double u, double v, double dist_tol) const {
        double d = fabs(u - v);
        if (period > 0.0)
            d = fabs(d - period * floor(d / period + 0.5));
        return d <= param_tol(u, dist_tol);
    }
};

struct held_list {
    curve_curve_int *head = nullptr;
    ~held_list() { zk_delete_cci(head); }
};

bool coincident(curve_curve_int const *r) {
    return r->low_rel == cur_cur_coincident || r->high_rel == cur_cur_coincident;
}

// The general solver stops within its tolerance of a crossing. Newton steps on the nearest
// points of the two curves take a transversal crossing to full precision; a step that goes
// astray (farther than moved, or the gap growing) leaves the record as it came.
void refine_crossing(curve const &c1, curve const &c2, curve_curve_int &r, double dist_tol) {
    double u = r.param1, v = r.param2;
    position P, Q;
    vector D1, D2, E1, E2;
    c1.eval(u, P, D1, D2);
    c2.eval(v, Q, E1, E2);
    double best = (P - Q).len();
    double const first = best;
    double bu = u, bv = v;
    position bp = P, bq = Q;
    for (int i = 0; i < 12 && best > 0.0; ++i) {
        if (!((D1 * E1).len_sq() > resnor * (D1 % D1) * (E1 % E1)))
            return;  // near parallel: no well-posed crossing
        vector const w = P - Q;
        double const f1 = w % D1, f2 = w % E1;
        double const a11 = (D1 % D1) + (w % D2), a12 = -(E1 % D1);
        double const a21 = D1 % E1, a22 = (w % E2) - (E1 % E1);
        double const det = a11 * a22 - a12 * a21;
        if (det == 0.0)
            break;
        u -= (f1 * a22 - a12 * f2) / det;
        v -= (a11 * f2 - a21 * f1) / det;
        c1.eval(u, P, D1, D2);
        c2.eval(v, Q, E1, E2);
        double const d = (P - Q).len();
        if (!(d < best))
            break;
        best = d;
        bu = u;
        bv = v;
        bp = P;
        bq = Q;
    }
    position const mid = interpolate(0.5, bp, bq);
    if (best <= first && (mid - r.point).len() <= 10.0 * dist_tol) {
        r.param1 = bu;
        r.param2 = bv;
        r.point = mid;
    }
}

// The ends of a coincident stretch found on curves limited a little beyond the edges: put
// back on the ends of the edges they passed.
void clamp_coincident(edge_span const &a, edge_span const &b, curve_curve_int &r) {
    if (r.param1 < a.range.start_pt() || r.param1 > a.range.end_pt()) {
        r.param1 = r.param1 < a.range.start_pt() ? a.range.start_pt() : a.range.end_pt();
        r.point = a.c->eval_position(r.param1);
        r.param2 = b.c->param(r.point, parameter(r.param2));
    }
    if (r.param2 < b.range.start_pt() || r.param2 > b.range.end_pt()) {
        r.param2 = r.param2 < b.range.start_pt() ? b.range.start_pt() : b.range.end_pt();
        r.point = b.c->eval_position(r.param2);
        r.param1 = a.c->param(r.point, parameter(r.param1));
    }
}

}  // namespace

int zk_inter_ed_ed(EDGE *e1, EDGE *e2, curve_curve_int *&list, double dist_tol, double angle_tol) {
    list = nullptr;
    edge_span a, b;
    if (!a.load(e1, dist_tol) || !b.load(e2, dist_tol))
        return 1;
    box const region = enlarge_box(a.c->bound(a.range) | b.c->bound(b.range), dist_tol);
    held_list got;
    got.head = int_cur_cur(*a.limited, *b.limited, region, dist_tol);

    // Into the edges' ranges, dropping what lies outside either.
    for (curve_curve_int **link = &got.head; *link;) {
        curve_curve_int *r = *link;
        bool const stretch = coincident(r);
        if (!stretch && r->low_rel != cur_cur_tangent && r->high_rel != cur_cur_tangent)
            refine_crossing(*a.c, *b.c, *r, dist_tol);
        if (a.place(r->param1, dist_tol) && b.place(r->param2, dist_tol)) {
            if (stretch)
                clamp_coincident(a, b, *r);
            link = &r->next;
        } else {
            *link = r->next;
            r->next = nullptr;
            delete r;
        }
    }
    zk_sort_cci(got.head);

    // A crossing at the seam of a full periodic edge can come at both ends of its range.
    for (curve_curve_int *r = got.head; r; r = r->next) {
        if (coincident(r))
            continue;
        for (curve_curve_int **link = &r->next; *link;) {
            curve_curve_int *q = *link;
            if (!coincident(q) && (q->point - r->point).len() < dist_tol && a.same_param(q->param1, r->param1, dist_tol) &&
                b.same_param(q->param2, r->param2, dist_tol)) {
                *link = q->next;
                q->next = nullptr;
                delete q;
            } else {
                link = &q->next;
            }
        }
    }

    for (curve_curve_int *r = got.head; r; r = r->next) {
        if (coincident(r) || (r->low_rel != cur_cur_unknown && r->high_rel != cur_cur_unknown))
            continue;
        vector const t1 = a.c->eval_deriv(r->param1), t2 = b.c->eval_deriv(r->param2);
        double const l1 = t1.len(), l2 = t2.len();
        bool const parallel = l1 <= resnor || l2 <= resnor || (t1 * t2).len() <= angle_tol * l1 * l2;
        int32_t const rel = parallel ? cur_cur_tangent : cur_cur_normal;
        if (r->low_rel == cur_cur_unknown)
            r->low_rel = rel;
        if (r->high_rel == cur_cur_unknown)
            r->high_rel = rel;
    }
    list = got.head;
    got.head = nullptr;
    return list ? 0 : 1;
}
