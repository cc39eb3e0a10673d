#include "intersct/zk_husk/query/edge_nearest.h"

#include <math.h>

#include <memory>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// The best candidate so far.
struct nearest {
    position const &p;
    position best;
    double d2 = -1.0;
    void offer(position const &q) {
        double const d = (q - p).len_sq();
        if (d2 < 0.0 || d < d2) {
            d2 = d;
            best = q;
        }
    }
};

// The parameter moved by whole periods to lie at or above lo (periodic curves only).
double shifted_up(double u, double lo, double period) {
    if (period <= 0.0)
        return u;
    double const k = floor((lo - u) / period);
    u += k * period;
    while (u < lo)
        u += period;
    while (u - period >= lo)
        u -= period;
    return u;
}

void offer_straight(straight const &l, interval const &r, nearest &n) {
    if (l.param_scale == 0.0)
        return;
    double const u = ((n.p - l.root_point) % l.direction) / l.param_scale;
    if (u > r.start_pt() && u < r.end_pt())
        n.offer(l.eval_position(u));
}

// The circle's one interior minimum of distance lies over the projection of p on its plane;
// the antipode is a maximum, so the ends cover everything else.
void offer_circle(ellipse const &e, interval const &r, nearest &n) {
    vector v = n.p - e.centre;
    v -= (v % e.normal) * e.normal;
    vector const side = e.normal * e.major_axis;
    double const x = v % e.major_axis, y = v % side;
    if (x == 0.0 && y == 0.0)
        return;  // on the axis: every point is as near, the ends serve
    double const u = shifted_up(atan2(y, x), r.start_pt(), e.param_period());
    if (u <= r.end_pt())
        n.offer(e.eval_position(u));
}

// g(t) = (C(t) - p) · C'(t) vanishes at every foot; a minimum of distance where g rises
// through zero. Bracketed Newton steps, halving where a step leaves the bracket.
double foot_in_bracket(curve const &c, position const &p, double a, double b) {
    double t = 0.5 * (a + b);
    for (int i = 0; i < 60; ++i) {
        position P;
        vector D1, D2;
        c.eval(t, P, D1, D2);
        vector const w = P - p;
        double const g = w % D1;
        double const dg = (D1 % D1) + (w % D2);
        if (g < 0.0)
            a = t;
        else
            b = t;
        double next = dg > 0.0 ? t - g / dg : 0.5 * (a + b);
        if (!(next > a && next < b))
            next = 0.5 * (a + b);
        double const step = fabs(next - t);
        t = next;
        if (step <= 1e-15 * (1.0 + fabs(t)) || b - a <= 1e-15 * (1.0 + fabs(t)))
            break;
    }
    return t;
}

// Samples enough to part the feet: a spline's by its spans (a cubic span has at most three
// minima of distance), any other curve's a fixed number.
int samples_for(curve const &c) {
    int samples = 64;
    if (c.type() == 11) {
        if (bs3_curve b = static_cast<intcurve const &>(c).cur()) {
            int const spans = bs3_curve_nspans(b);
            if (spans > 8)
                samples = spans > 512 ? 4096 : 8 * spans;
        }
    }
    return samples;
}

void offer_general(curve const &c, interval const &r, nearest &n) {
    int const samples = samples_for(c);
    double const s = r.start_pt(), e = r.end_pt();
    double prev_t = s, prev_g = 0.0;
    for (int i = 0; i <= samples; ++i) {
        double const t = i == samples ? e : s + (e - s) * i / samples;
        position P;
        vector D1;
        c.eval(t, P, D1);
        double const g = (P - n.p) % D1;
        n.offer(P);
        if (i > 0 && prev_g < 0.0 && g >= 0.0)
            n.offer(c.eval_position(foot_in_bracket(c, n.p, prev_t, t)));
        prev_t = t;
        prev_g = g;
    }
}

}  // namespace

position nearest_point_on_curve_range(curve const &c, interval const &r, position const &p) {
    nearest n{p, p};
    n.offer(c.eval_position(r.start_pt()));
    n.offer(c.eval_position(r.end_pt()));
    if (!(r.end_pt() > r.start_pt()))
        return n.best;
    if (c.type() == 1)
        offer_straight(static_cast<straight const &>(c), r, n);
    else if (c.type() == 2 && static_cast<ellipse const &>(c).radius_ratio == 1.0)
        offer_circle(static_cast<ellipse const &>(c), r, n);
    else
        offer_general(c, r, n);
    return n.best;
}

void find_cls_pt_on_edge(position const &p, EDGE *edge, position &foot, transf const &t) {
    if (edge == nullptr)
        return;
    bool const moved = !is_null_ref(t) && !t.identity();
    APOINT *ps = edge->start() ? edge->start()->geometry() : nullptr;
    APOINT *pe = edge->end() ? edge->end()->geometry() : nullptr;
    CURVE const *ce = edge->geometry();
    curve const *c = ce ? &ce->equation() : nullptr;
    if (c == nullptr || is_null_ref(*c) || ps == nullptr || pe == nullptr) {
        // No span to search: the nearer of the vertices there are.
        nearest n{p, p};
        if (ps)
            n.offer(moved ? ps->coords() * t : ps->coords());
        if (pe)
            n.offer(moved ? pe->coords() * t : pe->coords());
        if (n.d2 >= 0.0)
            foot = n.best;
        return;
    }
    // The range on the curve itself: edge parameters are negated on a reversed edge.
    interval r = static_cast<EDGE const *>(edge)->param_range();
    if (edge->sense())
        r = -r;
    std::unique_ptr<curve> copy;
    if (moved) {
        copy.reset(c->make_copy());
        *copy *= t;
        c = copy.get();
    }
    foot = nearest_point_on_curve_range(*c, r, p);
}
