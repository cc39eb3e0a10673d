// The extension of blend supports along a longer spine: surfaces and curves are unlimited or
// taken from an intersection-curve spine, parameter-space curves replaced, and zero curves
// continued by bridges that follow the spine.
#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// The turn of the spine's tangent, in radians, that one step of a bridge aims for: the step is
// this angle divided by the turning rate eval_node reports. A smaller value gives more nodes on a
// curved spine and so reaches node_limit sooner.
constexpr double bridge_turn = 0.392699081698725;
// Nodes beyond this mean a spine no bridge can follow.
constexpr int node_limit = 10000;

// The blend a surface is defined by, or null. The spline is told by its type first: other
// surfaces (the strip among them) are parametric too.
blend_spl_sur const *blend_of(surface const *s) {
    // The static cast below relies on this type test, and the dynamic cast then gives null for a
    // spline that is not defined by a blend.
    if (s == nullptr || s->type() != 10)
        return nullptr;
    return dynamic_cast<blend_spl_sur const *>(static_cast<spline const *>(s)->get_spl_sur());
}

// One sample of a bridge. X - K is the offset from the spine that is carried from node to node;
// after the first node, whose X the caller gives, it is perpendicular to K1.
struct bridge_node {
    double t;
    position K;
    vector K1;
    position X;
};

// Fills K and K1 at n.t and sets omega to the tangent's turning rate in radians per unit of t. The
// code picks the side of evaluation: 0 above, 1 below, any other no preference. False when two
// derivatives are not delivered or the first has no length.
bool eval_node(curve const &c, bridge_node &n, int code, double &omega) {
    vector d1, d2;
    vector *d[2] = {&d1, &d2};
    evaluate_curve_side const side =
        code == 0 ? evaluate_curve_above : code == 1 ? evaluate_curve_below : evaluate_curve_unknown;
    if (c.evaluate(n.t, n.K, d, 2, side) < 2)
        return false;
    n.K1 = d1;
    double const l2 = d1 % d1;
    if (!(l2 > 0.0))
        return false;
    // Only the part of d2 across d1 turns the tangent; the part along it changes speed. On a
    // circle of radius 5 run by angle, both derivatives have length 5 and are perpendicular, so
    // omega is 5 / 5 = 1.
    vector const perp = d2 - ((d1 % d2) / l2) * d1;
    omega = perp.len() / sqrt(l2);
    return true;
}

// A B-spline curve owned until handed on.
struct held_bs3 {
    bs3_curve c = nullptr;
    held_bs3() = default;
    held_bs3(held_bs3 const &) = delete;
    held_bs3 &operator=(held_bs3 const &) = delete;
    ~held_bs3() {
        if (c)
            bs3_curve_delete(c);
    }
    // Clearing the member keeps the destructor from deleting a curve that now belongs to the
    // caller.
    bs3_curve release() {
        bs3_curve r = c;
        c = nullptr;
        return r;
    }
};

// The foot of the spine's point at t on s near guess (moved by whole periods next to it) and
// its rate in t: the feet satisfy (S - P) . Su = (S - P) . Sv = 0.
bool spine_foot(curve const &spine, surface const &s, double t, par_pos const &guess, par_pos &uv, par_vec &rate) {
    position P;
    vector P1;
    spine.eval(t, P, P1);
    uv = s.param(P, guess);
    double const pu = s.param_period_u(), pv = s.param_period_v();
    // With period 6.28, guess 6.2 and a foot returned at 0.1, the shift is floor(6.1 / 6.28 + 0.5)
    // = 1 period, giving 6.38. Without it the fitted curve would run back across the seam.
    if (pu > 0.0)
        uv.u += pu * floor((guess.u - uv.u) / pu + 0.5);
    if (pv > 0.0)
        uv.v += pv * floor((guess.v - uv.v) / pv + 0.5);
    position S;
    vector d1[2], d2[3];
    s.eval(uv, S, d1, d2);
    vector const D = S - P;
    // Differentiating both foot conditions in t gives a symmetric 2 by 2 system for the rates of u
    // and v, with P1 . Su and P1 . Sv on the right. The terms in D carry the surface's curvature
    // and vanish when the spine's point lies on the surface.
    double const a11 = d1[0] % d1[0] + D % d2[0], a12 = d1[0] % d1[1] + D % d2[1];
    double const a22 = d1[1] % d1[1] + D % d2[2];
    double const det = a11 * a22 - a12 * a12;
    // A zero or NaN determinant leaves the rate undefined, so the foot is refused.
    if (!(fabs(det) > 0.0))
        return false;
    double const r1 = P1 % d1[0], r2 = P1 % d1[1];
    rate = par_vec((a22 * r1 - a12 * r2) / det, (a11 * r2 - a12 * r1) / det);
    return true;
}

// The Hermite cubic through the feet at the parameters t, C1, as a B-spline in (u, v).
bs2_curve hermite_bs2(std::vector<double> const &t, std::vector<par_pos> const &uv, std::vector<par_vec> const &d) {
    int const n = (int)t.size();
    std::vector<position> ctrl;
    std::vector<double> knots;
    for (int q = 0; q < 4; ++q)
        knots.push_back(t[0]);
    ctrl.push_back(position(uv[0].u, uv[0].v, 0.0));
    for (int i = 0; i + 1 < n; ++i) {
        double const h = (t[(size_t)i + 1] - t[(size_t)i]) / 3.0;
        // Inner control points lie a third of the span along the end rates. Both spans at a node
        // use the same rate, which makes the join C1.
        par_pos const a = uv[(size_t)i] + d[(size_t)i] * h, b = uv[(size_t)i + 1] - d[(size_t)i + 1] * h;
        ctrl.push_back(position(a.u, a.v, 0.0));
        ctrl.push_back(position(b.u, b.v, 0.0));
        ctrl.push_back(position(uv[(size_t)i + 1].u, uv[(size_t)i + 1].v, 0.0));
        // Inner knots are triple and end knots fourfold. Nine feet give 25 control points and 29
        // knots, the count a cubic needs.
        for (int q = 0; q < (i + 2 < n ? 3 : 4); ++q)
            knots.push_back(t[(size_t)i + 1]);
    }
    return bs2_curve_from_ctrlpts(3, 0, 0, 0, (int)ctrl.size(), ctrl.data(), nullptr, 0.0, (int)knots.size(),
                                  knots.data(), 0.0);
}

}  // namespace

void blend_support::carry_bs2(curve const &spine, interval const &r) {
    if (bs2 == nullptr || support_surface == nullptr || support_curve != nullptr || !r.finite() ||
        bs2_curve_periodic(bs2))
        return;
    interval const have = bs2_curve_range(bs2);
    // The new range is the union of both, and an excess within resnor is ignored: have [0, 1] with
    // r [-0.5, 0.8] gives [-0.5, 1]. The unchanged ends are copied, so the exact comparison below
    // is valid.
    double const lo = r.start_pt() < have.start_pt() - resnor ? r.start_pt() : have.start_pt();
    double const hi = r.end_pt() > have.end_pt() + resnor ? r.end_pt() : have.end_pt();
    if (lo == have.start_pt() && hi == have.end_pt())
        return;
    surface const &s = *support_surface;
    // The feet from the old curve's middle outwards, each guessed from the one before, the
    // points doubled until the cubic keeps within resabs of the feet at every span's middle.
    double const mid = have.mid_pt();
    for (int m = 8; m <= 1024; m *= 2) {
        std::vector<double> t((size_t)m + 1);
        for (int i = 0; i <= m; ++i)
            t[(size_t)i] = i == m ? hi : lo + (hi - lo) * i / m;
        std::vector<par_pos> uv((size_t)m + 1);
        std::vector<par_vec> d((size_t)m + 1);
        // Bounded before it becomes an integer.
        double const at = floor((mid - lo) / (hi - lo) * m);
        // The sample at or just before the old curve's middle. For lo 0, hi 4, a middle of 1 and m
        // = 8 it is index 2, at t = 1.
        int const start = at < 0.0 ? 0 : at > m ? m : (int)at;
        par_pos guess = bs2_curve_position(t[(size_t)start], bs2);
        bool ok = true;
        for (int i = start; ok && i <= m; ++i) {
            ok = spine_foot(spine, s, t[(size_t)i], guess, uv[(size_t)i], d[(size_t)i]);
            guess = uv[(size_t)i];
        }
        guess = uv[(size_t)start];
        for (int i = start - 1; ok && i >= 0; --i) {
            ok = spine_foot(spine, s, t[(size_t)i], guess, uv[(size_t)i], d[(size_t)i]);
            guess = uv[(size_t)i];
        }
        // The old curve is still in place on each early return; it is deleted only once a
        // replacement has been accepted.
        if (!ok)
            return;
        bs2_owner held(hermite_bs2(t, uv, d));
        bs2_curve const made = held.get();
        if (made == nullptr)
            return;
        double worst = 0.0;
        for (int i = 0; i < m; ++i) {
            double const tm = 0.5 * (t[(size_t)i] + t[(size_t)i + 1]);
            par_pos f;
            par_vec fd;
            if (!spine_foot(spine, s, tm, uv[(size_t)i], f, fd)) {
                worst = HUGE_VAL;
                break;
            }
            // The error is measured between points on the surface, not in (u, v), so it compares
            // with resabs whatever the surface's parametrisation.
            double const e = (s.eval_position(bs2_curve_position(tm, made)) - s.eval_position(f)).len();
            if (e > worst)
                worst = e;
        }
        // At 1024 spans a finite error is accepted even above resabs. If a middle foot failed,
        // worst is infinite and the old curve stays.
        if (worst <= resabs || (m == 1024 && isfinite(worst))) {
            bs2_curve_delete(bs2);
            bs2 = held.release();
            clear_cache();
            return;
        }
    }
}

bs3_curve blend_support_bridge(curve const &spine, double a, double b, position const &X0, vector const &D0,
                               position const &X1, vector const &D1) {
    if (!(fabs(b - a) > resnor))
        return nullptr;
    interval const r = spine.param_range();
    double const span = spine.periodic() ? spine.param_period() : (r.finite() ? r.length() : fabs(b - a));
    // Caps the step where the spine is nearly straight. With period 8 and a bridge of length 2 the
    // cap is 1.
    double const h_max = std::max(span, fabs(b - a)) / 8.0;
    bool const up = b > a;
    std::vector<bridge_node> nodes;
    double rho = 0.0;
    double t = a;
    for (;;) {
        if ((int)nodes.size() >= node_limit)
            return nullptr;
        bool const at_end = t == b;
        // The end nodes are evaluated from inside the bridge, so a break in the spine's
        // derivatives at a or b does not bring in the tangent from beyond it.
        int const code = nodes.empty() ? (up ? 0 : 1) : at_end ? (up ? 1 : 0) : 2;
        bridge_node n;
        n.t = t;
        double omega = 0.0;
        if (!eval_node(spine, n, code, omega))
            return nullptr;
        if (!nodes.empty()) {
            bridge_node const &p = nodes.back();
            for (int k = 0; k < 4; ++k) {
                vector const T = normalise(n.K1), Tp = normalise(p.K1);
                // When the tangent has turned by a right angle or more since the last node, the
                // step is halved towards that node, at most four times. A halved last step no
                // longer ends at b, so the loop goes on.
                if (!((T % Tp) <= 0.0 && (T * Tp).len() >= 1.5 * bridge_turn))
                    break;
                n.t = 0.5 * (n.t + p.t);
                if (!eval_node(spine, n, 2, omega))
                    return nullptr;
            }
            vector off = p.X - p.K;
            // Removing the part along the new tangent and restoring the length rho carries the
            // offset without twist. An offset that vanishes puts X on the spine.
            off = off - ((off % n.K1) / (n.K1 % n.K1)) * n.K1;
            double const l = off.len();
            n.X = l > 0.0 ? n.K + (rho / l) * off : n.K;
        } else {
            n.X = X0;
            rho = (X0 - n.K).len();
        }
        nodes.push_back(n);
        if (n.t == b)
            break;
        double h = omega > resnor ? bridge_turn / omega : h_max;
        h = std::min(h, h_max);
        // A remainder only slightly longer than the step is taken whole, which avoids a tiny last
        // span. Assigning b itself makes the exact tests against b succeed.
        t = h / fabs(b - n.t) > 0.9 ? b : (up ? n.t + h : n.t - h);
    }
    if (nodes.size() < 2)
        return nullptr;
    bridge_node const &last = nodes.back();
    vector const Tb = normalise(last.K1);
    vector Dend;
    if (!is_null_ref(X1) && !is_null_ref(D1)) {
        vector const v = last.X - last.K, w = X1 - last.K;
        double phi = atan2((v * w).len(), v % w);
        // The rotation below uses off * T, which turns negatively about T, so a positive turn
        // needs a negative phi.
        if (((v * w) % Tb) > 0.0)
            phi = -phi;
        for (bridge_node &n : nodes) {
            // The turn grows linearly from 0 at a to phi at b, leaving the start in place and the
            // distance from the spine unchanged.
            double const th = phi * (n.t - a) / (b - a);
            vector const T = normalise(n.K1);
            vector const off = n.X - n.K;
            n.X = n.K + cos(th) * off + sin(th) * (off * T);
        }
        Dend = D1;
    } else {
        bridge_node const &prev = nodes[nodes.size() - 2];
        // Without a target, the end derivative is the last chord's slope along the spine's
        // tangent. Both differences change sign on a downward bridge, so the slope holds in either
        // direction.
        Dend = (((last.X - prev.X) % Tb) / (last.t - prev.t)) * Tb;
    }
    // Knots must increase, so a downward bridge is reversed, and D0 then becomes the derivative at
    // the upper end.
    if (!up)
        std::reverse(nodes.begin(), nodes.end());
    int const m = (int)nodes.size();
    std::vector<position> pts(m);
    std::vector<double> knots(m + 4);
    for (int i = 0; i < m; ++i) {
        pts[i] = nodes[i].X;
        knots[i + 2] = nodes[i].t;
    }
    // Nodes at 0, 1, 2 give the knots 0 0 0 1 2 2 2.
    knots[0] = knots[1] = knots[2];
    knots[m + 2] = knots[m + 3] = knots[m + 1];
    return bs3_curve_interp_knots(m, pts.data(), knots.data(), up ? D0 : Dend, up ? Dend : D0);
}

void blend_support::extend(curve const &spine, int side) {
    if (CUR_is_intcurve(spine)) {
        intcurve const &ic = static_cast<intcurve const &>(spine);
        // Reversing the spine swaps its two surfaces: side 1 takes the second one on a forward
        // spine and the first on a reversed one.
        int const r = ic.reversed() ? 0 : 1;
        bool const second = side == r;
        surface const *s = second ? ic.surf2(1) : ic.surf1(1);
        bs2_curve const pc = second ? ic.pcur2(1) : ic.pcur1(1);
        if (support_surface != nullptr && s != nullptr)
            set_surface(s->copy_surf());
        if (support_curve != nullptr) {
            blend_spl_sur const *bl = blend_of(s);
            if (bl != nullptr && bl->defining_curve() != nullptr)
                set_curve(bl->defining_curve()->make_copy());
            else
                support_curve->unlimit();
        }
        if (bs2 != nullptr && pc != nullptr) {
            bs2_curve c = bs2_curve_copy(pc);
            // The copy is reversed so that its parameter runs with the spine's.
            if (ic.reversed())
                bs2_curve_reverse(c);
            bs2_curve_delete(bs2);
            bs2 = c;
        }
    } else {
        if (support_curve != nullptr)
            support_curve->unlimit();
        if (support_surface != nullptr)
            support_surface->unlimit();
    }
    // The bounded curve and surface over the whole of the new geometry.
    if (bcu_ != nullptr)
        make_curve_cursor();
    if (bsf_ != nullptr)
        make_surface_cursor();
    // A contact held for the same t and side would otherwise be answered from the old geometry.
    clear_cache();
}

void blend_support_curve_on_surface::extend(curve const &spine, int side) { blend_support::extend(spine, side); }

void blend_support_zero_curve::extend(curve const &spine, int) {
    curve *Z = support_curve;
    if (Z == nullptr)
        return;
    if (!CUR_is_intcurve(*Z)) {
        Z->unlimit();
        // The bounded curve is rebuilt over the new range.
        make_curve_cursor();
        clear_cache();
        return;
    }
    if (Z->periodic())
        return;
    intcurve const &zi = static_cast<intcurve const &>(*Z);
    if (zi.cur() == nullptr)
        return;
    interval const zr = Z->param_range(), cr = spine.param_range();
    if (!zr.finite())
        return;
    double const z0 = zr.start_pt(), z1 = zr.end_pt();
    position X0, X1;
    vector D0, D1;
    Z->eval(z0, X0, D0);
    Z->eval(z1, X1, D1);
    // Joined in order; both consumed whatever happens.
    auto join = [](bs3_curve a, bs3_curve b) -> bs3_curve {
        // A null side means no bridge was needed or made, and the other curve passes through
        // alone.
        if (a == nullptr)
            return b;
        if (b == nullptr)
            return a;
        bs3_curve j = bs3_curve_join(a, b);
        if (j == nullptr) {
            bs3_curve_delete(a);
            bs3_curve_delete(b);
        }
        return j;
    };
    held_bs3 made;
    if (spine.periodic()) {
        double const P = spine.param_period();
        held_bs3 bridge;
        // The bridge closes the gap across the period: a curve on [1, 4] with period 10 gets a
        // bridge from 4 to 11, ending on its own start point and derivative.
        bridge.c = blend_support_bridge(spine, z1, z0 + P, X1, D1, X0, D0);
        if (bridge.c == nullptr)
            return;
        made.c = join(bs3_curve_copy(zi.cur()), bridge.release());
        if (made.c == nullptr)
            return;
        bs3_curve_set_periodic(made.c);
    } else {
        held_bs3 lower, upper;
        // Each end is continued only where the spine reaches further: a curve on [2, 5] and a
        // spine on [0, 8] need bridges from 2 down to 0 and from 5 up to 8.
        if (cr.bounded_below() && z0 - resnor > cr.start_pt())
            lower.c = blend_support_bridge(spine, z0, cr.start_pt(), X0, D0);
        if (cr.bounded_above() && z1 + resnor < cr.end_pt())
            upper.c = blend_support_bridge(spine, z1, cr.end_pt(), X1, D1);
        bs3_curve const first = join(lower.release(), bs3_curve_copy(zi.cur()));
        made.c = join(first, upper.release());
        if (made.c == nullptr)
            return;
    }
    std::unique_ptr<intcurve> next(new intcurve(made.release(), 0.0));
    set_curve(next.release());
}
